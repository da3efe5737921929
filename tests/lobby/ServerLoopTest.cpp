// The server loop's hold on answers: what a handler sends after making a
// change goes out only once the change is durable, and nothing else waits;
// and its turn end (kovi-server's log lines) comes before the turn's answers.
#include <gtest/gtest.h>

#include <atomic>

#include "RawClient.h"
#include "ServerCore.h"

namespace {

using testsupport::RawClient;

// A journal whose disk the test moves by hand.
class ManualJournal final : public kovi::server::ChangeJournal {
public:
    uint64_t lastChange() const override { return changes; }
    uint64_t lastDurable() const override { return durable; }
    std::atomic<uint64_t> changes{0};
    std::atomic<uint64_t> durable{0};
};

// 1/1 makes a change and answers 1/2; 1/3 only answers 1/4.
class ChangingService final : public kovi::server::Service {
public:
    explicit ChangingService(ManualJournal& j) : journal_(j) {}
    const char* name() const override { return "changing"; }
    bool onPacket(kovi::server::Connection& c, uint16_t mainCmd, uint16_t subCmd,
                  std::span<const uint8_t>) override {
        if (mainCmd == 1 && subCmd == 1) {
            ++journal_.changes;
            c.send(1, 2);
        } else {
            c.send(1, 4);
        }
        return true;
    }

private:
    ManualJournal& journal_;
};

bool answered(RawClient& c, uint16_t sub, int ms) {
    return c.readUntil([&](const PacketStream::Packet& p) { return p.subCmd == sub; }, ms);
}

TEST(ServerLoop, AnAnswerWaitsForItsChangeOnDisk) {
    ManualJournal journal;
    ChangingService service(journal);
    kovi::server::Server server;
    server.holdAnswersFor(&journal);
    std::string error;
    const int port = server.listen("127.0.0.1", 0, &service, &error);
    ASSERT_GT(port, 0) << error;
    server.start();

    RawClient changer(static_cast<unsigned short>(port));
    RawClient other(static_cast<unsigned short>(port));
    changer.validate();
    other.validate();
    changer.packet(1, 1, {});
    // Not on disk: no answer, and a later answer on the same connection waits behind it.
    EXPECT_FALSE(answered(changer, 2, 300));
    changer.packet(1, 3, {});
    EXPECT_FALSE(answered(changer, 4, 200));
    // Another connection's answer that changed nothing does not wait.
    other.packet(1, 3, {});
    EXPECT_TRUE(answered(other, 4, 2000));

    journal.durable = journal.changes.load();
    server.wake();
    EXPECT_TRUE(answered(changer, 2, 2000));
    EXPECT_TRUE(answered(changer, 4, 2000));

    // Durable already when the handler ends: no wait at all.
    journal.durable = journal.changes.load() + 1;
    changer.packet(1, 1, {});
    EXPECT_TRUE(answered(changer, 2, 2000));
    server.stop();
}

}  // namespace

// What the turn's handlers logged is written before their answers go out.
TEST(ServerLoop, TheTurnEndRunsBeforeTheTurnsAnswers) {
    ManualJournal journal;
    ChangingService service(journal);
    kovi::server::Server server;
    std::atomic<uint64_t> seenAtTurnEnd{0};
    server.setTurnEnd([&] { seenAtTurnEnd = journal.changes.load(); });
    std::string error;
    const int port = server.listen("127.0.0.1", 0, &service, &error);
    ASSERT_GT(port, 0) << error;
    server.start();

    RawClient client(static_cast<unsigned short>(port));
    client.validate();
    for (uint64_t i = 1; i <= 3; ++i) {
        client.packet(1, 1, {});
        ASSERT_TRUE(answered(client, 2, 2000));
        EXPECT_EQ(seenAtTurnEnd.load(), i);
    }
    server.stop();
}
