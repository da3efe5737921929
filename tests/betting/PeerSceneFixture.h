#pragma once
// The car-emblem scene with its room connected to a scripted peer on
// loopback that answers nothing: the scene's logon goes out, and the test
// feeds the server's messages through the client's real dispatch. The
// scene's timers follow the frames the test steps (1/64 s each).
#include <chrono>
#include <string>

#include "FedSignIn.h"
#include "FeedFixture.h"
#include "MainThreadPump.h"
#include "Mirovel/MirovelScene.h"
#include "ScriptedPeer.h"
#include "engine/Director.h"
#include "engine/Label.h"

namespace bettingtest {

class PeerSceneFixture : public FeedFixture {
public:
    static constexpr uint16_t kChair = 5;
    static constexpr uint32_t kUserId = 4242;

    void SetUp() override {
        FeedFixture::SetUp();
        testsupport::feedSignIn(kUserId, 50000000);
        ASSERT_TRUE(room()->connect(peer.host(), peer.port()));
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(peer.expectValidation());
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return room()->GetRoomState() == GameRoom::ROOM_CONNECTED; }));
        eng::MainThreadQueue::instance().clear();
        world.run(MirovelScene::createScene());
        scene = sceneOf();
        ASSERT_NE(scene, nullptr);
    }

    static MirovelScene* sceneOf() { return runningLayer<MirovelScene>(); }

    void status(uint16_t table, uint16_t chair, uint8_t userStatus) {
        feed(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{kUserId, table, chair, userStatus});
    }
    // The player at table 0.
    void seat() { status(0, kChair, 2); }
    void standUp() { status(INVALID_TABLE, INVALID_CHAIR, US_STANDUP); }
    // Seated and in the betting phase with `seconds` left: the game has started.
    void startBetting(uint8_t seconds = 15) {
        seat();
        playScene(100, seconds);
        frame();
        ASSERT_TRUE(scene->gameStarted());
    }
    // The text of the failure dialog, or "" when none is shown.
    std::string dialogText() const {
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
    size_t childrenWithTag(int tag) const {
        size_t n = 0;
        for (eng::Node* child : scene->getChildren()) {
            n += child->getTag() == tag ? 1 : 0;
        }
        return n;
    }

    kovitest::ScriptedPeer peer;
    MirovelScene* scene = nullptr;
};

}  // namespace bettingtest
