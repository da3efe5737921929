#pragma once
// The betting-game client against the local game room over real TCP on
// loopback. The room's phases follow the process clock, which the fixture
// replaces by a manual one: a test moves a round on by advancing it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BackGroundLock.h"
#include "Game/MirovelWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "GameServer.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "MainThreadPump.h"
#include "Modules.h"
#include "NetEngine.h"
#include "TempDir.h"
#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"

namespace gametest {

using namespace std::chrono_literals;

// What the screens would have received, in order.
struct Seen {
    std::vector<std::string> events;
    std::vector<CMD_S_PlaceJetton> bets;
    std::vector<CMD_S_PlaceJettonFail> refused;
    std::vector<CMD_S_GameEnd> ends;
    std::vector<CMD_S_ChangeBanker> bankers;
    std::vector<CMD_S_ApplyBanker> applied;
    std::vector<CMD_GR_MobileUserScore> scores;
    std::vector<CMD_S_StatusPlay> playScenes;
    std::vector<CMD_S_StatusFree> freeScenes;
    std::vector<CMD_MB_LogonRsp> logons;
    std::vector<CMD_GR_UserStatus> standups;
    std::vector<ENUM_DISC_REASON> disconnects;

    size_t count(const std::string& e) const {
        size_t n = 0;
        for (const auto& x : events) {
            n += x == e ? 1 : 0;
        }
        return n;
    }
};

// Registers every callback of both clients, as a game scene and its
// countdown do, recording into `seen`.
inline void registerAll(ZarnikGameRoom* room, Seen& seen) {
    auto note = [&seen](const char* e) { seen.events.push_back(e); };
    room->registConnectedCallback([note] { note("connected"); });
    room->registDiscCallback([&seen, note](ENUM_DISC_REASON r) {
        seen.disconnects.push_back(r);
        note("disconnected");
    });
    room->registMobileLogonCallback([&seen, note](CMD_MB_LogonRsp r) {
        seen.logons.push_back(r);
        note("logon");
    });
    room->registRoomConfigCallback([note](CMD_GR_ConfigServer) { note("config"); });
    room->registPlayerInfoCallback([note](CMD_GR_UserInfo) { note("player_info"); });
    room->registPlayerStandupCallback([&seen, note](CMD_GR_UserStatus s) {
        seen.standups.push_back(s);
        note("standup");
    });
    room->registPlayerScoreCallback([&seen, note](CMD_GR_MobileUserScore s) {
        seen.scores.push_back(s);
        note("score");
    });
    room->registGameStatusCallback([note](CMD_GF_GameStatus) { note("status"); });
    room->registSystemMessageCallback([note](CMD_CM_SystemMessage) { note("system"); });
    room->registUserReqFailCallback([note](CMD_GR_RequestFailure) { note("req_fail"); });
    room->registTrumpetCallback([note](CMD_GR_S_SendTrumpet) { note("trumpet"); });
    room->registSubGameFreeCallback([note](CMD_S_GameFree) { note("free"); });
    room->registSubGameStartCallback([note](CMD_S_GameStart) { note("start"); });
    room->registSubGameEndCallback([&seen, note](CMD_S_GameEnd e) {
        seen.ends.push_back(e);
        note("end");
    });
    room->registSubPlaceJettonCallback([&seen, note](CMD_S_PlaceJetton b) {
        seen.bets.push_back(b);
        note("bet");
    });
    room->registSubPlaceJettonFailCallback([&seen, note](CMD_S_PlaceJettonFail f) {
        seen.refused.push_back(f);
        note("bet_refused");
    });
    room->registSubUserApplyBankerCallback([&seen, note](CMD_S_ApplyBanker a) {
        seen.applied.push_back(a);
        note("apply_banker");
    });
    room->registSubUserCancelBankerCallback([note](CMD_S_CancelBanker) { note("cancel_banker"); });
    room->registSubUserChangeBankerCallback([&seen, note](CMD_S_ChangeBanker c) {
        seen.bankers.push_back(c);
        note("banker");
    });
    room->registSubGameRecordCallback([note](tagServerGameRecord) { note("record"); });
    room->registGameSceneStatusFreeCallback([&seen, note](CMD_S_StatusFree s) {
        seen.freeScenes.push_back(s);
        note("scene_free");
    });
    room->registGameSceneStatusPlayCallback([&seen, note](CMD_S_StatusPlay s) {
        seen.playScenes.push_back(s);
        note("scene_play");
    });
    room->registGameEnterForegroundCallback([note] { note("foreground"); });
    room->registGameEnterBackgroundCallback([note] { note("background"); });
    room->registWinIndexToJettonAreaFunc(mirovel::winIndexToJettonArea);
    room->registWinIndexToWheelPosFunc(mirovel::winIndexToWheelPos);
}

// A fresh room client and transport per test, with the settings store in a
// folder of its own.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SettingsStore::instance().setDirectory(dir_.path());
        eng::MainThreadQueue::instance().clear();
        BackGroundLock::getInstance()->setRunningFront();
        room_ = ZarnikGameRoom::getInstance();
        room_->registNetEngine(NetEngine::getInstance());
        registerAll(room_, seen_);
    }

    void TearDown() override {
        room_->disconnect();
        NetEngine::getInstance()->waitForConnectionResource(5s);
        BackGroundLock::getInstance()->setRunningFront();
        eng::MainThreadQueue::instance().clear();
        ZarnikGameRoom::destroyInstance();
        NetEngine::destroyInstance();
    }

    template <typename Done>
    bool pump(Done done) {
        return testsupport::pumpUntil(eng::MainThreadQueue::instance(), done, 10s);
    }
    bool pumpFor(const std::string& event, size_t times = 1) {
        return pump([&] { return seen_.count(event) >= times; });
    }

    testsupport::TempDir dir_;
    ZarnikGameRoom* room_ = nullptr;
    Seen seen_;
};

// The client against a local game room (kind 108 unless a derived fixture
// sets kind_ before SetUp) of the server library.
class GameFixture : public ClientFixture {
protected:
    static constexpr int kFree = 2, kBet = 3, kResult = 2;

    void SetUp() override {
        ClientFixture::SetUp();
        kovi::server::GameRoomOptions o;
        o.kind = kind_;
        o.freeSeconds = kFree;
        o.betSeconds = kBet;
        o.resultSeconds = kResult;
        o.seed = 12345;
        o.betLimit = 1000;
        o.areaLimit = 100000;
        o.bankerMinimum = 5000;
        service_ = std::make_unique<kovi::server::GameRoomService>(server_, accounts_, o);
        std::string error;
        port_ = server_.listen("127.0.0.1", 0, service_.get(), &error);
        ASSERT_GT(port_, 0) << error;
        server_.start();
    }

    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }

    // A known player with `gold`.
    kovi::server::Account makePlayer(int64_t gold) {
        auto a = accounts_.findOrCreateVisitor("machine-" + std::to_string(gold), "Tester",
                                               "0123456789abcdef0123456789abcdef");
        accounts_.update(a.userId, [&](kovi::server::Account& x) {
            x.gold = gold;
            return true;
        });
        return *accounts_.findByUserId(a.userId);
    }

    CMD_GR_LogonMobile logonOf(const kovi::server::Account& a) {
        CMD_GR_LogonMobile req;
        req.gameKind = kind_;
        req.userId = a.userId;
        req.password = UINT16_STRING<33>::fromUtf8(a.password);
        req.machineId = UINT16_STRING<33>::fromUtf8(a.machineId);
        return req;
    }

    // Connects, logs on and waits for the first scene.
    void enter(const kovi::server::Account& a) {
        const size_t scenes = seen_.count("scene_free") + seen_.count("scene_play");
        ASSERT_TRUE(room_->connect("127.0.0.1", static_cast<uint16_t>(port_)));
        ASSERT_TRUE(pumpFor("connected", seen_.count("connected") + 1));
        auto req = logonOf(a);
        ASSERT_TRUE(room_->logon(req));
        ASSERT_TRUE(pump([&] {
            return seen_.count("scene_free") + seen_.count("scene_play") > scenes &&
                   seen_.count("player_info") > 0;
        }));
    }

    // Moves the room into its next phase and waits for its message.
    void advance(int seconds, const std::string& event) {
        const size_t before = seen_.count(event);
        clock_.advance(std::chrono::seconds(seconds));
        ASSERT_TRUE(pumpFor(event, before + 1)) << event;
    }

    uint16_t kind_ = 108;
    eng::ManualClock clock_{std::chrono::hours(1)};
    eng::ScopedClock scoped_{clock_};
    kovi::server::AccountStore accounts_;
    std::unique_ptr<kovi::server::GameRoomService> service_;
    // Declared last so that it stops its loop before the room goes.
    kovi::server::Server server_;
    int port_ = 0;
};

// The lobby and the three game rooms of the server library, wired as
// kovi-server wires them, on free ports and the process clock. A derived
// fixture may set room options first (gameOptions_).
class WiredServerFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        rooms_.set({{108, "127.0.0.1", 0}, {109, "127.0.0.1", 0}, {110, "127.0.0.1", 0}});
        ctx_.emplace(kovi::server::ServerContext{server_, accounts_, rooms_});
        ctx_->lobbyPort = 0;
        std::string error;
        for (const auto& [option, value] : gameOptions_) {
            ASSERT_TRUE(game_.parseOption(option, value, error)) << option;
            ASSERT_TRUE(error.empty()) << error;
        }
        ASSERT_TRUE(lobby_.start(*ctx_, error)) << error;
        ASSERT_TRUE(game_.start(*ctx_, error)) << error;
        server_.start();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }
    uint16_t roomPort(uint16_t kind) const {
        for (const auto& r : rooms_.rooms()) {
            if (r.kind == kind) {
                return r.port;
            }
        }
        return 0;
    }

    std::vector<std::pair<std::string, std::string>> gameOptions_;
    // Declared in this order so the server goes first (its loop joined), and
    // only then what its handlers use.
    kovi::server::AccountStore accounts_;
    kovi::server::RoomDirectory rooms_;
    kovi::server::LobbyModule lobby_;
    kovi::server::GameModule game_;
    std::optional<kovi::server::ServerContext> ctx_;
    kovi::server::Server server_;
};

}  // namespace gametest
