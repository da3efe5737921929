// Load on the local servers, in-process on loopback (not a timed test; run by
// hand: build/release/tests/bench/bench_server_load):
//  1. 1,000 concurrent new visitors signing in with the accounts on disk
//     while a game room of 100 players bets: failures, sign-in p50/p99, and
//     how far the room's phases strayed from their lengths;
//  2. the same 1,000 with the accounts in memory, 100 and 300 at once, and
//     the rate of 10 clients signing in one visitor after another;
//  3. sign-ins one after another with 0 and with 5,000 idle connections open.
#include <sys/epoll.h>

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

// `n` visitors at once from one client thread on epoll (the client costs
// little, so the figures are the server's): each connects, sends the
// validation and the sign-in in one write, and counts until the lobby's
// acceptance arrives.
Latencies burstEvented(unsigned short port, int n, const std::string& prefix) {
    struct Conn {
        int fd = -1;
        Clock::time_point t0;
        std::vector<uint8_t> hello;
        PacketStream stream;
        bool sent = false;
    };
    Latencies out;
    std::vector<Conn> conns(static_cast<size_t>(n));
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < n; ++i) {
        Conn& c = conns[static_cast<size_t>(i)];
        c.hello.resize(kKoviValidateSize);
        KoviCipher::getInstance()->tcpValidate(reinterpret_cast<char*>(c.hello.data()));
        CMD_MB_LogonOtherPlatform req;
        const std::string machine = prefix + std::to_string(i);
        fillVisitorLogonRequest(req, "bench", machine.c_str(), machine.c_str(), 0,
                                defaultVisitorPasswordDigest());
        const auto body = rec::encode(req);
        const auto packet =
            koviPackPacket(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, body.data(), body.size());
        c.hello.insert(c.hello.end(), packet.begin(), packet.end());
    }
    // One thread connects while this one reads: a reply is seen when it
    // comes, not after the last connect.
    std::thread connector([&] {
        for (int i = 0; i < n; ++i) {
            Conn& c = conns[static_cast<size_t>(i)];
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            c.t0 = Clock::now();
            c.fd = fd;
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            epoll_event ev{};
            ev.events = EPOLLOUT | EPOLLIN;
            ev.data.u64 = static_cast<uint64_t>(i);
            ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        }
    });
    int open = n;
    epoll_event events[256];
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (open > 0 && Clock::now() < deadline) {
        const int k = ::epoll_wait(ep, events, 256, 100);
        for (int e = 0; e < k; ++e) {
            Conn& c = conns[events[e].data.u64];
            if (c.fd < 0) {
                continue;
            }
            bool finished = false, ok = false;
            if ((events[e].events & EPOLLOUT) && !c.sent) {
                c.sent = ::send(c.fd, c.hello.data(), c.hello.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(c.hello.size());
                finished = !c.sent;
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = events[e].data.u64;
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
            }
            if (!finished && (events[e].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                uint8_t buf[4096];
                const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
                if (got <= 0) {
                    finished = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                } else {
                    std::vector<PacketStream::Packet> packets;
                    c.stream.feed(buf, static_cast<size_t>(got), packets);
                    for (const auto& p : packets) {
                        if (p.mainCmd == MDM_MB_LOGON) {
                            ok = p.subCmd == SUB_MB_LOGON_SUCCESS;
                            finished = true;
                        }
                    }
                }
            }
            if (finished) {
                if (ok) {
                    out.ms.push_back(ms(Clock::now() - c.t0));
                } else {
                    ++out.failed;
                }
                ::close(c.fd);
                c.fd = -1;
                --open;
            }
        }
    }
    connector.join();
    for (auto& c : conns) {
        if (c.fd >= 0) {
            ::close(c.fd);
            ++out.failed;
        }
    }
    ::close(ep);
    return out;
}

// 100 players in one room, betting in every betting phase, all on one client
// thread (epoll); player 0 notes when each phase began.
class BettingRoom {
public:
    BettingRoom(AccountStore& accounts, unsigned short gamePort, int players) {
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        for (int i = 0; i < players; ++i) {
            const auto a = accounts.findOrCreateVisitor("player-" + std::to_string(i), "",
                                                        defaultVisitorPasswordDigest().toUtf8());
            accounts.update(a.userId, [](Account& x) {
                x.gold = 1'000'000'000;
                return true;
            });
            auto c = std::make_unique<testsupport::RawClient>(gamePort);
            CMD_GR_LogonMobile logon;
            logon.gameKind = 108;
            logon.userId = a.userId;
            logon.password = defaultVisitorPasswordDigest();
            c->validate();
            const auto body = rec::encode(logon);
            c->packet(MDM_GR_LOGON, SUB_GR_LOGON_MOBILE, {body.begin(), body.end()});
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = static_cast<uint64_t>(i);
            ::epoll_ctl(ep_, EPOLL_CTL_ADD, c->fd(), &ev);
            players_.push_back({std::move(c), a.userId, PacketStream()});
        }
        thread_ = std::thread([this] { play(); });
    }
    ~BettingRoom() {
        stop_ = true;
        thread_.join();
        ::close(ep_);
    }
    // Phase starts seen by player 0 (sub command, time).
    std::vector<std::pair<int, Clock::time_point>> phases() {
        std::lock_guard lock(mutex_);
        return phases_;
    }
    int bets() const { return bets_; }

private:
    struct Player {
        std::unique_ptr<testsupport::RawClient> client;
        uint32_t userId;
        PacketStream stream;
    };

    void play() {
        epoll_event events[128];
        while (!stop_) {
            const int k = ::epoll_wait(ep_, events, 128, 50);
            const auto now = Clock::now();
            for (int e = 0; e < k; ++e) {
                const size_t i = events[e].data.u64;
                Player& p = players_[i];
                uint8_t buf[8192];
                const ssize_t got = ::recv(p.client->fd(), buf, sizeof buf, MSG_DONTWAIT);
                if (got <= 0) {
                    ::epoll_ctl(ep_, EPOLL_CTL_DEL, p.client->fd(), nullptr);
                    continue;
                }
                std::vector<PacketStream::Packet> packets;
                p.stream.feed(buf, static_cast<size_t>(got), packets);
                for (const auto& packet : packets) {
                    if (packet.mainCmd != MDM_GF_GAME) {
                        continue;
                    }
                    const int sub = packet.subCmd;
                    if (i == 0 && (sub == SUB_S_GAME_FREE || sub == SUB_S_GAME_START ||
                                   sub == SUB_S_GAME_END)) {
                        std::lock_guard lock(mutex_);
                        phases_.emplace_back(sub, now);
                    }
                    if (sub == SUB_S_GAME_START) {
                        CMD_C_PlaceJetton bet;
                        bet.jettonArea = static_cast<uint8_t>(1 + p.userId % 8);
                        bet.jettonScore = 100;
                        const auto b = rec::encode(bet);
                        p.client->packet(MDM_GF_GAME, SUB_C_PLACE_JETTON, {b.begin(), b.end()});
                        ++bets_;
                    }
                }
            }
        }
    }

    int ep_ = -1;
    std::vector<Player> players_;
    std::atomic<bool> stop_{false};
    std::atomic<int> bets_{0};
    std::mutex mutex_;
    std::vector<std::pair<int, Clock::time_point>> phases_;
    std::thread thread_;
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
        // Every client here comes from 127.0.0.1.
        Server::Limits limits;
        limits.perAddress = 0;
        server.setLimits(limits);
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
// Also prints each phase's length as seen (free F, betting B, result R).
double worstPhaseDrift(const std::vector<std::pair<int, Clock::time_point>>& phases) {
    double worst = 0;
    std::printf("  phases seen:");
    for (size_t i = 1; i < phases.size(); ++i) {
        const int sub = phases[i - 1].first;
        const double want = sub == SUB_S_GAME_FREE ? 1000 : sub == SUB_S_GAME_START ? 2000 : 1000;
        const double took = ms(phases[i].second - phases[i - 1].second);
        std::printf(" %c%.0f",
                    sub == SUB_S_GAME_FREE    ? 'F'
                    : sub == SUB_S_GAME_START ? 'B'
                                              : 'R',
                    took);
        worst = std::max(worst, std::abs(took - want));
    }
    std::printf("\n");
    return worst;
}

void report(const char* what, Latencies& l) {
    std::printf("%-48s ok %5zu  failed %3d  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what,
                l.ms.size(), l.failed, l.at(0.5), l.at(0.99), l.at(1.0));
}

}  // namespace

// Arguments: the scenarios to run (disk, memory, idle); all by default.
int main(int argc, char** argv) {
    auto wanted = [&](const char* name) {
        if (argc < 2) {
            return true;
        }
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == name) {
                return true;
            }
        }
        return false;
    };
    eng::setLogLevel(eng::LogLevel::Warn);
    // As kovi-server does at startup (clients and servers share this
    // process's descriptor table).
    reserveDescriptors();

    // Four bursts of 1,000 from one epoll client thread, a second apart; then
    // one burst of 1,000 client threads (which mostly measures the threads).
    auto bursts = [](unsigned short port, const std::string& prefix) {
        Latencies all;
        for (int b = 0; b < 4; ++b) {
            Latencies one = burstEvented(port, 1000, prefix + std::to_string(b) + "-");
            all.ms.insert(all.ms.end(), one.ms.begin(), one.ms.end());
            all.failed += one.failed;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return all;
    };
    if (wanted("disk")) {
        testsupport::TempDir dir;
        Servers s(dir / "accounts.db");
        BettingRoom room(s.accounts, s.gamePort, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Latencies e = bursts(s.lobbyPort, "disk-");
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        report("4 x 1,000 new visitors, on disk, room betting", e);
        std::printf("%-48s %zu phase starts, %d bets, worst drift %.1f ms\n",
                    "  the game room of 100 meanwhile", room.phases().size(), room.bets(),
                    worstPhaseDrift(room.phases()));
        Latencies t = burst(s.lobbyPort, 1000, "disk-threads-");
        report("  1,000 client threads at once", t);
    }
    if (wanted("memory")) {
        Servers s("");
        Latencies e = bursts(s.lobbyPort, "mem-");
        report("4 x 1,000 new visitors, in memory", e);
        Latencies t = burst(s.lobbyPort, 1000, "mem-threads-");
        report("  1,000 client threads at once", t);
        for (const int n : {100, 300}) {
            Latencies few = burstEvented(s.lobbyPort, n, "mem-" + std::to_string(n) + "-");
            report(n == 100 ? "  100 new visitors at once" : "  300 new visitors at once", few);
        }
        // Throughput: 10 clients, each signing in one visitor after another.
        std::atomic<int> done{0};
        const auto t0 = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < 10; ++c) {
            clients.emplace_back([&, c] {
                for (int i = 0; i < 2000; ++i) {
                    const std::string machine =
                        "mem-rate-" + std::to_string(c) + "-" + std::to_string(i);
                    if (testsupport::signInVisitor(s.lobbyPort, machine)) {
                        ++done;
                    }
                }
            });
        }
        for (auto& c : clients) {
            c.join();
        }
        const double seconds = ms(Clock::now() - t0) / 1000;
        std::printf("%-48s %d in %.2f s: %.0f sign-ins/s, %.0f us each\n",
                    "  10 clients, one sign-in after another", done.load(), seconds, done / seconds,
                    seconds * 1e6 / std::max(1, done.load()));
    }
    if (wanted("idle")) {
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
        std::printf("%-48s %.2fx (p50), %.2fx (p99); server holds %zu connections\n",
                    "  with 5,000 idle / with none", many.at(0.5) / none.at(0.5),
                    many.at(0.99) / none.at(0.99), s.server.connectionCount());
    }
    return 0;
}
