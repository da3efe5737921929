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

// Prints the help text to the stream it is given; --help passes stdout. The limits quoted here are
// enforced elsewhere: the kinds 108 to 110 in main, areas and amounts in parseGameBet, services in
// parseService. Change the text together with them.
void usage(FILE* out) {
    std::fprintf(
        out,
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
        "exit: 0 signed in and lists done, 1 refused, 2 connection lost, time-out or a bad\n"
        "      command line (one line on stderr, before anything connects)\n");
}

// Lets the last connection thread end (and be joined) before the process does.
void endConnections() {
    // The wait comes first because the engine that owns the connection is destroyed on the next
    // line. It is bounded at two seconds, so a stuck connection cannot hold the process for longer
    // than that.
    NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(2));
    NetEngine::destroyInstance();
    LobbyEngine::destroyInstance();
}

// A bad command line: one line, and the run stops before anything connects.
[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "kovi-probe: %s (see kovi-probe --help)\n", what.c_str());
    std::exit(probe::kExitUsage);
}

// Seconds above 0, at most a day.
double seconds(const char* option, const std::string& text) {
    // strtod stops at the first character it cannot use, so the end pointer must reach the end of
    // the text: "35s" stops at the s and is refused. The range test is written as a negated
    // "inside" test so that "nan", which compares false with everything, is refused too.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(v > 0 && v <= 86400)) {
        refuse(std::string(option) + " takes seconds above 0 (at most 86400), not " + text);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    probe::Options opt;
    std::string lobbyOption;
    int i = 1;
    // Returns the word after the current option and moves i onto it; the ++i of the calling loop
    // then steps past it. A missing or empty word ends the run. A word starting with a dash is
    // taken as the value, so "--lobby --port" makes "--port" the host.
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc || argv[i + 1][0] == 0) {
            refuse(std::string(name) + " needs a value");
        }
        return argv[++i];
    };
    // The common options end at the first word without a leading dash, which is the mode. They
    // must therefore stand before it: "visitor --port 8300" reaches the visitor loop and is
    // refused there as unknown.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string a = argv[i];
        if (a == "--lobby") {
            lobbyOption = value("--lobby");
        } else if (a == "--port") {
            const std::string text = value("--port");
            int64_t port = 0;
            if (!probe::parseInteger(text, 1, 65535, port)) {
                refuse("--port takes 1 to 65535, not " + text);
            }
            opt.port = static_cast<unsigned short>(port);
        } else if (a == "--timeout") {
            opt.seconds = seconds("--timeout", value("--timeout"));
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            refuse("unknown option " + a);
        }
    }
    opt.host = lobbyServerHost(lobbyOption.empty() ? nullptr : lobbyOption.c_str(), nullptr);
    if (i >= argc) {
        refuse("no mode given (visitor or game)");
    }
    const std::string mode = argv[i++];
    // The deadline is fixed once, before the mode's own options are read. Sign-in and the --then
    // services share it, so a slow sign-in leaves less time for the services. The one-day limit in
    // seconds() keeps the product small: at most 86400000 ms.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(opt.seconds * 1000));
    if (mode == "visitor") {
        probe::VisitorArgs visitor;
        std::string bankPassword;
        std::vector<probe::Service> services;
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
                // Each step is parsed as it is read, so a typo in the last --then stops the run
                // before the first one has touched the account. The steps keep their command-line
                // order.
                probe::Service service;
                std::string error;
                if (!probe::parseService(value("--then"), service, error)) {
                    refuse(error);
                }
                services.push_back(service);
            } else {
                refuse("unknown visitor option " + a);
            }
        }
        // Checked after the loop, since the options may come in any order.
        if (visitor.machineId.empty()) {
            refuse("visitor needs --machine-id");
        }
        int status = probe::signInVisitor(opt, visitor, deadline);
        // Services need a signed-in account, so a refused or lost sign-in skips them and its
        // status becomes the exit code. Otherwise the status of runServices replaces it.
        if (status == probe::kExitOk && !services.empty()) {
            status = probe::runServices(opt, services, bankPassword, deadline);
        }
        endConnections();
        return status;
    }
    if (mode == "game") {
        probe::GameArgs game;
        // Unlike visitor mode, game mode has a machine id of its own, so --machine-id may be left
        // out.
        game.visitor.machineId = "kovi-probe-game";
        for (; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--kind") {
                const std::string text = value("--kind");
                int64_t kind = 0;
                if (!probe::parseInteger(text, 108, 110, kind)) {
                    refuse("--kind takes 108, 109 or 110, not " + text);
                }
                game.kind = static_cast<int>(kind);
            } else if (a == "--seconds") {
                // This is the time to play, kept apart from opt.seconds, which --timeout sets.
                game.seconds = seconds("--seconds", value("--seconds"));
            } else if (a == "--bet") {
                const std::string text = value("--bet");
                probe::GameBet bet;
                if (!probe::parseGameBet(text, bet)) {
                    refuse("--bet wants AREA:AMOUNT, AREA 1 to 8 and AMOUNT above 0, not " + text);
                }
                game.bets.push_back(bet);
            } else if (a == "--machine-id") {
                game.visitor.machineId = value("--machine-id");
            } else if (a == "--password") {
                game.visitor.password = value("--password");
            } else {
                refuse("unknown game option " + a);
            }
        }
        // No deadline is passed here: runGame gets the options and the play time and has to bound
        // its own run.
        const int status = probe::runGame(opt, game);
        endConnections();
        return status;
    }
    refuse("unknown mode " + mode + " (visitor or game)");
}
