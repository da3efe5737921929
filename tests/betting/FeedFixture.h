#pragma once
// The betting-game client fed server messages as its connection thread hands
// them over (the real dispatch, no socket), with the headless engine and the
// real assets; the test's thread is the main thread and steps the frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BackGroundLock.h"
#include "Game/MirovelWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "Protocol/RecordCodec.h"
#include "ScreenTestUtil.h"
#include "SingleClass.h"
#include "engine/Director.h"
#include "engine/MainThreadQueue.h"

namespace bettingtest {

// The layer of class T in the running scene, or nullptr.
template <typename T>
T* runningLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (eng::Node* child : scene->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) {
            return t;
        }
    }
    return nullptr;
}

// The body of a record message: one record per entry, marking that winning
// area (0..7); -1 marks none.
inline std::vector<uint8_t> recordsBody(const std::vector<int>& areas) {
    std::vector<uint8_t> body;
    for (int a : areas) {
        tagServerGameRecord r;
        if (a >= 0) {
            r.flags[a] = 1;
        }
        const auto b = rec::encode(r);
        body.insert(body.end(), b.begin(), b.end());
    }
    return body;
}

class FeedFixture : public ::testing::Test {
public:
    void SetUp() override {
        SingleClass::singleClass()->reset();
        eng::MainThreadQueue::instance().clear();
        BackGroundLock::getInstance()->setRunningFront();
        room()->registNetEngine(NetEngine::getInstance());
        // As the car-emblem scene hands them over.
        room()->registWinIndexToJettonAreaFunc(mirovel::winIndexToJettonArea);
        room()->registWinIndexToWheelPosFunc(mirovel::winIndexToWheelPos);
    }
    void TearDown() override {
        BackGroundLock::getInstance()->setRunningFront();
        testsupport::endNetworkClients();
        eng::MainThreadQueue::instance().clear();
    }

    static ZarnikGameRoom* room() { return ZarnikGameRoom::getInstance(); }

    void feedBytes(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
        char* copy = new char[body.size()];
        if (!body.empty()) {
            std::memcpy(copy, body.data(), body.size());
        }
        NetEngine* engine = NetEngine::getInstance();
        engine->GetNetThreadMutex();
        room()->onServerMessageReceived(mainCmd, subCmd, copy, static_cast<int>(body.size()));
        engine->RelNetThreadMutex();
    }
    template <typename R>
    void feed(uint16_t mainCmd, uint16_t subCmd, const R& record) {
        const auto b = rec::encode(record);
        feedBytes(mainCmd, subCmd, {b.begin(), b.end()});
    }
    // One frame: what the client posted runs, then timers and drawing.
    void frame(int frames = 1) { world.session.step(frames); }
    void seconds(float s) { world.session.advance(s); }

    void gameStatus(uint8_t status) {
        feed(MDM_GF_FRAME, SUB_GF_GAME_STATUS, CMD_GF_GameStatus{status, 0});
    }
    // A free-phase scene with the system holding the bank (or nobody).
    void freeScene(uint8_t seconds, uint16_t bankerChair = SYSTEM_BANKER_CHAIR) {
        gameStatus(0);
        CMD_S_StatusFree s;
        s.timeLeave = seconds;
        s.bankerChair = bankerChair;
        s.sysBanker = bankerChair == SYSTEM_BANKER_CHAIR ? 1 : 0;
        feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    }
    void playScene(uint8_t status, uint8_t seconds, uint8_t winIndex = 1,
                   uint16_t bankerChair = SYSTEM_BANKER_CHAIR) {
        gameStatus(status);
        CMD_S_StatusPlay s;
        s.gameStatus = status;
        s.timeLeave = seconds;
        s.winIndex = winIndex;
        s.bankerChair = bankerChair;
        s.sysBanker = bankerChair == SYSTEM_BANKER_CHAIR ? 1 : 0;
        feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    }
    void roundStart(uint8_t seconds, uint16_t bankerChair = SYSTEM_BANKER_CHAIR) {
        CMD_S_GameStart m;
        m.bankerChair = bankerChair;
        m.timeLeave = seconds;
        feed(MDM_GF_GAME, SUB_S_GAME_START, m);
    }
    void roundEnd(uint8_t seconds, uint8_t winIndex) {
        CMD_S_GameEnd m;
        m.timeLeave = seconds;
        m.winIndex = winIndex;
        feed(MDM_GF_GAME, SUB_S_GAME_END, m);
    }
    void roundFree(uint8_t seconds) { feed(MDM_GF_GAME, SUB_S_GAME_FREE, CMD_S_GameFree{seconds}); }

    testsupport::ScreenWorld world;
};

}  // namespace bettingtest
