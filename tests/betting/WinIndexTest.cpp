// Winning indexes past the 24 lamps, fed through the betting-game client's
// real dispatch to the car-emblem and the animal-wheel scenes: both map the
// index as a byte, so every index but 0 lights a lamp, shows its result and
// is kept in the records.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FeedFixture.h"
#include "Mirovel/MirovelScene.h"
#include "Tazorin/TazorinScene.h"
#include "Tazorin/TazorinShow.h"

namespace bettingtest {
namespace {

constexpr uint8_t kResultStatus = 101;
constexpr int kAreaOfStep[8] = {0, 4, 1, 5, 2, 6, 3, 7};

struct Game {
    const char* name;
    std::function<eng::Scene*()> create;
    // The one lamp lit, or -1 when none is or more than one.
    std::function<int(betting::WheelScene*)> litLamp;
    // The result show (the flag or the car, or the animal) is on.
    std::function<bool(betting::WheelScene*)> showing;
};

void PrintTo(const Game& game, std::ostream* os) {
    *os << game.name;
}

// The car's two lamps: red on even track positions, blue on odd ones; a
// blinking lamp is lit.
int carLamp(betting::WheelScene* s) {
    auto* car = static_cast<MirovelScene*>(s);
    int lit = -1;
    for (int tag : {MirovelScene::kTagRedLamp, MirovelScene::kTagBlueLamp}) {
        eng::Node* lamp = car->getChildByTag(tag);
        if (lamp == nullptr || (!lamp->isVisible() && lamp->getNumberOfRunningActions() == 0)) {
            continue;
        }
        const auto& points = car->trackPoints();
        for (size_t p = 0; p < points.size(); ++p) {
            if (points[p] == lamp->getPosition()) {
                if (lit >= 0) {
                    return -1;
                }
                lit = static_cast<int>(p);
            }
        }
    }
    return lit;
}

int animalLamp(betting::WheelScene* s) {
    auto* animal = static_cast<TazorinScene*>(s);
    int lit = -1;
    for (int p = 0; p < tazorin::TazorinRing::kPositions; ++p) {
        if (animal->ring().isLit(p)) {
            if (lit >= 0) {
                return -1;
            }
            lit = p;
        }
    }
    return lit;
}

const Game kGames[] = {
    {"car", MirovelScene::createScene, carLamp,
     [](betting::WheelScene* s) {
         return s->getChildByTag(MirovelScene::kTagFlag) != nullptr ||
                s->getChildByTag(MirovelScene::kTagCar) != nullptr;
     }},
    {"animal", TazorinScene::createScene, animalLamp,
     [](betting::WheelScene* s) { return s->getChildByTag(tazorin::kTagShowAnimal) != nullptr; }},
};

class WinIndexPastTheWheel : public FeedFixture, public ::testing::WithParamInterface<Game> {};

TEST_P(WinIndexPastTheWheel, IsShownByTheFormulasAndZeroShowsNothing) {
    const Game& game = GetParam();
    {
        world.run(game.create());
        auto* scene = runningLayer<betting::WheelScene>();
        ASSERT_NE(scene, nullptr);
        // The scene hands the client its own mapping functions.
        freeScene(5);
        frame(2);
        for (uint8_t w : {uint8_t{25}, uint8_t{100}, uint8_t{255}}) {
            SCOPED_TRACE(std::to_string(w));
            const int position = (w - 1) % 24;
            const size_t kept = [] {
                std::vector<tagServerGameRecord> r;
                room()->getGameRecords(r);
                return r.size();
            }();
            // 6 s left: the winner is lit at once and the show comes.
            roundEnd(6, w);
            frame(2);
            EXPECT_EQ(room()->getWinNo(), position);
            EXPECT_EQ(game.litLamp(scene), position);
            EXPECT_TRUE(game.showing(scene));
            std::vector<tagServerGameRecord> records;
            room()->getGameRecords(records);
            ASSERT_EQ(records.size(), kept + 1);
            EXPECT_EQ(records.back().winArea(), kAreaOfStep[(w - 1) % 8]);
            roundFree(5);
            frame(2);
            EXPECT_EQ(game.litLamp(scene), -1);
        }
        // Joined in the result phase of a round with index 100.
        playScene(kResultStatus, 6, 100);
        frame(2);
        EXPECT_EQ(game.litLamp(scene), 99 % 24);
        roundFree(5);
        frame(2);
        // Index 0 names no winner: the round end is dropped.
        roundEnd(6, 0);
        frame(2);
        EXPECT_EQ(game.litLamp(scene), -1);
        EXPECT_FALSE(game.showing(scene));
    }
}

INSTANTIATE_TEST_SUITE_P(Games, WinIndexPastTheWheel, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bettingtest
