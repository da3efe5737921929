// The transport against a real loopback server: framing on the wire,
// reassembly, the events each end of a connection produces, the 30 s and 60 s
// rules on a manual clock, and the send queue's order and lifetime.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "NetFixture.h"

using namespace kovitest;
using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return v;
}

// A packet whose size field is forced to `size`, whatever follows.
std::vector<uint8_t> withSizeField(std::vector<uint8_t> packet, uint16_t size) {
    packet[2] = static_cast<uint8_t>(size & 0xFF);
    packet[3] = static_cast<uint8_t>(size >> 8);
    return packet;
}

size_t countContaining(const std::vector<std::string>& lines, const std::string& what) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(what) != std::string::npos;
    }));
}

}  // namespace

class ConnectionTest : public NetFixture {};

TEST_F(ConnectionTest, ValidationGoesOutBeforeAnythingSentFromTheConnectedEvent) {
    ScriptedPeer peer;
    receiver_.onConnected = [this] { net_.NetSendData(1, 2, "abc", 3); };
    ASSERT_TRUE(net_.connectServer(peer.host(), peer.port()));
    ASSERT_TRUE(peer.accept());

    auto first = peer.recvPacket();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->wire.size(), 136u);
    EXPECT_EQ(first->wire[0], 1);
    EXPECT_EQ(first->mainCmd, 0);
    EXPECT_EQ(first->subCmd, 2);
    std::vector<uint8_t> plainTail(first->wire.begin() + 4, first->wire.end());
    for (auto& b : plainTail) {
        b = KoviCipher::receiveMap()[b];
    }
    EXPECT_EQ(first->wire[1], koviCheckByte(plainTail.data(), plainTail.size()));

    auto second = peer.recvPacket();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mainCmd, 1);
    EXPECT_EQ(second->subCmd, 2);
    EXPECT_EQ(second->body, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// The connection thread's own sends go out after its events of that step, so
// a peer that has the validation packet knows the connected event has run
// (the screens rely on it when they take the transport over).
TEST_F(ConnectionTest, NothingReachesThePeerBeforeTheConnectedEventHasRun) {
    ScriptedPeer peer;
    std::atomic<int> peerFd{-1};
    std::atomic<int> readableInEvent{-1};
    receiver_.onConnected = [&] {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (peerFd.load() < 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        pollfd p{peerFd.load(), POLLIN, 0};
        readableInEvent = ::poll(&p, 1, 0);
    };
    ASSERT_TRUE(net_.connectServer(peer.host(), peer.port()));
    ASSERT_TRUE(peer.accept());
    peerFd = peer.clientFd();
    ASSERT_TRUE(peer.expectValidation());
    EXPECT_EQ(readableInEvent.load(), 0) << "the peer had bytes while the connected event ran";
}

TEST_F(ConnectionTest, TwoPacketsInOneReadArriveInOrderAndMainZeroIsKeptBack) {
    ScriptedPeer peer;
    connectToPeer(peer);
    std::vector<uint8_t> burst = ScriptedPeer::pack(0, 1, {9, 9});
    for (uint16_t sub : {7, 8}) {
        auto p = ScriptedPeer::pack(100, sub, pattern(sub, 3));
        burst.insert(burst.end(), p.begin(), p.end());
    }
    auto empty = ScriptedPeer::pack(3, 4);  // exactly 8 bytes, main not 0
    burst.insert(burst.end(), empty.begin(), empty.end());
    ASSERT_TRUE(peer.sendRaw(burst));

    ASSERT_TRUE(receiver_.waitMessages(3));
    auto got = receiver_.messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].subCmd, 7);
    EXPECT_EQ(got[0].body, pattern(7, 3));
    EXPECT_EQ(got[1].subCmd, 8);
    EXPECT_EQ(got[1].body, pattern(8, 3));
    EXPECT_EQ(got[2].mainCmd, 3);
    EXPECT_EQ(got[2].subCmd, 4);
    EXPECT_TRUE(got[2].body.empty());
}

TEST_F(ConnectionTest, PacketSplitAtEveryByteBoundaryIsDispatchedOnce) {
    ScriptedPeer peer;
    connectToPeer(peer);
    const auto packet = ScriptedPeer::pack(200, 101, pattern(5, 1));
    for (size_t cut = 1; cut < packet.size(); ++cut) {
        ASSERT_TRUE(peer.sendRaw(packet.data(), cut));
        // Let the client read the first part on its own before the rest comes.
        ASSERT_TRUE(net_.awaitFreshStep());
        ASSERT_EQ(receiver_.messages().size(), cut - 1) << "cut " << cut;
        ASSERT_TRUE(peer.sendRaw(packet.data() + cut, packet.size() - cut));
        ASSERT_TRUE(receiver_.waitMessages(cut)) << "cut " << cut;
    }
    for (const auto& m : receiver_.messages()) {
        EXPECT_EQ(m.mainCmd, 200);
        EXPECT_EQ(m.subCmd, 101);
        EXPECT_EQ(m.body, pattern(5, 1));
    }
    EXPECT_TRUE(receiver_.reasons().empty());
}

TEST_F(ConnectionTest, LargestPacketArrivesWhole) {
    ScriptedPeer peer;
    connectToPeer(peer);
    const auto body = pattern(65535 - 8, 5);
    ASSERT_TRUE(peer.sendPacket(200, 5, body));
    ASSERT_TRUE(receiver_.waitMessages(1));
    EXPECT_EQ(receiver_.messages()[0].body, body);
    EXPECT_TRUE(receiver_.reasons().empty());
}

TEST_F(ConnectionTest, SizeFieldBelowHeaderIsABrokenStream) {
    for (uint16_t size : {0, 7}) {
        SCOPED_TRACE(size);
        RecordingReceiver receiver;
        ScriptedPeer peer;
        connectWith(receiver, peer);
        const size_t linesBefore = countContaining(logLines(), "broken stream");

        auto bytes = ScriptedPeer::pack(100, 1, {1, 2, 3});
        auto bad = withSizeField(ScriptedPeer::pack(100, 2, {4, 5, 6, 7}), size);
        bytes.insert(bytes.end(), bad.begin(), bad.end());
        ASSERT_TRUE(peer.sendRaw(bytes));

        ASSERT_TRUE(receiver.waitDisconnects());
        ASSERT_TRUE(net_.waitForConnectionResource(5s));
        EXPECT_EQ(receiver.reasons(), std::vector{DISC_REASON_SOCKET_ERROR});
        ASSERT_EQ(receiver.messages().size(), 1u);  // what came before the fault
        EXPECT_EQ(receiver.messages()[0].subCmd, 1);
        EXPECT_EQ(countContaining(logLines(), "broken stream"), linesBefore + 1);
        EXPECT_TRUE(peer.waitClientClosed());
        net_.registDelegate(&receiver_);
    }
}

TEST_F(ConnectionTest, EachEndOfALinkIsReportedOnceWithItsReason) {
    enum class End { PeerClose, PeerReset, PeerCloseMidPacket };
    const struct {
        End end;
        ENUM_DISC_REASON reason;
    } cases[] = {
        {End::PeerClose, DISC_REASON_SERVER_CLOSED},
        {End::PeerReset, DISC_REASON_SOCKET_ERROR},
        {End::PeerCloseMidPacket, DISC_REASON_SERVER_CLOSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        RecordingReceiver receiver;
        ScriptedPeer peer;
        connectWith(receiver, peer);
        switch (c.end) {
            case End::PeerClose:
                peer.close();
                break;
            case End::PeerReset:
                peer.reset();
                break;
            case End::PeerCloseMidPacket: {
                const auto p = ScriptedPeer::pack(100, 1, pattern(20, 0));
                ASSERT_TRUE(peer.sendRaw(p.data(), 13));
                ASSERT_TRUE(net_.awaitFreshStep());
                peer.close();
                break;
            }
        }
        ASSERT_TRUE(receiver.waitDisconnects());
        ASSERT_TRUE(net_.waitForConnectionResource(5s));
        EXPECT_EQ(receiver.reasons(), std::vector{c.reason});
        EXPECT_TRUE(receiver.messages().empty());
        EXPECT_FALSE(net_.isConnected());
        net_.registDelegate(&receiver_);
    }
}

TEST_F(ConnectionTest, LocalStopsReportNothing) {
    ScriptedPeer peer;
    // disconnectServer from another thread.
    connectToPeer(peer);
    net_.disconnectServer();
    ASSERT_TRUE(net_.waitForConnectionResource(5s));
    EXPECT_TRUE(peer.waitClientClosed());

    // stopConnectThread from inside a handler.
    receiver_.onMessage = [this](int, int) { net_.stopConnectThread(); };
    connectToPeer(peer);
    ASSERT_TRUE(peer.sendPacket(100, 1));
    ASSERT_TRUE(receiver_.waitMessages(1));
    ASSERT_TRUE(net_.waitForConnectionResource(5s));
    EXPECT_TRUE(peer.waitClientClosed());
    EXPECT_TRUE(receiver_.reasons().empty());
    EXPECT_EQ(receiver_.connectedCount(), 2);
}

TEST_F(ConnectionTest, SecondConnectWhileConnectedChangesNothing) {
    ScriptedPeer peer;
    connectToPeer(peer);
    EXPECT_FALSE(net_.connectServer(peer.host(), peer.port()));
    EXPECT_FALSE(net_.connect());
    EXPECT_TRUE(net_.isConnected());
    ASSERT_TRUE(peer.sendPacket(100, 9));
    ASSERT_TRUE(receiver_.waitMessages(1));
}

TEST_F(ConnectionTest, RefusedConnectIsASocketError) {
    unsigned short port;
    {
        ScriptedPeer gone;
        port = gone.port();
    }
    ASSERT_TRUE(net_.connectServer("127.0.0.1", port));
    ASSERT_TRUE(receiver_.waitDisconnects());
    EXPECT_EQ(receiver_.reasons(), std::vector{DISC_REASON_SOCKET_ERROR});
    EXPECT_TRUE(net_.waitForConnectionResource(5s));
}

TEST_F(ConnectionTest, ConnectTimesOutOnlyAfterMoreThanThirtySeconds) {
    // A listener whose accept queue is full drops our SYN: the connect stays pending.
    ScriptedPeer full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(full.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    ASSERT_TRUE(net_.connectServer(full.host(), full.port()));
    ASSERT_TRUE(net_.awaitFreshStep());
    if (!net_.isConnecting()) {
        for (int fd : fillers) {
            ::close(fd);
        }
        GTEST_SKIP() << "the kernel completed the connect; no pending connect to time out";
    }
    advance(30s);
    EXPECT_TRUE(net_.isConnecting());
    EXPECT_TRUE(receiver_.reasons().empty());
    advance(1ms);
    ASSERT_TRUE(receiver_.waitDisconnects());
    EXPECT_EQ(receiver_.reasons(), std::vector{DISC_REASON_CONNECT_TIMEOUT});
    EXPECT_TRUE(net_.waitForConnectionResource(5s));
    for (int fd : fillers) {
        ::close(fd);
    }
}

TEST_F(ConnectionTest, HeartbeatEveryThirtySecondsAndLossAfterSixtyOfSilence) {
    ScriptedPeer peer;
    connectToPeer(peer);
    const std::vector<uint8_t> heartbeat = ScriptedPeer::pack(0, 0);
    ASSERT_EQ(heartbeat.size(), 8u);
    EXPECT_EQ(heartbeat[1], 0);

    advance(29s);
    ASSERT_TRUE(net_.awaitFreshStep());
    EXPECT_TRUE(peer.nothingPending());
    advance(1s);
    EXPECT_EQ(peer.recvBytes(8), heartbeat);

    // Data from the server resets the silence; heartbeats still go out.
    ASSERT_TRUE(peer.sendPacket(100, 1));
    ASSERT_TRUE(receiver_.waitMessages(1));
    ASSERT_TRUE(net_.awaitFreshStep());
    advance(30s);
    EXPECT_EQ(peer.recvBytes(8), heartbeat);
    advance(30s);
    EXPECT_EQ(peer.recvBytes(8), heartbeat);
    EXPECT_TRUE(net_.isConnected());  // exactly 60 s of silence is not yet a loss
    EXPECT_TRUE(receiver_.reasons().empty());
    advance(1ms);
    ASSERT_TRUE(receiver_.waitDisconnects());
    EXPECT_EQ(receiver_.reasons(), std::vector{DISC_REASON_HEARTBEAT_LOST});
    EXPECT_TRUE(peer.waitClientClosed());
}

// A peer that does not read fills the socket; the queue then holds the rest.
class FullSocketTest : public NetFixture {
protected:
    static constexpr int kPackets = 120;
    static constexpr size_t kBody = 60000;

    // Queues numbered packets until writes are partial and the queue holds some.
    void queueUntilBlocked() {
        for (int i = 0; i < kPackets; ++i) {
            auto body = pattern(kBody, static_cast<uint8_t>(i));
            body[0] = static_cast<uint8_t>(i);
            sendFromMain(200, 50, body);
        }
        ASSERT_TRUE(net_.awaitFreshStep());
        net_.GetNetThreadMutex();
        const size_t left = net_.queuedBufferCount();
        net_.RelNetThreadMutex();
        ASSERT_GT(left, 0u) << "the socket took everything; nothing was left to write";
    }
};

TEST_F(FullSocketTest, PartialWritesKeepTheOrder) {
    ScriptedPeer peer(16, 4096);
    connectToPeer(peer);
    queueUntilBlocked();
    for (int i = 0; i < kPackets; ++i) {
        auto p = peer.recvPacket();
        ASSERT_TRUE(p) << "packet " << i;
        ASSERT_EQ(p->subCmd, 50);
        ASSERT_EQ(p->body.size(), kBody);
        ASSERT_EQ(p->body[0], i);
        auto want = pattern(kBody, static_cast<uint8_t>(i));
        want[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(p->body, want) << "packet " << i;
    }
    EXPECT_TRUE(receiver_.reasons().empty());
}

TEST_F(FullSocketTest, NothingQueuedReachesTheNextConnection) {
    for (bool serverEnds : {false, true}) {
        SCOPED_TRACE(serverEnds ? "server closes" : "client disconnects");
        ScriptedPeer peer(16, 4096);
        connectToPeer(peer);
        queueUntilBlocked();
        if (serverEnds) {
            const size_t before = receiver_.reasons().size();
            peer.reset();
            ASSERT_TRUE(receiver_.waitDisconnects(before + 1));
        } else {
            net_.disconnectServer();
            peer.close();
        }
        ASSERT_TRUE(net_.waitForConnectionResource(5s));

        receiver_.onConnected = [this] { net_.NetSendData(1, 77, "x", 1); };
        connectToPeer(peer);
        receiver_.onConnected = nullptr;
        auto next = peer.recvPacket();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->subCmd, 77);
        ASSERT_TRUE(net_.awaitFreshStep());
        ASSERT_TRUE(net_.awaitFreshStep());
        EXPECT_TRUE(peer.nothingPending());
        net_.disconnectServer();
        ASSERT_TRUE(net_.waitForConnectionResource(5s));
    }
}

TEST(ServerAddress, DottedTextIsKeptNamesAreResolvedTheRestIsEmpty) {
    const std::string longest(NetEngine::kMaxDottedHost, '1');
    const std::string tooLong = longest + "1";
    const struct {
        const char* host;
        std::string address;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"localhost", "127.0.0.1"},
        {longest.c_str(), longest},
        {tooLong.c_str(), ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetEngine::serverAddress(c.host), c.address) << (c.host ? c.host : "(null)");
    }
}
