// kovi-server: the local lobby server (and, as modules join, the game rooms)
// in one process. Logs go to standard error; stdout carries one line per
// bound listener so that tests asking for port 0 learn the real port.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "Modules.h"
#include "ServerCore.h"
#include "engine/Log.h"

using namespace kovi::server;

namespace {

Server* gServer = nullptr;

void onSignal(int) {
    if (gServer) {
        gServer->stop();
    }
}

void usage(FILE* out, const std::vector<std::unique_ptr<Module>>& modules) {
    std::fprintf(
        out,
        "usage: kovi-server [options]\n"
        "  --lobby ADDR:PORT      lobby address (default 127.0.0.1:8300; port 0: any)\n"
        "  --game-rooms LIST      room list, comma-separated [KIND=]ADDR:PORT for the\n"
        "                         kinds 108, 109, 110 (default 127.0.0.1:8301,:8302,:8303)\n"
        "  --accounts FILE        keep the accounts in the SQLite file FILE (created\n"
        "                         owner-only when missing; an accounts file of the\n"
        "                         older JSON form is imported once and kept beside it\n"
        "                         as FILE.json-imported)\n"
        "  --per-address N        connections one IPv4 address may hold at once\n"
        "                         (default 64; 0: no bound)\n"
        "  --help                 this text\n");
    for (const auto& m : modules) {
        m->printHelp(out);
    }
}

// "108=127.0.0.1:8301,127.0.0.1:8302,..." in kind order 108, 109, 110.
bool parseRooms(const std::string& text, std::vector<RoomAddress>& rooms, std::string& error) {
    rooms.clear();
    uint16_t nextKind = 108;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
        RoomAddress room;
        room.kind = nextKind;
        if (const size_t eq = item.find('='); eq != std::string::npos) {
            const std::string kind = item.substr(0, eq);
            if (kind != "108" && kind != "109" && kind != "110") {
                error = "game room kind " + kind + " is not 108, 109 or 110";
                return false;
            }
            room.kind = static_cast<uint16_t>(std::stoi(kind));
            item = item.substr(eq + 1);
        }
        if (room.kind > 110) {
            error = "game room \"" + item + "\" has no kind left after 110";
            return false;
        }
        for (const auto& other : rooms) {
            if (other.kind == room.kind) {
                error = "game room kind " + std::to_string(room.kind) + " is listed twice";
                return false;
            }
        }
        if (!parseHostPort(item, room.host, room.port)) {
            error = "game room address \"" + item + "\" is not ADDR:PORT";
            return false;
        }
        rooms.push_back(room);
        nextKind = static_cast<uint16_t>(room.kind + 1);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// One line, and the server stops before it binds anything.
int badCommandLine(const std::string& what) {
    std::fprintf(stderr, "kovi-server: %s (see kovi-server --help)\n", what.c_str());
    return 2;
}

bool knownOption(const std::string& opt, const std::vector<std::unique_ptr<Module>>& modules) {
    if (opt == "--lobby" || opt == "--game-rooms" || opt == "--accounts" ||
        opt == "--per-address") {
        return true;
    }
    // A module that knows the option answers true for any value; the server
    // stops right after, so what it kept of the empty value does not matter.
    std::string error;
    return std::any_of(modules.begin(), modules.end(),
                       [&](const auto& m) { return m->parseOption(opt, "", error); });
}

}  // namespace

int main(int argc, char** argv) {
    // A log line per request: written once a loop turn, ahead of that turn's
    // answers, instead of a write of its own each (lines of other threads
    // wait at most one turn, 50 ms).
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    reserveDescriptors();
    auto modules = makeModules();
    Server server;
    AccountStore accounts;
    RoomDirectory rooms;
    rooms.set({{108, "127.0.0.1", 8301}, {109, "127.0.0.1", 8302}, {110, "127.0.0.1", 8303}});
    ServerContext ctx{server, accounts, rooms};
    std::string accountsFile;

    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            usage(stdout, modules);
            return 0;
        }
        if (i + 1 >= argc) {
            return badCommandLine(knownOption(opt, modules) ? opt + " needs a value"
                                                            : "unknown option " + opt);
        }
        const std::string value = argv[++i];
        std::string error;
        if (opt == "--lobby") {
            if (!parseHostPort(value, ctx.lobbyHost, ctx.lobbyPort)) {
                return badCommandLine("--lobby \"" + value + "\" is not ADDR:PORT");
            }
        } else if (opt == "--game-rooms") {
            std::vector<RoomAddress> list;
            if (!parseRooms(value, list, error)) {
                return badCommandLine("--game-rooms: " + error);
            }
            rooms.set(list);
        } else if (opt == "--accounts") {
            accountsFile = value;
        } else if (opt == "--per-address") {
            Server::Limits limits = server.limits();
            if (value.empty() || value.size() > 6 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                return badCommandLine("--per-address \"" + value + "\" is not a count");
            }
            limits.perAddress = std::stoul(value);
            server.setLimits(limits);
        } else {
            bool known = false;
            for (auto& m : modules) {
                known = m->parseOption(opt, value, error);
                // A module that knows the option may still refuse its value.
                if (!error.empty()) {
                    return badCommandLine(error);
                }
                if (known) {
                    break;
                }
            }
            if (!known) {
                return badCommandLine("unknown option " + opt);
            }
        }
    }

    if (!accountsFile.empty()) {
        // Past a file-size limit a write must fail with EFBIG, which the store
        // reports and retries, not end the process without a word.
        std::signal(SIGXFSZ, SIG_IGN);
        std::string error;
        if (!accounts.open(accountsFile, &error)) {
            std::fprintf(stderr, "kovi-server: %s\n", error.c_str());
            return 66;
        }
        // Answers to a change go out once it is on disk.
        server.holdAnswersFor(&accounts);
        accounts.setOnDurable([&server] { server.wake(); });
    }

    for (auto& m : modules) {
        std::string error;
        if (!m->start(ctx, error)) {
            std::fprintf(stderr, "kovi-server: %s: %s\n", m->name(), error.c_str());
            return 69;
        }
    }

    gServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    eng::logPrint(eng::LogLevel::Info, "kovi-server", "serving, %zu accounts", accounts.size());
    server.setTurnEnd([] { std::fflush(stderr); });
    server.run();
    std::fflush(stderr);
    gServer = nullptr;
    for (auto& m : modules) {
        m->stop();
    }
    accounts.close();
    if (accounts.lostChanges() > 0) {
        std::fprintf(stderr,
                     "kovi-server: %llu changes are not in %s (the disk refused them); exit "
                     "status 74\n",
                     static_cast<unsigned long long>(accounts.lostChanges()), accountsFile.c_str());
        return 74;  // EX_IOERR
    }
    return 0;
}
