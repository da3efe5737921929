#pragma once
// A betting scene with its room connected to a scripted peer on loopback
// that answers nothing: the scene's logon goes out, and the test feeds the
// server's messages through the client's real dispatch. The scene's timers
// follow the frames the test steps (1/64 s each). PeerRoomFixture connects
// the room and leaves the scene to the test; PeerSceneFixture shows the
// car-emblem scene.
#include <chrono>
#include <string>

#include "Betting/BettingScene.h"
#include "FedSignIn.h"
#include "FeedFixture.h"
#include "MainThreadPump.h"
#include "Mirovel/MirovelScene.h"
#include "ScriptedPeer.h"
#include "engine/Director.h"
#include "engine/Label.h"

namespace bettingtest {

class PeerRoomFixture : public FeedFixture {
public:
    static constexpr uint16_t kChair = 5;
    static constexpr uint32_t kUserId = 4242;
    static constexpr int64_t kGold = 50000000;

    void SetUp() override {
        FeedFixture::SetUp();
        testsupport::feedSignIn(kUserId, kGold);
        ASSERT_TRUE(room()->connect(peer.host(), peer.port()));
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(peer.expectValidation());
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return room()->GetRoomState() == GameRoom::ROOM_CONNECTED; }));
        eng::MainThreadQueue::instance().clear();
    }

    void status(uint16_t table, uint16_t chair, uint8_t userStatus) {
        feed(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{kUserId, table, chair, userStatus});
    }
    // The player at table 0 with the gold carried, as the server tells it.
    void seat() {
        status(0, kChair, 2);
        feed(MDM_GR_USER, SUB_GR_USER_SCORE, CMD_GR_MobileUserScore{kUserId, kGold, {}});
    }
    void standUp() { status(INVALID_TABLE, INVALID_CHAIR, US_STANDUP); }
    // The text of `scene`'s failure dialog, or "" when none is shown.
    static std::string dialogTextOf(const BettingScene* scene) {
        eng::Node* box = scene->getChildByTag(scene->config().failureTag);
        if (box == nullptr) {
            return "";
        }
        for (eng::Node* child : box->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(child)) {
                return l->getString();
            }
        }
        return "(no text)";
    }
    static size_t childrenWithTag(const eng::Node* node, int tag) {
        size_t n = 0;
        for (eng::Node* child : node->getChildren()) {
            n += child->getTag() == tag ? 1 : 0;
        }
        return n;
    }

    kovitest::ScriptedPeer peer;
};

class PeerSceneFixture : public PeerRoomFixture {
public:
    void SetUp() override {
        PeerRoomFixture::SetUp();
        world.run(MirovelScene::createScene());
        scene = sceneOf();
        ASSERT_NE(scene, nullptr);
    }

    static MirovelScene* sceneOf() { return runningLayer<MirovelScene>(); }

    // Seated and in the betting phase with `seconds` left: the game has started.
    void startBetting(uint8_t seconds = 15) {
        seat();
        playScene(100, seconds);
        frame();
        ASSERT_TRUE(scene->gameStarted());
    }
    std::string dialogText() const { return dialogTextOf(scene); }
    size_t childrenWithTag(int tag) const { return PeerRoomFixture::childrenWithTag(scene, tag); }

    MirovelScene* scene = nullptr;
};

}  // namespace bettingtest
