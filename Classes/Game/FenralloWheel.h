#pragma once
// The birds-and-beasts game's mapping from the server's 1-based winning index
// to its betting area and to its 16-position ring. The betting-game client
// calls these on the connection thread under its locks, so they are plain
// lookups of constant tables; the scene, the local server and the probe
// share them.
#include <cstdint>

namespace fenrallo {

inline constexpr int kRingPositions = 16;

// The 0-based betting area (0..7) of win index 1..24; -1 for an index the
// server never sends.
int winIndexToJettonArea(uint8_t winIndex);
// The ring position (0..15) of win index 1..24: positions 0, 4, 8 and 12 show
// areas 0..3 and are hit by three indexes each, every other position by one.
// -1 for any other index.
int winIndexToWheelPos(uint8_t winIndex);

}  // namespace fenrallo
