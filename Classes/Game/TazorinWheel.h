#pragma once
// The animal-wheel game's mapping from the server's 1-based winning index to
// its betting area and to its ring position. The betting-game client calls
// these on the connection thread under its locks, so they are plain lookups
// of constant tables; the scene, the local server and the probe share them.
#include <cstdint>

namespace tazorin {

inline constexpr int kRingPositions = 24;

// The 0-based betting area (0..7) of win index 1..255: the four big animals
// are areas 0..3, the small ones 4..7. -1 for index 0, which names none.
int winIndexToJettonArea(uint8_t winIndex);
// The ring position (0..23, clockwise from the top left corner) of win index
// 1..255, (index - 1) mod 24; -1 for index 0.
int winIndexToWheelPos(uint8_t winIndex);

}  // namespace tazorin
