#pragma once
// What the parts of kovi-server share, and the hook where a part registers.
//
// A module (the lobby, the game rooms) is one Module subclass in files of its
// own, listed once in makeModules() (Modules.cpp). main.cpp hands each module
// the options it does not know itself, then calls start() in list order with
// the shared context: the one loop, the accounts and the room directory.
// A module that binds game rooms puts their real addresses (after port 0 was
// resolved) into the directory; the lobby reads it at every sign-in.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "LogonGuard.h"
#include "Protocol/GameRoomRecords.h"
#include "ServerCore.h"

namespace kovi::server {

struct RoomAddress {
    uint16_t kind = 0;  // 108, 109, 110
    std::string host;
    uint16_t port = 0;
};

// The game rooms the lobby lists. Thread-safe.
class RoomDirectory {
public:
    void set(std::vector<RoomAddress> rooms) {
        std::lock_guard lock(mutex_);
        rooms_ = std::move(rooms);
    }
    std::vector<RoomAddress> rooms() const {
        std::lock_guard lock(mutex_);
        return rooms_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<RoomAddress> rooms_;
};

// Prints one line on stdout for each bound listener, so tests that ask for
// port 0 learn the real one: {"listening":"lobby","address":"127.0.0.1","port":N}
void announceListening(const char* what, const std::string& host, int port, int kind = 0);

struct ServerContext {
    Server& server;
    AccountStore& accounts;
    RoomDirectory& rooms;
    std::string lobbyHost = "127.0.0.1";
    uint16_t lobbyPort = 8300;
    // Slows wrong password tries, in the lobby and the game rooms alike.
    std::shared_ptr<LogonGuard> guard = std::make_shared<LogonGuard>();
    // Who hears a trumpet sent through the lobby (the game rooms pass it on to
    // their players). Called on the server's loop, like every handler.
    std::vector<std::function<void(const CMD_GR_S_SendTrumpet&)>> trumpetListeners = {};
};

class Module {
public:
    virtual ~Module() = default;
    virtual const char* name() const = 0;
    // One "--option VALUE" pair; false when the module does not know it.
    virtual bool parseOption(const std::string& option, const std::string& value,
                             std::string& error) {
        (void)option, (void)value, (void)error;
        return false;
    }
    virtual void printHelp(FILE* out) const { (void)out; }
    // Binds and registers; false with `error` to stop the server.
    virtual bool start(ServerContext& ctx, std::string& error) = 0;
    // After the loop has ended, before the accounts go: ends the module's own
    // threads, if it has any.
    virtual void stop() {}
};

// The modules of kovi-server in start order: one line per module.
std::vector<std::unique_ptr<Module>> makeModules();

}  // namespace kovi::server
