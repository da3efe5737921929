/*
 * Both tables are built at compile time, so each mapping call is one array read.
 */
#include "Game/FenralloWheel.h"

#include <array>

#include "Game/WinIndexTable.h"

namespace fenrallo {
namespace {

// Entry w - 1 serves win index w: index 9 reads entry 8, position 0, as 1 and 17 do.
constexpr std::array<int, wintable::kMaxWinIndex> kPositionOfIndex = {
    0, 5, 4, 1, 8, 2, 12, 3, 0, 10, 4, 6, 8, 7, 12, 9, 0, 15, 4, 11, 8, 13, 12, 14};

constexpr wintable::Table kAreaTable =
    wintable::make([](int w) { return wintable::kAreaOfStep[(w - 1) % 8]; });
constexpr wintable::Table kWheelTable =
    wintable::make([](int w) { return kPositionOfIndex[w - 1]; });

}  // namespace

int winIndexToJettonArea(uint8_t winIndex) {
    return kAreaTable[winIndex];
}

int winIndexToWheelPos(uint8_t winIndex) {
    return kWheelTable[winIndex];
}

}  // namespace fenrallo
