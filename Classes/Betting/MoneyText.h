#pragma once
// Gold amounts as text, the one helper of every screen: the grouped full
// text of labels ("1,2345,6789"), the short text with a unit of panels and
// boards ("1.234" + "tenThousand"), and the reading back of a grouped text.
// Every form takes the magnitude of the whole 64-bit value, the most
// negative one included. No engine in here but the string-file lookup of the
// units (getStringByInt without units).
#include <cstdint>
#include <string>
#include <string_view>

#include "Protocol/BettingRecords.h"

namespace betting {

// Groups of four digits: the first as is, every further one ",%04"; a
// leading "-" for negative amounts; "0" for zero.
std::string getPutMoneyStringByInt(long long gold);

// The unit words after a shortened amount.
struct MoneyUnits {
    std::string tenThousand;     // 5 to 8 digits
    std::string hundredMillion;  // 9 to 12 digits
    std::string billion;         // 13 digits and more
};
// The units of "fonts/strings.xml" (read once).
const MoneyUnits& stringFileUnits();

// Below 10000 in full; else the four leading digits, cut and not rounded,
// with a point at the unit boundary when it falls among them, then the unit.
// From 17 digits on the boundary lies past the fourth digit: the whole part
// above the unit is shown instead of four digits that would name a smaller
// amount.
std::string getStringByInt(long long gold, const MoneyUnits& units);
std::string getStringByInt(long long gold);

// Reads a grouped text back: an optional sign, digits with "," skipped; any
// other character, no text at all or a value beyond 64 bits gives 0.
int64_t myatoi(std::string_view text);
int64_t myatoi(const char* text);

// a + b held at the int64 bounds instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b);
// The sum of areas 1..8 of a per-area array, held at the int64 bounds.
int64_t sumAreas(const int64_t (&perArea)[AREA_SLOTS]);

}  // namespace betting
