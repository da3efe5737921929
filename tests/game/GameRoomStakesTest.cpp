// The local game room's own account of stakes and gold across visits.
#include "GameFixture.h"

namespace gametest {
namespace {

// A player who drops out of a betting round and comes back in it cannot stake
// more than its gold: the stakes of the first visit still stand.
TEST_F(GameFixture, StakesOfADroppedVisitCountWhenThePlayerReturnsInTheRound) {
    const auto a = makePlayer(1000);
    enter(a);
    advance(kFree, "start");
    ASSERT_TRUE(room_->placeJetton(1, 800));
    ASSERT_TRUE(pumpFor("bet"));
    ASSERT_TRUE(room_->disconnect());
    ASSERT_TRUE(NetEngine::getInstance()->waitForConnectionResource(5s));

    enter(a);  // the clock has not moved: still the same betting phase
    EXPECT_EQ(room_->GetPlayerScore(), 1000);
    ASSERT_TRUE(room_->placeJetton(2, 800));  // the client knows this visit only
    ASSERT_TRUE(pumpFor("bet_refused"));
    EXPECT_EQ(seen_.refused.back().jettonScore, 800);
    ASSERT_TRUE(room_->placeJetton(2, 200));
    ASSERT_TRUE(pumpFor("bet", 2));

    advance(kBet, "end");
    const int area = mirovel::winIndexToJettonArea(seen_.ends.back().winIndex) + 1;
    const int64_t result = area == 1 ? 800 * 40 - 200 : area == 2 ? 200 * 30 - 800 : -1000;
    EXPECT_EQ(accounts_.gold(a.userId), 1000 + result);
}

// A visit that begins in the result phase sees the system banker's gold as
// every other message gives it: the system banker is never settled.
TEST_F(GameFixture, ResultSceneGivesTheSystemBankersUnchangedGold) {
    const auto a = makePlayer(1000);
    enter(a);
    advance(kFree, "start");
    ASSERT_TRUE(room_->placeJetton(1, 500));
    ASSERT_TRUE(pumpFor("bet"));
    advance(kBet, "end");
    ASSERT_NE(seen_.ends.back().bankerWin, 0);
    ASSERT_TRUE(room_->disconnect());
    ASSERT_TRUE(NetEngine::getInstance()->waitForConnectionResource(5s));

    enter(a);
    ASSERT_FALSE(seen_.playScenes.empty());
    const auto& scene = seen_.playScenes.back();
    EXPECT_EQ(scene.gameStatus, GS_GAME_END);
    EXPECT_EQ(scene.sysBanker, 1);
    EXPECT_EQ(scene.bankerScore, kovi::server::GameRoomOptions{}.systemBankerGold);
}

}  // namespace
}  // namespace gametest
