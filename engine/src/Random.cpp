/*
 * Serves random numbers from one shared state, built on first use: a generator seeded from the
 * device, or a replacement source while one is set.
 */
#include "engine/Random.h"

#include <random>
#include <utility>

namespace eng {

namespace {

struct State {
    std::mt19937 generator{std::random_device{}()};
    std::function<uint32_t()> source;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Random::seed(uint32_t seed) {
    state().generator.seed(seed);
    // Seeding also drops a replacement source, so the seeded sequence takes effect.
    state().source = {};
}

void Random::setSource(std::function<uint32_t()> source) {
    state().source = std::move(source);
}

uint32_t Random::next() {
    State& s = state();
    return s.source ? s.source() : uint32_t(s.generator());
}

int Random::between(int lo, int hi) {
    if (lo > hi)
        std::swap(lo, hi);
    // Both ends count. The full int range spans 2^32, which needs 64 bits. For 1 to 6, a draw of
    // 13 gives 1 + 13 % 6 = 2.
    auto span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int(int64_t(lo) + int64_t(next() % span));
}

float Random::unit() {
    // 24 bits: every value is exact in a float and below 1.
    return float(next() >> 8) / float(1u << 24);
}

}  // namespace eng
