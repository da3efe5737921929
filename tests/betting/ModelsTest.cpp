// The shared models of the betting scenes, engine-free: the running-light
// planner, the chips, the money texts, the banker panel and the records.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Betting/BankerPanelModel.h"
#include "Betting/ChipModel.h"
#include "Betting/MoneyText.h"
#include "Betting/RecordModel.h"
#include "Betting/RunningLight.h"
#include "Protocol/GameRoomRecords.h"

namespace {

using namespace betting;

// The second number is the full laps of a run that starts from step 0. On this ring, 6 laps of 24
// put the target at step 144 for position 0, and counting the starting step gives the 145 steps
// expected below.
constexpr RingSpec kCarRing{24, 6};
// Eight laps of 16 positions give 128, so position 5 is reached at step 133, the 134th step of the
// run.
constexpr RingSpec kBirdRing{16, 8};

struct LightCase {
    RingSpec ring;
    // Picks the branch, together with the position check. In the table 7, 6 and 5 show the result
    // at once, 4 and 0 give the winner only, and 9 and above run. A negative value also runs, as
    // the -1 case shows.
    int secondsLeft;
    int win;
    LightBranch branch;
    int startPosition;
    // Index into the wait sequence, not a position on the ring. A run joined late starts at step
    // 5, past the slow opening waits, while 19 s and 18 s start part-way through them, at 2 and 4.
    int startStep;
    // Counts both ends, so it is target - startStep + 1. For 12 s and win 13 the light starts at
    // position 7 on step 5 and its target is step 59. It moves 54 places, and 7 + 54 = 61, which
    // is two laps of 24 plus 13.
    int steps;
    bool startSound;
};

// Runs a planned light to its end, checking every step's wait.
void runToEnd(const RingSpec& ring, const LightPlan& plan, const std::string& name) {
    LightRun run(ring);
    run.start(plan);
    // An ASSERT leaves only this helper, so the table loop that calls it goes on to its next case.
    // The name tells which case failed.
    ASSERT_TRUE(run.running()) << name;
    int steps = 0;
    LightStep s;
    std::vector<float> waits;
    while (run.running()) {
        s = run.step();
        ++steps;
        // Bounds the loop so that a run that never reports its end fails instead of hanging. The
        // longest run in the table takes 168 steps.
        ASSERT_LT(steps, 10000) << name;
        // The last step has no wait after it, so a run of N steps collects N - 1 waits.
        if (!s.last) {
            waits.push_back(s.interval);
        }
    }
    EXPECT_EQ(steps, plan.steps()) << name;
    EXPECT_TRUE(s.last) << name;
    EXPECT_EQ(s.lit, plan.winPosition) << name;
    // A negative interval means that no further step is to be scheduled.
    EXPECT_LT(s.interval, 0) << name;
    // The last waits before the stop come from the end of the table.
    const size_t n = waits.size();
    // Short runs do not hold the whole slowdown. The 9 s run to position 2 has just two waits, and
    // n - 5 would wrap round as an unsigned index.
    if (plan.target - plan.startStep >= 9) {
        EXPECT_FLOAT_EQ(waits[n - 1], 0.8f) << name;
        EXPECT_FLOAT_EQ(waits[n - 2], 0.6f) << name;
        EXPECT_FLOAT_EQ(waits[n - 3], 0.4f) << name;
        EXPECT_FLOAT_EQ(waits[n - 4], 0.2f) << name;
        EXPECT_FLOAT_EQ(waits[n - 5], 0.05f) << name;
    }
    EXPECT_FALSE(run.step().last) << name;  // a stopped light makes no step
}

TEST(RunningLightPlanner, BranchesStartsAndStepCountsOverRingsAndSeconds) {
    // A position off the ring wins over the clock: 24 at 6 s gives None, although 6 s with a valid
    // position gives ShowNow.
    const LightCase cases[] = {
        // The worked examples: 145 steps from 0 at 20 s, 55 from 7 at 12 s, 3 at 9 s.
        {kCarRing, 20, 0, LightBranch::Run, 0, 0, 145, true},
        {kCarRing, 12, 13, LightBranch::Run, 7, 5, 55, false},
        {kCarRing, 9, 2, LightBranch::Run, 0, 5, 3, false},
        {kCarRing, 19, 23, LightBranch::Run, 0, 2, 168, true},
        {kCarRing, 18, 5, LightBranch::Run, 0, 4, 150, true},
        {kCarRing, 10, 0, LightBranch::Run, 7, 5, 18, false},
        {kCarRing, 17, 23, LightBranch::Run, 7, 5, 137, false},
        {kCarRing, 25, 4, LightBranch::Run, 0, 5, 5, false},
        {kCarRing, -1, 0, LightBranch::Run, 0, 5, 1, false},
        {kCarRing, 7, 3, LightBranch::ShowNow, 0, 0, 0, false},
        {kCarRing, 5, 3, LightBranch::ShowNow, 0, 0, 0, false},
        {kCarRing, 4, 3, LightBranch::WinnerOnly, 0, 0, 0, false},
        {kCarRing, 0, 3, LightBranch::WinnerOnly, 0, 0, 0, false},
        // The birds ring: 134 steps at 20 s for position 5, 76 at 13 s for 2.
        {kBirdRing, 20, 5, LightBranch::Run, 0, 0, 134, true},
        {kBirdRing, 13, 2, LightBranch::Run, 7, 5, 76, false},
        {kBirdRing, 9, 0, LightBranch::Run, 0, 5, 1, false},
        {kBirdRing, 6, 15, LightBranch::ShowNow, 0, 0, 0, false},
        // Positions off the ring are never used: 255 "none yet", 24 on a 24 ring, -1.
        {kCarRing, 20, 255, LightBranch::None, 0, 0, 0, false},
        {kCarRing, 6, 24, LightBranch::None, 0, 0, 0, false},
        {kCarRing, 3, -1, LightBranch::None, 0, 0, 0, false},
        {kBirdRing, 12, 16, LightBranch::None, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.ring.positions) + " ring, " +
                                 std::to_string(c.secondsLeft) + " s, win " + std::to_string(c.win);
        const LightPlan plan = planLight(c.ring, c.secondsLeft, c.win);
        EXPECT_EQ(plan.branch, c.branch) << name;
        EXPECT_EQ(plan.steps(), c.steps) << name;
        EXPECT_EQ(plan.startSound, c.startSound) << name;
        // Start position and start step are compared for runs only, since the other branches do
        // not move the light.
        if (c.branch == LightBranch::Run) {
            EXPECT_EQ(plan.startPosition, c.startPosition) << name;
            EXPECT_EQ(plan.startStep, c.startStep) << name;
            runToEnd(c.ring, plan, name);
        }
    }
}

TEST(RunningLightPlanner, FirstWaitsFollowTheTableAndAShortRunReadsItsEnd) {
    LightRun run(kCarRing);
    run.start(planLight(kCarRing, 20, 0));
    // The opening waits of steps 0 to 5. The light speeds up from 0.8 to the cruising 0.05, which
    // then holds until four steps before the target.
    const float first[] = {0.5f, 0.8f, 0.6f, 0.4f, 0.2f, 0.05f};
    for (float wait : first) {
        EXPECT_FLOAT_EQ(run.step().interval, wait);
    }
    // 9 s left, win 2: steps 5, 6, 7 wait 0.6 and 0.8, and the stop.
    run.start(planLight(kCarRing, 9, 2));
    // The wait depends on the distance to the target as well as on the step. Step 5 would cruise
    // in a long run, but here the target is step 7, two steps away, so it already waits 0.6.
    EXPECT_FLOAT_EQ(run.step().interval, 0.6f);
    EXPECT_FLOAT_EQ(run.step().interval, 0.8f);
    const LightStep last = run.step();
    EXPECT_TRUE(last.last);
    EXPECT_EQ(last.lit, 2);
    EXPECT_EQ(last.lit % 2, 0);  // a big car: the red lamp
}

TEST(RunningLightPlanner, ShowNowDuringARunStopsItWithoutReadingOffTheTable) {
    LightRun run(kCarRing);
    run.start(planLight(kCarRing, 20, 9));
    // The full run has 154 steps (6 x 24 + 9 + 1), so after 40 the light is still cruising.
    for (int i = 0; i < 40; ++i) {
        run.step();
    }
    ASSERT_TRUE(run.running());
    // The scene joins late (the light was re-armed): the show now cancels the run.
    ASSERT_EQ(planLight(kCarRing, 6, 9).branch, LightBranch::ShowNow);
    run.cancel();
    EXPECT_FALSE(run.running());
    // A cancelled run lights nothing more: -1 is no position, so a caller must check it before
    // using it as an index.
    EXPECT_EQ(run.step().lit, -1);
    // The speed table is never read outside its five entries.
    for (int step = -3; step < 200; ++step) {
        for (int target = -3; target < 200; target += 7) {
            // Sweeps steps and targets beyond both ends, including negative targets and steps past
            // the target, where an unchecked distance would become a bad table index.
            const float w = stepInterval(step, target);
            EXPECT_TRUE(w < 0 || w == kLightCruise || (w >= 0.2f && w <= 0.8f));
            if (step > target || step < 0) {
                EXPECT_LT(w, 0);
            }
        }
    }
}

// Chips stand in ascending order and their index is the chip number used by the piles and echoes,
// so 10000000 is chip 7. The amount after the list is the one that gets the heavy sound.
const ChipTable kCarChips{
    {100, 1000, 10000, 100000, 500000, 1000000, 5000000, 10000000}, 10000000, 1, 1};
const ChipTable kBirdChips{{1000, 10000, 100000, 500000, 1000000, 5000000}, 5000000, 2, 0};

TEST(Chips, AffordabilityUsesTheGoldNotYetStaked) {
    struct Case {
        const ChipTable* table;
        int64_t gold, staked;
        size_t usable;  // chips from the left that are usable
    };
    // The difference of gold and stake must be held at the int64 bounds. INT64_MAX less -5 would
    // overflow to a negative number and disable every chip, but all 8 stay usable. In the plain
    // case 150 - 100 leaves 50, below the smallest chip.
    const Case cases[] = {
        {&kCarChips, 99, 0, 0},           {&kCarChips, 150, 0, 1},
        {&kCarChips, 150, 100, 0},        {&kCarChips, 10000000, 0, 8},
        {&kBirdChips, 5000000, 0, 6},     {&kBirdChips, 4999999, 0, 5},
        {&kCarChips, INT64_MAX, -5, 8},   {&kCarChips, INT64_MIN, INT64_MAX, 0},
        {&kCarChips, 1000, INT64_MIN, 8},
    };
    for (const auto& c : cases) {
        const auto ok = affordableChips(*c.table, c.gold, c.staked);
        ASSERT_EQ(ok.size(), c.table->size());
        for (size_t i = 0; i < ok.size(); ++i) {
            EXPECT_EQ(ok[i], i < c.usable) << c.gold << " - " << c.staked << ", chip " << i;
        }
    }
}

// Taking the largest chip first gives the fewest chips because each value in both tables divides
// the next one. A new chip that breaks this, such as 300 beside 1000, could make the greedy pile
// larger than needed.
TEST(Chips, GreedyPilesAreTheFewestChips) {
    struct Case {
        const ChipTable* table;
        int64_t total;
        // Counts are 64-bit because a single chip can be needed 922337203685 times for the largest
        // total.
        std::vector<int64_t> counts;
    };
    // A remainder below the smallest chip is dropped: 150 becomes one 100 chip and the other 50 is
    // not shown. Negative totals give an empty pile. 6731000 splits into 5000000 + 1000000 +
    // 500000 + 2 x 100000 + 3 x 10000 + 1000.
    const Case cases[] = {
        {&kCarChips, 15600100, {1, 0, 0, 1, 1, 0, 1, 1}},
        {&kCarChips, 150, {1, 0, 0, 0, 0, 0, 0, 0}},
        {&kCarChips, 99, {0, 0, 0, 0, 0, 0, 0, 0}},
        {&kCarChips, 3000000000, {0, 0, 0, 0, 0, 0, 0, 300}},
        {&kCarChips, -500, {0, 0, 0, 0, 0, 0, 0, 0}},
        {&kCarChips, INT64_MAX, {8, 5, 7, 2, 1, 4, 0, 922337203685}},
        {&kBirdChips, 6731000, {1, 3, 2, 1, 1, 1}},
        {&kBirdChips, 999, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(greedyPile(*c.table, c.total), c.counts) << c.total;
    }
}

TEST(Chips, EchoesAreDrawnQueuedOrSoundedByChairAndMarker) {
    constexpr uint16_t kMe = 3;
    struct Case {
        uint8_t marker;
        uint16_t chair;
        int64_t amount;
        int chip;
        bool queued, own;
        ChipSound sound;
    };
    // The marker queues an echo only if its amount matches a chip. An amount such as 123 gets chip
    // -1 and is never queued, yet without the marker it still sounds. The player's own echo is
    // silent, with or without the marker.
    const Case cases[] = {
        {0, 7, 10000000, 7, false, false, ChipSound::Heavy},
        {kDelayedEchoMarker, 7, 10000000, 7, true, false, ChipSound::None},
        {0, 7, 100, 0, false, false, ChipSound::Normal},
        {kDelayedEchoMarker, kMe, 1000, 1, true, true, ChipSound::None},
        {0, kMe, 1000, 1, false, true, ChipSound::None},
        {0, 7, 123, -1, false, false, ChipSound::Normal},  // no chip: nothing drawn
        {kDelayedEchoMarker, 7, 123, -1, false, false, ChipSound::None},
    };
    for (const auto& c : cases) {
        const EchoPlan p =
            planEcho(kCarChips, CMD_S_PlaceJetton{1, c.marker, c.chair, c.amount}, kMe);
        EXPECT_EQ(p.chip, c.chip) << c.amount;
        EXPECT_EQ(p.queued, c.queued) << c.amount;
        EXPECT_EQ(p.own, c.own) << c.amount;
        EXPECT_EQ(p.sound, c.sound) << c.amount;
    }
    EXPECT_EQ(clickSound(kCarChips, 10000000), ChipSound::Heavy);
    EXPECT_EQ(clickSound(kBirdChips, 5000000), ChipSound::Heavy);
    EXPECT_EQ(clickSound(kBirdChips, 1000000), ChipSound::Normal);
}

TEST(Chips, QueueLandsOneEverySixFramesThenAllAtTheFlushSecond) {
    for (const ChipTable* table : {&kCarChips, &kBirdChips}) {
        // The picture type is a template parameter, so an int can stand in for a sprite and show
        // the landing order.
        ChipQueue<int> q(*table);
        for (int i = 0; i < 8; ++i) {
            q.push({1 + i, 100, i});
        }
        std::vector<ChipQueue<int>::Entry> landed;
        int frame = 0;
        std::vector<int> landedAt;
        // Five seconds left: one chip on every sixth frame.
        while (landed.size() < 3) {
            ++frame;
            // Landed entries are appended to the caller's vector, which is why its size can end
            // the loop.
            if (q.onBettingFrame(5, landed) == ChipQueue<int>::Landing::One) {
                landedAt.push_back(frame);
            }
        }
        EXPECT_EQ(landedAt, (std::vector<int>{6, 12, 18}));
        EXPECT_EQ(landed[0].picture, 0);  // oldest first
        // At the flush second the rest land together, at the next sixth frame.
        const int flush = table->flushSecond;
        std::vector<ChipQueue<int>::Entry> rest;
        // A landing restarts the count of six, and the flush second does not shorten it: five
        // calls land nothing and the sixth releases the five chips that are left.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(q.onBettingFrame(flush, rest), ChipQueue<int>::Landing::None);
        }
        EXPECT_EQ(q.onBettingFrame(flush, rest), ChipQueue<int>::Landing::All);
        EXPECT_EQ(rest.size(), 5u);
        EXPECT_TRUE(q.empty());
    }
    // One second above the flush still paces.
    ChipQueue<int> car(kCarChips);
    car.push({1, 100, 0});
    car.push({1, 100, 1});
    std::vector<ChipQueue<int>::Entry> out;
    for (int i = 0; i < 6; ++i) {
        car.onBettingFrame(2, out);
    }
    EXPECT_EQ(out.size(), 1u);
    // A chip echoed after a quiet while lands at once: the frames kept counting.
    ChipQueue<int> quiet(kCarChips);
    std::vector<ChipQueue<int>::Entry> none;
    // Twenty empty frames and one more make 21, which is no multiple of 6. The chip still lands,
    // so the rule is at least six frames since the last landing, not every frame divisible by six.
    for (int i = 0; i < 20; ++i) {
        quiet.onBettingFrame(10, none);
    }
    quiet.push({2, 100, 9});
    EXPECT_EQ(quiet.onBettingFrame(10, none), ChipQueue<int>::Landing::One);
}

TEST(Chips, ScatterKeepsTheChipInsideAndNeverDividesByZero) {
    const ScatterMargins none;
    const ScatterMargins birds{5, 6, 0, 5};
    for (uint32_t r : {0u, 1u, 17u, 0x7fffffffu}) {
        // The result is the chip's centre. A 20 wide chip in an 80 wide area may therefore lie
        // from 10 to 70, half a chip from either edge.
        const ScatterPoint p = scatterPoint(80, 40, 20, 10, none, r, r);
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 70);
        EXPECT_GE(p.y, 5);
        EXPECT_LE(p.y, 35);
        const ScatterPoint b = scatterPoint(80, 40, 20, 10, birds, r, r);
        EXPECT_GE(b.x, 15);
        EXPECT_LE(b.x, 80 - 10 - 1);
    }
    // An area no larger than the chip: the chip sits at its margin.
    const ScatterPoint tight = scatterPoint(20, 10, 20, 10, none, 12345, 678);
    EXPECT_FLOAT_EQ(tight.x, 10);
    EXPECT_FLOAT_EQ(tight.y, 5);
    const ScatterPoint small = scatterPoint(10, 5, 20, 10, birds, 12345, 678);
    EXPECT_FLOAT_EQ(small.x, 15);
}

const MoneyUnits kUnits{"W", "Y", "B"};

TEST(MoneyText, GroupedAndShortTextsOfEveryMagnitude) {
    constexpr long long kMin = std::numeric_limits<long long>::min();
    constexpr long long kMax = std::numeric_limits<long long>::max();
    struct Case {
        long long v;
        const char* grouped;
        const char* shortText;
    };
    // Digits are grouped in fours, and the units step by 10000 as well. Short texts keep four
    // digits and cut the rest without rounding, so 123456 is 12.34W. A whole part longer than four
    // digits is kept in full. The smallest value has no positive counterpart in 64 bits, so it
    // cannot simply be negated.
    const Case cases[] = {
        {0, "0", "0"},
        {9999, "9999", "9999"},
        {-9999, "-9999", "-9999"},
        {10000, "1,0000", "1.000W"},
        {12345, "1,2345", "1.234W"},
        {123456, "12,3456", "12.34W"},
        {1234567, "123,4567", "123.4W"},
        {12345678, "1234,5678", "1234W"},
        {123456789, "1,2345,6789", "1.234Y"},
        {-999999999999, "-9999,9999,9999", "-9999Y"},
        {1234567890123, "1,2345,6789,0123", "1.234B"},
        {1234567890123456, "1234,5678,9012,3456", "1234B"},
        {kMax, "922,3372,0368,5477,5807", "9223372B"},
        {kMin, "-922,3372,0368,5477,5808", "-9223372B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getPutMoneyStringByInt(c.v), c.grouped);
        EXPECT_EQ(getStringByInt(c.v, kUnits), c.shortText) << c.v;
        // Every grouped text reads back to its amount.
        EXPECT_EQ(myatoi(getPutMoneyStringByInt(c.v)), c.v);
    }
}

TEST(MoneyText, ReadingBackRefusesAnythingButSignDigitsAndCommas) {
    struct Case {
        const char* text;
        int64_t v;
    };
    // One bad character refuses the whole text: 12a gives 0, not 12. A caller cannot tell a
    // refused text from a real zero. The negative bound is accepted because it fits, while the
    // same digits without the sign do not.
    const Case cases[] = {
        {"1,0000", 10000},
        {"-5,0000", -50000},
        {"+12", 12},
        {"", 0},
        {"12a", 0},
        {"x1", 0},
        {"-", 0},
        {"1 000", 0},
        {"9223372036854775808", 0},  // one past the largest
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(myatoi(c.text), c.v) << c.text;
    }
    EXPECT_EQ(myatoi(static_cast<const char*>(nullptr)), 0);
}

TEST(MoneyText, AreaSumsHoldAtTheBounds) {
    int64_t areas[AREA_SLOTS] = {999, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(sumAreas(areas), 36);  // slot 0 is no area
    // Sums stop at the int64 bounds instead of wrapping, so two huge areas cannot turn into a
    // negative total.
    int64_t huge[AREA_SLOTS] = {0, INT64_MAX, INT64_MAX, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(sumAreas(huge), INT64_MAX);
    int64_t low[AREA_SLOTS] = {0, INT64_MIN, -1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(sumAreas(low), INT64_MIN);
}

CMD_S_ChangeBanker change(uint16_t chair, int64_t gold, const char* nick, uint16_t face) {
    CMD_S_ChangeBanker c;
    c.bankerChair = chair;
    c.bankerScore = gold;
    c.nickName = UINT16_STRING<32>::fromUtf8(nick);
    c.faceId = face;
    return c;
}

TEST(BankerPanel, AScriptOfBankerEvents) {
    BankerPanelModel m(kUnits);
    // A reference to the model's own state, so each check below sees the latest event without
    // fetching it again.
    const BankerPanelState& s = m.state();
    EXPECT_TRUE(s.applyShown);
    EXPECT_FALSE(s.downShown);

    // Entering in the result phase: the values before this round; a room
    // with 0 rounds shows 0, never 65535.
    BankerSnapshot b{"Bob", 5000, 5, 200000, 300, true, 2, 119};
    // In the result phase the current round is taken back out: 5 - 1 rounds, 5000 - 300 won, and
    // 200000 - 300 = 199700 gold, shown as 19.97W.
    m.initialFill(b, true);
    EXPECT_EQ(s.roundsText, "4");
    EXPECT_EQ(s.winText, "4700");
    EXPECT_FALSE(s.winNegative);
    EXPECT_EQ(s.goldText, "19.97W");
    b.rounds = 0;
    m.initialFill(b, true);
    EXPECT_EQ(s.roundsText, "0");
    b.roundWin = INT64_MIN;  // nonsense from the server stays defined
    m.initialFill(b, true);
    b.roundWin = 300;
    // A refresh takes the values as they are, so 6 rounds stay 6.
    m.refresh({"Bob", -20000, 6, 200300, 300, false, 2, 7});
    EXPECT_EQ(s.roundsText, "6");
    EXPECT_TRUE(s.winNegative);
    EXPECT_EQ(s.goldText, "0");  // not the system's bank: no gold shown

    // Apply refused twice: one prompt; sent: the buttons swap.
    EXPECT_TRUE(m.applyPressed(false));
    EXPECT_FALSE(m.applyPressed(false));
    m.promptClosed();
    EXPECT_TRUE(m.applyPressed(false));
    m.promptClosed();
    EXPECT_FALSE(m.applyPressed(true));
    EXPECT_TRUE(s.downShown);
    EXPECT_FALSE(s.applyShown);

    // Another player becomes banker while the player is still queued.
    const BankerSnapshot sys{"", 0, 0, 0, 0, true, 4, 0};
    // Gold, nick and face come from the message, as the snapshot holds 0 gold and no name. The
    // last argument says the player is still queued, which keeps the down button.
    EXPECT_EQ(m.changeSeen(change(4, 70000, "Cat", 130), sys, "Me", true),
              BankerNotice::ChangeBanker);
    EXPECT_TRUE(s.downShown);
    EXPECT_EQ(s.goldText, "7.000W");
    EXPECT_EQ(s.nick, "Cat");
    EXPECT_EQ(s.roundsText, "0");
    EXPECT_EQ(s.winText, "0");
    EXPECT_EQ(s.faceId, 130);
    // The player is named.
    EXPECT_EQ(m.changeSeen(change(3, 70000, "Me", 1), sys, "Me", false),
              BankerNotice::PlayerOnBanker);
    EXPECT_TRUE(s.downShown);
    // Nobody holds the bank: gold 0 whatever the record says.
    BankerSnapshot nobody = sys;
    nobody.chair = INVALID_CHAIR;
    EXPECT_EQ(m.changeSeen(change(INVALID_CHAIR, 999999, "", 0), nobody, "Me", false),
              BankerNotice::ChangeBanker);
    EXPECT_EQ(s.goldText, "0");
    EXPECT_TRUE(s.applyShown);
    nobody.sysBanker = false;
    // The message names chair 5, but the snapshot has no chair and no system banker, and that
    // gives NoBanker.
    EXPECT_EQ(m.changeSeen(change(5, 999999, "Dan", 0), nobody, "Me", false),
              BankerNotice::NoBanker);

    // Another's cancel changes nothing; the player's own swaps back.
    m.applyPressed(true);
    m.cancelSeen("Dan", "Me");
    EXPECT_TRUE(s.downShown);
    m.cancelSeen("Me", "Me");
    EXPECT_TRUE(s.applyShown);
    EXPECT_FALSE(s.downShown);
}

std::vector<tagServerGameRecord> recordsOf(size_t n) {
    std::vector<tagServerGameRecord> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Marks area i % 8 in record i, so the expected newest area follows from the index of the
        // last record shown.
        out[i].flags[i % 8] = 1;
    }
    return out;
}

TEST(Records, ColumnsByPhaseAndRule) {
    const RecordRule car{};
    const RecordRule birds{10, 9};
    struct Case {
        size_t kept;
        bool result;
        const RecordRule* rule;
        size_t shown;
        int newest;  // area of the newest shown, -2 for none
    };
    // The result phase leaves out the newest record: 65 kept show 64, ending with index 63. The
    // birds rule needs more than 10 records and shows at most 9. That threshold counts the records
    // before the newest is left out, so 11 in the result phase still show 9, ending with index 9.
    const Case cases[] = {
        {65, false, &car, 65, 64 % 8}, {65, true, &car, 64, 63 % 8},
        {0, true, &car, 0, -2},        {1, true, &car, 0, -2},
        {10, false, &birds, 0, -2},    {11, false, &birds, 9, 10 % 8},
        {11, true, &birds, 9, 9 % 8},  {65, true, &birds, 9, 63 % 8},
    };
    for (const auto& c : cases) {
        const auto areas = recordAreas(recordsOf(c.kept), c.result, *c.rule);
        ASSERT_EQ(areas.size(), c.shown) << c.kept << (c.result ? " result" : "");
        // Guards back() on an empty list. The mark is -2 because -1 is a real column value, for a
        // record with no area.
        if (c.newest != -2) {
            EXPECT_EQ(areas.back(), c.newest);
        }
    }
    // A record that marks no area stays an empty column.
    std::vector<tagServerGameRecord> blank(2);
    blank[1].flags[4] = 1;
    EXPECT_EQ(recordAreas(blank, false, car), (std::vector<int>{-1, 4}));
}

}  // namespace
