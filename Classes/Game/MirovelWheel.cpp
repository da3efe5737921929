#include "Game/MirovelWheel.h"

#include <array>

#include "Game/WinIndexTable.h"

namespace mirovel {
namespace {

// Win indices 1..8 run over the makes one after another, big area then small
// area of the same make; 9..16, 17..24 and on to 255 repeat them.
constexpr wintable::Table kAreaTable = wintable::make(
    [](int w) { return wintable::kAreaOfStep[(w - 1) % 8]; }, wintable::kAnyWinIndex);
constexpr wintable::Table kWheelTable =
    wintable::make([](int w) { return (w - 1) % kTrackPositions; }, wintable::kAnyWinIndex);

}  // namespace

int winIndexToJettonArea(uint8_t winIndex) {
    return kAreaTable[winIndex];
}

int winIndexToWheelPos(uint8_t winIndex) {
    return kWheelTable[winIndex];
}

}  // namespace mirovel
