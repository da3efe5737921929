#pragma once
// Little-endian reads and writes at an offset of a byte span, bounds-checked.
// Reading past the end yields zero and marks the reader bad instead of touching
// memory it does not own; a write past the end is dropped and marks the writer
// bad. Every record's layout is then a short list of offsets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace wire {

class Reader {
public:
    Reader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit Reader(std::span<const uint8_t> bytes) : Reader(bytes.data(), bytes.size()) {}

    size_t size() const { return size_; }
    // False once any read reached past the end.
    bool ok() const { return ok_; }

    uint8_t u8(size_t at) const { return static_cast<uint8_t>(read(at, 1)); }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(read(at, 2)); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(read(at, 4)); }
    uint64_t u64(size_t at) const { return read(at, 8); }
    int8_t i8(size_t at) const { return static_cast<int8_t>(u8(at)); }
    int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    int64_t i64(size_t at) const { return static_cast<int64_t>(u64(at)); }

    // Copies `count` bytes at `at` into `out`; what lies past the end is zero.
    void bytes(size_t at, void* out, size_t count) const {
        auto* dst = static_cast<uint8_t*>(out);
        const size_t have = at < size_ ? size_ - at : 0;
        const size_t n = count < have ? count : have;
        if (n > 0) {
            std::memcpy(dst, data_ + at, n);
        }
        if (n < count) {
            std::memset(dst + n, 0, count - n);
            ok_ = false;
        }
    }
    // `count` UTF-16LE units at `at` into `out`; past the end they are zero.
    void utf16(size_t at, uint16_t* out, size_t count) const {
        for (size_t i = 0; i < count; ++i) {
            out[i] = u16(at + 2 * i);
        }
    }

private:
    uint64_t read(size_t at, size_t n) const {
        if (at > size_ || n > size_ - at) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            v |= uint64_t{data_[at + i]} << (8 * i);
        }
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    mutable bool ok_ = true;
};

class Writer {
public:
    Writer(void* data, size_t size) : data_(static_cast<uint8_t*>(data)), size_(size) {}
    explicit Writer(std::span<uint8_t> bytes) : Writer(bytes.data(), bytes.size()) {}

    size_t size() const { return size_; }
    bool ok() const { return ok_; }

    void u8(size_t at, uint8_t v) { write(at, v, 1); }
    void u16(size_t at, uint16_t v) { write(at, v, 2); }
    void u32(size_t at, uint32_t v) { write(at, v, 4); }
    void u64(size_t at, uint64_t v) { write(at, v, 8); }
    void i8(size_t at, int8_t v) { u8(at, static_cast<uint8_t>(v)); }
    void i16(size_t at, int16_t v) { u16(at, static_cast<uint16_t>(v)); }
    void i32(size_t at, int32_t v) { u32(at, static_cast<uint32_t>(v)); }
    void i64(size_t at, int64_t v) { u64(at, static_cast<uint64_t>(v)); }

    void bytes(size_t at, const void* in, size_t count) {
        if (at > size_ || count > size_ - at) {
            ok_ = false;
            return;
        }
        if (count > 0) {
            std::memcpy(data_ + at, in, count);
        }
    }
    void utf16(size_t at, const uint16_t* in, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            u16(at + 2 * i, in[i]);
        }
    }

private:
    void write(size_t at, uint64_t v, size_t n) {
        if (at > size_ || n > size_ - at) {
            ok_ = false;
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            data_[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

    uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

}  // namespace wire
