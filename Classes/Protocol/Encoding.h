#pragma once
// UTF-8 <-> UTF-16 conversion into fixed buffers, counting and cutting UTF-8
// text by characters, and host-name resolution. No locks, no state: any thread.
//
// The converters are strict: an ill-formed sequence (overlong forms, encoded
// surrogates, lone surrogates, values above U+10FFFF) stops the conversion,
// and so does a character that does not fit whole. What was converted before
// the stop stays in the target and is always terminated there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Results of the conversions.
enum ConversionResult : int {
    conversionOK = 0,
    sourceExhausted = 1,  // the source ended inside a character
    targetExhausted = 2,  // the next character does not fit
    sourceIllegal = 3,    // ill-formed sequence
};

// Converts the first srcLen - 1 bytes of src (callers pass text length + 1)
// into at most dstUnits - 1 units of dst, then writes a zero unit behind them.
int UTF8toUTF16(const char* src, int srcLen, uint16_t* dst, int dstUnits);
// Converts src up to its first zero unit, at most srcUnits - 1 units, into at
// most dstBytes - 1 bytes of dst, then writes a zero byte behind them.
int UTF16toUTF8(const uint16_t* src, int srcUnits, char* dst, int dstBytes);

// Units before the first zero unit, at most maxUnits.
int CountUnicode16Buffer(const uint16_t* text, int maxUnits);
// Characters of a zero-terminated UTF-8 text (bytes that are not 10xxxxxx).
int UTF8Strlen(const char* text);
// Copies characters first .. first + number - 1 (1-based, whole characters)
// into dst of dstSize bytes and terminates it; stops early when the next
// character would not fit. Returns the number of the last character copied, or
// of all characters when the source ended first; 0 and nothing written for a
// missing text, dstSize 0, number below 1 or first below 1.
int UTF8StrInStr(const char* src, char* dst, size_t dstSize, int first, int number);
// Display width: 1 per character, plus 1.2 for a character of two or more bytes.
float UTF8StrlenEx(const char* text);
// Replaces every byte a by b, up to the (possibly shortened) end of the text.
void replaceCharAWithCharB(char* text, char a, char b);

// First IPv4 address of a host name as "%u.%u.%u.%u"; empty when the name does
// not resolve.
std::string resolveHostIPv4(const char* name);

namespace kovi {

// Converts text into at most maxUnits units of dst (whole characters only) and
// writes a zero unit at dst[units written]: dst holds maxUnits + 1 units.
// Returns a ConversionResult.
int utf8ToUtf16(std::string_view text, uint16_t* dst, size_t maxUnits, size_t* written = nullptr);
// Converts at most `units` units, stopping at a zero unit; an ill-formed tail
// is dropped.
std::string utf16ToUtf8(const uint16_t* src, size_t units);

}  // namespace kovi
