// The lobby bar's ranking, trumpet and avatar buttons lead to the player
// services, and the hall's back key closes the ranking.
#include <gtest/gtest.h>

#include "BottomFunction.h"
#include "LoopbackHttpServer.h"
#include "ModeScene.h"
#include "Services/SetPersonInformation.h"
#include "Services/SpeakerMessage.h"
#include "Services/rankingList.h"
#include "ServicesFixture.h"
#include "WebAddress.h"

namespace {

using servicetest::runningScreen;

class BottomBarEntriesTest : public servicetest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The ranking asks a web service where none listens.
        WebAddress::set("http://127.0.0.1:" +
                        std::to_string(testsupport::LoopbackHttpServer::unusedPort()));
    }
    // The web address is shared by the whole process. Without the reset, later tests would go on
    // asking the dead port.
    void TearDown() override {
        WebAddress::reset();
        ServicesFixture::TearDown();
    }
    // Each call runs a new hall. The result is null when the hall has no child under that tag or
    // the child is of another type.
    BottomFunction* openHall() {
        world.run(ModeScene::createScene());
        auto* hall = runningScreen<ModeScene>();
        return dynamic_cast<BottomFunction*>(hall->getChildByTag(ModeScene::kTagBottom));
    }
};

TEST_F(BottomBarEntriesTest, ButtonsOpenTheRankingTheTrumpetsAndThePersonalInformation) {
    BottomFunction* bar = openHall();
    ASSERT_NE(bar, nullptr);
    bar->rankButtonTo();
    auto* ranking = dynamic_cast<rankingList*>(bar->getChildByTag(BottomFunction::kTagRanking));
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->getLocalZOrder(), 10);
    // The ranking is a child of the bar, yet the key goes to the hall, so the hall has to pass the
    // closing on.
    runningScreen<ModeScene>()->onKeyReleased();
    EXPECT_EQ(bar->getChildByTag(BottomFunction::kTagRanking), nullptr);

    bar->msgButtonTo();
    world.session.step(2);
    EXPECT_NE(runningScreen<SpeakerMessage>(), nullptr);

    // The trumpet screen has taken the hall's place, so the earlier bar pointer is no longer used
    // and a fresh hall supplies a new one.
    bar = openHall();
    bar->userButtonInit();
    world.session.step(2);
    EXPECT_NE(runningScreen<SetPersonInformation>(), nullptr);
}

}  // namespace
