#pragma once
// Packet framing and the byte-substitution cipher, the one place that knows
// the wire layout. Both ends use it: the client through NetEngine, the local
// servers of tools/ directly (packPacket, unpackPacket and PacketStream).
//
// Packet: flags(1) check(1) size(2) main(2) sub(2) body(size - 8), little-endian.
// Bytes 0-3 travel plain; bytes 4..end pass through the send map on the way
// out and through the receive map on the way in. Each side enciphers with the
// send map and deciphers with the receive map (its inverse).
// Stateless and thread-safe.
#include <cstddef>
#include <cstdint>
#include <vector>

#define KOVICIPHER_LEN_MIN 4

inline constexpr size_t kKoviHeaderSize = 8;
inline constexpr size_t kKoviMaxPacketSize = 65535;
inline constexpr size_t kKoviValidateSize = 136;

class KoviCipher {
public:
    static KoviCipher* getInstance();
    static void destroyInstance();

    // The flags bit that marks an enciphered packet.
    int getciphermode() const { return 1; }

    // Writes size, main and sub (low 16 bits each) into bytes 2-7; bytes 0-1 untouched.
    void setPackInfo(char* dataBuffer, int dataSize, int mainCmd, int subCmd) const;
    unsigned getPackSize(const char* dataBuffer, int start) const;
    unsigned getMainCommand(const char* dataBuffer, int start) const;
    unsigned getSubConmmand(const char* dataBuffer, int start) const;

    // Enciphers a whole plain packet of dataSize bytes in place: bytes 4..end
    // through the send map, bit 0 of the flags set, check byte written.
    char* encryptBuffer(char* dataBuffer, int dataSize) const;
    // Deciphers bytes start+4 .. start+dataSize-1 through the receive map.
    char* decryptBuffer(char* dataBuffer, int start, int dataSize) const;
    // Writes the enciphered 136-byte validation packet into a zeroed buffer.
    char* tcpValidate(char* dataBuffer) const;

    // The two maps as configured at build time.
    static const uint8_t* receiveMap();
    static const uint8_t* sendMap();
    static const char* validationText();
};

// One decoded packet. `body` points into the caller's buffer.
struct KoviPacketView {
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
};

// Frames and enciphers one packet; an empty vector when body + 8 exceeds 65535.
std::vector<uint8_t> koviPackPacket(uint16_t mainCmd, uint16_t subCmd, const void* body,
                                    size_t length);
// Deciphers (when flagged) a complete packet in place and reads its fields.
// False when size is below 8 or differs from the size field.
bool koviUnpackPacket(uint8_t* packet, size_t size, KoviPacketView& out);
// The plain check byte a packet of these bytes 4..end would carry.
uint8_t koviCheckByte(const uint8_t* plainFromOffset4, size_t length);

// The substitution kernels behind the cipher: each replaces every byte by
// map[byte] and returns the sum of the bytes before. The cipher takes the
// fastest one this CPU has; tests and benchmarks name one to compare them.
enum class KoviSubstitutePath { Scalar, Avx2, Vbmi };
bool koviSubstituteAvailable(KoviSubstitutePath path);
KoviSubstitutePath koviSubstituteChosen();
const char* koviSubstituteName(KoviSubstitutePath path);
// A path this CPU lacks runs the scalar loop.
unsigned koviSubstitute(KoviSubstitutePath path, uint8_t* bytes, size_t length, const uint8_t* map);
