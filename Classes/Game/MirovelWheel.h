#pragma once
// The car-emblem game's mapping from the server's 1-based winning index to
// its betting area and to its track position. The betting-game client calls
// these on the connection thread under its locks, so they are plain lookups
// of constant tables; the scene and the probe both use them.
#include <cstdint>

namespace mirovel {

inline constexpr int kTrackPositions = 24;

// The 0-based betting area (0..7) of win index 1..255; -1 for index 0, which
// names none.
int winIndexToJettonArea(uint8_t winIndex);
// The 0-based track position (0..23) of win index 1..255, (index - 1) mod 24;
// -1 for index 0.
int winIndexToWheelPos(uint8_t winIndex);

}  // namespace mirovel
