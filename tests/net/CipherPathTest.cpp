// Every substitution kernel this CPU has gives the plain loop's bytes and sum,
// for lengths around the vector widths and start addresses off alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KoviCipher.h"

namespace {

// The reference: one byte at a time.
unsigned plainSubstitute(uint8_t* p, size_t n, const uint8_t* map) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += p[i];
        p[i] = map[p[i]];
    }
    return sum;
}

constexpr KoviSubstitutePath kPaths[] = {KoviSubstitutePath::Scalar, KoviSubstitutePath::Avx2,
                                         KoviSubstitutePath::Vbmi};

}  // namespace

TEST(CipherPathTest, EveryKernelMatchesThePlainLoop) {
    const size_t lengths[] = {0,   1,    15,   16,   31,   32,    33,   63,  64,
                              65,  95,   96,   127,  128,  129,   132,  255, 256,
                              257, 1000, 4095, 4096, 4097, 65527, 65531};
    const size_t offsets[] = {0, 1, 7, 31, 33};
    constexpr size_t kGuard = 64;
    std::mt19937 rng(20);
    std::uniform_int_distribution<int> byte(0, 255);
    int ran = 0;
    for (KoviSubstitutePath path : kPaths) {
        if (!koviSubstituteAvailable(path)) {
            continue;
        }
        for (const uint8_t* map : {KoviCipher::sendMap(), KoviCipher::receiveMap()}) {
            for (size_t length : lengths) {
                for (size_t offset : offsets) {
                    SCOPED_TRACE(testing::Message() << koviSubstituteName(path) << " length "
                                                    << length << " offset " << offset);
                    std::vector<uint8_t> buffer(offset + length + kGuard);
                    for (uint8_t& b : buffer) {
                        b = static_cast<uint8_t>(byte(rng));
                    }
                    // Every byte value appears in the longer inputs.
                    for (size_t i = 0; i < length && i < 256; ++i) {
                        buffer[offset + i] = static_cast<uint8_t>(i * 7 + length);
                    }
                    std::vector<uint8_t> expected = buffer;
                    const unsigned wantSum = plainSubstitute(expected.data() + offset, length, map);
                    const unsigned gotSum =
                        koviSubstitute(path, buffer.data() + offset, length, map);
                    EXPECT_EQ(gotSum, wantSum);
                    // Bytes before and after the range are left alone.
                    ASSERT_EQ(buffer, expected);
                    ++ran;
                }
            }
        }
    }
    EXPECT_GT(ran, 0);
}

TEST(CipherPathTest, TheCipherTakesAPathThisCpuHas) {
    const KoviSubstitutePath chosen = koviSubstituteChosen();
    EXPECT_TRUE(koviSubstituteAvailable(chosen));
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_NE(chosen, KoviSubstitutePath::Scalar) << "an AVX2 CPU takes a vector path";
    }
#endif
    // A path the CPU lacks falls back to the plain loop rather than faulting.
    std::vector<uint8_t> a(300), b(300);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = b[i] = static_cast<uint8_t>(i);
    }
    for (KoviSubstitutePath path : kPaths) {
        std::vector<uint8_t> c = a;
        EXPECT_EQ(koviSubstitute(path, c.data(), c.size(), KoviCipher::sendMap()),
                  plainSubstitute(b.data(), b.size(), KoviCipher::sendMap()));
        EXPECT_EQ(c, b);
        b = a;
    }
}
