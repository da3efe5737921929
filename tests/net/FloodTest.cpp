// The transport under an inbound stream that never pauses: every packet is
// dispatched once and in order, one step reads a bounded amount, and the main
// thread's sends still go out while the stream is running.
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "NetFixture.h"

using namespace kovitest;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kFloodMain = 300;
constexpr size_t kFloodBody = 16;  // a 24-byte packet: 4-byte sequence number, then padding
constexpr uint32_t kFloodPackets = 200000;

// Checks sequence numbers as they come and counts packets per step of the
// connection thread (all of one step's packets see the same step count).
class FloodReceiver : public NetEngineDelegate {
public:
    explicit FloodReceiver(const CCNetDelegate& net) : net_(net) {}

    void onServerConnected() override { connected_.store(true); }
    void onServerDisconnected(ENUM_DISC_REASON) override { disconnected_.store(true); }
    void onServerMessageReceived(int mainCmd, int, char* body, int length) override {
        std::unique_ptr<char[]> owned(body);
        if (mainCmd != kFloodMain || length != static_cast<int>(kFloodBody)) {
            ++unexpected_;
            return;
        }
        uint32_t seq = 0;
        std::memcpy(&seq, body, sizeof seq);
        if (seq != next_.load()) {
            ++outOfOrder_;
        }
        next_.store(seq + 1);
        const uint64_t step = net_.stepCount();
        if (step != step_) {
            step_ = step;
            inStep_ = 0;
        }
        maxInStep_ = std::max(maxInStep_, ++inStep_);
    }

    bool waitFor(uint32_t count, std::chrono::seconds timeout = 60s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (next_.load() < count && !disconnected_.load()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return next_.load() >= count;
    }

    const CCNetDelegate& net_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> disconnected_{false};
    std::atomic<uint32_t> next_{0};  // the sequence number expected next
    // Connection thread only, read after the flood.
    int unexpected_ = 0;
    int outOfOrder_ = 0;
    uint64_t step_ = ~uint64_t{0};
    size_t inStep_ = 0;
    size_t maxInStep_ = 0;
};

}  // namespace

class FloodTest : public NetFixture {};

TEST_F(FloodTest, SendsGoOutDuringAnEndlessStreamAndNoInboundPacketIsLostOrReordered) {
    ScriptedPeer peer;
    FloodReceiver flood(net_);
    net_.registDelegate(&flood);
    ASSERT_TRUE(net_.connectServer(peer.host(), peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());

    // The whole stream is built first, then written as fast as loopback takes it.
    std::vector<uint8_t> stream;
    for (uint32_t seq = 0; seq < kFloodPackets; ++seq) {
        std::vector<uint8_t> body(kFloodBody, 0xA5);
        std::memcpy(body.data(), &seq, sizeof seq);
        const auto packet = ScriptedPeer::pack(kFloodMain, 1, body);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    std::thread writer([&] { peer.sendRaw(stream); });

    // However the test ends: the link down, the writer stopped, our receiver gone.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        net_.disconnectServer();
        net_.waitForConnectionResource(5s);
        ::shutdown(peer.clientFd(), SHUT_RDWR);
        writer.join();
        net_.registDelegate(&receiver_);
    }};

    // Once the stream is under way, the main thread queues packets one by one;
    // each must reach the peer while inbound packets are still arriving.
    ASSERT_TRUE(flood.waitFor(2000));
    constexpr int kSends = 20;
    uint32_t arrivedBeforeFirst = 0;
    for (int i = 0; i < kSends; ++i) {
        sendFromMain(200, 7, {static_cast<uint8_t>(i)});
        auto p = peer.recvPacket(10s);
        ASSERT_TRUE(p) << "send " << i;
        EXPECT_EQ(p->subCmd, 7);
        ASSERT_EQ(p->body, std::vector<uint8_t>{static_cast<uint8_t>(i)}) << "send " << i;
        if (i == 0) {
            arrivedBeforeFirst = flood.next_.load();
        }
    }
    EXPECT_LT(arrivedBeforeFirst, kFloodPackets)
        << "the first send waited until the whole stream had been read";

    ASSERT_TRUE(flood.waitFor(kFloodPackets)) << "got " << flood.next_.load();
    ASSERT_TRUE(net_.awaitFreshStep());
    net_.GetNetThreadMutex();
    EXPECT_EQ(flood.outOfOrder_, 0);
    EXPECT_EQ(flood.unexpected_, 0);
    // One step reads at most its budget (plus the tail of a packet begun before).
    const size_t perStep = CCNetDelegate::kReadPassBudget * CCNetDelegate::kReadBufferSize /
                               (kKoviHeaderSize + kFloodBody) +
                           1;
    EXPECT_LE(flood.maxInStep_, perStep);
    EXPECT_GT(flood.maxInStep_, 0u);
    net_.RelNetThreadMutex();
    EXPECT_EQ(flood.next_.load(), kFloodPackets);
    EXPECT_FALSE(flood.disconnected_.load());
}
