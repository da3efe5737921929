/*
 * Checks text conversion between UTF-8 and UTF-16, the helpers that count, cut and replace
 * characters, the fixed-size UTF-16 string, and MD5 digests as hex text. The conversion tests run
 * a table of rows, and a failed check prints the row's name. Their output buffers are filled with
 * a pattern first, so both a missing terminator and a write past the stated capacity show up. The
 * later tests build on the conversions, since the string type is filled from UTF-8 and read back
 * as UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MD5.h"
#include "Protocol/Encoding.h"
#include "Protocol/Struct.h"

namespace {

// Reads up to the first zero unit and has no length limit, so the buffer must be terminated. The
// rows that end in an error count on this too: the converter has to write the zero after whatever
// it kept.
std::u16string u16(const uint16_t* p) {
    std::u16string s;
    while (*p) {
        s.push_back(static_cast<char16_t>(*p++));
    }
    return s;
}

struct Utf8Case {
    const char* name;
    std::string in;
    int cap;  // target units including the terminator slot
    int result;
    std::u16string out;
};

TEST(Encoding, Utf8ToUtf16Cases) {
    const Utf8Case cases[] = {
        {"ascii", "abc", 8, conversionOK, u"abc"},
        {"two and three bytes", "\xC3\xA9\xE4\xB8\xAD", 8, conversionOK, u"\u00e9\u4e2d"},
        {"four bytes become a pair", "\xF0\x9F\x98\x80", 8, conversionOK, u"\U0001F600"},
        {"pair does not fit whole", "a\xF0\x9F\x98\x80", 3, targetExhausted, u"a"},
        {"target full", "abcdef", 4, targetExhausted, u"abc"},
        {"cut inside a character", "ab\xE4\xB8", 8, sourceExhausted, u"ab"},
        {"cut inside four bytes", "x\xF0\x9F\x98", 8, sourceExhausted, u"x"},
        {"stray continuation", "a\x80z", 8, sourceIllegal, u"a"},
        {"overlong slash", "a\xC0\xAF", 8, sourceIllegal, u"a"},
        {"overlong three bytes", "\xE0\x80\xAF", 8, sourceIllegal, u""},
        {"encoded surrogate", "a\xED\xA0\x80", 8, sourceIllegal, u"a"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 8, sourceIllegal, u""},
        {"bad second byte after cut-looking lead", "\xE4\x41", 8, sourceIllegal, u""},
    };
    for (const auto& c : cases) {
        uint16_t out[16];
        std::memset(out, 0xAB, sizeof out);
        // The source length counts the terminating zero as well. With "a" plus a four-byte
        // character and a capacity of 3, the pair would take slots 1 and 2 and leave none for the
        // zero, so only "a" is kept.
        const int r = UTF8toUTF16(c.in.c_str(), int(c.in.size()) + 1, out, c.cap);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(u16(out), c.out) << c.name;
        // Filling with the byte 0xAB makes each untouched unit 0xABAB. The capacities go up to 8
        // and the buffer has 16 units, so this index is the first one outside the target yet still
        // inside the array.
        EXPECT_EQ(out[c.cap], 0xABAB) << c.name << ": wrote past the target";
    }
}

TEST(Encoding, FortyCharacterNameKeepsThirtyOneUnitsAndTheZero) {
    const std::string name(40, 'n');
    UINT16_STRING<32> field;
    UTF8toUTF16(name.c_str(), int(name.size()) + 1, field.data, 32);
    // Forty letters would need 41 units with the zero. The field has 32, which leaves 31 letters
    // and the zero at index 31.
    EXPECT_EQ(field.length(), 31u);
    EXPECT_EQ(field.data[31], 0);
}

TEST(Encoding, Utf16ToUtf8Cases) {
    struct Case {
        const char* name;
        std::u16string in;
        int cap;
        int result;
        std::string out;
    } cases[] = {
        {"pair", u"a\U0001F600", 16, conversionOK, "a\xF0\x9F\x98\x80"},
        {"lone low surrogate", std::u16string(u"a") + char16_t(0xDC00) + u"b", 16, sourceIllegal,
         "a"},
        {"lone high surrogate then letter", std::u16string(u"a") + char16_t(0xD800) + u"b", 16,
         sourceIllegal, "a"},
        {"high surrogate at the end", std::u16string(u"a") + char16_t(0xD800), 16, sourceExhausted,
         "a"},
        {"three-byte char does not fit", u"ab\u4e2d", 5, targetExhausted, "ab"},
        {"zero unit ends the text", std::u16string(u"ab") + char16_t(0) + char16_t(0xDC00), 16,
         conversionOK, "ab"},
    };
    for (const auto& c : cases) {
        // The added zero is part of the length passed below. In the row with a zero unit inside,
        // the lone surrogate behind it must not be reached, or the result would be sourceIllegal.
        std::vector<uint16_t> src(c.in.begin(), c.in.end());
        src.push_back(0);
        char out[32];
        std::memset(out, 0x7F, sizeof out);
        // The capacity is in bytes here. "ab" and a three-byte character fill all 5, with no room
        // for the zero, so the character is dropped whole.
        const int r = UTF16toUTF8(src.data(), int(src.size()), out, c.cap);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(std::string(out), c.out) << c.name;
        EXPECT_EQ(out[c.cap], 0x7F) << c.name << ": wrote past the target";
    }
}

TEST(Encoding, CountsAndWidths) {
    const char* text =
        "\xC3\xA9\xC3\xA9\xC3\xA9"
        "ab";  // three two-byte characters, two letters
    EXPECT_EQ(UTF8Strlen(text), 5);
    // The sum fits 3 × 2.2 for the two-byte characters plus 2 × 1.0 for the letters. It is a
    // float, hence the tolerance.
    EXPECT_NEAR(UTF8StrlenEx(text), 8.6f, 1e-5);
    EXPECT_NEAR(UTF8StrlenEx("\xE4\xB8\xAD"), 2.2f, 1e-5);
    const uint16_t u[] = {'a', 'b', 'c', 0, 'd'};
    // The limit of 31 is larger than the array, so the count has to stop at the zero in index 3.
    // With a limit of 2 the limit ends it first.
    EXPECT_EQ(CountUnicode16Buffer(u, 31), 3);
    EXPECT_EQ(CountUnicode16Buffer(u, 2), 2);
}

TEST(Encoding, StrInStrCopiesWholeCharactersInsideTheTarget) {
    const char* text =
        "a\xC3\xA9"
        "c\xE4\xB8\xAD"
        "e";  // a é c 中 e
    char out[32];
    // Start position 2, counted from 1, and three characters: é, c and 中. The return value is the
    // position of the last character copied, 4, and not the number of characters or bytes.
    EXPECT_EQ(UTF8StrInStr(text, out, sizeof out, 2, 3), 4);
    EXPECT_STREQ(out,
                 "\xC3\xA9"
                 "c\xE4\xB8\xAD");
    EXPECT_EQ(UTF8StrInStr(text, out, sizeof out, 4, 10), 5);
    EXPECT_STREQ(out,
                 "\xE4\xB8\xAD"
                 "e");
    // Room for é and c only: 中 would not fit whole with the terminator.
    char small[5];
    std::memset(small, 0x7F, sizeof small);
    // é and c take 3 bytes. 中 would bring that to 6, before the zero, so the copy ends at position
    // 3.
    EXPECT_EQ(UTF8StrInStr(text, small, 5, 2, 3), 3);
    EXPECT_STREQ(small,
                 "\xC3\xA9"
                 "c");
    char untouched[4] = {'x', 'x', 'x', 0};
    // Position 0, a count of 0, a null source and a target size of 0 each return 0 and write
    // nothing, not even a terminator.
    EXPECT_EQ(UTF8StrInStr(text, untouched, 4, 0, 3), 0);
    EXPECT_EQ(UTF8StrInStr(text, untouched, 4, 1, 0), 0);
    EXPECT_EQ(UTF8StrInStr(nullptr, untouched, 4, 1, 1), 0);
    EXPECT_EQ(UTF8StrInStr(text, untouched, 0, 1, 1), 0);
    EXPECT_STREQ(untouched, "xxx");
}

TEST(Encoding, ReplaceStopsAtTheShortenedEnd) {
    char text[] = "a,b,c";
    replaceCharAWithCharB(text, ',', 0);
    EXPECT_STREQ(text, "a");
    // The first comma became the end of the string, so the one at index 3 lies behind it and is
    // left alone.
    EXPECT_EQ(text[3], ',');
}

TEST(FixedString, CopiesLeaveTheTerminatorInside) {
    uint16_t src[40];
    for (auto& u : src) {
        u = 'x';
    }
    UINT16_STRING<32> dst;
    std::memset(dst.data, 0xFF, sizeof dst.data);
    // The source holds no zero at all. The target was filled with 0xFF, so the zero at index 31
    // can only come from the copy.
    UINT16_STRING<32>::uint16_str_copy(dst.data, src, 31);
    EXPECT_EQ(dst.data[30], 'x');
    EXPECT_EQ(dst.data[31], 0);
    // A count larger than the array is held to N - 1.
    UINT16_STRING<33>::uint16_str_copy(UINT16_STRING<33>().data, src, 100);
    UINT16_STRING<33> d33;
    // Unbounded, a count of 100 would run past both the 33-unit target and the 40-unit source.
    UINT16_STRING<33>::uint16_str_copy(d33.data, src, 100);
    EXPECT_EQ(d33.length(), 32u);

    UINT16_STRING<32> full;
    full.set(src, 40);
    EXPECT_EQ(full.length(), 32u);  // a full array reads as exactly N units
    EXPECT_EQ(full.toUtf8(), std::string(32, 'x'));
}

TEST(FixedString, EqualityLooksBehindTheTerminator) {
    auto a = UINT16_STRING<32>::fromUtf8("ab");
    auto b = UINT16_STRING<32>::fromUtf8("ab");
    EXPECT_EQ(a, b);
    // Index 5 is behind the zero of "ab", so the text is the same but the arrays differ.
    b.data[5] = 'z';
    EXPECT_FALSE(a == b);
    const uint16_t src[] = {'a', 'b', 0, 'q'};
    UINT16_STRING<32> c;
    // Equal only if the units behind the zero are cleared, the 'q' of the source included.
    c.set(src, 4);
    EXPECT_EQ(a, c);
}

TEST(FixedString, CopyOverALongerTextLeavesNoneOfItBehind) {
    const auto longer = UINT16_STRING<32>::fromUtf8("a much longer name");
    const auto shorter = UINT16_STRING<32>::fromUtf8("ab");
    UINT16_STRING<32> fromUnits = longer;
    fromUnits.copyFrom(shorter.data);
    // Because equality compares the whole array, any unit left from the longer name would fail
    // here. Both overloads, from units and from another string, are held to this.
    EXPECT_EQ(fromUnits, shorter);
    UINT16_STRING<32> fromText = longer;
    fromText.copyFrom(shorter);
    EXPECT_EQ(fromText, shorter);
}

TEST(Digest, Rfc1321Suite) {
    const struct {
        std::string in;
        const char* hex;
    } suite[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             // Eighty bytes, more than one 64-byte MD5 block, so the digest state has to carry
             // over from one block to the next.
             std::string s;
             for (int i = 0; i < 8; ++i) {
                 s += "1234567890";
             }
             return s;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) {
        char ascii[33];
        MD5_Encode_ASCII(c.in.data(), c.in.size(), ascii);
        EXPECT_STREQ(ascii, c.hex) << c.in;
        UINT16_STRING<33> u;
        // The size counts units with the terminator: 32 hex digits and the zero at index 32.
        MD5_Encode_UNICODE16(c.in.data(), c.in.size(), u.data, 33);
        EXPECT_EQ(u.toUtf8(), c.hex);
        EXPECT_EQ(u.data[32], 0);
    }
    // The empty message of the suite through the context itself.
    MD5 md5;
    uint8_t d[16];
    // Finishing without any input gives the digest of the empty message. Only its first and last
    // bytes are compared.
    md5.finish(d);
    EXPECT_EQ(d[0], 0xd4);
    EXPECT_EQ(d[15], 0x7e);
    EXPECT_EQ(hexToAscii(10), 'a');
    // 16 is no single hex digit and comes out as '0'.
    EXPECT_EQ(hexToAscii(16), '0');
}

}  // namespace
