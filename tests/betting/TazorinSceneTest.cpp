// The animal-wheel scene fed the betting-game client's messages on the
// headless engine's frame clock: what differs from the car-emblem scene (the
// run on the 48-picture ring, the show and the board with their timings, the
// queue flushed at 0 s, the apply button refused, the room's "none yet").
#include <string>
#include <vector>

#include "FeedFixture.h"
#include "Game/TazorinWheel.h"
#include "Mirovel/MirovelScene.h"
#include "Mirovel/VillageList.h"
#include "Tazorin/TazorinScene.h"
#include "Tazorin/TazorinShow.h"
#include "VisibleRect.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

constexpr uint8_t kResultStatus = 101;

class TazorinSceneTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        world.run(TazorinScene::createScene());
        for (eng::Node* child : eng::Director::getInstance()->getRunningScene()->getChildren()) {
            if (auto* s = dynamic_cast<TazorinScene*>(child)) {
                scene = s;
            }
        }
        ASSERT_NE(scene, nullptr);
    }

    // The positions whose lit picture shows.
    std::vector<int> litPositions() const {
        std::vector<int> lit;
        for (int p = 0; p < tazorin::TazorinRing::kPositions; ++p) {
            if (scene->ring().isLit(p)) {
                lit.push_back(p);
            }
        }
        return lit;
    }
    bool shows(int tag) const { return scene->getChildByTag(tag) != nullptr; }
    bool showing() const {
        return shows(tazorin::kTagShowBackground) || shows(tazorin::kTagShowAnimal) ||
               shows(tazorin::kTagShowCurtain);
    }
    // The win index whose ring position is `position`.
    static uint8_t winIndexAt(int position) {
        for (int w = 1; w <= 24; ++w) {
            if (tazorin::winIndexToWheelPos(static_cast<uint8_t>(w)) == position) {
                return static_cast<uint8_t>(w);
            }
        }
        return 0;
    }

    TazorinScene* scene = nullptr;
};

TEST_F(TazorinSceneTest, ARunLightsOnlyTheLampUnderItAndStopsOnTheWinner) {
    const int winner = 13;
    playScene(kResultStatus, 20, winIndexAt(winner));
    frame(2);
    ASSERT_EQ(scene->countdown()->getState(), Countdown::kPhaseResult);
    ASSERT_TRUE(scene->light().running());
    EXPECT_EQ(scene->resultPosition(), winner);

    // Six laps and on to the winner: 145 + 13 steps, never more than one lamp lit.
    int steps = 0;
    int last = -1;
    for (int f = 0; f < 64 * 30 && scene->light().running(); ++f) {
        frame();
        const std::vector<int> lit = litPositions();
        ASSERT_LE(lit.size(), 1u) << "frame " << f;
        if (!lit.empty() && lit.front() != last) {
            last = lit.front();
            ++steps;
        }
        if (scene->light().running()) {
            EXPECT_FALSE(showing()) << "frame " << f;
        }
    }
    EXPECT_FALSE(scene->light().running());
    EXPECT_EQ(steps, 145 + winner);
    EXPECT_EQ(litPositions(), std::vector<int>{winner});

    // The stop: the lit lamp stays 0.4 s, then blinks; the show is on.
    eng::Sprite* lamp = scene->ring().litPictureAt(winner);
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(shows(tazorin::kTagShowAnimal));
    for (int f = 0; f < 24; ++f) {  // 0.375 s
        frame();
        EXPECT_TRUE(lamp->isVisible()) << f;
    }
    bool blinked = false;
    for (int f = 0; f < 64 && !blinked; ++f) {
        frame();
        blinked = !lamp->isVisible();
    }
    EXPECT_TRUE(blinked);

    // The free phase puts the ring out.
    roundFree(5);
    frame(2);
    EXPECT_TRUE(litPositions().empty());
}

TEST_F(TazorinSceneTest, JoinedLateTheShowComesAtOnceThenTheBoardForItsSeconds) {
    // 6 s left: the winner lit at once and the show, without a run.
    playScene(kResultStatus, 6, winIndexAt(2));
    frame(2);
    EXPECT_FALSE(scene->light().running());
    EXPECT_EQ(litPositions(), std::vector<int>{2});
    ASSERT_TRUE(shows(tazorin::kTagShowBackground));
    ASSERT_TRUE(shows(tazorin::kTagShowAnimal));
    ASSERT_TRUE(shows(tazorin::kTagShowCurtain));
    EXPECT_FALSE(shows(tazorin::kTagResultBoard));

    // The animal's 16 frames and its second: then the board replaces the show.
    int frames = 0;
    while (!shows(tazorin::kTagResultBoard) && frames < 64 * 5) {
        EXPECT_TRUE(showing()) << frames;
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 64.0, 2.6, 0.05);  // 16 frames of 0.1 s, then 1 s
    EXPECT_FALSE(showing());
    eng::Node* board = scene->getChildByTag(tazorin::kTagResultBoard);
    ASSERT_NE(board, nullptr);
    const eng::Size visible = VisibleRect::getVisibleRect().size;
    EXPECT_EQ(board->getPosition(), eng::Vec2(visible.width / 2 + 50, visible.height / 2 + 33));
    EXPECT_EQ(board->getLocalZOrder(), 3);
    EXPECT_EQ(board->getChildrenCount(), 2u);  // the player's and the banker's win

    // Removed 2.8 s after it was shown.
    seconds(2.75f);
    EXPECT_TRUE(shows(tazorin::kTagResultBoard));
    seconds(0.1f);
    EXPECT_FALSE(shows(tazorin::kTagResultBoard));
}

TEST_F(TazorinSceneTest, JoinedInTheLastSecondsOnlyTheWinnerIsLit) {
    playScene(kResultStatus, 3, winIndexAt(23));
    frame(2);
    EXPECT_FALSE(scene->light().running());
    EXPECT_EQ(litPositions(), std::vector<int>{23});
    seconds(4);
    EXPECT_FALSE(showing());
    EXPECT_FALSE(shows(tazorin::kTagResultBoard));
}

TEST_F(TazorinSceneTest, ARoomWithoutAWinnerYetLightsAndShowsNothing) {
    // A result scene whose index 0 names no winner: the room keeps "none yet".
    playScene(kResultStatus, 20, 0);
    frame(2);
    EXPECT_EQ(room()->getWinNo(), 255);
    EXPECT_FALSE(scene->light().running());
    seconds(3);
    EXPECT_TRUE(litPositions().empty());
    EXPECT_FALSE(showing());
    roundFree(5);
    frame(2);
    // A round end that names none either, and the board's stop of the show.
    roundEnd(6, 0);
    frame(2);
    EXPECT_TRUE(litPositions().empty());
    EXPECT_FALSE(showing());
    scene->stopAllActionsOfReward();
    EXPECT_TRUE(litPositions().empty());
}

TEST_F(TazorinSceneTest, ARefusedApplyFreesBothButtonsAndPromptsOnceASecondAndTheListOpens) {
    // The room asks more gold of an applicant than the player has.
    gameStatus(0);
    CMD_S_StatusFree free;
    free.timeLeave = 10;
    free.bankerChair = SYSTEM_BANKER_CHAIR;
    free.sysBanker = 1;
    free.applyBankerCondition = 1000000;
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, free);
    frame(2);
    auto* apply = scene->layout().as<eng::MenuItem>("apply");
    auto* down = scene->layout().as<eng::MenuItem>("down");
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(down, nullptr);
    auto prompts = [this] {
        int n = 0;
        for (eng::Node* child : scene->getChildren()) {
            auto* s = dynamic_cast<eng::Sprite*>(child);
            if (s != nullptr && s->getTexture() != nullptr &&
                s->getTexture()->getPath() == "loginPage/smallDialog1.png") {
                const eng::Vec2 left = VisibleRect::left();
                EXPECT_EQ(s->getPosition(), eng::Vec2(left.x + 53, left.y - 46));
                EXPECT_EQ(s->getLocalZOrder(), 8);
                ++n;
            }
        }
        return n;
    };

    scene->needBankerBtn();
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    EXPECT_EQ(prompts(), 1);
    seconds(0.5f);
    scene->needBankerBtn();
    EXPECT_EQ(prompts(), 1);
    seconds(0.6f);
    EXPECT_EQ(prompts(), 0);
    scene->needBankerBtn();
    EXPECT_EQ(prompts(), 1);

    // The list toggle in the machine frame opens and closes the applicants' popup.
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(
        scene->layout().node("bankerMenu")->getChildByTag(TazorinScene::kTagListToggle));
    ASSERT_NE(toggle, nullptr);
    toggle->setSelectedIndex(1);
    scene->bankerListButton();
    EXPECT_NE(dynamic_cast<VillageList*>(scene->getChildByTag(TazorinScene::kTagVillageList)),
              nullptr);
    toggle->setSelectedIndex(0);
    scene->bankerListButton();
    EXPECT_EQ(scene->getChildByTag(TazorinScene::kTagVillageList), nullptr);
}

TEST_F(FeedFixture, TheAnimalSceneIsBuiltWhenMadeTheCarSceneWhenShown) {
    SingleClass::singleClass()->currentGame = 0;
    eng::RefPtr<TazorinScene> animal(TazorinScene::create());
    EXPECT_NE(animal->getChildByTag(TazorinScene::kTagMachine), nullptr);
    EXPECT_NE(animal->countdown(), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 2);
    eng::RefPtr<MirovelScene> car(MirovelScene::create());
    EXPECT_EQ(car->getChildByTag(MirovelScene::kTagBankerBg), nullptr);
    EXPECT_EQ(car->countdown(), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 2);
}

TEST(TazorinChips, QueuedChipsStillPaceAtOneSecondAndAllLandAtZero) {
    const betting::ChipTable& table = TazorinScene::chipTable();
    betting::ChipQueue<int> q(table);
    for (int i = 0; i < 4; ++i) {
        q.push({1 + i, 100, i});
    }
    std::vector<betting::ChipQueue<int>::Entry> landed;
    for (int f = 0; f < 6; ++f) {
        q.onBettingFrame(1, landed);
    }
    EXPECT_EQ(landed.size(), 1u);
    for (int f = 0; f < 6; ++f) {
        q.onBettingFrame(0, landed);
    }
    EXPECT_EQ(landed.size(), 4u);
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace bettingtest
