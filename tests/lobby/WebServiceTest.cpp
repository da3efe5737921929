// The web service of kovi-server (gold ranking, award records) through a real
// HTTP client on loopback: in-process against a store the test fills, and as
// the kovi-server program with the lobby's award exchange writing the record.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "AccountStore.h"
#include "LobbyEngine.h"
#include "ServerProcess.h"
#include "WebServer.h"

namespace {

using kovi::server::AccountStore;
using kovi::server::PrizeRecord;
using kovi::server::WebModule;

struct Reply {
    int status = 0;
    std::string body;
    std::string type;
};

Reply get(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto res = client.Get(target.c_str());
    if (!res) {
        return {};
    }
    return {res->status, res->body, res->get_header_value("Content-Type")};
}

std::string rank(int page, int size) {
    return "/WS/PhoneRank.ashx?action=getscorerank&pageindex=" + std::to_string(page) +
           "&pagesize=" + std::to_string(size);
}

std::string records(uint32_t userId, const std::string& pwd) {
    return "/WS/PhoneRank.ashx?action=getrecordexchang&userid=" + std::to_string(userId) +
           "&pwd=" + pwd;
}

class WebService : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        port = web.start(accounts, "127.0.0.1", 0, error);
        ASSERT_GT(port, 0) << error;
    }

    // A visitor with this gold; its user id.
    uint32_t visitor(const std::string& nick, int64_t gold) {
        const auto a = accounts.findOrCreateVisitor("m-" + nick, nick, digest);
        accounts.update(a.userId, [&](kovi::server::Account& x) {
            x.gold = gold;
            return true;
        });
        return a.userId;
    }

    const std::string digest = "0123456789abcdef0123456789abcdef";
    AccountStore accounts;
    WebModule web;
    int port = 0;
};

TEST_F(WebService, RanksByGoldRichestFirstInPages) {
    visitor("poor", 10);
    visitor("\xe7\x8e\xa9\xe5\xae\xb6\xe4\xb8\x80", 5000);  // a CJK nickname
    visitor("rich", 90000);
    visitor("tie \"quoted\"", 5000);

    const Reply r = get(port, rank(1, 50));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.type, "application/json; charset=utf-8");
    // Ties keep the older account first; text is UTF-8, quotes escaped.
    EXPECT_EQ(r.body,
              "[{\"NickName\":\"rich\",\"Score\":90000},"
              "{\"NickName\":\"\xe7\x8e\xa9\xe5\xae\xb6\xe4\xb8\x80\",\"Score\":5000},"
              "{\"NickName\":\"tie \\\"quoted\\\"\",\"Score\":5000},"
              "{\"NickName\":\"poor\",\"Score\":10}]");

    EXPECT_EQ(get(port, rank(2, 3)).body, "[{\"NickName\":\"poor\",\"Score\":10}]");
    EXPECT_EQ(get(port, rank(3, 3)).body, "[]");
}

TEST_F(WebService, CapsThePageSize) {
    for (int i = 0; i < 120; ++i) {
        visitor("p" + std::to_string(i), i);
    }
    rapidjson::Document doc;
    doc.Parse(get(port, rank(1, 100000)).body.c_str());
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(doc.Size(), WebModule::kMaxPageSize);
    EXPECT_EQ(doc[0]["Score"].GetInt64(), 119);
}

TEST_F(WebService, AwardRecordsOnlyForTheRightDigest) {
    const uint32_t id = visitor("winner", 100000);
    const uint32_t other = visitor("other", 100000);
    ASSERT_TRUE(accounts.exchangePrize(id, 5000, {0, "Smart phone", "2026-12-01 10:00:00", 0}));
    ASSERT_TRUE(accounts.exchangePrize(id, 5000,
                                       {0, "\xe9\x87\x91\xe7\x89\x8c", "2026-12-02 11:30:00", 1}));
    ASSERT_TRUE(accounts.exchangePrize(other, 5000, {0, "Gold medal", "2026-12-03 09:00:00", 2}));
    EXPECT_FALSE(accounts.exchangePrize(id, 1000000, {0, "Too dear", "2026-12-04 09:00:00", 0}));

    Reply r = get(port, records(id, digest));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body,
              "[{\"PrizeName\":\"Smart phone\",\"InsertDate\":\"2026-12-01 "
              "10:00:00\",\"PrizeStatus\":0},"
              "{\"PrizeName\":\"\xe9\x87\x91\xe7\x89\x8c\",\"InsertDate\":\"2026-12-02 "
              "11:30:00\",\"PrizeStatus\":1}]");
    EXPECT_EQ(accounts.findByUserId(id)->gold, 90000);

    // A wrong digest, another's digest length, an unknown user: nothing.
    for (const auto& target :
         {records(id, "0123456789abcdef0123456789abcdee"), records(id, digest + "0"),
          records(id, ""), records(999999, digest)}) {
        r = get(port, target);
        EXPECT_EQ(r.status, 200) << target;
        EXPECT_EQ(r.body, "[]") << target;
    }
}

TEST_F(WebService, BadRequestsGet400) {
    const char* const targets[] = {
        "/WS/PhoneRank.ashx",
        "/WS/PhoneRank.ashx?action=nosuchthing",
        "/WS/PhoneRank.ashx?action=getscorerank",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=0&pagesize=50",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=-1&pagesize=50",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1&pagesize=abc",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1&pagesize=0",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=99999999999&pagesize=50",
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1%20&pagesize=50",
        "/WS/PhoneRank.ashx?action=getrecordexchang&userid=12",
        "/WS/PhoneRank.ashx?action=getrecordexchang&pwd=0123",
        "/WS/PhoneRank.ashx?action=getrecordexchang&userid=1x&pwd=0123",
    };
    for (const char* target : targets) {
        EXPECT_EQ(get(port, target).status, 400) << target;
    }
    EXPECT_EQ(get(port, "/WS/Other.ashx?action=getscorerank&pageindex=1&pagesize=5").status, 404);
}

// The program: --web on a port it picks, the lobby's award exchange writes
// the record that the web service then lists.
// More peers than the library has workers send their headers a byte every
// 100 ms (no single read waits long): each is cut at its request's deadline,
// and a request that came after all of them is answered.
TEST_F(WebService, PeersTricklingTheirHeadersCannotHoldTheWorkers) {
    web.setRequestDeadline(std::chrono::milliseconds(400));
    std::string error;
    port = web.start(accounts, "127.0.0.1", 0, error);
    ASSERT_GT(port, 0) << error;
    visitor("rich", 90000);

    constexpr int kTricklers = 40;
    std::atomic<bool> stop{false};
    std::atomic<int> cut{0};
    std::latch started(kTricklers);
    std::vector<std::thread> tricklers;
    for (int i = 0; i < kTricklers; ++i) {
        tricklers.emplace_back([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const std::string head = "GET " + rank(1, 1) + " HTTP/1.1\r\nHost: x\r\nX-Slow: ";
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            started.count_down();
            while (up && !stop) {
                if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) {
                    ++cut;
                    break;
                }
                pollfd p{fd, POLLIN, 0};
                char buf[512];
                if (::poll(&p, 1, 100) == 1 && ::recv(fd, buf, sizeof buf, 0) <= 0) {
                    ++cut;
                    break;
                }
            }
            ::close(fd);
        });
    }
    started.wait();
    const Reply r = get(port, rank(1, 1));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "[{\"NickName\":\"rich\",\"Score\":90000}]");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cut < kTricklers && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    for (auto& t : tricklers) {
        t.join();
    }
    EXPECT_EQ(cut, kTricklers);
}

TEST(WebServiceProgram, ListsThePrizeTheLobbyExchanged) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    ASSERT_TRUE(std::filesystem::exists(probe));
    testsupport::ServerProcess server;
    ASSERT_TRUE(server.start({})) << "kovi-server did not announce its listeners";
    ASSERT_GT(server.webPort(), 0);

    const std::string cmd = probe + " --lobby 127.0.0.1 --port " +
                            std::to_string(server.lobbyPort()) +
                            " --timeout 20 visitor --machine-id web-1 --then exchange:2";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        out += line;
    }
    ASSERT_EQ(::pclose(p), 0) << out;
    const auto at = out.find("\"user_id\":");
    ASSERT_NE(at, std::string::npos) << out;
    const uint32_t userId = static_cast<uint32_t>(std::stoul(out.substr(at + 10)));

    const std::string pwd = defaultVisitorPasswordDigest().toUtf8();
    rapidjson::Document doc;
    doc.Parse(get(server.webPort(), records(userId, pwd)).body.c_str());
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 1u);
    EXPECT_STREQ(doc[0]["PrizeName"].GetString(), "30 yuan phone credit");
    EXPECT_EQ(doc[0]["PrizeStatus"].GetInt(), 0);
    EXPECT_EQ(std::string(doc[0]["InsertDate"].GetString()).size(), 19u);

    doc.Parse(get(server.webPort(), rank(1, 50)).body.c_str());
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 1u);
    EXPECT_EQ(doc[0]["Score"].GetInt64(), AccountStore::kStartGold - 2 * 5000);
}

}  // namespace
