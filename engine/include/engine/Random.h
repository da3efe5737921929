#pragma once
// The one random generator of the client (scatter of chips and the like).
// Tests seed it or install their own source so positions are fixed.
//
//   int x = eng::Random::between(-20, 20);
//   eng::Random::seed(7);
#include <cstdint>
#include <functional>

namespace eng {

class Random {
public:
    // Restarts the built-in generator from `seed` (and drops an installed source).
    static void seed(uint32_t seed);
    // Draws from `source` instead (any 32-bit values); {} restores the generator.
    static void setSource(std::function<uint32_t()> source);

    static uint32_t next();
    // lo..hi inclusive (either order).
    static int between(int lo, int hi);
    // 0 <= value < 1.
    static float unit();
    // lo <= value < hi.
    static float between(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

}  // namespace eng
