/*
 * Converts 64-bit amounts to text and back, and adds them without overflow. Both formatters work
 * on the unsigned magnitude and put the sign in front at the end, while myatoi reverses the
 * grouped form only, since a point or a unit word makes it return 0. The unit words live in one
 * static shared by the callers of stringFileUnits.
 */
#include "Betting/MoneyText.h"

#include <cstdio>
#include <limits>

#include "ShellText.h"

namespace betting {
namespace {

unsigned long long magnitude(long long v) {
    // Unsigned negation: the most negative amount has a magnitude too.
    return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

}  // namespace

std::string getPutMoneyStringByInt(long long gold) {
    unsigned long long rest = magnitude(gold);
    std::string groups;
    char part[32];
    // Splits groups off from the right, each put before the earlier ones: 123456789 yields
    // ",6789", then ",2345,6789", and leaves 1 as the unpadded first group.
    while (rest >= 10000) {
        std::snprintf(part, sizeof part, ",%04llu", rest % 10000);
        groups = part + groups;
        rest /= 10000;
    }
    std::snprintf(part, sizeof part, "%llu", rest);
    std::string text = gold < 0 ? "-" : "";
    text += part;
    text += groups;
    return text;
}

const MoneyUnits& stringFileUnits() {
    // Kept once found: a lookup before the assets are reachable is tried again.
    static MoneyUnits units;
    // The first word stands for all three: while it is empty, each call looks the whole set up
    // again.
    if (units.tenThousand.empty()) {
        units = {shell::stringsText("tenThousand"), shell::stringsText("hundredMillion"),
                 shell::stringsText("billion")};
    }
    return units;
}

std::string getStringByInt(long long gold, const MoneyUnits& units) {
    const std::string sign = gold < 0 ? "-" : "";
    const std::string digits = std::to_string(magnitude(gold));
    const size_t n = digits.size();
    if (n < 5) {
        return sign + digits;
    }
    size_t unitDigits = 12;
    const std::string* unit = &units.billion;
    if (n <= 8) {
        unitDigits = 4;
        unit = &units.tenThousand;
    } else if (n <= 12) {
        unitDigits = 8;
        unit = &units.hundredMillion;
    }
    // 12345 has 5 digits and a unit of 4, so whole is 1 and the text is "1.234" plus the unit;
    // 12345678 has whole 4 and shows "1234" without a point.
    const size_t whole = n - unitDigits;  // digits above the unit, at least 1
    std::string shown;
    if (whole >= 4) {
        shown = digits.substr(0, whole);
    } else {
        shown = digits.substr(0, whole) + "." + digits.substr(whole, 4 - whole);
    }
    return sign + shown + *unit;
}

std::string getStringByInt(long long gold) {
    return getStringByInt(gold, stringFileUnits());
}

int64_t myatoi(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated unsigned, so the most negative amount reads back too.
    const unsigned long long limit =
        negative ? 0ULL - static_cast<unsigned long long>(std::numeric_limits<int64_t>::min())
                 : static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            continue;
        }
        if (c < '0' || c > '9') {
            return 0;
        }
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so value never passes limit. The positive limit ends in 5807:
        // with value ending in 580 at that bound, digit 7 still fits and digit 8 gives 0.
        if (value > (limit - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    // Negating while unsigned lets a magnitude of 2^63, which has no positive int64_t, become the
    // minimum.
    return negative ? static_cast<int64_t>(0ULL - value) : static_cast<int64_t>(value);
}

int64_t myatoi(const char* text) {
    return text == nullptr ? 0 : myatoi(std::string_view(text));
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // Only operands of the same sign can overflow, so the sign of b alone tells which bound
        // was passed.
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

int64_t sumAreas(const int64_t (&perArea)[AREA_SLOTS]) {
    int64_t sum = 0;
    // Slot 0 is no area and is left out of the sum.
    for (size_t a = 1; a < AREA_SLOTS; ++a) {
        sum = saturatingAdd(sum, perArea[a]);
    }
    return sum;
}

}  // namespace betting
