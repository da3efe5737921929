#pragma once
// The sign-in screens against a real lobby server on a loopback port of its
// own, through the process-wide lobby client and transport the screens use.
// The test's thread is the main thread and steps the frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "AccountStore.h"
#include "Android/AndroidClass.h"
#include "DesktopHost.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "MD5.h"
#include "MainThreadPump.h"
#include "Modules.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "ScreenTestUtil.h"
#include "ScriptedPeer.h"
#include "ServerCore.h"
#include "ShellHooks.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

namespace shelltest {

using namespace std::chrono_literals;

// Stands in for the lobby hall, which the shell reaches through its hook.
class HallStandIn : public eng::Layer {
public:
    static eng::Scene* createScene() {
        auto* scene = eng::Scene::create();
        scene->addChild(eng::createObject<HallStandIn>());
        return scene;
    }
};

// The screen layer of the running scene, when it is a T.
template <typename T>
T* runningScreen() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<T*>(scene->getChildren().front());
}

// The first child of `parent` that is a T.
template <typename T>
T* childOf(const eng::Node* parent) {
    for (eng::Node* child : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) {
            return t;
        }
    }
    return nullptr;
}

inline std::string asciiDigest(const std::string& password) {
    char out[33] = {};
    MD5_Encode_ASCII(password.data(), password.size(), out);
    return out;
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MainThreadQueue::instance().clear();
        rooms.set({{108, "127.0.0.1", 9108}});
        service = std::make_unique<kovi::server::LobbyService>(accounts, rooms);
        std::string error;
        port = static_cast<unsigned short>(server.listen("127.0.0.1", 0, service.get(), &error));
        ASSERT_GT(port, 0) << error;
        server.start();
        LobbyAddress::set("127.0.0.1", port);
        host.install();
        ShellHooks::lobbyHallScene = [] { return HallStandIn::createScene(); };
    }

    void TearDown() override {
        // A request cut short locally leaves the lobby client waiting: the
        // next test starts with new clients.
        testsupport::endNetworkClients();
        server.stop();
        eng::MainThreadQueue::instance().clear();
        ShellHooks::lobbyHallScene = {};
        LobbyAddress::reset();
        host.uninstall();
    }

    eng::HeadlessBackend& backend() { return world.backend(); }
    eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    // Frames of 1/64 s until `done` holds; real time passes between them so
    // the connection thread can work. The limit only stops a broken test.
    template <typename Done>
    bool stepUntil(Done done, std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            world.session.step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool transportFree() { return NetEngine::getInstance()->waitForConnectionResource(10s); }

    // Holds the transport with a connection to `peer` that belongs to no
    // client, as a connection still finishing would.
    void holdTransport(kovitest::ScriptedPeer& peer) {
        NetEngine::getInstance()->registDelegate(&idle_);
        ASSERT_TRUE(NetEngine::getInstance()->connectServer(peer.host(), peer.port()));
        ASSERT_TRUE(peer.accept());
        // Connected as far as the transport knows, so no late event reaches a
        // client registered after this.
        ASSERT_TRUE(peer.expectValidation());
    }
    void releaseTransport() {
        NetEngine::getInstance()->disconnectServer();
        ASSERT_TRUE(transportFree());
        LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
    }

    // A visitor account of this installation, known to the server with the
    // digest of `password`, so the automatic sign-in with another is refused.
    void knownVisitorWithPassword(const std::string& password) {
        accounts.findOrCreateVisitor(AndroidClass().getMachineID(), "phone", asciiDigest(password));
    }

    struct IdleReceiver final : NetEngineDelegate {
        void onServerConnected() override {}
        void onServerDisconnected(ENUM_DISC_REASON) override {}
        void onServerMessageReceived(int, int, char* body, int) override { delete[] body; }
    };
    IdleReceiver idle_;
    testsupport::ScreenWorld world;
    DesktopHost host{eng::SettingsStore::instance()};
    kovi::server::AccountStore accounts;
    kovi::server::RoomDirectory rooms;
    std::unique_ptr<kovi::server::LobbyService> service;
    kovi::server::Server server;
    unsigned short port = 0;
};

}  // namespace shelltest
