// The clients' handling of server messages, fed as the connection thread
// hands them over, and a scripted broken server over real TCP.
#include <cstring>
#include <limits>

#include "Game/FenralloWheel.h"
#include "GameFixture.h"
#include "ScriptedPeer.h"

namespace gametest {
namespace {

// Turns a record into its wire bytes, so tests can send it as it is or cut and extend it first.
template <typename R>
std::vector<uint8_t> bytesOf(const R& r) {
    const auto b = rec::encode(r);
    return {b.begin(), b.end()};
}

// Calls the room directly, with no socket between. State changes are visible through the getters
// as soon as feed returns, but the callbacks recorded in seen_ run only at drain().
class FeedFixture : public ClientFixture {
protected:
    // As the transport does: on its thread's lock, a new[] body handed over.
    void feed(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
        // The room takes over this block, so it is not deleted here. An empty body still gets a
        // new[] block, and the copy is skipped because data() may then be null.
        char* copy = new char[body.size()];
        if (!body.empty()) {
            std::memcpy(copy, body.data(), body.size());
        }
        NetEngine* engine = NetEngine::getInstance();
        engine->GetNetThreadMutex();
        room_->onServerMessageReceived(mainCmd, subCmd, copy, static_cast<int>(body.size()));
        engine->RelNetThreadMutex();
    }
    template <typename R>
    void feed(uint16_t mainCmd, uint16_t subCmd, const R& record) {
        // bytesOf returns a vector, for which the non-template overload above is preferred, so
        // this does not call itself.
        feed(mainCmd, subCmd, bytesOf(record));
    }
    void status(uint8_t s) { feed(MDM_GF_FRAME, SUB_GF_GAME_STATUS, CMD_GF_GameStatus{s, 0}); }
    // The player (user id 0 before any logon) sits at table 0, chair 5.
    void seat() { feed(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{0, 0, kChair, 2}); }
    void drain() { eng::MainThreadQueue::instance().drain(); }

    static constexpr uint16_t kChair = 5;
};

TEST_F(FeedFixture, HistoryKeepsTheLast65AndRefusesBrokenRecordLists) {
    // Three records of nine bytes, each with a different slot set: 0, 1 and 2. The slot that is
    // set is the winning area read back below.
    std::vector<uint8_t> three(27, 0);
    three[0] = 1;
    three[9 + 1] = 1;
    three[18 + 2] = 1;
    feed(MDM_GF_GAME, SUB_S_SEND_RECORD, three);
    // 28 bytes are three records and one byte over. The whole list is refused, so the count stays
    // at 3 instead of growing to 6.
    feed(MDM_GF_GAME, SUB_S_SEND_RECORD, std::vector<uint8_t>(28, 1));
    std::vector<tagServerGameRecord> records;
    room_->getGameRecords(records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].winArea(), 2);

    // With the three from before, 73 records arrive and 65 stay. The first three and i = 0 to 4
    // drop out, so the oldest one left is i = 5 and the newest i = 69, both with area 5.
    for (int i = 0; i < 70; ++i) {
        std::vector<uint8_t> one(9, 0);
        one[i % 8] = 1;
        feed(MDM_GF_GAME, SUB_S_SEND_RECORD, one);
    }
    room_->getGameRecords(records);
    ASSERT_EQ(records.size(), ZarnikGameRoom::kMaxGameRecords);
    EXPECT_EQ(records.back().winArea(), 69 % 8);
    EXPECT_EQ(records.front().winArea(), (70 - 65) % 8);
}

TEST_F(FeedFixture, PlacedAndRefusedBetsMoveTheTotals) {
    seat();
    // Gives the player the 1000 that the last rows of the table are measured against: with 100
    // already bet, 901 more is refused and 900 just fits.
    feed(MDM_GR_USER, SUB_GR_USER_SCORE, CMD_GR_MobileUserScore{0, 1000, {}});
    // all3 and own3 are the totals of area 3 after the step. Totals carry over from row to row, so
    // moving or adding a row changes what the later ones expect.
    struct Step {
        bool placed;  // else refused
        uint16_t chair;
        uint8_t area;
        int64_t amount;
        int64_t all3, own3;
    };
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const Step steps[] = {
        {true, kChair, 3, 100, 100, 100},  // our own echo is the only way ours grow
        {true, 7, 3, 50, 150, 100},
        {false, kChair, 3, 100, 150, 100},  // our refusals never reached the totals
        {false, 7, 3, 50, 100, 100},
        {true, 7, 0, 10, 100, 100},       // no such area
        {true, 7, 9, 10, 100, 100},       // no such area
        {true, 7, 3, kMax, 100, 100},     // would overflow the total
        {false, 7, 3, -kMax, 100, 100},   // would overflow the total
        {false, 7, 3, -50, 100, 100},     // a refusal of no bet takes nothing back
        {true, kChair, 3, -1, 100, 100},  // no bet: not positive
        {true, 7, 3, 0, 100, 100},
        {true, kChair, 3, std::numeric_limits<int64_t>::min(), 100, 100},
        {true, kChair, 3, 901, 100, 100},  // more than the 1000 carried
        {true, kChair, 3, 900, 1000, 1000},
    };
    for (const auto& s : steps) {
        if (s.placed) {
            feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{s.area, 0, s.chair, s.amount});
        } else {
            feed(MDM_GF_GAME, SUB_S_PLACE_JETTON_FAIL,
                 CMD_S_PlaceJettonFail{s.chair, s.area, s.amount});
        }
        int64_t own[AREA_SLOTS] = {}, all[AREA_SLOTS] = {};
        room_->getPlayerJettons(own);
        room_->getAllJettons(all);
        EXPECT_EQ(all[3], s.all3) << s.chair << "/" << int{s.area} << "/" << s.amount;
        EXPECT_EQ(own[3], s.own3) << s.chair << "/" << int{s.area} << "/" << s.amount;
    }
    drain();
    // Accepted are our 100, the other chair's 50 and our 900. A placed bet that is turned down
    // must not reach the callback either.
    EXPECT_EQ(seen_.count("bet"), 3u);
    // Our own refusal is reported although it moves no total; the other chair's refusal of 50 is
    // the second. The -kMax and -50 refusals are not reported.
    EXPECT_EQ(seen_.count("bet_refused"), 2u);
}

TEST_F(FeedFixture, EachRoundsWinIsCountedOnce) {
    auto play = [](uint8_t st, uint8_t winIndex, int64_t playerWin) {
        CMD_S_StatusPlay s;
        s.gameStatus = st;
        s.winIndex = winIndex;
        s.playerWin = playerWin;
        return s;
    };
    auto end = [](uint8_t winIndex, int64_t playerWin) {
        CMD_S_GameEnd e;
        e.winIndex = winIndex;
        e.playerWin = playerWin;
        return e;
    };
    // The mappings turn a winIndex into an area and a wheel position. Index 3 gives the position 2
    // expected from getWinNo below.
    room_->registWinIndexToJettonAreaFunc(mirovel::winIndexToJettonArea);
    room_->registWinIndexToWheelPosFunc(mirovel::winIndexToWheelPos);
    feed(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, std::vector<uint8_t>{});
    status(GAME_STATUS_PLAY);
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, play(GAME_STATUS_PLAY, 0, 70));
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 70);  // the first scene sets the total
    // A round's end adds its win to the total: 70 + 30 = 100.
    feed(MDM_GF_GAME, SUB_S_GAME_END, end(3, 30));
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 100);
    // Back from the background: the same round's result scene.
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, play(GS_GAME_END, 3, 30));
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 100);
    EXPECT_EQ(room_->getWinNo(), 2);
    // Free and start open a new round, so the next end counts again: 100 - 20 = 80. Losses are
    // added with their sign.
    feed(MDM_GF_GAME, SUB_S_GAME_FREE, CMD_S_GameFree{5});
    feed(MDM_GF_GAME, SUB_S_GAME_START, CMD_S_GameStart{});
    feed(MDM_GF_GAME, SUB_S_GAME_END, end(4, -20));
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 80);

    // A new logon starts the total again at its first scene.
    feed(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, std::vector<uint8_t>{});
    status(GAME_STATUS_FREE);
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, CMD_S_StatusFree{});
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 0);
}

TEST_F(FeedFixture, ScenesWithoutTheirMarkOrStatusAreRefused) {
    // A scene is read according to the last game status, so one that comes before any status has
    // to be dropped.
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, CMD_S_StatusFree{});  // no game status yet
    status(GAME_STATUS_FREE);
    CMD_S_StatusFree unmarked;
    unmarked.mark = 0;
    // Chair 9 is a tell: had either bad scene been applied, GetBankerChair() would return 9 in
    // place of INVALID_CHAIR.
    unmarked.bankerChair = 9;
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, unmarked);
    status(GAME_STATUS_PLAY);
    CMD_S_StatusPlay wrongStatus;
    wrongStatus.gameStatus = 0;
    wrongStatus.bankerChair = 9;
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, wrongStatus);
    EXPECT_EQ(room_->GetBankerChair(), INVALID_CHAIR);
    // The scene counts mean something only after the queue has run; before that they would be 0
    // even for an accepted scene.
    drain();
    EXPECT_EQ(seen_.count("scene_free") + seen_.count("scene_play"), 0u);
}

TEST_F(FeedFixture, SystemBankerIsChairFFFF) {
    status(GAME_STATUS_FREE);
    CMD_S_StatusFree nobody;
    nobody.bankerChair = INVALID_CHAIR;
    // The two getters answer different questions. GetSysBanker() follows this flag from the scene,
    // while isSysBanker() asks whether the chair holding the bank is SYSTEM_BANKER_CHAIR, which is
    // not the same value as INVALID_CHAIR.
    nobody.sysBanker = 1;
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, nobody);
    EXPECT_TRUE(room_->GetSysBanker());
    EXPECT_FALSE(room_->isSysBanker());  // nobody holds the bank
    feed(MDM_GF_GAME, SUB_S_CHANGE_BANKER, CMD_S_ChangeBanker{SYSTEM_BANKER_CHAIR, 1000, {}, 0});
    EXPECT_TRUE(room_->isSysBanker());
}

TEST_F(FeedFixture, ApplicantsFollowApplicationsChangesAndWithdrawals) {
    auto apply = [](uint16_t chair, const char* nick) {
        return CMD_S_ApplyBanker{chair, 0, UINT16_STRING<32>::fromUtf8(nick)};
    };
    feed(MDM_GF_GAME, SUB_S_CHANGE_BANKER,
         CMD_S_ChangeBanker{2, 1000, UINT16_STRING<32>::fromUtf8("Bank"), 0});
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(2, "Bank"));  // the banker: not queued
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(3, "Ann"));
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(4, "Bob"));
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(6, "Ann"));
    // A withdrawal carries only a nickname, and two applicants are called Ann. The earlier one,
    // chair 3, goes and chair 6 stays, which leaves 4 and 6 in order of application.
    feed(MDM_GF_GAME, SUB_S_CANCEL_BANKER, CMD_S_CancelBanker{UINT16_STRING<32>::fromUtf8("Ann")});
    std::vector<CMD_S_ApplyBanker> list;
    room_->getBankerApplicants(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].chairId, 4);
    EXPECT_EQ(list[1].chairId, 6);
    // Taking the bank removes chair 4 from the queue without a withdrawal.
    feed(MDM_GF_GAME, SUB_S_CHANGE_BANKER,
         CMD_S_ChangeBanker{4, 1000, UINT16_STRING<32>::fromUtf8("Bob"), 0});
    room_->getBankerApplicants(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].chairId, 6);
    drain();
    EXPECT_EQ(seen_.count("apply_banker"), 4u);  // also the banker's own
}

TEST_F(FeedFixture, ApplicantsAreOnePerChairAndBounded) {
    auto apply = [](uint16_t chair, const char* nick) {
        return CMD_S_ApplyBanker{chair, 0, UINT16_STRING<32>::fromUtf8(nick)};
    };
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(3, "Ann"));
    // A second application from the same chair replaces the entry, nickname included, instead of
    // adding another.
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(3, "Ann again"));
    std::vector<CMD_S_ApplyBanker> list;
    room_->getBankerApplicants(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].nickName.toUtf8(), "Ann again");

    // A server that floods applications grows the list only to its bound.
    for (uint16_t chair = 10; chair < 10 + ZarnikGameRoom::kMaxApplicants + 50; ++chair) {
        feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply(chair, "Flood"));
    }
    // Chair 3 and kMaxApplicants + 50 further chairs have applied, 51 more than the list may hold.
    room_->getBankerApplicants(list);
    EXPECT_EQ(list.size(), ZarnikGameRoom::kMaxApplicants);
}

TEST_F(FeedFixture, InTheBackgroundOnlyConnectionResultsAreDelivered) {
    seat();
    drain();
    // Seating the player may have recorded events of its own, so they are run and cleared before
    // the background part starts.
    seen_.events.clear();
    BackGroundLock::getInstance()->setRunningBackground();
    feed(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, std::vector<uint8_t>{});
    feed(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, CMD_GR_ConfigServer{});
    feed(MDM_GR_USER, SUB_GR_USER_SCORE, CMD_GR_MobileUserScore{0, 5, {}});
    feed(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, std::vector<uint8_t>{1, 0, 0, 0, 'x', 0});
    feed(MDM_GR_USER, SUB_GR_SEND_TRUMPET, CMD_GR_S_SendTrumpet{});
    feed(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, std::vector<uint8_t>{0, 0, 1, 0, 'y', 0});
    status(GAME_STATUS_FREE);
    feed(MDM_GF_GAME, SUB_S_GAME_FREE, CMD_S_GameFree{3});
    // Losing table and chair is what produces "standup", the one user status result expected while
    // in the background.
    feed(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{0, INVALID_TABLE, INVALID_CHAIR, 1});
    drain();
    EXPECT_EQ(seen_.events, (std::vector<std::string>{"logon", "config", "standup"}));
    EXPECT_EQ(room_->GetPlayerScore(), 5);  // the state still follows
    std::vector<CMD_GR_S_SendTrumpet> trumpets;
    room_->getTrumpets(trumpets);
    // The trumpet is stored although its callback was held back, so it can still be shown later.
    EXPECT_EQ(trumpets.size(), 1u);
}

TEST_F(FeedFixture, ResultsForRemovedCallbacksOrAGoneRoomRunNothing) {
    status(GAME_STATUS_FREE);
    feed(MDM_GF_GAME, SUB_S_GAME_FREE, CMD_S_GameFree{3});
    // Removed after the result was posted but before it ran: the callback is looked up when the
    // queue runs, not when the message arrives.
    room_->registSubGameFreeCallback({});
    drain();
    EXPECT_EQ(seen_.count("free"), 0u);

    feed(MDM_GF_GAME, SUB_S_GAME_START, CMD_S_GameStart{});
    ZarnikGameRoom::destroyInstance();
    drain();  // the posted result outlives the room and finds no callback
    EXPECT_EQ(seen_.count("start"), 0u);
    // The old pointer is dead after destroyInstance(), so room_ is fetched again and the new
    // instance is given the engine.
    room_ = ZarnikGameRoom::getInstance();
    room_->registNetEngine(NetEngine::getInstance());
}

TEST_F(FeedFixture, TrumpetsKeepTheLast50AcrossRuns) {
    // One more than the list keeps: ids 0 to 50 go in, id 0 drops out and id 1 becomes the front.
    for (uint32_t i = 0; i < 51; ++i) {
        CMD_GR_S_SendTrumpet t;
        t.sendUserId = i;
        room_->AddTrumpet(t);
    }
    std::vector<CMD_GR_S_SendTrumpet> list;
    room_->getTrumpets(list);
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front().sendUserId, 1u);
    room_->saveMessages();

    // A gap in the keys ends the list.
    eng::SettingsStore::instance().remove("SystemMessage3");
    ZarnikGameRoom::destroyInstance();
    room_ = ZarnikGameRoom::getInstance();
    room_->registNetEngine(NetEngine::getInstance());
    room_->getTrumpets(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].sendUserId, 3u);
}

// A server that sends what no real room should: the client logs, refuses and
// goes on.
TEST_F(ClientFixture, BrokenServerDataLeavesTheClientRunning) {
    // The birds' mapping, which names no winner past index 24.
    room_->registWinIndexToJettonAreaFunc(fenrallo::winIndexToJettonArea);
    room_->registWinIndexToWheelPosFunc(fenrallo::winIndexToWheelPos);
    kovitest::ScriptedPeer peer;
    ASSERT_TRUE(room_->connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(pump([&] { return seen_.count("connected") == 1; }));
    CMD_GR_LogonMobile logon;
    logon.userId = 77;
    ASSERT_TRUE(room_->logon(logon));
    // Each packet the client sends has to be read in turn, because the checks below look at the
    // next one in the stream. This one is the logon.
    ASSERT_TRUE(peer.recvPacket().has_value());
    ASSERT_TRUE(peer.sendPacket(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS));
    ASSERT_TRUE(
        peer.sendPacket(MDM_GR_USER, SUB_GR_USER_STATUS, bytesOf(CMD_GR_UserStatus{77, 0, 5, 2})));
    // Being seated makes the client send its game option and then its chair request, in that
    // order.
    const auto option = peer.recvPacket();
    ASSERT_TRUE(option && option->mainCmd == MDM_GF_FRAME && option->subCmd == SUB_GF_GAME_OPTION);
    ASSERT_TRUE(peer.recvPacket().has_value());  // the chair request

    // A full record for us, then one whose nickname runs past the body.
    UserHead head;
    head.userId = 77;
    head.chairId = 5;
    head.score = 4321;
    std::vector<uint8_t> users = bytesOf(CMD_GR_UserInfo{head, {}});
    // Only the fixed head is kept, and a hand-made tail follows it: a size of 4, the number 10 and
    // four bytes holding "A". The second record's tail claims 40 bytes where two are left.
    users.resize(UserHead::SIZE);
    users.insert(users.end(), {4, 0, 10, 0, 'A', 0, 0, 0});
    const auto second = bytesOf(CMD_GR_UserInfo{head, {}});
    users.insert(users.end(), second.begin(), second.begin() + UserHead::SIZE);
    users.insert(users.end(), {40, 0, 10, 0, 'B', 0});
    ASSERT_TRUE(peer.sendPacket(MDM_GR_USER, SUB_GR_USER_ENTER, users));

    ASSERT_TRUE(peer.sendPacket(MDM_GF_FRAME, SUB_GF_GAME_STATUS, {GS_GAME_END, 0}));
    ASSERT_TRUE(peer.sendPacket(MDM_GF_FRAME, SUB_GF_GAME_SCENE, std::vector<uint8_t>(358, 2)));
    ASSERT_TRUE(peer.sendPacket(MDM_GF_GAME, SUB_S_PLACE_JETTON, std::vector<uint8_t>(11, 1)));
    // 0, 25 and 255 name no winner and must be dropped; 5 is valid. It comes last, so once its
    // "end" is seen the three bad ones have already been handled.
    for (uint8_t w : {0, 25, 255, 5}) {
        CMD_S_GameEnd end;
        end.winIndex = w;
        end.playerWin = 10;
        ASSERT_TRUE(peer.sendPacket(MDM_GF_GAME, SUB_S_GAME_END, bytesOf(end)));
    }
    ASSERT_TRUE(pump([&] { return seen_.count("end") == 1; }));
    peer.close();
    ASSERT_TRUE(pump([&] { return seen_.count("disconnected") == 1; }));

    // Both records carry the same user and score, so the single callback and the nickname "A" are
    // what show that the second was refused.
    EXPECT_EQ(seen_.count("player_info"), 1u);
    EXPECT_EQ(room_->GetPlayerScore(), 4321);
    UINT16_STRING<32> nick;
    ASSERT_TRUE(room_->GetPlayerNickName(nick));
    EXPECT_EQ(nick.toUtf8(), "A");
    EXPECT_EQ(seen_.count("scene_play") + seen_.count("bet"), 0u);
    std::vector<tagServerGameRecord> records;
    room_->getGameRecords(records);
    // Only index 5 left a record, and the total is 10, not the 40 that four counted rounds would
    // give.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].winArea(), fenrallo::winIndexToJettonArea(5));
    EXPECT_EQ(room_->getWinNo(), fenrallo::winIndexToWheelPos(5));
    EXPECT_EQ(room_->GetPlayerTotalWinScore(), 10);
    EXPECT_EQ(seen_.disconnects[0], DISC_REASON_SERVER_CLOSED);
}

}  // namespace
}  // namespace gametest
