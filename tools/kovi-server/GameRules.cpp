#include "GameRules.h"

namespace kovi::server {
namespace {

// Every area is named by three of the 24 winning indexes in each game, so the
// odds only set how much a big area pays against a small one. The car and
// animal areas show their odds on their pictures.
const GameRules kRules[] = {
    {108,
     "car emblems",
     "four makes big, then the same four small",
     gamewheels::ofKind(108),
     {0, 40, 30, 20, 10, 5, 5, 5, 5}},
    {109,
     "animal wheel",
     "big tiger, dog, horse, snake, then the small ones",
     gamewheels::ofKind(109),
     {0, 40, 30, 20, 10, 5, 5, 5, 5}},
    {110,
     "birds and beasts",
     "the four big beasts, then the four small ones",
     gamewheels::ofKind(110),
     {0, 20, 20, 20, 20, 6, 6, 6, 6}},
};

}  // namespace

const GameRules* gameRulesOf(uint16_t kind) {
    for (const auto& r : kRules) {
        if (r.kind == kind) {
            return &r;
        }
    }
    return nullptr;
}

void printGameOdds(FILE* out) {
    std::fprintf(out,
                 "  Odds by area 1 to 8: a winning stake pays its amount times the odds and is\n"
                 "  returned; stakes on the other areas are lost.\n");
    for (const auto& r : kRules) {
        std::fprintf(out, "    %u %-17s", r.kind, r.name);
        for (size_t a = 1; a < AREA_SLOTS; ++a) {
            std::fprintf(out, " %lld", static_cast<long long>(r.odds[a]));
        }
        std::fprintf(out, "  (%s)\n", r.areas);
    }
}

}  // namespace kovi::server
