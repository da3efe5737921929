/*
 * Stateless calculations on a ChipTable: matching an amount to a chip, testing what the gold
 * covers, splitting a total into chips and placing a picture. planEcho combines chipIndexOf and
 * clickSound into one plan for an echo. Chip indexes and the per-chip vectors follow the order of
 * table.values, so they hold for that table only.
 */
#include "Betting/ChipModel.h"

#include "Betting/MoneyText.h"

namespace betting {

int chipIndexOf(const ChipTable& table, int64_t amount) {
    for (size_t i = 0; i < table.values.size(); ++i) {
        if (table.values[i] == amount) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<bool> affordableChips(const ChipTable& table, int64_t gold, int64_t staked) {
    // gold - staked without overflow: a negative stake counts as a larger rest.
    const int64_t avail = saturatingAdd(gold, staked == INT64_MIN ? INT64_MAX : -staked);
    std::vector<bool> out(table.values.size());
    for (size_t i = 0; i < table.values.size(); ++i) {
        // With 500 gold and 120 staked, 380 is left: a chip of 100 passes, one of 500 does not.
        out[i] = avail >= table.values[i];
    }
    return out;
}

std::vector<int64_t> greedyPile(const ChipTable& table, int64_t total) {
    std::vector<int64_t> counts(table.values.size(), 0);
    int64_t rest = total;
    // Taking the last index first means largest first only because values ascend. With chips 10,
    // 50 and 100, a total of 270 gives counts 2, 1, 2.
    for (size_t k = table.values.size(); k-- > 0;) {
        const int64_t v = table.values[k];
        // Also keeps a zero chip value out of the division below.
        if (v <= 0 || rest < v) {
            continue;
        }
        counts[k] = rest / v;
        rest %= v;
    }
    return counts;
}

ChipSound clickSound(const ChipTable& table, int64_t amount) {
    return amount == table.heavyValue ? ChipSound::Heavy : ChipSound::Normal;
}

EchoPlan planEcho(const ChipTable& table, const CMD_S_PlaceJetton& echo, uint16_t playerChair) {
    EchoPlan plan;
    plan.chip = chipIndexOf(table, echo.jettonScore);
    const bool delayed = echo.marker == kDelayedEchoMarker;
    // A delayed echo whose amount is no chip has no picture to land, so it stays out of the queue.
    plan.queued = plan.chip >= 0 && delayed;
    plan.own = echo.chairId == playerChair;
    // The player's own click already sounded; a delayed echo sounds as it lands.
    if (!plan.own && !delayed) {
        plan.sound = clickSound(table, echo.jettonScore);
    }
    return plan;
}

ScatterPoint scatterPoint(float areaW, float areaH, float chipW, float chipH,
                          const ScatterMargins& m, uint32_t r1, uint32_t r2) {
    auto axis = [](float area, float chip, float margin, float shrink, uint32_t r) {
        const long room = static_cast<long>(area - chip - shrink);  // cut toward zero
        // The modulo needs a positive divisor. Area 100, chip 20 and shrink 10 leave room 70, so a
        // draw of 75 gives offset 5.
        const long offset = room > 0 ? static_cast<long>(r % static_cast<unsigned long>(room)) : 0;
        return chip / 2 + margin + static_cast<float>(offset);
    };
    return {axis(areaW, chipW, m.left, m.shrinkX, r1), axis(areaH, chipH, m.bottom, m.shrinkY, r2)};
}

}  // namespace betting
