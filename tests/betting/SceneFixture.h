#pragma once
// The car-emblem scene on the headless backend with the real assets, against
// the local lobby and game servers over loopback. The game room's phases
// follow a manual process clock, so a test moves a round on by advancing it;
// the scene's own timers follow the frames the test steps, and stand still
// while it waits for the servers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "AccountStore.h"
#include "Betting/GameScenes.h"
#include "FeedFixture.h"
#include "Game/ZarnikGameRoom.h"
#include "GameServer.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "Mirovel/MirovelScene.h"
#include "ModeScene.h"
#include "Modules.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "Protocol/Encoding.h"
#include "ScreenTestUtil.h"
#include "ServerCore.h"
#include "SingleClass.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"

namespace bettingtest {

using namespace std::chrono_literals;

class SceneFixture : public ::testing::Test {
protected:
    static constexpr int kFree = 3, kBet = 15, kResult = 20;

    void SetUp() override {
        SingleClass::singleClass()->reset();
        eng::MainThreadQueue::instance().clear();
        kovi::server::GameRoomOptions o;
        o.kind = kind;
        o.freeSeconds = kFree;
        o.betSeconds = kBet;
        o.resultSeconds = kResult;
        o.seed = 4321;
        game = std::make_unique<kovi::server::GameRoomService>(server, accounts, o);
        std::string error;
        gamePort = static_cast<uint16_t>(server.listen("127.0.0.1", 0, game.get(), &error));
        ASSERT_GT(gamePort, 0) << error;
        rooms.set({{kind, "127.0.0.1", gamePort}});
        lobbyService = std::make_unique<kovi::server::LobbyService>(accounts, rooms);
        lobbyPort =
            static_cast<uint16_t>(server.listen("127.0.0.1", 0, lobbyService.get(), &error));
        ASSERT_GT(lobbyPort, 0) << error;
        server.start();
        NetEngine::getInstance()->waitForConnectionResource(10s);
        ModeScene::gameSceneFactory = betting::gameScene;
    }

    void TearDown() override {
        ModeScene::gameSceneFactory = {};
        testsupport::endNetworkClients();
        server.stop();
        eng::MainThreadQueue::instance().clear();
    }

    // Waits for the servers: frames of no length until `done` holds, so the
    // scenes' timers (the watchdog, the hall's time-outs) stand still however
    // long the answers take on a loaded machine; the per-frame steps and the
    // posted results still run. The limit only stops a broken test.
    template <typename Done>
    bool waitFor(Done done, std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            world.session.step(1, 0.0f);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Frames of 1/64 s until `done` holds, at most `limit` of them: for what
    // the scene's own time brings about.
    template <typename Done>
    bool framesUntil(Done done, int limit = 64 * 60) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            world.session.step();
        }
        return done();
    }

    // Signs a visitor in through the lobby client, as the sign-in screens do.
    void signIn() {
        LobbyEngine* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        bool done = false;
        bool accepted = false;
        lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) { accepted = r.accepted(); });
        lobby->registListFinCallback([&] { done = true; });
        lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "car-phone", "car-uuid", "car-machine", 7,
                                defaultVisitorPasswordDigest());
        ASSERT_TRUE(lobby->vistorRegist(req, "127.0.0.1", lobbyPort));
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(accepted);
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        lobby->registDiscCallback({});
        NetEngine::getInstance()->waitForConnectionResource(10s);
    }

    // From the lobby hall's car button to the scene's first phase.
    MirovelScene* enterCarGame() { return enterGame<MirovelScene>(&ModeScene::carButtonTo); }

    // From the lobby hall's game button to the scene's first phase.
    template <typename GameScene>
    GameScene* enterGame(void (ModeScene::*gameButton)()) {
        world.run(ModeScene::createScene());
        ModeScene* hall = runningLayer<ModeScene>();
        EXPECT_NE(hall, nullptr);
        if (hall == nullptr) {
            return nullptr;
        }
        (hall->*gameButton)();
        // The hall's entry bar runs on its own time, then the room connects.
        EXPECT_TRUE(framesUntil([] {
            return ZarnikGameRoom::getInstance()->GetRoomState() != GameRoom::ROOM_IDLE ||
                   runningLayer<GameScene>() != nullptr;
        }));
        EXPECT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
        GameScene* scene = runningLayer<GameScene>();
        if (scene != nullptr) {
            EXPECT_TRUE(waitFor([scene] { return scene->gameStarted(); }));
        }
        return scene;
    }

    // Moves the room's clock on and waits until `done`.
    template <typename Done>
    bool advanceRoom(std::chrono::seconds by, Done done) {
        clock.advance(by);
        return waitFor(done);
    }

    void setGold(int64_t gold) {
        const uint32_t id = LobbyEngine::getInstance()->getUserId();
        accounts.update(id, [gold](kovi::server::Account& a) {
            a.gold = gold;
            return true;
        });
    }

    // The game room served; a fixture of another game sets it before SetUp.
    uint16_t kind = 108;
    eng::ManualClock clock{std::chrono::hours(1)};
    eng::ScopedClock scoped{clock};
    testsupport::ScreenWorld world;
    kovi::server::AccountStore accounts;
    kovi::server::RoomDirectory rooms;
    std::unique_ptr<kovi::server::GameRoomService> game;
    std::unique_ptr<kovi::server::LobbyService> lobbyService;
    // Declared last so that it stops its loop before the services go.
    kovi::server::Server server;
    uint16_t gamePort = 0;
    uint16_t lobbyPort = 0;
};

}  // namespace bettingtest
