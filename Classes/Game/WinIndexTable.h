#pragma once
// A constant lookup over every byte a server could send as a winning index:
// indexes 1..last take the game's value, every other byte -1, so a mapping
// function never reads outside its table.
#include <array>
#include <cstdint>

namespace wintable {

// The indexes a round draws from (one per lamp of a 24-lamp wheel).
inline constexpr int kMaxWinIndex = 24;
// Every index an unsigned byte can carry but 0, for a game whose mapping is a
// formula over the byte.
inline constexpr int kAnyWinIndex = 255;

// The area of win index w is kAreaOfStep[(w - 1) % 8] in all three games:
// the indexes step over the big area and then the small one of the same kind,
// kind after kind.
inline constexpr std::array<int, 8> kAreaOfStep = {0, 4, 1, 5, 2, 6, 3, 7};

using Table = std::array<int, 256>;

template <typename F>
constexpr Table make(F valueOf, int last = kMaxWinIndex) {
    Table t{};
    for (auto& v : t) {
        v = -1;
    }
    for (int w = 1; w <= last; ++w) {
        t[w] = valueOf(w);
    }
    return t;
}

}  // namespace wintable
