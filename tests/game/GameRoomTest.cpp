// The betting-game client against the local game room over real TCP: whole
// rounds, bets, the bank, the background, the stand-up and a second visit.
#include "GameFixture.h"

namespace gametest {
namespace {

// Gives the winning area as the bets number it, 1 to 8, where the mapping counts from 0. Win index
// 3 maps to area 1 and so gives 2, the area the first test bets on; index 0 has no winner, maps to
// -1 and gives 0.
int wireAreaOf(uint8_t winIndex) {
    return mirovel::winIndexToJettonArea(winIndex) + 1;
}

TEST_F(GameFixture, RoundWithABetIsSettledAndTheLobbyGoldFollows) {
    const auto a = makePlayer(100000);
    enter(a);
    EXPECT_EQ(room_->getGameStatus(), GAME_STATUS_FREE);
    // The lobby's score is checked at entry so that the later comparison shows a change made by
    // the round, not a value left from before.
    EXPECT_EQ(LobbyEngine::getInstance()->getScore(), 100000);  // from the player's record

    advance(kFree, "start");
    ASSERT_TRUE(room_->placeJetton(2, 500));
    // The request only goes out in placeJetton; the stake counts once the server's answer has been
    // pumped in, so the totals are read after this wait.
    ASSERT_TRUE(pumpFor("bet"));
    EXPECT_EQ(seen_.bets[0].jettonArea, 2);
    EXPECT_EQ(seen_.bets[0].jettonScore, 500);
    EXPECT_EQ(seen_.bets[0].chairId, room_->GetPlayerChairId());
    int64_t own[AREA_SLOTS] = {}, all[AREA_SLOTS] = {};
    room_->getPlayerJettons(own);
    room_->getAllJettons(all);
    EXPECT_EQ(own[2], 500);
    EXPECT_EQ(all[2], 500);

    advance(kBet, "end");
    ASSERT_TRUE(pumpFor("score"));
    const auto& end = seen_.ends.back();
    // The drawn area is not fixed, so both outcomes are allowed for. Area 2 pays 30 times the
    // stake: 500 bet on it adds 15000 and leaves 115000, while a miss costs the 500 and leaves
    // 99500.
    const int64_t expected = wireAreaOf(end.winIndex) == 2 ? 500 * 30 : -500;
    EXPECT_EQ(end.playerWin, expected);
    EXPECT_EQ(room_->GetPlayerWinScore(), expected);
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), expected);
    // The same sum must arrive in four places: the room's own score, the round and total wins, the
    // lobby's gold and the server's account.
    EXPECT_EQ(room_->GetPlayerScore(), 100000 + expected);
    EXPECT_EQ(LobbyEngine::getInstance()->getScore(), 100000 + expected);
    EXPECT_EQ(accounts_.gold(a.userId), 100000 + expected);

    std::vector<tagServerGameRecord> records;
    room_->getGameRecords(records);
    ASSERT_EQ(records.size(), 1u);
    // The record counts areas from 0, hence the step back from the wire number.
    EXPECT_EQ(records[0].winArea(), wireAreaOf(end.winIndex) - 1);
    EXPECT_EQ(records[0].flags[records[0].winArea()], kRecordWinMark);
    // The ring position also counts from 0: win index 24 is position 23.
    EXPECT_EQ(room_->getWinNo(), end.winIndex - 1);

    advance(kResult, "free");
    // The stakes stay readable through the result phase and are cleared when the next free phase
    // begins.
    room_->getPlayerJettons(own);
    EXPECT_EQ(own[2], 0);
}

TEST_F(GameFixture, BetsOutsideTheRulesAreRefused) {
    // The gold is kept below the single-bet limit, so that a stake of 800 passes the client's own
    // checks and is refused by the server.
    const auto a = makePlayer(300);
    enter(a);
    EXPECT_FALSE(room_->placeJetton(1, 100));  // not the betting phase

    advance(kFree, "start");
    EXPECT_FALSE(room_->placeJetton(1, 0));
    EXPECT_FALSE(room_->placeJetton(1, -5));
    EXPECT_FALSE(room_->placeJetton(1, 1001));  // above the single-bet limit

    // Within the limits the client knows, beyond the gold the server knows.
    ASSERT_TRUE(room_->placeJetton(1, 800));
    ASSERT_TRUE(pumpFor("bet_refused"));
    EXPECT_EQ(seen_.refused[0].chairId, room_->GetPlayerChairId());
    EXPECT_EQ(seen_.refused[0].jettonArea, 1);
    EXPECT_EQ(seen_.refused[0].jettonScore, 800);
    // Checked after the refusal has arrived, when an accepted bet would already have been seen.
    EXPECT_EQ(seen_.count("bet"), 0u);
    int64_t own[AREA_SLOTS] = {}, all[AREA_SLOTS] = {};
    room_->getPlayerJettons(own);
    room_->getAllJettons(all);
    EXPECT_EQ(own[1], 0);
    EXPECT_EQ(all[1], 0);
}

TEST_F(GameFixture, BankerApplicationWithdrawalAndTenure) {
    const auto a = makePlayer(10000);
    enter(a);
    EXPECT_TRUE(room_->isSysBanker());

    // During the betting phase an application waits in the queue.
    advance(kFree, "start");
    ASSERT_TRUE(room_->applyBanker());
    ASSERT_TRUE(pumpFor("apply_banker"));
    EXPECT_TRUE(room_->isPlayerInBankerApplicantsList());
    room_->cancelBanker();
    ASSERT_TRUE(pumpFor("cancel_banker"));
    EXPECT_FALSE(room_->isPlayerInBankerApplicantsList());

    // In the free phase the room hands over the bank at once.
    advance(kBet, "end");
    // The round has to run to its end first, because an application made during betting only
    // queues.
    advance(kResult, "free");
    ASSERT_TRUE(room_->applyBanker());
    ASSERT_TRUE(pumpFor("banker"));
    EXPECT_EQ(room_->GetBankerChair(), room_->GetPlayerChairId());
    EXPECT_FALSE(room_->isSysBanker());
    EXPECT_FALSE(room_->isPlayerInBankerApplicantsList());
    EXPECT_FALSE(room_->applyBanker());  // already the banker

    advance(kFree, "start");
    EXPECT_FALSE(room_->placeJetton(1, 100));  // the banker does not bet

    // Giving up the bank takes effect at the next free phase.
    room_->cancelBanker();
    advance(kBet, "end");
    advance(kResult, "free");
    // The count is a running total for the whole test. The first "banker" event came when the
    // player took the bank, so waiting for one would return at once, before the bank goes back.
    ASSERT_TRUE(pumpFor("banker", 2));
    EXPECT_EQ(room_->GetBankerChair(), SYSTEM_BANKER_CHAIR);
    EXPECT_TRUE(room_->isSysBanker());

    // The bank is already back with the system here, so the refusal below comes from the closed
    // connection and not from the player still being banker.
    ASSERT_TRUE(room_->disconnect());
    EXPECT_FALSE(room_->applyBanker());  // nothing can go out
}

TEST_F(GameFixture, BackgroundHoldsBackResultsAndForegroundAsksForTheSceneAgain) {
    const auto a = makePlayer(100000);
    enter(a);
    advance(kFree, "start");
    ASSERT_TRUE(room_->placeJetton(3, 100));
    ASSERT_TRUE(pumpFor("bet"));

    room_->EnterBackground();
    // Both steps are needed to play the background: the room is told of the switch, and the shared
    // lock holds the state that later has to be set back to front.
    BackGroundLock::getInstance()->setRunningBackground();
    ASSERT_TRUE(pumpFor("background"));
    EXPECT_EQ(room_->getLastGameStatusWhenEnterBackground(), GAME_STATUS_PLAY);
    // Taken after the "background" event itself, so that anything added later counts as a leak.
    const size_t before = seen_.events.size();

    // The clock is moved directly because no "end" event will come to wait for; the changed score
    // shows that the result was handled. A stake of 100 on area 3 brings 2000 or costs 100, so the
    // score cannot stay the same.
    clock_.advance(std::chrono::seconds(kBet));
    ASSERT_TRUE(pump([&] { return room_->GetPlayerScore() != 100000; }));
    EXPECT_EQ(room_->getGameStatus(), GS_GAME_END);
    EXPECT_EQ(seen_.events.size(), before) << seen_.events.back();
    const int64_t win = room_->GetPlayerWinScore();
    // A win of 0 would make the later check on the total pass even if the round were counted
    // twice.
    ASSERT_NE(win, 0);

    BackGroundLock::getInstance()->setRunningFront();
    room_->EnterForeground();
    ASSERT_TRUE(pumpFor("foreground"));
    ASSERT_TRUE(pumpFor("scene_play"));
    EXPECT_EQ(seen_.playScenes.back().gameStatus, GS_GAME_END);
    // The result scene of the round already counted adds nothing to the total.
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), win);
    std::vector<tagServerGameRecord> records;
    room_->getGameRecords(records);
    EXPECT_EQ(records.size(), 1u);  // the server's history, not ours plus its
    // Coming back brings a scene, not a replay: the events held back in the background are dropped
    // for good.
    EXPECT_EQ(seen_.count("end"), 0u);
    EXPECT_EQ(seen_.count("score"), 0u);
}

TEST_F(GameFixture, StandUpEndsTheVisitAndTheNextStartsWithAnEmptyHistory) {
    const auto a = makePlayer(100000);
    enter(a);
    advance(kFree, "start");
    advance(kBet, "end");
    advance(kResult, "free");
    std::vector<tagServerGameRecord> records;
    room_->getGameRecords(records);
    ASSERT_EQ(records.size(), 1u);

    // The table and chair are read from the room before the stand-up, which resets the chair to
    // INVALID_CHAIR.
    CMD_GR_UserStandUp up{room_->GetPlayerTableId(), room_->GetPlayerChairId(), 1};
    ASSERT_TRUE(room_->userStandUp(up));
    ASSERT_TRUE(pumpFor("standup"));
    EXPECT_EQ(seen_.standups[0].userStatus, US_STANDUP);
    EXPECT_EQ(room_->GetPlayerChairId(), INVALID_CHAIR);
    ASSERT_TRUE(room_->disconnect());
    EXPECT_EQ(room_->GetRoomState(), GameRoom::ROOM_IDLE);
    // With the room already idle there is nothing left to close, and the second call says so.
    EXPECT_FALSE(room_->disconnect());
    EXPECT_EQ(seen_.count("disconnected"), 0u);  // a local end reports nothing
    // The next enter needs a connection of its own, so the old one must be given back first.
    ASSERT_TRUE(NetEngine::getInstance()->waitForConnectionResource(5s));

    clock_.advance(std::chrono::seconds(kFree));  // the room goes on without us
    enter(a);
    room_->getGameRecords(records);
    // The one record is the round of the first visit, sent again by the server. Had the client
    // kept its own copy there would be two; the clock has only moved into the betting phase, so no
    // new round has been settled.
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(GameFixture, UnknownPlayerIsRefusedWithAText) {
    auto a = makePlayer(100);
    ASSERT_TRUE(room_->connect("127.0.0.1", static_cast<uint16_t>(port_)));
    ASSERT_TRUE(pumpFor("connected"));
    auto req = logonOf(a);
    // Only one player was made, so an id 999 higher belongs to nobody, while the rest of the
    // request stays valid.
    req.userId += 999;
    ASSERT_TRUE(room_->logon(req));
    ASSERT_TRUE(pumpFor("logon"));
    EXPECT_FALSE(seen_.logons[0].accepted());
    EXPECT_NE(seen_.logons[0].refusalText(100).find("Unknown player"), std::string::npos);
    // The refusal text arrives before the server closes the connection. Unlike a disconnect made
    // by the client, this end is reported, with its reason.
    ASSERT_TRUE(pumpFor("disconnected"));
    EXPECT_EQ(seen_.disconnects[0], DISC_REASON_SERVER_CLOSED);
}

}  // namespace
}  // namespace gametest
