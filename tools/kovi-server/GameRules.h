#pragma once
// What makes the three betting rooms different games: which area a winning
// index names (the game's own mapping, shared with its scene and the probe)
// and what a winning stake pays there.
#include <array>
#include <cstdint>
#include <cstdio>

#include "Game/GameWheels.h"
#include "Protocol/BettingRecords.h"

namespace kovi::server {

struct GameRules {
    uint16_t kind = 0;
    const char* name = "";
    const char* areas = "";  // what areas 1..8 show, for the help text
    const gamewheels::GameWheel* wheel = nullptr;
    // Pay-out per unit staked on the winning area 1..8 (index 0 unused); the
    // stake itself is returned too. Stakes on the other areas are lost.
    std::array<int64_t, AREA_SLOTS> odds{};

    // The winning area 1..8 of a win index 1..24.
    int areaOf(uint8_t winIndex) const { return wheel->toJettonArea(winIndex) + 1; }
};

// The rules of kind 108, 109 or 110; nullptr for any other kind.
const GameRules* gameRulesOf(uint16_t kind);

// One help line per game with its odds.
void printGameOdds(FILE* out);

}  // namespace kovi::server
