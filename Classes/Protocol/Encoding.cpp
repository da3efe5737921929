/*
 * Converts text between UTF-8 and UTF-16, measures and cuts UTF-8 text, and resolves host names to
 * dotted IPv4 addresses. Both conversion directions have one bounded core, convert8to16 and
 * convert16to8, which stops at the first bad or unfitting character and reports how much it wrote.
 * The public wrappers add the terminator and differ in whether their sizes count it.
 */
#include "Protocol/Encoding.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace {

// Continuation bytes have the bit pattern 10xxxxxx; any other byte starts a character or is
// illegal.
bool isCont(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Decodes one character at s[0..n). Returns its length in bytes and sets cp,
// or 0 with the result: sourceExhausted for a valid but cut prefix,
// sourceIllegal otherwise.
size_t decodeUtf8(const uint8_t* s, size_t n, uint32_t& cp, int& result) {
    // Reads s[0] unchecked, so n must be at least 1; convert8to16 ensures this with its loop
    // condition.
    const uint8_t b0 = s[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) {
            lo = 0xA0;  // overlong
        } else if (b0 == 0xED) {
            hi = 0x9F;  // surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) {
            lo = 0x90;  // overlong
        } else if (b0 == 0xF4) {
            hi = 0x8F;  // above U+10FFFF
        }
    } else {
        result = sourceIllegal;
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        // Checked byte by byte, so a cut character counts as exhausted only if the bytes present
        // are valid; a wrong second byte is illegal even when the third is missing.
        if (i >= n) {
            result = sourceExhausted;
            return 0;
        }
        const uint8_t b = s[i];
        const bool ok = i == 1 ? (b >= lo && b <= hi) : isCont(b);
        if (!ok) {
            result = sourceIllegal;
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

// A zero byte is converted like any other character and does not end the input, unlike in
// convert16to8.
int convert8to16(const uint8_t* s, size_t n, uint16_t* d, size_t cap, size_t& out) {
    out = 0;
    size_t i = 0;
    while (i < n) {
        uint32_t cp = 0;
        int result = conversionOK;
        const size_t len = decodeUtf8(s + i, n - i, cp, result);
        if (len == 0) {
            return result;
        }
        const size_t need = cp >= 0x10000 ? 2 : 1;
        // Checked for the whole character, so a surrogate pair is never split at the end of the
        // target.
        if (cap - out < need) {
            return targetExhausted;
        }
        if (need == 2) {
            // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its lower ten bits
            // 0x200 give 0xDE00.
            cp -= 0x10000;
            d[out++] = static_cast<uint16_t>(0xD800 + (cp >> 10));
            d[out++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            d[out++] = static_cast<uint16_t>(cp);
        }
        i += len;
    }
    return conversionOK;
}

// Stops at a zero unit.
int convert16to8(const uint16_t* s, size_t n, uint8_t* d, size_t cap, size_t& out) {
    out = 0;
    size_t i = 0;
    while (i < n && s[i] != 0) {
        uint32_t cp = s[i];
        size_t used = 1;
        // A high surrogate is valid only with a low one after it. 0xD83D 0xDE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and both units are consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n) {
                return sourceExhausted;
            }
            const uint32_t low = s[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) {
                return sourceIllegal;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            used = 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return sourceIllegal;
        }
        uint8_t buf[4];
        size_t len;
        if (cp < 0x80) {
            buf[0] = static_cast<uint8_t>(cp);
            len = 1;
        } else if (cp < 0x800) {
            buf[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
            buf[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            buf[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
            buf[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            buf[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
            buf[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            buf[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            len = 4;
        }
        if (cap - out < len) {
            return targetExhausted;
        }
        std::memcpy(d + out, buf, len);
        out += len;
        i += used;
    }
    return conversionOK;
}

}  // namespace

// srcLen and dstUnits both count the terminator, hence the two subtractions. Once past the
// argument check, the target is terminated even on an error and holds the characters converted
// before it.
int UTF8toUTF16(const char* src, int srcLen, uint16_t* dst, int dstUnits) {
    if (src == nullptr || dst == nullptr || srcLen < 1 || dstUnits < 1) {
        // The target is not written on this path, not even a terminator.
        return srcLen <= 1 ? conversionOK : targetExhausted;
    }
    size_t out = 0;
    const int r = convert8to16(reinterpret_cast<const uint8_t*>(src), size_t(srcLen) - 1, dst,
                               size_t(dstUnits) - 1, out);
    dst[out] = 0;
    return r;
}

// Sizes count the terminator as in UTF8toUTF16, but the text also ends at the first zero unit.
int UTF16toUTF8(const uint16_t* src, int srcUnits, char* dst, int dstBytes) {
    if (src == nullptr || dst == nullptr || srcUnits < 1 || dstBytes < 1) {
        return srcUnits <= 1 ? conversionOK : targetExhausted;
    }
    size_t out = 0;
    const int r = convert16to8(src, size_t(srcUnits) - 1, reinterpret_cast<uint8_t*>(dst),
                               size_t(dstBytes) - 1, out);
    dst[out] = 0;
    return r;
}

// Never reads past maxUnits, so the text need not be terminated; null counts as 0.
int CountUnicode16Buffer(const uint16_t* text, int maxUnits) {
    int n = 0;
    if (text != nullptr) {
        while (n < maxUnits && text[n] != 0) {
            ++n;
        }
    }
    return n;
}

// Counts the bytes that start a character, without checking that the sequences are valid.
int UTF8Strlen(const char* text) {
    int n = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); p && *p; ++p) {
        n += isCont(*p) ? 0 : 1;
    }
    return n;
}

// Copies up to number characters starting with the 1-based first. The result is the position of
// the last character reached, not the number copied: "abcd" with first 2 and number 2 copies "bc"
// and returns 3. If the text ends before first, dst is empty and the result is the text's length
// in characters.
int UTF8StrInStr(const char* src, char* dst, size_t dstSize, int first, int number) {
    if (src == nullptr || dst == nullptr || dstSize == 0 || number < 1 || first < 1) {
        return 0;
    }
    // Computed in 64 bits because first + number may exceed the int range.
    const int64_t last = int64_t{first} + number - 1;
    const auto* p = reinterpret_cast<const uint8_t*>(src);
    while (*p && isCont(*p)) {
        ++p;  // stray continuation bytes belong to no character
    }
    size_t out = 0;
    int count = 0;
    while (*p) {
        size_t len = 1;
        while (p[len] && isCont(p[len])) {
            ++len;
        }
        ++count;
        if (count >= first) {
            // The extra 1 keeps room for the terminator, and a character is copied whole or not at
            // all.
            if (out + len + 1 > dstSize) {
                --count;  // not copied: the target is full
                break;
            }
            std::memcpy(dst + out, p, len);
            out += len;
            if (count == last) {
                break;
            }
        }
        p += len;
    }
    dst[out] = 0;
    return count;
}

// Estimates a display width: an ASCII character counts 1, a multi-byte one 2.2 whatever its
// length, because only the first continuation byte after a lead adds 1.2. An "a" followed by a
// three-byte character gives 3.2.
float UTF8StrlenEx(const char* text) {
    float width = 0;
    bool afterLead = false;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); p && *p; ++p) {
        if (!isCont(*p)) {
            width += 1.0f;
            afterLead = true;
        } else {
            if (afterLead) {
                width += 1.2f;
            }
            afterLead = false;
        }
    }
    return width;
}

void replaceCharAWithCharB(char* text, char a, char b) {
    // A replacement by zero ends the text there.
    for (char* p = text; p && *p; ++p) {
        if (*p == a) {
            *p = b;
            // Without the break, the loop would step over the new terminator and go on into the
            // old text.
            if (b == 0) {
                break;
            }
        }
    }
}

std::string resolveHostIPv4(const char* name) {
    if (name == nullptr || *name == 0) {
        return {};
    }
    addrinfo hints{};
    // Asks for IPv4 only, since the result is written as four decimal numbers.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || res == nullptr) {
        return {};
    }
    std::string text;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            // The address is stored in network byte order, so reading it byte by byte gives the
            // dotted order on any host.
            const auto* b = reinterpret_cast<const uint8_t*>(&sin->sin_addr.s_addr);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
            text = buf;
            break;
        }
    }
    freeaddrinfo(res);
    return text;
}

namespace kovi {

// Here maxUnits excludes the terminator, so dst must have room for maxUnits + 1 units. Text before
// an error is kept and counted in written.
int utf8ToUtf16(std::string_view text, uint16_t* dst, size_t maxUnits, size_t* written) {
    size_t out = 0;
    const int r = convert8to16(reinterpret_cast<const uint8_t*>(text.data()), text.size(), dst,
                               maxUnits, out);
    dst[out] = 0;
    if (written) {
        *written = out;
    }
    return r;
}

std::string utf16ToUtf8(const uint16_t* src, size_t units) {
    // Three bytes per unit is enough: a single unit needs at most 3, and a surrogate pair needs 4
    // for its two units.
    std::string out(units * 3, '\0');
    size_t n = 0;
    convert16to8(src, units, reinterpret_cast<uint8_t*>(out.data()), out.size(), n);
    // Trims to what was converted; at a zero or an unpaired surrogate that is the text before it.
    out.resize(n);
    return out;
}

}  // namespace kovi
