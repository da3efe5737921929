// The server loop against clients that misbehave, over real TCP on loopback:
// no validation packet, silence, too many connections from one address, a
// peer that never reads, and a process out of descriptors. The deadlines
// follow a manual clock; each wait is for an event (a close, a turn, a line).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RawClient.h"
#include "ServerCore.h"
#include "ServerProcess.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

using namespace std::chrono_literals;
using kovi::server::Connection;
using kovi::server::Server;
using testsupport::RawClient;

// 1/1 is answered with 1/2; 1/3 with 16 packets of 4 KiB (1/4).
class EchoService final : public kovi::server::Service {
public:
    const char* name() const override { return "echo"; }
    bool onPacket(Connection& c, uint16_t, uint16_t subCmd, std::span<const uint8_t>) override {
        if (subCmd == 3) {
            const std::vector<uint8_t> chunk(4096, 0x5A);
            for (int i = 0; i < 16; ++i) {
                c.send(1, 4, chunk);
            }
        } else {
            c.send(1, 2);
        }
        return true;
    }
    void onClose(Connection&) override { ++closes; }
    std::atomic<int> closes{0};
};

template <typename Pred>
bool waitFor(Pred done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class HostileClients : public ::testing::Test {
protected:
    void start(Server::Limits limits = {}) {
        server_.setLimits(limits);
        server_.setTurnEnd([this] { ++turns_; });
        std::string error;
        port_ = static_cast<unsigned short>(server_.listen("127.0.0.1", 0, &service_, &error));
        ASSERT_GT(port_, 0) << error;
        server_.start();
    }
    void TearDown() override { server_.stop(); }

    // Moves the clock and lets the loop see it twice.
    void advance(eng::Clock::Duration d) {
        clock_.advance(d);
        const int before = turns_;
        ASSERT_TRUE(waitFor([&] { return turns_ >= before + 2; }));
    }
    std::unique_ptr<RawClient> connect(bool validate) {
        auto c = std::make_unique<RawClient>(port_);
        EXPECT_TRUE(c->connected());
        if (validate) {
            c->validate();
        }
        return c;
    }
    // Served: a request is answered.
    static bool served(RawClient& c) {
        c.packet(1, 1, {});
        return c.readUntil([](const PacketStream::Packet& p) { return p.subCmd == 2; });
    }
    static bool heartbeatAnswered(RawClient& c) {
        c.packet(0, 0, {});
        return c.readUntil([](const PacketStream::Packet& p) { return p.mainCmd == 0; });
    }
    // The server closed it (what it sent before is read and dropped).
    static bool closedByServer(RawClient& c) {
        c.readUntil([](const PacketStream::Packet&) { return false; }, 10000);
        return c.closed();
    }

    eng::ManualClock clock_{1h};
    eng::ScopedClock scoped_{clock_};
    EchoService service_;
    std::atomic<int> turns_{0};
    Server server_;
    unsigned short port_ = 0;
};

TEST_F(HostileClients, AConnectionWithoutItsValidationPacketIsClosedAfter10Seconds) {
    start();
    auto mute = connect(false);
    auto late = connect(false);
    ASSERT_TRUE(waitFor([&] { return server_.connectionCount() == 2; }));
    advance(9900ms);
    late->validate();
    EXPECT_TRUE(served(*late));
    advance(100ms);
    EXPECT_TRUE(closedByServer(*mute));
    EXPECT_TRUE(served(*late)) << "validated in time: no longer under that deadline";
    EXPECT_EQ(server_.connectionCount(), 1u);
}

// The client sends a heartbeat every 30 s: a player idle in a room or the
// hall keeps the connection; a peer silent for 90 s loses it.
TEST_F(HostileClients, ASilentConnectionIsClosedAfter90SecondsAndHeartbeatsKeepItOpen) {
    start();
    auto player = connect(true);
    auto silent = connect(true);
    EXPECT_TRUE(served(*player));
    EXPECT_TRUE(served(*silent));
    for (int i = 0; i < 2; ++i) {
        advance(30s);
        ASSERT_TRUE(heartbeatAnswered(*player)) << "heartbeat " << i;
    }
    advance(29s);
    ASSERT_TRUE(heartbeatAnswered(*silent)) << "89 s of silence is still allowed";
    advance(30s);
    ASSERT_TRUE(heartbeatAnswered(*player));
    advance(90s);
    EXPECT_TRUE(closedByServer(*silent));
    EXPECT_TRUE(closedByServer(*player)) << "90 s without a heartbeat";
    EXPECT_TRUE(waitFor([&] { return service_.closes == 2; }));
}

TEST_F(HostileClients, OneAddressHoldsABoundedNumberOfConnections) {
    Server::Limits limits;
    limits.perAddress = 3;
    start(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(connect(true));
        ASSERT_TRUE(served(*held.back()));
    }
    auto over = connect(true);
    EXPECT_TRUE(closedByServer(*over));
    // One goes: room for one more.
    held.pop_back();
    ASSERT_TRUE(waitFor([&] { return server_.connectionCount() == 2; }));
    held.push_back(connect(true));
    EXPECT_TRUE(served(*held.back()));
    EXPECT_TRUE(served(*held.front()));
}

// 400 pipelined requests of 64 KiB answers each, never read, pass the cap
// at once; a client that reads every answer is never near it.
TEST_F(HostileClients, APeerThatNeverReadsIsDroppedPastTheOutputCap) {
    Server::Limits limits;
    limits.outputCap = 256 * 1024;
    start(limits);
    auto reader = connect(true);
    auto sink = connect(true);
    ASSERT_TRUE(served(*reader));
    ASSERT_TRUE(served(*sink));
    std::vector<uint8_t> requests;
    for (int i = 0; i < 400; ++i) {
        const auto p = koviPackPacket(1, 3, nullptr, 0);
        requests.insert(requests.end(), p.begin(), p.end());
    }
    sink->raw(requests);
    EXPECT_TRUE(waitFor([&] { return service_.closes == 1; }));

    for (int i = 0; i < 50; ++i) {
        reader->packet(1, 3, {});
        int chunks = 0;
        ASSERT_TRUE(reader->readUntil([&](const PacketStream::Packet& p) {
            return p.subCmd == 4 && ++chunks == 16;
        })) << "answer "
            << i;
    }
    EXPECT_TRUE(served(*reader));
    EXPECT_EQ(service_.closes, 1);
}

// Out of descriptors, the listener rests (on the clock) instead of failing
// accept in a loop, and the waiting peers are served once it may again.
TEST_F(HostileClients, OutOfDescriptorsTheListenerRestsAndThenAcceptsTheBacklog) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks built with it open a pipe to test
    // memory; out of descriptors, they fail on the loop's virtual calls.
    GTEST_SKIP() << "needs descriptors the sanitizer runtime takes";
#endif
    std::mutex mutex;
    std::condition_variable cv;
    bool resting = false;
    struct SinkGuard {
        ~SinkGuard() { eng::setLogSink(nullptr); }
    } sinkGuard;
    eng::setLogSink([&](eng::LogLevel, const std::string&, const std::string& text) {
        if (text.find("cannot accept") != std::string::npos) {
            std::lock_guard lock(mutex);
            resting = true;
            cv.notify_all();
        }
    });
    start();
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    }
    // No descriptor is free below the limit: the server's accept fails.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    struct LimitGuard {
        rlimit saved;
        ~LimitGuard() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    } limitGuard{saved};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const int fd : fds) {
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(cv.wait_for(lock, 10s, [&] { return resting; }));
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    // Descriptors are back, but the clock has not moved: still resting.
    advance(50ms);
    EXPECT_EQ(server_.connectionCount(), 0u);
    advance(50ms);
    EXPECT_TRUE(waitFor([&] { return server_.connectionCount() == 3; }));
    for (const int fd : fds) {
        ::close(fd);
    }
    auto after = connect(true);
    EXPECT_TRUE(served(*after));
}

// The program's option: one connection per address, and a count that is
// not one is refused at startup.
TEST(HostileClientsProgram, TheBoundPerAddressIsAnOption) {
    testsupport::ServerProcess bad;
    EXPECT_FALSE(bad.start({"--per-address", "many"}));
    testsupport::ServerProcess server;
    ASSERT_TRUE(server.start({"--per-address", "1"}));
    RawClient first(static_cast<unsigned short>(server.lobbyPort()));
    first.validate();
    first.packet(0, 0, {});
    EXPECT_TRUE(first.readUntil([](const PacketStream::Packet& p) { return p.mainCmd == 0; }));
    RawClient second(static_cast<unsigned short>(server.lobbyPort()));
    second.readUntil([](const PacketStream::Packet&) { return false; }, 10000);
    EXPECT_TRUE(second.closed());
}

}  // namespace
