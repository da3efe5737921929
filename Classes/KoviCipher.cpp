#include "KoviCipher.h"

#include <cassert>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "KoviProtocolConfig.h"

namespace {
constexpr const uint8_t* kReceiveMap = kovi_config::kCipherTable;
constexpr const uint8_t* kSendMap = kovi_config::kCipherTable + 256;
static_assert(sizeof(kovi_config::kValidationText) == 37, "validation text is 36 characters");

KoviCipher gCipher;

// Replaces each byte by its map entry and returns the sum of the old bytes.
unsigned substituteScalar(uint8_t* p, size_t n, const uint8_t* map) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += p[i];
        p[i] = map[p[i]];
    }
    return sum;
}

#if defined(__x86_64__)
// 32 bytes per round: the map as 16 rows of 16 entries, each row looked up by
// the low nibble (pshufb), then the row picked by bits 4-7 in a blend tree.
__attribute__((target("avx2"))) unsigned substituteAvx2(uint8_t* p, size_t n, const uint8_t* map) {
    __m256i rows[16];
    for (int r = 0; r < 16; ++r) {
        rows[r] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + 16 * r)));
    }
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    __m256i acc = zero;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        const __m256i x = _mm256_loadu_si256(at);
        acc = _mm256_add_epi64(acc, _mm256_sad_epu8(x, zero));
        const __m256i lo = _mm256_and_si256(x, lowNibble);
        // blendv reads bit 7 of each byte: shift bits 4, 5 and 6 up to it
        // (16-bit shifts keep each byte's own bits in place for this).
        const __m256i bit4 = _mm256_slli_epi16(x, 3);
        const __m256i bit5 = _mm256_slli_epi16(x, 2);
        const __m256i bit6 = _mm256_slli_epi16(x, 1);
        __m256i level[8];
        for (int j = 0; j < 8; ++j) {
            level[j] = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows[2 * j], lo),
                                          _mm256_shuffle_epi8(rows[2 * j + 1], lo), bit4);
        }
        for (int j = 0; j < 4; ++j) {
            level[j] = _mm256_blendv_epi8(level[2 * j], level[2 * j + 1], bit5);
        }
        for (int j = 0; j < 2; ++j) {
            level[j] = _mm256_blendv_epi8(level[2 * j], level[2 * j + 1], bit6);
        }
        _mm256_storeu_si256(at, _mm256_blendv_epi8(level[0], level[1], x));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
    const uint64_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return static_cast<unsigned>(sum) + substituteScalar(p + i, n - i, map);
}

// 64 bytes per round: two 128-entry byte permutes, chosen by bit 7.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) unsigned substituteVbmi(uint8_t* p, size_t n,
                                                                               const uint8_t* map) {
    const __m512i t0 = _mm512_loadu_si512(map);
    const __m512i t1 = _mm512_loadu_si512(map + 64);
    const __m512i t2 = _mm512_loadu_si512(map + 128);
    const __m512i t3 = _mm512_loadu_si512(map + 192);
    const __m512i zero = _mm512_setzero_si512();
    __m512i acc = zero;
    for (size_t i = 0; i < n; i += 64) {
        // The last round loads and stores only the bytes that exist.
        const size_t left = n - i;
        const __mmask64 live = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        const __m512i x = _mm512_maskz_loadu_epi8(live, p + i);
        acc = _mm512_add_epi64(acc, _mm512_sad_epu8(x, zero));
        const __m512i lo = _mm512_permutex2var_epi8(t0, x, t1);
        const __m512i hi = _mm512_permutex2var_epi8(t2, x, t3);
        _mm512_mask_storeu_epi8(p + i, live,
                                _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), lo, hi));
    }
    uint64_t lanes[8];
    _mm512_storeu_si512(lanes, acc);
    uint64_t sum = 0;
    for (uint64_t lane : lanes) {
        sum += lane;
    }
    return static_cast<unsigned>(sum);
}
#endif

using SubstituteFn = unsigned (*)(uint8_t*, size_t, const uint8_t*);

SubstituteFn kernel(KoviSubstitutePath path) {
    switch (path) {
#if defined(__x86_64__)
        case KoviSubstitutePath::Avx2:
            return substituteAvx2;
        case KoviSubstitutePath::Vbmi:
            return substituteVbmi;
#endif
        default:
            return substituteScalar;
    }
}

KoviSubstitutePath pickPath() {
    for (KoviSubstitutePath path : {KoviSubstitutePath::Vbmi, KoviSubstitutePath::Avx2}) {
        if (koviSubstituteAvailable(path)) {
            return path;
        }
    }
    return KoviSubstitutePath::Scalar;
}

// A function-local static: usable from other objects' static constructors too.
unsigned substitute(uint8_t* p, size_t n, const uint8_t* map) {
    static const SubstituteFn fn = kernel(koviSubstituteChosen());
    return fn(p, n, map);
}

inline uint8_t* bytes(char* p) {
    return reinterpret_cast<uint8_t*>(p);
}
inline const uint8_t* bytes(const char* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

inline unsigned readU16(const char* p) {
    return bytes(p)[0] | (unsigned{bytes(p)[1]} << 8);
}
inline void writeU16(char* p, int v) {
    bytes(p)[0] = static_cast<uint8_t>(v & 0xFF);
    bytes(p)[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
}  // namespace

bool koviSubstituteAvailable(KoviSubstitutePath path) {
    switch (path) {
        case KoviSubstitutePath::Scalar:
            return true;
#if defined(__x86_64__)
        case KoviSubstitutePath::Avx2:
            return __builtin_cpu_supports("avx2");
        case KoviSubstitutePath::Vbmi:
            return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
#endif
        default:
            return false;
    }
}

KoviSubstitutePath koviSubstituteChosen() {
    static const KoviSubstitutePath path = pickPath();
    return path;
}

const char* koviSubstituteName(KoviSubstitutePath path) {
    switch (path) {
        case KoviSubstitutePath::Scalar:
            return "scalar";
        case KoviSubstitutePath::Avx2:
            return "avx2";
        case KoviSubstitutePath::Vbmi:
            return "avx512vbmi";
    }
    return "?";
}

unsigned koviSubstitute(KoviSubstitutePath path, uint8_t* bytes, size_t length,
                        const uint8_t* map) {
    return kernel(koviSubstituteAvailable(path) ? path : KoviSubstitutePath::Scalar)(bytes, length,
                                                                                     map);
}

KoviCipher* KoviCipher::getInstance() {
    return &gCipher;
}

// Nothing to release: the cipher holds no state.
void KoviCipher::destroyInstance() {}

const uint8_t* KoviCipher::receiveMap() {
    return kReceiveMap;
}
const uint8_t* KoviCipher::sendMap() {
    return kSendMap;
}
const char* KoviCipher::validationText() {
    return kovi_config::kValidationText;
}

void KoviCipher::setPackInfo(char* dataBuffer, int dataSize, int mainCmd, int subCmd) const {
    assert(dataBuffer != NULL);
    assert(dataSize >= KOVICIPHER_LEN_MIN);
    // Bytes 4-7 only exist in a full header; a 4-byte buffer gets its size alone.
    writeU16(dataBuffer + 2, dataSize);
    if (dataSize >= static_cast<int>(kKoviHeaderSize)) {
        writeU16(dataBuffer + 4, mainCmd);
        writeU16(dataBuffer + 6, subCmd);
    }
}

unsigned KoviCipher::getPackSize(const char* dataBuffer, int start) const {
    assert(dataBuffer != NULL);
    assert(start >= 0);
    return readU16(dataBuffer + start + 2);
}

unsigned KoviCipher::getMainCommand(const char* dataBuffer, int start) const {
    assert(dataBuffer != NULL);
    assert(start >= 0);
    return readU16(dataBuffer + start + 4);
}

unsigned KoviCipher::getSubConmmand(const char* dataBuffer, int start) const {
    assert(dataBuffer != NULL);
    assert(start >= 0);
    return readU16(dataBuffer + start + 6);
}

char* KoviCipher::encryptBuffer(char* dataBuffer, int dataSize) const {
    assert(dataBuffer != NULL);
    assert(dataSize >= KOVICIPHER_LEN_MIN);
    uint8_t* p = bytes(dataBuffer);
    const unsigned sum = substitute(p + 4, static_cast<size_t>(dataSize - 4), kSendMap);
    p[0] |= 1;
    p[1] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
    return dataBuffer;
}

char* KoviCipher::decryptBuffer(char* dataBuffer, int start, int dataSize) const {
    assert(dataBuffer != NULL);
    assert(start >= 0);
    assert(dataSize >= KOVICIPHER_LEN_MIN);
    substitute(bytes(dataBuffer) + start + 4, static_cast<size_t>(dataSize - 4), kReceiveMap);
    return dataBuffer;
}

char* KoviCipher::tcpValidate(char* dataBuffer) const {
    assert(dataBuffer != NULL);
    const char* text = kovi_config::kValidationText;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        dataBuffer[8 + 2 * i] = text[i];
        dataBuffer[8 + 2 * i + 1] = 0;
    }
    setPackInfo(dataBuffer, static_cast<int>(kKoviValidateSize), 0, 2);
    return encryptBuffer(dataBuffer, static_cast<int>(kKoviValidateSize));
}

uint8_t koviCheckByte(const uint8_t* plainFromOffset4, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum += plainFromOffset4[i];
    }
    return static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
}

std::vector<uint8_t> koviPackPacket(uint16_t mainCmd, uint16_t subCmd, const void* body,
                                    size_t length) {
    if (body == nullptr) {
        length = 0;
    }
    if (length > kKoviMaxPacketSize - kKoviHeaderSize) {
        return {};
    }
    std::vector<uint8_t> out(length + kKoviHeaderSize, 0);
    char* p = reinterpret_cast<char*>(out.data());
    gCipher.setPackInfo(p, static_cast<int>(out.size()), mainCmd, subCmd);
    if (length > 0) {
        std::memcpy(p + kKoviHeaderSize, body, length);
    }
    gCipher.encryptBuffer(p, static_cast<int>(out.size()));
    return out;
}

bool koviUnpackPacket(uint8_t* packet, size_t size, KoviPacketView& out) {
    char* p = reinterpret_cast<char*>(packet);
    if (packet == nullptr || size < kKoviHeaderSize || size > kKoviMaxPacketSize ||
        gCipher.getPackSize(p, 0) != size) {
        return false;
    }
    if (packet[0] & gCipher.getciphermode()) {
        gCipher.decryptBuffer(p, 0, static_cast<int>(size));
    }
    out.mainCmd = static_cast<uint16_t>(gCipher.getMainCommand(p, 0));
    out.subCmd = static_cast<uint16_t>(gCipher.getSubConmmand(p, 0));
    out.body = packet + kKoviHeaderSize;
    out.bodyLength = size - kKoviHeaderSize;
    return true;
}
