#pragma once
// Fixed-length UTF-16 texts of the protocol's records. A text is the units
// before the first zero unit; one that fills all N units has no terminator,
// so every reader here stops at N units at the latest.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Protocol/Encoding.h"

template <size_t N>
struct UINT16_STRING {
    static_assert(N > 0);
    static constexpr size_t kUnits = N;

    uint16_t data[N] = {};

    UINT16_STRING() = default;

    // Zeroes the array, then copies units until `count`, N or a zero unit.
    void set(const uint16_t* src, size_t count) {
        assert(src != nullptr && "src != nullptr");
        std::memset(data, 0, sizeof data);
        for (size_t i = 0; i < count && i < N && src[i] != 0; ++i) {
            data[i] = src[i];
        }
    }

    // Byte-wise, units behind the terminator included.
    bool operator==(const UINT16_STRING& o) const {
        return std::memcmp(data, o.data, sizeof data) == 0;
    }

    size_t length() const { return uint16_str_length(data); }
    bool empty() const { return data[0] == 0; }
    void clear() { std::memset(data, 0, sizeof data); }

    // Stores `value` into the first `count` units of an N-unit array.
    static void uint16_str_set(uint16_t* dst, uint16_t value, size_t count) {
        for (size_t i = 0; i < count && i < N; ++i) {
            dst[i] = value;
        }
    }

    // Copies at most min(count, N - 1) units of `src` (stopping at its zero)
    // into an N-unit array and terminates it, so the zero always lies inside.
    static void uint16_str_copy(uint16_t* dst, const uint16_t* src, size_t count) {
        if (count > N - 1) {
            count = N - 1;
        }
        size_t i = 0;
        for (; i < count && src[i] != 0; ++i) {
            dst[i] = src[i];
        }
        dst[i] = 0;
    }

    // Units before the first zero, at most N.
    static size_t uint16_str_length(const uint16_t* text) {
        size_t i = 0;
        while (i < N && text[i] != 0) {
            ++i;
        }
        return i;
    }

    // Both keep at most N - 1 units, so the text stays terminated, and zero
    // the rest: equality compares the units behind the terminator too.
    void copyFrom(const uint16_t* src) {
        clear();
        uint16_str_copy(data, src, N - 1);
    }
    template <size_t M>
    void copyFrom(const UINT16_STRING<M>& src) {
        clear();
        const size_t n = src.length() < N - 1 ? src.length() : N - 1;
        std::memcpy(data, src.data, n * 2);
    }

    // UTF-8 in, cut at N - 1 units on a whole character.
    static UINT16_STRING fromUtf8(std::string_view text) {
        UINT16_STRING s;
        kovi::utf8ToUtf16(text, s.data, N - 1);
        return s;
    }
    // The text as UTF-8; never reads past the N units.
    std::string toUtf8() const { return kovi::utf16ToUtf8(data, length()); }
};
