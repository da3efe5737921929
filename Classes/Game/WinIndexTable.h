#pragma once
// A constant lookup over every byte a server could send as a winning index:
// indexes 1..24 take the game's value, every other byte -1, so a mapping
// function never reads outside its table.
#include <array>
#include <cstdint>

namespace wintable {

inline constexpr int kMaxWinIndex = 24;

using Table = std::array<int, 256>;

template <typename F>
constexpr Table make(F valueOf) {
    Table t{};
    for (auto& v : t) {
        v = -1;
    }
    for (int w = 1; w <= kMaxWinIndex; ++w) {
        t[w] = valueOf(w);
    }
    return t;
}

}  // namespace wintable
