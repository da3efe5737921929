#pragma once
// Every fixed record lists its fields once, as (offset, member) pairs in a
// `fields` function; these helpers turn that list into bytes and back through
// the bounds-checked wire reader and writer. Gaps between fields stay zero.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Protocol/Struct.h"
#include "Protocol/WireBuffer.h"

namespace rec {

template <typename T>
struct IsUtf16 : std::false_type {};
template <size_t N>
struct IsUtf16<UINT16_STRING<N>> : std::true_type {};

template <typename T>
void put(wire::Writer& w, size_t at, const T& v) {
    if constexpr (IsUtf16<T>::value) {
        w.utf16(at, v.data, T::kUnits);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.u8(at, v ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 1) {
            w.u8(at, static_cast<uint8_t>(v));
        } else if constexpr (sizeof(T) == 2) {
            w.u16(at, static_cast<uint16_t>(v));
        } else if constexpr (sizeof(T) == 4) {
            w.u32(at, static_cast<uint32_t>(v));
        } else {
            w.u64(at, static_cast<uint64_t>(v));
        }
    } else {
        v.fields([&](size_t sub, const auto& f) { put(w, at + sub, f); });
    }
}

template <typename T>
void get(const wire::Reader& r, size_t at, T& v) {
    if constexpr (IsUtf16<T>::value) {
        r.utf16(at, v.data, T::kUnits);
    } else if constexpr (std::is_same_v<T, bool>) {
        v = r.u8(at) != 0;
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 1) {
            v = static_cast<T>(r.u8(at));
        } else if constexpr (sizeof(T) == 2) {
            v = static_cast<T>(r.u16(at));
        } else if constexpr (sizeof(T) == 4) {
            v = static_cast<T>(r.u32(at));
        } else {
            v = static_cast<T>(r.u64(at));
        }
    } else {
        v.fields([&](size_t sub, auto& f) { get(r, at + sub, f); });
    }
}

// The record's SIZE bytes, gaps zero.
template <typename R>
std::array<uint8_t, R::SIZE> encode(const R& record) {
    std::array<uint8_t, R::SIZE> bytes{};
    wire::Writer w(bytes.data(), bytes.size());
    record.fields([&](size_t at, const auto& f) { put(w, at, f); });
    return bytes;
}

// Reads a record from bytes; what lies past `size` reads as zero.
template <typename R>
R decode(const void* data, size_t size) {
    R record{};
    wire::Reader r(data, size);
    record.fields([&](size_t at, auto& f) { get(r, at, f); });
    return record;
}

// Bytes of a record whose last field is a text sent only up to and including
// its terminating zero unit.
template <typename R, size_t N>
std::vector<uint8_t> encodeWithText(const R& record, size_t textOffset,
                                    const UINT16_STRING<N>& text) {
    const auto full = encode(record);
    const size_t units = text.length() < N ? text.length() + 1 : N;
    const size_t size = textOffset + 2 * units;
    return std::vector<uint8_t>(full.begin(),
                                full.begin() + (size < full.size() ? size : full.size()));
}

}  // namespace rec

// Member helper for records: `fields` is written once as a template over the
// visitor and serves both reading (non-const) and writing (const).
#define KOVI_RECORD_FIELDS(...) \
    template <typename F>       \
    void fields(F&& f) {        \
        __VA_ARGS__             \
    }                           \
    template <typename F>       \
    void fields(F&& f) const {  \
        __VA_ARGS__             \
    }
