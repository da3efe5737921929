// The local lobby server's own rules: the validation packet first, bad input
// closing only that connection, the accounts file, and the probe on top.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KoviCipher.h"
#include "LobbyFixture.h"
#include "PacketStream.h"
#include "TempDir.h"

namespace {

// A raw client socket speaking the framing by hand.
class RawClient {
public:
    explicit RawClient(unsigned short port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void raw(const std::vector<uint8_t>& bytes) {
        (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void validate() {
        std::vector<uint8_t> v(kKoviValidateSize, 0);
        KoviCipher::getInstance()->tcpValidate(reinterpret_cast<char*>(v.data()));
        raw(v);
    }
    void packet(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
        raw(koviPackPacket(mainCmd, subCmd, body.data(), body.size()));
    }
    // Packets until the server closes or nothing comes for a while; closed()
    // tells which.
    std::vector<PacketStream::Packet> read(int quietMs = 2000) {
        std::vector<PacketStream::Packet> out;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, quietMs) == 1) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            stream_.feed(buf, static_cast<size_t>(n), out);
            quietMs = 200;
        }
        return out;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    PacketStream stream_;
};

using Server = LobbyFixture;

TEST_F(Server, ConnectionWithoutValidationIsClosed) {
    RawClient c(port);
    ASSERT_TRUE(c.connected());
    c.packet(MDM_GP_USER_SERVICE, SUB_GP_QUERY_CHECK_IN, std::vector<uint8_t>(70, 0));
    EXPECT_TRUE(c.read().empty());
    EXPECT_TRUE(c.closed());
}

TEST_F(Server, OnlyTheExactValidationBodyOpensAConnection) {
    const std::string text = KoviCipher::validationText();
    std::vector<uint8_t> good(kKoviValidateSize - kKoviHeaderSize, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        good[2 * i] = static_cast<uint8_t>(text[i]);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        bool opens;
    };
    std::vector<Case> cases = {{"as the client sends it", good, true}};
    cases.push_back({"one character changed", good, false});
    cases.back().body[2] ^= 1;
    cases.push_back({"a high byte set", good, false});
    cases.back().body[1] = 1;
    cases.push_back({"something after the text", good, false});
    cases.back().body.back() = 'x';
    cases.push_back({"one byte short", good, false});
    cases.back().body.pop_back();
    for (const auto& c : cases) {
        RawClient client(port);
        client.packet(0, 2, c.body);
        client.packet(0, 0, {});  // a heartbeat, answered once validated
        const auto got = client.read(c.opens ? 2000 : 500);
        EXPECT_EQ(got.size(), c.opens ? 1u : 0u) << c.name;
        EXPECT_EQ(client.closed(), !c.opens) << c.name;
    }
}

TEST_F(Server, BadInputClosesThatConnectionOnly) {
    RawClient good(port);
    good.validate();
    good.packet(0, 0, {});  // heartbeat, answered
    const auto beat = good.read(2000);
    ASSERT_EQ(beat.size(), 1u);
    EXPECT_EQ(beat[0].mainCmd, 0);

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto pack = [](uint16_t m, uint16_t s, size_t len) {
        const std::vector<uint8_t> body(len, 0);
        return koviPackPacket(m, s, body.data(), body.size());
    };
    const Bad cases[] = {
        {"size field below 8", {1, 0, 4, 0, 0, 0, 0, 0}},
        {"record of the wrong size", pack(MDM_GP_USER_SERVICE, SUB_GP_USER_SAVE_SCORE, 77)},
        {"sign-in of the wrong size", pack(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, 10)},
        {"unknown main command", pack(77, 1, 0)},
    };
    for (const auto& bad : cases) {
        RawClient c(port);
        c.validate();
        c.raw(bad.bytes);
        c.read();
        EXPECT_TRUE(c.closed()) << bad.name;
    }
    // The first connection is still served.
    good.packet(0, 0, {});
    EXPECT_EQ(good.read(2000).size(), 1u);
    EXPECT_FALSE(good.closed());
    EXPECT_TRUE(signIn("after-bad-input"));
}

TEST(AccountStore, SavesAndLoadsItsFileOwnerOnly) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts.json";
    kovi::server::AccountStore a;
    a.setAutosave(file);
    const auto v = a.findOrCreateVisitor("m1", "Phone", "d1");
    ASSERT_TRUE(a.createAccount("bob", "Bobby", "p", "b", 3, 0));
    EXPECT_FALSE(a.createAccount("bob", "x", "p", "b", 0, 0)) << "a taken name";
    ASSERT_TRUE(a.addGold(v.userId, -500));
    // The day's relief payments and the check-in series outlive a restart.
    ASSERT_TRUE(a.update(v.userId, [](kovi::server::Account& acc) {
        acc.reliefDay = 20000;
        acc.reliefCount = 3;
        acc.checkInDays = 4;
        acc.lastCheckInDay = 19999;
        return true;
    }));
    EXPECT_FALSE(a.addGold(v.userId, -1'000'000)) << "gold never goes below zero";
    EXPECT_FALSE(a.addGold(v.userId, INT64_MAX)) << "an overflowing sum is refused";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    kovi::server::AccountStore b;
    std::string error;
    ASSERT_TRUE(b.load(file, &error)) << error;
    EXPECT_EQ(b.size(), 2u);
    const auto back = b.findByMachineId("m1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gold, kovi::server::AccountStore::kStartGold - 500);
    EXPECT_EQ(back->password, "d1");
    EXPECT_EQ(back->reliefDay, 20000);
    EXPECT_EQ(back->reliefCount, 3u);
    EXPECT_EQ(back->checkInDays, 4);
    EXPECT_EQ(back->lastCheckInDay, 19999);
    // New ids continue after the loaded ones.
    const auto next = b.findOrCreateVisitor("m2", "", "d");
    EXPECT_GT(next.userId, b.findByName("bob")->userId);

    std::FILE* f = std::fopen((dir / "broken.json").c_str(), "w");
    std::fputs("{\"accounts\": [{\"nickname\": 1}]}", f);
    std::fclose(f);
    EXPECT_FALSE(b.load(dir / "broken.json", &error));
    EXPECT_EQ(b.size(), 3u) << "a bad file changes nothing";
}

TEST(AccountStore, ABatchSavesTheFileOnceAtItsEnd) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts.json";
    kovi::server::AccountStore store;
    store.setAutosave(file);
    const auto a = store.findOrCreateVisitor("batch-a", "", "d");
    const auto b = store.findOrCreateVisitor("batch-b", "", "d");
    // Every save renames a new file into place: the inode tells one from the next.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    auto savedGold = [&](uint32_t userId) {
        kovi::server::AccountStore back;
        std::string error;
        EXPECT_TRUE(back.load(file, &error)) << error;
        return back.gold(userId).value_or(-1);
    };
    const ino_t before = inode();
    ASSERT_NE(before, ino_t{0});
    {
        const kovi::server::AccountStore::Batch outer(store);
        ASSERT_TRUE(store.addGold(a.userId, 100));
        {
            const kovi::server::AccountStore::Batch inner(store);
            ASSERT_TRUE(store.addGold(b.userId, -100));
        }
        EXPECT_EQ(inode(), before) << "an inner batch leaves the save to the outer one";
        EXPECT_EQ(savedGold(a.userId), kovi::server::AccountStore::kStartGold);
    }
    EXPECT_NE(inode(), before);
    EXPECT_EQ(savedGold(a.userId), kovi::server::AccountStore::kStartGold + 100);
    EXPECT_EQ(savedGold(b.userId), kovi::server::AccountStore::kStartGold - 100);

    // A batch without a change writes nothing; a change after it saves at once.
    const ino_t settled = inode();
    { const kovi::server::AccountStore::Batch idle(store); }
    EXPECT_EQ(inode(), settled);
    ASSERT_TRUE(store.addGold(a.userId, 1));
    EXPECT_EQ(savedGold(a.userId), kovi::server::AccountStore::kStartGold + 101);
}

// kovi-server refuses a bad command line before it binds anything. It runs
// under timeout and on free ports, so a server that starts anyway fails the
// case instead of hanging it.
TEST(ServerCommandLine, BadOptionsAndValuesStopTheServer) {
    const std::string server = std::string(KOVI_BINARY_DIR) + "/tools/kovi-server/kovi-server";
    if (!std::filesystem::exists(server)) {
        GTEST_SKIP() << "kovi-server is not built";
    }
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--game-bet abc", "--game-bet: a number from 1 to 255 expected"},
        {"--game-bet 0", "--game-bet: a number from 1 to 255 expected"},
        {"--game-seed -1", "--game-seed: a number from 0 to 4294967295 expected"},
        {"--game-bet-limit 12x", "--game-bet-limit: a number"},
        {"--lobby nowhere", "is not ADDR:PORT"},
        {"--game-rooms 111=127.0.0.1:0", "is not 108, 109 or 110"},
        {"--game-rooms 110=127.0.0.1:0,127.0.0.1:0", "has no kind left after 110"},
        {"--game-rooms 109=127.0.0.1:0,108=127.0.0.1:0,127.0.0.1:0", "kind 109 is listed twice"},
        {"--no-such-option 1", "unknown option --no-such-option"},
        {"--game-free", "--game-free needs a value"},
    };
    for (const auto& c : cases) {
        const std::string cmd = "timeout 5 " + server +
                                " --lobby 127.0.0.1:0 --game-rooms "
                                "127.0.0.1:0,127.0.0.1:0,127.0.0.1:0 " +
                                c.args + " 2>&1 >/dev/null";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string said;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) {
            said += buf;
        }
        const int raw = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 64) << c.args << ": " << raw;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args << ": " << said;
    }
}

// Runs kovi-probe against the in-process server; its lines and exit status.
struct ProbeRun {
    int status = -1;
    std::vector<std::string> lines;
};

ProbeRun runProbe(unsigned short port, const std::string& args) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    ProbeRun run;
    if (!std::filesystem::exists(probe)) {
        return run;
    }
    const std::string cmd =
        probe + " --lobby 127.0.0.1 --port " + std::to_string(port) + " --timeout 20 " + args;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    char line[4096];
    while (p && std::fgets(line, sizeof line, p)) {
        run.lines.emplace_back(line);
        if (!run.lines.back().empty() && run.lines.back().back() == '\n') {
            run.lines.back().pop_back();
        }
    }
    const int raw = p ? ::pclose(p) : -1;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST_F(Server, ProbeSignsAVisitorInAndRunsServices) {
    auto run = runProbe(port, "visitor --machine-id probe-1 --then deposit:250 --then bank-query");
    if (run.status == -1 && run.lines.empty()) {
        GTEST_SKIP() << "kovi-probe is not built";
    }
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 7u);
    EXPECT_NE(run.lines[0].find("{\"event\":\"logon\",\"accepted\":true,"), std::string::npos);
    EXPECT_EQ(run.lines[1],
              "{\"event\":\"room\",\"kind\":110,\"address\":\"127.0.0.1\",\"port\":9110}");
    EXPECT_EQ(run.lines[4], "{\"event\":\"lists_done\"}");
    EXPECT_NE(run.lines[5].find("\"kind\":5,"), std::string::npos);
    EXPECT_NE(run.lines[6].find("\"bank_gold\":250,"), std::string::npos);

    run = runProbe(port, "visitor --machine-id probe-1 --password wrong");
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0],
              "{\"event\":\"logon\",\"accepted\":false,\"message\":\"The visitor password is "
              "wrong.\"}");

    run = runProbe(1, "visitor --machine-id probe-1");
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], "{\"event\":\"disconnect\",\"reason\":2}");
}

}  // namespace
