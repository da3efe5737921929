// kovi-probe: runs the client library the way the screens will, without a
// screen, and prints one JSON object per line for every callback.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameMode.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "Probe.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: kovi-probe [--lobby HOST] [--port N] [--timeout S] MODE ...\n"
                 "  visitor --machine-id ID [--password TEXT] [--device-name NAME]\n"
                 "          [--unique-id ID] [--bank-password TEXT] [--then SERVICE]...\n"
                 "    SERVICE: bank-query, deposit:N, withdraw:N, lookup:GAMEID,\n"
                 "             gift:GAMEID:N, check-in-query, check-in, relief, face:N,\n"
                 "             nickname:TEXT, details, exchange:N, trumpet:TEXT,\n"
                 "             bank-password:NEW, password:NEW\n"
                 "  game --kind K --seconds S [--bet AREA:AMOUNT]... [--machine-id ID]\n"
                 "          [--password TEXT]\n"
                 "    signs a visitor in, plays S seconds in the first room of kind K (108, 109,\n"
                 "    110), bets in the next betting phase, stands up; exit 0 when a round\n"
                 "    ended, 2 on a refusal or a lost connection\n"
                 "exit: 0 signed in and lists done, 1 refused, 2 connection lost or time-out\n");
}

// Lets the last connection thread end (and be joined) before the process does.
void endConnections() {
    NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(2));
    NetEngine::destroyInstance();
    LobbyEngine::destroyInstance();
}

}  // namespace

int main(int argc, char** argv) {
    probe::Options opt;
    const char* lobbyOption = nullptr;
    int i = 1;
    auto value = [&](const char* name) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kovi-probe: %s needs a value\n", name);
            std::exit(probe::kExitUsage);
        }
        return argv[++i];
    };
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string a = argv[i];
        if (a == "--lobby") {
            lobbyOption = value("--lobby");
        } else if (a == "--port") {
            opt.port = static_cast<unsigned short>(std::atoi(value("--port")));
        } else if (a == "--timeout") {
            opt.seconds = std::atof(value("--timeout"));
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kovi-probe: unknown option %s\n", a.c_str());
            usage(stderr);
            return probe::kExitUsage;
        }
    }
    opt.host = lobbyServerHost(lobbyOption, nullptr);
    if (i >= argc) {
        usage(stderr);
        return probe::kExitUsage;
    }
    const std::string mode = argv[i++];
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(opt.seconds * 1000));
    if (mode == "visitor") {
        probe::VisitorArgs visitor;
        std::string bankPassword;
        std::vector<std::string> services;
        for (; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--machine-id") {
                visitor.machineId = value("--machine-id");
            } else if (a == "--password") {
                visitor.password = value("--password");
            } else if (a == "--device-name") {
                visitor.deviceName = value("--device-name");
            } else if (a == "--unique-id") {
                visitor.uniqueId = value("--unique-id");
            } else if (a == "--bank-password") {
                bankPassword = value("--bank-password");
            } else if (a == "--then") {
                services.push_back(value("--then"));
            } else {
                std::fprintf(stderr, "kovi-probe: unknown visitor option %s\n", a.c_str());
                return probe::kExitUsage;
            }
        }
        if (visitor.machineId.empty()) {
            std::fprintf(stderr, "kovi-probe: visitor needs --machine-id\n");
            return probe::kExitUsage;
        }
        int status = probe::signInVisitor(opt, visitor, deadline);
        if (status == probe::kExitOk && !services.empty()) {
            status = probe::runServices(opt, services, bankPassword, deadline);
        }
        endConnections();
        return status;
    }
    if (mode == "game") {
        probe::GameArgs game;
        game.visitor.machineId = "kovi-probe-game";
        for (; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--kind") {
                game.kind = std::atoi(value("--kind"));
            } else if (a == "--seconds") {
                game.seconds = std::atof(value("--seconds"));
            } else if (a == "--bet") {
                probe::GameBet bet;
                if (!probe::parseGameBet(value("--bet"), bet)) {
                    std::fprintf(stderr, "kovi-probe: --bet wants AREA:AMOUNT, AREA 1 to 8\n");
                    return probe::kExitUsage;
                }
                game.bets.push_back(bet);
            } else if (a == "--machine-id") {
                game.visitor.machineId = value("--machine-id");
            } else if (a == "--password") {
                game.visitor.password = value("--password");
            } else {
                std::fprintf(stderr, "kovi-probe: unknown game option %s\n", a.c_str());
                return probe::kExitUsage;
            }
        }
        if (game.kind < 108 || game.kind > 110 || game.seconds <= 0) {
            std::fprintf(stderr, "kovi-probe: game needs --kind 108..110 and --seconds above 0\n");
            return probe::kExitUsage;
        }
        const int status = probe::runGame(opt, game);
        endConnections();
        return status;
    }
    std::fprintf(stderr, "kovi-probe: unknown mode %s\n", mode.c_str());
    usage(stderr);
    return probe::kExitUsage;
}
