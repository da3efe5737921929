// The car-emblem scene entered from the lobby hall, against the local game
// server: the round, the bets, the banker, the exit and the failures.
#include "SceneFixture.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

TEST_F(SceneFixture, EnterBetSeeTheRoundEndAndStandUpBackToTheHall) {
    signIn();
    MirovelScene* scene = enterCarGame();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 1);
    EXPECT_EQ(scene->getChildByTag(scene->config().splashTag), nullptr);
    EXPECT_TRUE(scene->backKeyListening());
    EXPECT_TRUE(world.backend().drewPictureAt("mirovel/betBg.png", {240, 154}));
    EXPECT_FALSE(world.backend().findPicture("mirovel/crestBig-1.png").empty());

    // The free phase gives way to betting; choose the 100 chip and bet on area 1.
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kFree), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseBetting;
    }));
    world.session.step();
    scene->chips().menuCoinCallback(0);
    eng::Node* area1 = scene->getChildByTag(1);
    ASSERT_NE(area1, nullptr);
    world.backend().tap(area1->getPosition());
    ASSERT_TRUE(waitFor([area1] { return area1->getChildByTag(113) != nullptr; }));
    auto* own = dynamic_cast<eng::Label*>(area1->getChildByTag(113));
    EXPECT_EQ(own->getString(), "100");
    EXPECT_EQ(
        dynamic_cast<eng::Label*>(scene->getChildByTag(MirovelScene::kTagOwnBets))->getString(),
        "100");

    // The round ends: the light runs in the result phase.
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kBet), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseResult;
    }));
    ASSERT_TRUE(waitFor([scene] { return scene->light().running(); }));
    EXPECT_GT(SingleClass::singleClass()->gameWinNum, 0);

    // Exit: the overlay, the stand-up, and the hall once the transport is free.
    scene->exitButtonTo();
    EXPECT_FALSE(scene->backKeyListening());
    ASSERT_TRUE(waitFor([] { return runningLayer<ModeScene>() != nullptr; }));
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 0);
}

}  // namespace
}  // namespace bettingtest
