#pragma once
// The mapping functions of each betting game by its game kind, for the code
// that serves or follows any of the three games (the local server's rooms,
// the probe). A scene registers its own game's functions directly.
#include <cstdint>

namespace gamewheels {

struct GameWheel {
    uint16_t kind = 0;
    int positions = 0;  // lamps on the game's track or ring
    int (*toJettonArea)(uint8_t winIndex) = nullptr;
    int (*toWheelPos)(uint8_t winIndex) = nullptr;
};

// The wheel of kind 108 (car emblems), 109 (animal wheel) or 110 (birds and
// beasts); nullptr for any other kind.
const GameWheel* ofKind(int kind);

}  // namespace gamewheels
