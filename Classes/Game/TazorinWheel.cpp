#include "Game/TazorinWheel.h"

#include <array>

#include "Game/WinIndexTable.h"

namespace tazorin {
namespace {

// Around the ring the animals alternate big and small, tiger, dog, horse,
// snake, three times: position k shows the animal of step k mod 8. Indexes
// past 24 go round the ring again.
constexpr wintable::Table kAreaTable = wintable::make(
    [](int w) { return wintable::kAreaOfStep[(w - 1) % 8]; }, wintable::kAnyWinIndex);
constexpr wintable::Table kWheelTable =
    wintable::make([](int w) { return (w - 1) % kRingPositions; }, wintable::kAnyWinIndex);

}  // namespace

int winIndexToJettonArea(uint8_t winIndex) {
    return kAreaTable[winIndex];
}

int winIndexToWheelPos(uint8_t winIndex) {
    return kWheelTable[winIndex];
}

}  // namespace tazorin
