// The scene's session: the watchdog, the one failure dialog, the disconnect
// reasons, the back-key chain and the exit, and server data that does not fit.
#include <vector>

#include "Betting/MoneyText.h"
#include "ModeScene.h"
#include "PeerSceneFixture.h"
#include "SetGameVoice.h"
#include "ShellText.h"
#include "UserClass.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

using SceneSession = PeerSceneFixture;

TEST_F(SceneSession, NoPhaseFor40SecondsDisconnectsWithTheDialogAboveTheSplash) {
    EXPECT_NE(scene->getChildByTag(scene->config().splashTag), nullptr);
    seconds(39.9f);
    EXPECT_EQ(dialogText(), "");
    seconds(0.2f);
    EXPECT_EQ(dialogText(), shell::stringsText("Disconect"));
    EXPECT_NE(scene->getChildByTag(scene->config().splashTag), nullptr);
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_IDLE);
    EXPECT_FALSE(scene->backKeyListening());
}

TEST_F(SceneSession, EveryPhasePictureGivesTheGame35MoreSeconds) {
    startBetting();
    EXPECT_EQ(scene->getChildByTag(scene->config().splashTag), nullptr);
    seconds(30);
    roundEnd(15, 3);  // a phase picture
    frame();
    seconds(34.9f);
    EXPECT_EQ(dialogText(), "");
    // Round messages while nobody holds the bank bring no picture.
    roundStart(20, INVALID_CHAIR);
    frame();
    seconds(0.2f);
    EXPECT_EQ(dialogText(), shell::stringsText("Disconect"));
}

TEST_F(SceneSession, DisconnectReasonsAndOneDialogAtATime) {
    struct Case {
        ENUM_DISC_REASON reason;
        const char* key;  // nullptr: no dialog
    };
    const Case cases[] = {{DISC_REASON_CONNECT_TIMEOUT, "Disconect"},
                          {DISC_REASON_HEARTBEAT_LOST, "Disconect"},
                          {DISC_REASON_SOCKET_ERROR, "Disconect"},
                          {DISC_REASON_SERVER_CLOSED, "ServerDic"},
                          {DISC_REASON_CLOSED_LOCALLY, nullptr}};
    for (const auto& c : cases) {
        scene->removeChildByTag(scene->config().failureTag);
        scene->onDisconnectedCallback(c.reason);
        EXPECT_EQ(dialogText(), c.key ? shell::stringsText(c.key) : "") << c.reason;
    }
    // A second failure keeps the first dialog and drops its text.
    scene->onDisconnectedCallback(DISC_REASON_SERVER_CLOSED);
    CMD_GR_RequestFailure failure;
    failure.describe = UINT16_STRING<256>::fromUtf8("table full");
    scene->userReqFailCallback(failure);
    EXPECT_EQ(dialogText(), shell::stringsText("ServerDic"));
    EXPECT_EQ(childrenWithTag(scene->config().failureTag), 1u);
    // Alone, the request failure shows the server's text.
    scene->removeChildByTag(scene->config().failureTag);
    scene->userReqFailCallback(failure);
    EXPECT_EQ(dialogText(), "table full");
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_IDLE);
}

TEST_F(SceneSession, TheServerClosingTheLinkShowsOneDialogWhoseConfirmLeadsToTheHall) {
    startBetting();
    // Read first: unread bytes would make the close a reset.
    while (!peer.nothingPending() && peer.recvPacket()) {
    }
    peer.close();
    ASSERT_TRUE(testsupport::waitUntil([] {
        return eng::MainThreadQueue::instance().pending() > 0 &&
               NetEngine::getInstance()->IsConnectionResourceAvailable();
    }));
    frame();
    EXPECT_EQ(dialogText(), shell::stringsText("ServerDic"));
    // The watchdog fires later and adds nothing.
    seconds(36);
    EXPECT_EQ(dialogText(), shell::stringsText("ServerDic"));
    EXPECT_EQ(childrenWithTag(scene->config().failureTag), 1u);
    eng::Node* box = scene->getChildByTag(scene->config().failureTag);
    world.backend().tap(box->getPosition() + eng::Vec2(0, -25));
    frame(2);
    EXPECT_NE(runningLayer<ModeScene>(), nullptr);
}

TEST_F(SceneSession, TheLogonRefusalReplacesTheSplashWithTheServersText) {
    std::vector<uint8_t> body(4 + 2 * 12, 0);
    const std::u16string text = u"Full room";
    for (size_t i = 0; i < text.size(); ++i) {
        body[4 + 2 * i] = static_cast<uint8_t>(text[i]);
    }
    feedBytes(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, body);
    frame();
    EXPECT_EQ(scene->getChildByTag(scene->config().splashTag), nullptr);
    EXPECT_TRUE(world.backend().drewText("Full room"));
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_IDLE);
}

TEST_F(SceneSession, BackKeyClosesPanelsThenLeavesOnceAndOnlyAfterTheFirstPhase) {
    world.backend().pressBack();
    frame();
    EXPECT_EQ(scene->getChildByTag(scene->config().exitOverlayTag), nullptr);
    startBetting();
    scene->recordButtonTo();
    scene->voiceButtonTo();
    world.backend().pressBack();
    frame();
    EXPECT_EQ(scene->getChildByTag(scene->config().recordTag), nullptr);
    EXPECT_NE(scene->getChildByTag(scene->config().voiceTag), nullptr);
    world.backend().pressBack();
    frame(2);
    EXPECT_EQ(scene->getChildByTag(scene->config().voiceTag), nullptr);
    EXPECT_EQ(scene->getChildByTag(scene->config().exitOverlayTag), nullptr);
    // The exit: overlay, stand-up sent, back key off; a second exit is harmless.
    world.backend().pressBack();
    frame();
    EXPECT_NE(scene->getChildByTag(scene->config().exitOverlayTag), nullptr);
    EXPECT_FALSE(scene->backKeyListening());
    scene->exitButtonTo();
    EXPECT_EQ(childrenWithTag(scene->config().exitOverlayTag), 1u);
    bool standUpSent = false;
    while (auto packet = peer.recvPacket(std::chrono::seconds(2))) {
        if (packet->mainCmd == MDM_GR_USER && packet->subCmd == SUB_GR_USER_STANDUP) {
            standUpSent = true;
            break;
        }
    }
    EXPECT_TRUE(standUpSent);
    // Another user's stand-up, or the player's own status other than
    // standing up, changes nothing.
    feed(MDM_GR_USER, SUB_GR_USER_STATUS,
         CMD_GR_UserStatus{kUserId + 1, INVALID_TABLE, INVALID_CHAIR, US_STANDUP});
    status(0, kChair, 2);
    frame();
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_CONNECTED);
    EXPECT_NE(sceneOf(), nullptr);
    // The server's answer leads back to the hall once the transport is free.
    standUp();
    frame();
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_IDLE);
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return NetEngine::getInstance()->IsConnectionResourceAvailable(); }));
    frame(3);
    EXPECT_NE(runningLayer<ModeScene>(), nullptr);
}

TEST_F(SceneSession, ExitWithoutAChairSendsNothingAndTheGameGoesOn) {
    status(INVALID_TABLE, INVALID_CHAIR, 0);  // in the room without a chair
    playScene(100, 15);
    frame();
    scene->exitButtonTo();
    EXPECT_EQ(scene->getChildByTag(scene->config().exitOverlayTag), nullptr);
    EXPECT_FALSE(scene->backKeyListening());
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_CONNECTED);
    EXPECT_EQ(dialogText(), "");
}

TEST_F(SceneSession, DataThatDoesNotFitLeavesTheClientRunning) {
    startBetting();
    // A face id without a picture shows the default avatar.
    CMD_S_ChangeBanker change;
    change.bankerChair = 9;
    change.faceId = 240;
    change.nickName = UINT16_STRING<32>::fromUtf8("Big");
    feed(MDM_GF_GAME, SUB_S_CHANGE_BANKER, change);
    frame();
    EXPECT_FALSE(world.backend().findPicture(UserClass::avatarPath(0)).empty());
    EXPECT_TRUE(world.backend().findPicture("womanAvatar/woman (240).png").empty());
    // A system message whose length says 65535 units.
    std::vector<uint8_t> body(4 + 2 * 5, 0);
    body[2] = 0xFF;
    body[3] = 0xFF;
    for (int i = 0; i < 5; ++i) {
        body[4 + 2 * i] = static_cast<uint8_t>('a' + i);
    }
    feedBytes(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, body);
    frame();
    ASSERT_FALSE(scene->rollingMessages().empty());
    EXPECT_EQ(scene->rollingMessages().back().substr(0, 5), "abcde");
    // The record as a handler might get it, length field and all.
    CMD_CM_SystemMessage wide;
    wide.length = 65535;
    for (auto& u : wide.text) {
        u = 'x';
    }
    scene->onSystemMessageCallback(wide);
    EXPECT_LE(scene->rollingMessages().back().size(), 255u);
    // A winning index the server should not send lights nothing.
    feed(MDM_GF_GAME, SUB_S_GAME_END, [] {
        CMD_S_GameEnd e;
        e.timeLeave = 15;
        e.winIndex = 0;
        return e;
    }());
    frame(30);
    EXPECT_FALSE(scene->light().running());
    EXPECT_FALSE(scene->getChildByTag(MirovelScene::kTagRedLamp)->isVisible());
    EXPECT_EQ(dialogText(), "");
}

TEST_F(SceneSession, EchoesNoServerCouldSendLeaveTheTotalsAndTheGoldAsTheyWere) {
    startBetting();
    auto text = [](eng::Node* node) {
        auto* l = dynamic_cast<eng::Label*>(node);
        return l ? l->getString() : std::string("(none)");
    };
    auto gold = [&] {
        return text(
            scene->getChildByTag(MirovelScene::kTagGoldBg)->getChildByTag(MirovelScene::kTagGold));
    };
    feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{3, 0, kChair, 1000});
    frame();
    const std::string goldShown = gold();
    const struct {
        uint8_t area;
        uint16_t chair;
        int64_t amount;
    } echoes[] = {
        {3, kChair, -1}, {3, kChair, INT64_MIN}, {3, kChair, 0},
        {3, 7, -1},      {3, 7, INT64_MIN},      {0, kChair, 100},
        {9, 7, 100},     {4, kChair, INT64_MAX},  // more than the player carries
    };
    for (const auto& e : echoes) {
        feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{e.area, 0, e.chair, e.amount});
    }
    frame();
    eng::Node* area3 = scene->getChildByTag(3);
    EXPECT_EQ(text(area3->getChildByTag(115)), "1000");
    EXPECT_EQ(text(scene->getChildByTag(4)->getChildByTag(115)), "0");
    EXPECT_EQ(text(area3->getChildByTag(113)), "1000");
    EXPECT_EQ(text(scene->getChildByTag(MirovelScene::kTagOwnBets)), "1000");
    EXPECT_EQ(gold(), goldShown);
    int64_t all[AREA_SLOTS] = {};
    room()->getAllJettons(all);
    EXPECT_EQ(all[3], 1000);
}

TEST_F(SceneSession, OneBankerNoticeAtATimeAndApplicantsWithoutAPictureShowTheDefault) {
    startBetting();
    auto change = [this](uint16_t chair, const char* nick) {
        CMD_S_ChangeBanker c;
        c.bankerChair = chair;
        c.bankerScore = 1000000;
        c.nickName = UINT16_STRING<32>::fromUtf8(nick);
        feed(MDM_GF_GAME, SUB_S_CHANGE_BANKER, c);
        frame();
    };
    change(9, "Ann");
    seconds(1);
    change(INVALID_CHAIR, "");
    EXPECT_EQ(childrenWithTag(MirovelScene::kTagBankerNotice), 1u);
    // The second notice has its whole two seconds.
    seconds(1.5f);
    EXPECT_EQ(childrenWithTag(MirovelScene::kTagBankerNotice), 1u);
    seconds(0.6f);
    EXPECT_EQ(childrenWithTag(MirovelScene::kTagBankerNotice), 0u);

    CMD_S_ApplyBanker apply;
    apply.chairId = 11;
    apply.faceId = 240;
    apply.nickName = UINT16_STRING<32>::fromUtf8("Bo");
    feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, apply);
    frame();
    auto* menu = scene->layout().node("menu");
    auto* toggle =
        dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(MirovelScene::kTagListToggle));
    ASSERT_NE(toggle, nullptr);
    toggle->activate();
    frame();
    ASSERT_NE(scene->getChildByTag(MirovelScene::kTagVillageList), nullptr);
    EXPECT_TRUE(world.backend().drewText("Bo"));
    EXPECT_TRUE(world.backend().findPicture("womanAvatar/woman (240).png").empty());
}

TEST_F(SceneSession, AnAreaHoldsABoundedPileWhateverTheBetsOrTheServersTotals) {
    startBetting();
    const size_t most = betting::ChipLook{}.maxChipsPerArea;
    auto chipsOn = [this](int area) {
        size_t n = 0;
        for (eng::Node* child : scene->getChildByTag(area)->getChildren()) {
            n += dynamic_cast<eng::Label*>(child) == nullptr ? 1 : 0;
        }
        return n;
    };
    // A flood of other players' bets: the newest chips lie there, the total
    // counts every bet.
    for (size_t i = 0; i < most + 50; ++i) {
        feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{2, 0, 7, 100});
    }
    frame();
    EXPECT_EQ(chipsOn(2), most);
    auto* total = dynamic_cast<eng::Label*>(scene->getChildByTag(2)->getChildByTag(115));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(betting::myatoi(total->getString()), int64_t(100) * int64_t(most + 50));
    // Delayed echoes land one every six frames, the rest at the flush second.
    for (int i = 0; i < 500; ++i) {
        feed(MDM_GF_GAME, SUB_S_PLACE_JETTON,
             CMD_S_PlaceJetton{5, betting::kDelayedEchoMarker, 7, 1000});
    }
    seconds(14.2f);
    EXPECT_EQ(scene->chips().queued(), 0u);
    EXPECT_EQ(chipsOn(5), most);
    total = dynamic_cast<eng::Label*>(scene->getChildByTag(5)->getChildByTag(115));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->getString(), "50,0000");
    // Totals no pile can show, from the game scene.
    gameStatus(100);
    CMD_S_StatusPlay s;
    s.gameStatus = 100;
    s.timeLeave = 10;
    s.bankerChair = SYSTEM_BANKER_CHAIR;
    s.sysBanker = 1;
    s.allJettonScore[3] = INT64_MAX;
    s.allJettonScore[4] = 990;  // nine 100 chips and a rest of 90
    feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    frame();
    EXPECT_EQ(chipsOn(2), 0u);
    EXPECT_EQ(chipsOn(3), most);
    EXPECT_EQ(chipsOn(4), 9u);
    EXPECT_EQ(dialogText(), "");
}

TEST_F(SceneSession, ShowNowDuringARunEndsItAndShowsTheResultOnce) {
    startBetting();
    roundEnd(20, 3);
    frame(2);
    ASSERT_TRUE(scene->light().running());
    // The scene is joined again (back from the background) with 6 s left.
    scene->countdown()->seconds = 6;
    scene->initializeCarRun();
    EXPECT_FALSE(scene->light().running());
    size_t shows = 0;
    bool showing = false;
    for (int f = 0; f < 12 * 64; ++f) {
        frame();
        const bool now = scene->getChildByTag(MirovelScene::kTagFlag) != nullptr ||
                         scene->getChildByTag(MirovelScene::kTagCar) != nullptr;
        shows += now && !showing ? 1 : 0;
        showing = now;
        ASSERT_FALSE(scene->light().running()) << "frame " << f;
    }
    EXPECT_EQ(shows, 1u);
    EXPECT_LE(childrenWithTag(MirovelScene::kTagBoard), 1u);
}

TEST_F(SceneSession, NothingPostedEarlierReachesASceneThatHasGone) {
    startBetting();
    // Within one frame, after the queue has run: the connection thread
    // hands over a bet, a round end and the stand-up, and the scene is
    // replaced; the posted results run in the next frame.
    scene->scheduleOnce(
        [this](float) {
            feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{1, 0, 7, 100});
            roundEnd(15, 3);
            standUp();
            eng::Director::getInstance()->replaceScene(eng::Scene::create());
        },
        0, "leave");
    frame(3);
    EXPECT_EQ(sceneOf(), nullptr);
    EXPECT_EQ(room()->GetRoomState(), GameRoom::ROOM_CONNECTED);  // no stand-up handled
}

}  // namespace
}  // namespace bettingtest
