#pragma once
// The process-wide record through which screens hand values to one another
// without a server round trip. Main thread only; lives until the process ends.
#include <cstdint>
#include <string>

class SingleClass {
public:
    static SingleClass* singleClass();

    int64_t carriedGold = 0;         // the carried gold as the bank last knew it
    int32_t gameWinNum = 0;          // win index of the last round
    int32_t roundPhase = 0;          // 1 betting, 2 result, 3 free
    int32_t currentGame = 0;         // 0 none, 1 car-emblem, 2 animal-wheel, 3 birds-and-beasts
    std::string bankPassword;        // as typed, while the bank dialog is open
    std::string transferTargetNick;  // receiver of a gift of gold
    int64_t transferAmount = 0;      // amount of the gift
    uint32_t transferTargetId = 0;   // receiver's game id
    uint8_t openBankAfterNewPassword = 0;
    float savedMusicSlider = 0;  // slider values that switching sound on again restores
    float savedEffectSlider = 0;

    // Tests: every field back to zero.
    void reset() { *this = SingleClass(); }
};
