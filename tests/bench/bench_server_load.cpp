// Load on the local servers, in-process on loopback (not a timed test; run by
// hand: build/release/tests/bench/bench_server_load):
//  1. 1,000 concurrent new visitors signing in with the accounts on disk
//     while a game room of 100 players bets: failures, sign-in p50/p99, and
//     how far the room's phases strayed from their lengths;
//  2. the same 1,000 with the accounts in memory;
//  3. sign-ins one after another with 0 and with 5,000 idle connections open.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/RawClient.h"
#include "../support/TempDir.h"
#include "AccountStore.h"
#include "GameServer.h"
#include "LobbyServer.h"
#include "Modules.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"
#include "ServerCore.h"
#include "engine/Log.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kovi::server;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Latencies {
    std::vector<double> ms;
    int failed = 0;
    double at(double q) {
        if (ms.empty()) {
            return 0;
        }
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    }
};

// `n` visitors at once, each on its own thread and connection.
Latencies burst(unsigned short port, int n, const std::string& prefix) {
    Latencies out;
    std::mutex mutex;
    // Every thread waits (asleep, not spinning) until all are there.
    std::latch start(n + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const auto t0 = Clock::now();
            const auto id = testsupport::signInVisitor(port, prefix + std::to_string(i),
                                                       defaultVisitorPasswordDigest(), 20000);
            const double took = ms(Clock::now() - t0);
            std::lock_guard lock(mutex);
            if (id) {
                out.ms.push_back(took);
            } else {
                ++out.failed;
            }
        });
    }
    start.arrive_and_wait();
    for (auto& t : threads) {
        t.join();
    }
    return out;
}

// 100 players in one room, betting in every betting phase; player 0 notes
// when each phase began.
class BettingRoom {
public:
    BettingRoom(AccountStore& accounts, unsigned short gamePort, int players) {
        for (int i = 0; i < players; ++i) {
            const auto a = accounts.findOrCreateVisitor("player-" + std::to_string(i), "",
                                                        defaultVisitorPasswordDigest().toUtf8());
            accounts.update(a.userId, [](Account& x) {
                x.gold = 1'000'000'000;
                return true;
            });
            threads_.emplace_back([this, gamePort, a, i] { play(gamePort, a.userId, i == 0); });
        }
    }
    ~BettingRoom() {
        stop_ = true;
        for (auto& t : threads_) {
            t.join();
        }
    }
    // Phase starts seen by player 0 (sub command, time).
    std::vector<std::pair<int, Clock::time_point>> phases() {
        std::lock_guard lock(mutex_);
        return phases_;
    }
    int bets() const { return bets_; }

private:
    void play(unsigned short port, uint32_t userId, bool observer) {
        testsupport::RawClient c(port);
        CMD_GR_LogonMobile logon;
        logon.gameKind = 108;
        logon.userId = userId;
        logon.password = defaultVisitorPasswordDigest();
        c.validate();
        const auto body = rec::encode(logon);
        c.packet(MDM_GR_LOGON, SUB_GR_LOGON_MOBILE, {body.begin(), body.end()});
        while (!stop_) {
            c.readUntil(
                [&](const PacketStream::Packet& p) {
                    if (p.mainCmd != MDM_GF_GAME) {
                        return false;
                    }
                    if (observer && (p.subCmd == SUB_S_GAME_FREE || p.subCmd == SUB_S_GAME_START ||
                                     p.subCmd == SUB_S_GAME_END)) {
                        std::lock_guard lock(mutex_);
                        phases_.emplace_back(p.subCmd, Clock::now());
                    }
                    if (p.subCmd == SUB_S_GAME_START) {
                        CMD_C_PlaceJetton bet;
                        bet.jettonArea = static_cast<uint8_t>(1 + userId % 8);
                        bet.jettonScore = 100;
                        const auto b = rec::encode(bet);
                        c.packet(MDM_GF_GAME, SUB_C_PLACE_JETTON, {b.begin(), b.end()});
                        ++bets_;
                    }
                    return false;
                },
                200);
            if (c.closed()) {
                return;
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> bets_{0};
    std::mutex mutex_;
    std::vector<std::pair<int, Clock::time_point>> phases_;
    std::vector<std::thread> threads_;
};

struct Servers {
    explicit Servers(const std::string& file) {
        std::string error;
        if (!file.empty()) {
            if (!accounts.open(file, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
            server.holdAnswersFor(&accounts);
            accounts.setOnDurable([this] { server.wake(); });
        }
        GameRoomOptions o;
        o.freeSeconds = 1;
        o.betSeconds = 2;
        o.resultSeconds = 1;
        o.seed = 7;
        room = std::make_unique<GameRoomService>(server, accounts, o);
        rooms.set({{108, "127.0.0.1", 0}});
        lobby = std::make_unique<LobbyService>(accounts, rooms);
        lobbyPort = static_cast<unsigned short>(server.listen("127.0.0.1", 0, lobby.get(), &error));
        gamePort = static_cast<unsigned short>(server.listen("127.0.0.1", 0, room.get(), &error));
        server.start();
    }
    // The loop goes first (its services after it); the writer no longer wakes it.
    ~Servers() { accounts.setOnDurable({}); }
    AccountStore accounts;
    RoomDirectory rooms;
    std::unique_ptr<LobbyService> lobby;
    std::unique_ptr<GameRoomService> room;
    Server server;
    unsigned short lobbyPort = 0, gamePort = 0;
};

// The largest gap between a phase's length and the time between its start
// and the next phase's start, in ms.
double worstPhaseDrift(const std::vector<std::pair<int, Clock::time_point>>& phases) {
    double worst = 0;
    for (size_t i = 1; i < phases.size(); ++i) {
        const int sub = phases[i - 1].first;
        const double want = sub == SUB_S_GAME_FREE ? 1000 : sub == SUB_S_GAME_START ? 2000 : 1000;
        worst = std::max(worst, std::abs(ms(phases[i].second - phases[i - 1].second) - want));
    }
    return worst;
}

void report(const char* what, Latencies& l) {
    std::printf("%-44s ok %5zu  failed %3d  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what,
                l.ms.size(), l.failed, l.at(0.5), l.at(0.99), l.at(1.0));
}

}  // namespace

int main() {
    eng::setLogLevel(eng::LogLevel::Error);
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);

    {
        testsupport::TempDir dir;
        Servers s(dir / "accounts.db");
        BettingRoom room(s.accounts, s.gamePort, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        Latencies l = burst(s.lobbyPort, 1000, "disk-");
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        report("1,000 new visitors, on disk, room betting", l);
        std::printf("%-44s %zu phase starts, %d bets, worst drift %.1f ms\n",
                    "  game room meanwhile", room.phases().size(), room.bets(),
                    worstPhaseDrift(room.phases()));
    }
    {
        Servers s("");
        Latencies l = burst(s.lobbyPort, 1000, "mem-");
        report("1,000 new visitors, in memory", l);
    }
    {
        Servers s("");
        auto sequential = [&](const char* prefix) {
            Latencies l;
            for (int i = 0; i < 500; ++i) {
                const auto t0 = Clock::now();
                if (testsupport::signInVisitor(s.lobbyPort, prefix + std::to_string(i))) {
                    l.ms.push_back(ms(Clock::now() - t0));
                } else {
                    ++l.failed;
                }
            }
            return l;
        };
        Latencies none = sequential("idle0-");
        report("500 sign-ins one by one, no idle conns", none);
        std::vector<std::unique_ptr<testsupport::RawClient>> idle;
        for (int i = 0; i < 5000; ++i) {
            idle.push_back(std::make_unique<testsupport::RawClient>(s.lobbyPort));
            idle.back()->validate();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Latencies many = sequential("idle5k-");
        report("500 sign-ins one by one, 5,000 idle conns", many);
        std::printf("%-44s %.2fx (p50), %.2fx (p99); server holds %zu connections\n",
                    "  with 5,000 idle / with none", many.at(0.5) / none.at(0.5),
                    many.at(0.99) / none.at(0.99), s.server.connectionCount());
    }
    return 0;
}
