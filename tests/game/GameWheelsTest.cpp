// The animal-wheel and birds-and-beasts mappings from the server's winning
// index, and the local rooms of each kind drawing and settling with their own
// game's mapping and odds.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Game/FenralloWheel.h"
#include "Game/GameWheels.h"
#include "Game/TazorinWheel.h"
#include "GameFixture.h"
#include "GameRules.h"

namespace {

using namespace gametest;

struct Mapping {
    int (*area)(uint8_t);
    int (*wheel)(uint8_t);
    std::array<int, 24> areas;      // of win index 1..24
    std::array<int, 24> positions;  // of win index 1..24
    std::vector<int> areaShownAt;   // by ring position
};

const Mapping kTazorin = {
    tazorin::winIndexToJettonArea,
    tazorin::winIndexToWheelPos,
    {0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
    // Position k shows animal k mod 8: big tiger, small tiger, big dog, ...
    {0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7},
};

const Mapping kFenrallo = {
    fenrallo::winIndexToJettonArea,
    fenrallo::winIndexToWheelPos,
    {0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7},
    {0, 5, 4, 1, 8, 2, 12, 3, 0, 10, 4, 6, 8, 7, 12, 9, 0, 15, 4, 11, 8, 13, 12, 14},
    // The big beasts at 0, 4, 8, 12; the small ones three times each between.
    {0, 5, 6, 7, 1, 4, 5, 6, 2, 7, 4, 5, 3, 6, 7, 4},
};

// Every byte the server could send: indexes 1..24 map as the tables say and
// land on a ring position that shows the same area. Past 24 the animal ring's
// formulas go round again; the birds' ring has no mapping there, and 0 names
// no winner in either: -1.
TEST(GameWheels, EveryWinIndexMapsToItsAreaAndRingPosition) {
    for (int w = 25; w <= 255; ++w) {
        const auto b = static_cast<uint8_t>(w);
        EXPECT_EQ(kTazorin.area(b), kTazorin.areas[(w - 1) % 24]) << w;
        EXPECT_EQ(kTazorin.wheel(b), kTazorin.positions[(w - 1) % 24]) << w;
    }
    for (const Mapping* m : {&kTazorin, &kFenrallo}) {
        const int ring = static_cast<int>(m->areaShownAt.size());
        for (int w = 0; w <= 255; ++w) {
            const auto b = static_cast<uint8_t>(w);
            if (w > 24 && m == &kTazorin) {
                continue;
            }
            if (w < 1 || w > 24) {
                EXPECT_EQ(m->area(b), -1) << "ring " << ring << " index " << w;
                EXPECT_EQ(m->wheel(b), -1) << "ring " << ring << " index " << w;
                continue;
            }
            EXPECT_EQ(m->area(b), m->areas[w - 1]) << "ring " << ring << " index " << w;
            const int pos = m->wheel(b);
            ASSERT_EQ(pos, m->positions[w - 1]) << "ring " << ring << " index " << w;
            ASSERT_GE(pos, 0);
            ASSERT_LT(pos, ring);
            EXPECT_EQ(m->areaShownAt[pos], m->area(b)) << "ring " << ring << " index " << w;
        }
    }
}

TEST(GameWheels, EachKindHasItsOwnGamesFunctions) {
    struct Case {
        int kind;
        int positions;
        int (*wheel)(uint8_t);
    };
    const Case cases[] = {
        {108, 24, mirovel::winIndexToWheelPos},
        {109, 24, tazorin::winIndexToWheelPos},
        {110, 16, fenrallo::winIndexToWheelPos},
    };
    for (const auto& c : cases) {
        const auto* w = gamewheels::ofKind(c.kind);
        ASSERT_NE(w, nullptr) << c.kind;
        EXPECT_EQ(w->positions, c.positions) << c.kind;
        EXPECT_EQ(w->toWheelPos, c.wheel) << c.kind;
        ASSERT_NE(kovi::server::gameRulesOf(static_cast<uint16_t>(c.kind)), nullptr);
        EXPECT_EQ(kovi::server::gameRulesOf(static_cast<uint16_t>(c.kind))->wheel, w);
    }
    EXPECT_EQ(gamewheels::ofKind(107), nullptr);
    EXPECT_EQ(gamewheels::ofKind(111), nullptr);
    EXPECT_EQ(kovi::server::gameRulesOf(111), nullptr);
}

// A room of each kind, its client holding that game's functions as its scene
// would: a stake on every area pays the kind's odds on the area that game's
// mapping names, and the client lands on that game's ring position.
class RoomOfKind : public GameFixture, public ::testing::WithParamInterface<uint16_t> {
protected:
    RoomOfKind() { kind_ = GetParam(); }
};

TEST_P(RoomOfKind, RoundsSettleWithTheKindsMappingAndOdds) {
    struct Expect {
        uint16_t kind;
        std::array<int64_t, 8> odds;  // areas 1..8
    };
    const Expect table[] = {
        {108, {40, 30, 20, 10, 5, 5, 5, 5}},
        {109, {40, 30, 20, 10, 5, 5, 5, 5}},
        {110, {20, 20, 20, 20, 6, 6, 6, 6}},
    };
    const Expect* expect = nullptr;
    for (const auto& e : table) {
        expect = e.kind == kind_ ? &e : expect;
    }
    ASSERT_NE(expect, nullptr);
    const Mapping* mapping = kind_ == 110 ? &kFenrallo : &kTazorin;
    const auto* wheel = gamewheels::ofKind(kind_);
    room_->registWinIndexToJettonAreaFunc(wheel->toJettonArea);
    room_->registWinIndexToWheelPosFunc(wheel->toWheelPos);

    constexpr int64_t kStake = 10;
    int64_t gold = 100000;
    const auto a = makePlayer(gold);
    enter(a);
    for (int round = 0; round < 4; ++round) {
        advance(kFree, "start");
        const size_t bets = seen_.count("bet");
        for (uint8_t area = 1; area <= AREA_COUNT; ++area) {
            ASSERT_TRUE(room_->placeJetton(area, kStake));
        }
        ASSERT_TRUE(pumpFor("bet", bets + AREA_COUNT));
        advance(kBet, "end");
        const uint8_t w = seen_.ends.back().winIndex;
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 24);
        const int area = mapping->areas[w - 1];
        const int64_t win = kStake * expect->odds[area] - kStake * (AREA_COUNT - 1);
        gold += win;
        EXPECT_EQ(seen_.ends.back().playerWin, win) << "index " << int{w};
        EXPECT_EQ(accounts_.gold(a.userId), gold) << "index " << int{w};
        EXPECT_EQ(room_->getWinNo(), mapping->positions[w - 1]) << "index " << int{w};
        std::vector<tagServerGameRecord> records;
        room_->getGameRecords(records);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().winArea(), area);
        advance(kResult, "free");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoomOfKind, ::testing::Values(108, 109, 110),
                         [](const auto& info) { return std::to_string(info.param); });

std::string runCommand(const std::string& cmd, int* status) {
    std::FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[1024];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) {
        out += buf;
    }
    const int raw = p != nullptr ? ::pclose(p) : -1;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(GameRules, ServerHelpGivesTheOddsOfEachGame) {
    const std::string server = std::string(KOVI_BINARY_DIR) + "/tools/kovi-server/kovi-server";
    if (!std::filesystem::exists(server)) {
        GTEST_SKIP() << "kovi-server is not built";
    }
    int status = -1;
    const std::string help = runCommand(server + " --help 2>&1", &status);
    EXPECT_EQ(status, 0);
    for (const char* line :
         {"108 car emblems       40 30 20 10 5 5 5 5", "109 animal wheel      40 30 20 10 5 5 5 5",
          "110 birds and beasts  20 20 20 20 6 6 6 6"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
}

// kovi-probe follows a room of kinds 109 and 110 with that game's tables: the
// area and wheel position of its round-end lines are the game's own.
class ProbeOfKind : public WiredServerFixture {
protected:
    ProbeOfKind() {
        gameOptions_ = {{"--game-free", "1"}, {"--game-bet", "1"}, {"--game-result", "1"}};
    }
};

TEST_F(ProbeOfKind, RoundEndsReportTheGamesAreaAndWheelPosition) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    if (!std::filesystem::exists(probe)) {
        GTEST_SKIP() << "kovi-probe is not built";
    }
    for (const int kind : {109, 110}) {
        const Mapping& m = kind == 110 ? kFenrallo : kTazorin;
        int status = -1;
        const std::string out =
            runCommand(probe + " --lobby 127.0.0.1 --port " + std::to_string(ctx_->lobbyPort) +
                           " --timeout 20 game --kind " + std::to_string(kind) +
                           " --seconds 4 --bet 1:100 --machine-id probe-" + std::to_string(kind),
                       &status);
        EXPECT_EQ(status, 0) << out;
        int ends = 0;
        size_t at = 0;
        while ((at = out.find("{\"event\":\"end\",\"win_index\":", at)) != std::string::npos) {
            at += 27;
            const int w = std::atoi(out.c_str() + at);
            ASSERT_GE(w, 1) << out;
            ASSERT_LE(w, 24) << out;
            const std::string tail = ",\"area\":" + std::to_string(m.areas[w - 1]) +
                                     ",\"wheel\":" + std::to_string(m.positions[w - 1]) + ",";
            EXPECT_EQ(out.compare(out.find(',', at), tail.size(), tail), 0)
                << "kind " << kind << ": " << out;
            ++ends;
        }
        EXPECT_GT(ends, 0) << "kind " << kind << ": " << out;
    }
}

}  // namespace
