#include "Game/MirovelWheel.h"

#include <array>

namespace mirovel {
namespace {

// Win indices 1..8 run over the makes one after another, big area then small
// area of the same make; 9..16 and 17..24 repeat them.
constexpr std::array<int, 8> kAreaOfStep = {0, 4, 1, 5, 2, 6, 3, 7};

constexpr std::array<int, 256> makeAreaTable() {
    std::array<int, 256> t{};
    for (auto& v : t) {
        v = -1;
    }
    for (int w = 1; w <= kTrackPositions; ++w) {
        t[w] = kAreaOfStep[(w - 1) % 8];
    }
    return t;
}

constexpr std::array<int, 256> makeWheelTable() {
    std::array<int, 256> t{};
    for (auto& v : t) {
        v = -1;
    }
    for (int w = 1; w <= kTrackPositions; ++w) {
        t[w] = (w - 1) % kTrackPositions;
    }
    return t;
}

constexpr std::array<int, 256> kAreaTable = makeAreaTable();
constexpr std::array<int, 256> kWheelTable = makeWheelTable();

}  // namespace

int winIndexToJettonArea(uint8_t winIndex) {
    return kAreaTable[winIndex];
}

int winIndexToWheelPos(uint8_t winIndex) {
    return kWheelTable[winIndex];
}

}  // namespace mirovel
