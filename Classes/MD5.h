#pragma once
// MD5 (RFC 1321) and the digest form of passwords: 32 lower-case hexadecimal
// digits. Passwords travel and are stored only in this form. Stateless.
#include <cstddef>
#include <cstdint>

class MD5 {
public:
    MD5();
    void update(const void* data, size_t length);
    // Finishes the digest; the object must not be updated afterwards.
    void finish(uint8_t digest[16]);

private:
    void transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint64_t bits_ = 0;
    uint8_t buffer_[64];
    size_t buffered_ = 0;
};

// Writes the 32 digits of the digest of input as UTF-16 units into target
// (at most targetUnits units) and no terminator: callers zero 33 units first.
void MD5_Encode_UNICODE16(const void* input_buf, size_t input_buf_len, uint16_t* target,
                          size_t targetUnits);
// Writes the 32 digits and a zero byte at index 32 of a 33-byte target.
void MD5_Encode_ASCII(const void* input_buf, size_t input_buf_len, char target[33]);
// '0'-'9', 'a'-'f' for 0 to 15, '0' above.
char hexToAscii(unsigned value);
