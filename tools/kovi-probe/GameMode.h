#pragma once
// kovi-probe's game mode: a visitor signs in, logs on to the first room of a
// game kind, follows the rounds as that kind's scene does (its win-index
// tables), places the bets it was given in the next betting phase, and stands
// up after a while. One JSON line per callback.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Probe.h"

namespace probe {

struct GameBet {
    uint8_t area = 0;  // 1..8
    int64_t amount = 0;
};

struct GameArgs {
    VisitorArgs visitor;
    int kind = 108;
    double seconds = 30;
    std::vector<GameBet> bets;
};

// "AREA:AMOUNT" with AREA 1..8 and AMOUNT above 0; false otherwise.
bool parseGameBet(const std::string& text, GameBet& out);

// kExitOk when at least one round reached its end; kExitLost on a refusal, a
// lost connection or no round end.
int runGame(const Options& opt, const GameArgs& args);

}  // namespace probe
