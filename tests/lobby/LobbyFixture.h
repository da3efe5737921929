#pragma once
// A real lobby server on a loopback port of its own, and a lobby client with
// a transport of its own; the test's thread plays the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "AccountStore.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "MainThreadPump.h"
#include "Modules.h"
#include "NetEngine.h"
#include "ServerCore.h"
#include "engine/MainThreadQueue.h"

class LobbyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rooms.set({{110, "127.0.0.1", 9110}, {108, "127.0.0.1", 9108}, {109, "127.0.0.9", 9109}});
        service = std::make_unique<kovi::server::LobbyService>(accounts, rooms);
        std::string error;
        port = static_cast<unsigned short>(server.listen("127.0.0.1", 0, service.get(), &error));
        ASSERT_GT(port, 0) << error;
        server.start();
        eng::MainThreadQueue::instance().clear();
        lobby.registNetEngine(&net);
        lobby.registDiscCallback([this](ENUM_DISC_REASON r) { discs.push_back(r); });
        lobby.registRegistOrLogonCallback([this](CMD_MB_LogonRsp r) { logons.push_back(r); });
        lobby.registRoomListCallback([this](CMD_MB_RoomList l) { roomLists.push_back(l.count); });
        lobby.registListFinCallback([this] { ++listsDone; });
        lobby.registUserServiceCallback([this](CMD_GP_UserServiceRsp r) {
            // The kept record is already up to date when a callback runs.
            goldSeenInCallback = lobby.getScore();
            answers.push_back(r);
        });
    }

    void TearDown() override {
        net.waitForConnectionResource(std::chrono::seconds(5));
        server.stop();
        eng::MainThreadQueue::instance().clear();
    }

    template <typename Done>
    bool pump(Done done) {
        return testsupport::pumpUntil(eng::MainThreadQueue::instance(), done);
    }
    bool transportFree() { return net.waitForConnectionResource(std::chrono::seconds(10)); }

    // Signs a visitor in and waits for the end of lists.
    bool signIn(const char* machineId, const Digest16& digest) {
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "test-phone", "uuid-1", machineId, 7, digest);
        const int before = listsDone;
        const size_t logonsBefore = logons.size();
        if (!lobby.vistorRegist(req, "127.0.0.1", port)) {
            return false;
        }
        if (!pump([&] {
                return listsDone > before ||
                       (logons.size() > logonsBefore && !logons.back().accepted());
            })) {
            return false;
        }
        // Refused too, the connection is gone before the next request.
        const bool accepted = listsDone > before;
        return transportFree() && accepted;
    }
    bool signIn(const char* machineId) { return signIn(machineId, defaultVisitorPasswordDigest()); }

    // Waits for the next user-service answer.
    std::optional<CMD_GP_UserServiceRsp> answer() {
        const size_t before = answers.size();
        const size_t discsBefore = discs.size();
        if (!pump([&] { return answers.size() > before || discs.size() > discsBefore; }) ||
            answers.size() == before) {
            return std::nullopt;
        }
        transportFree();
        return answers.back();
    }

    Digest16 signInDigest() {
        Digest16 d;
        lobby.getPasswordUniCode(d.data);
        return d;
    }

    kovi::server::AccountStore accounts;
    kovi::server::RoomDirectory rooms;
    std::unique_ptr<kovi::server::LobbyService> service;
    kovi::server::Server server;
    unsigned short port = 0;

    // Declared before the transport: the transport (and its thread) goes first.
    LobbyEngine lobby;
    NetEngine net;

    std::vector<ENUM_DISC_REASON> discs;
    std::vector<CMD_MB_LogonRsp> logons;
    std::vector<int> roomLists;
    int listsDone = 0;
    std::vector<CMD_GP_UserServiceRsp> answers;
    int64_t goldSeenInCallback = 0;
};
