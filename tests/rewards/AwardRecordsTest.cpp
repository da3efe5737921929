// The record of claims against a loopback web server: good, empty, truncated,
// wrongly typed and misshapen replies, an error status and a dead server.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LobbyAddress.h"
#include "LoopbackHttpServer.h"
#include "Rewards/GetAward.h"
#include "Rewards/GetAwardRecord.h"
#include "Rewards/RewardKit.h"
#include "RewardsFixture.h"
#include "WebAddress.h"
#include "WebServer.h"
#include "engine/HttpClient.h"
#include "engine/SettingsStore.h"
#include "engine/TableView.h"

namespace {

using rewardstest::RewardsFixture;
using testsupport::HttpAnswer;
using testsupport::LoopbackHttpServer;

class AwardRecords : public RewardsFixture {
protected:
    void TearDown() override {
        WebAddress::reset();
        RewardsFixture::TearDown();
    }

    // Opens the screen against `server` and waits for the reply to be read.
    GetAwardRecord* open(const LoopbackHttpServer& server) {
        WebAddress::set(server.url(""));
        return open();
    }
    GetAwardRecord* open() {
        world.run(GetAwardRecord::createScene());
        auto* screen = shelltest::runningScreen<GetAwardRecord>();
        EXPECT_TRUE(stepUntil([&] { return !screen->loading(); }));
        return screen;
    }
    std::string message(GetAwardRecord* screen) {
        return labelText(screen->getChildByTag(GetAwardRecord::kTagMessage));
    }
    // The four texts of row i.
    std::vector<std::string> row(GetAwardRecord* screen, long i) {
        std::vector<std::string> texts;
        eng::TableViewCell* cell = screen->table()->cellAtIndex(i);
        if (cell == nullptr) {
            return texts;
        }
        for (eng::Node* child : cell->getChildren()) {
            if (auto* label = dynamic_cast<eng::Label*>(child)) {
                texts.push_back(label->getString());
            }
        }
        return texts;
    }
};

TEST_F(AwardRecords, RepliesAreReadWithEveryMembersTypeChecked) {
    signIn();
    const std::string kNone = "<no label>";
    struct Case {
        const char* what;
        int status;
        std::string body;
        int rows;             // -1: no table
        const char* message;  // key of the text shown, or nullptr
    };
    const std::string good = R"([{"PrizeName":"Phone","InsertDate":"2026-12-01","PrizeStatus":0},)"
                             R"({"PrizeName":"Medal","PrizeStatus":1},)"
                             R"({"PrizeName":"Tablet","InsertDate":"2026-12-03","PrizeStatus":1}])";
    const Case cases[] = {
        {"three, one without a date", 200, good, 2, nullptr},
        {"an empty list in two bytes", 200, "[]", -1, "getawardRecord"},
        {"any two bytes", 200, "{}", -1, "getawardRecord"},
        {"an empty list in three bytes", 200, "[ ]", 0, nullptr},
        {"truncated", 200, good.substr(0, 40), -1, "HttpFail"},
        {"wrongly typed members", 200,
         R"([{"PrizeName":5,"InsertDate":"d","PrizeStatus":0},)"
         R"({"PrizeName":"a","InsertDate":"d","PrizeStatus":"1"},)"
         R"({"PrizeName":"b","InsertDate":"d","PrizeStatus":1.5},)"
         R"({"PrizeName":"c","InsertDate":["d"],"PrizeStatus":1},)"
         R"({"PrizeName":"e","InsertDate":"d","PrizeStatus":4294967296},)"
         R"({"PrizeName":"f","InsertDate":"d","PrizeStatus":-3}])",
         1, nullptr},
        {"elements that are no objects", 200, R"([1,"x",null,[]])", 0, nullptr},
        {"an object, not a list", 200, R"({"PrizeName":"a","InsertDate":"d","PrizeStatus":0})", -1,
         "HttpFail"},
        {"a number", 200, "12345", -1, "HttpFail"},
        {"well formed but 100,000 lists deep", 200,
         std::string(100000, '[') + std::string(100000, ']'), -1, "HttpFail"},
        {"a list with trailing bytes", 200, "[] []", -1, "HttpFail"},
        {"an error status with a list", 500, "[]", -1, "HttpFail"},
        {"an empty body", 200, "", -1, "HttpFail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&](const std::string&) {
            return HttpAnswer{c.status, c.body, "application/json"};
        });
        GetAwardRecord* screen = open(server);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->table() == nullptr, c.rows < 0);
        if (c.rows >= 0) {
            EXPECT_EQ(screen->count(), c.rows);
            EXPECT_EQ(screen->numberOfCellsInTableView(screen->table()), c.rows);
        }
        EXPECT_EQ(message(screen), c.message ? shell::stringsText(c.message) : kNone);
        EXPECT_EQ(eng::Director::getInstance()->getEventDispatcher().isEnabled(), true);
    }
}

TEST_F(AwardRecords, RowsAreNumberedOverValidRecordsWithTheirStatusTexts) {
    signIn();
    LoopbackHttpServer server([](const std::string&) {
        return HttpAnswer{200, R"([{"PrizeName":"A","InsertDate":"d1","PrizeStatus":0},)"
                               R"({"PrizeName":"skip","PrizeStatus":0},)"
                               R"({"PrizeName":"B","InsertDate":"d2","PrizeStatus":1},)"
                               R"({"PrizeName":"C","InsertDate":"d3","PrizeStatus":2},)"
                               R"({"PrizeName":"D","InsertDate":"d4","PrizeStatus":7}])"};
    });
    GetAwardRecord* screen = open(server);
    ASSERT_NE(screen->table(), nullptr);
    using rewards::rewardText;
    EXPECT_EQ(row(screen, 0), (std::vector<std::string>{"1", "A", rewardText("status_1"), "d1"}));
    EXPECT_EQ(row(screen, 1), (std::vector<std::string>{"2", "B", rewardText("status_2"), "d2"}));
    EXPECT_EQ(row(screen, 2), (std::vector<std::string>{"3", "C", rewardText("status_3"), "d3"}));
    EXPECT_EQ(row(screen, 3), (std::vector<std::string>{"4", "D", rewardText("status_3"), "d4"}));
}

TEST_F(AwardRecords, TheRequestCarriesTheKeptDigestOfTheKindOfSignIn) {
    signIn();
    LoopbackHttpServer server([](const std::string&) { return HttpAnswer{200, "[]"}; });
    auto& store = eng::SettingsStore::instance();
    const std::string visitor = shelltest::asciiDigest("visitor-pw");
    const std::string account = shelltest::asciiDigest("account-pw");
    store.setString("VisitorPasswordASCII", visitor);
    store.setString("UserPasswordASCII", account);
    const std::string prefix =
        "/WS/PhoneRank.ashx?action=getrecordexchang&userid=" + std::to_string(userId) + "&pwd=";

    store.setBool("UserOrVisitorSinin", false);
    open(server);
    store.setBool("UserOrVisitorSinin", true);
    open(server);
    ASSERT_EQ(server.targets().size(), 2u);
    EXPECT_EQ(server.targets()[0], prefix + visitor);
    EXPECT_EQ(server.targets()[1], prefix + account);

    // A kept digest that is not 32 lower-case hexadecimal digits goes nowhere.
    for (const std::string& bad : {std::string("ABCDEF"), std::string(32, 'A'),
                                   visitor.substr(0, 31) + "&", std::string()}) {
        store.setString("UserPasswordASCII", bad);
        GetAwardRecord* screen = open(server);
        EXPECT_EQ(message(screen), shell::stringsText("HttpFail"));
    }
    EXPECT_EQ(server.targets().size(), 2u);
}

TEST_F(AwardRecords, ADeadServerShowsTheFailureTextAndBackReturnsToTheShop) {
    signIn();
    WebAddress::set("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()));
    GetAwardRecord* screen = open();
    EXPECT_EQ(message(screen), shell::stringsText("HttpFail"));
    back();
    world.session.step();
    EXPECT_NE(shelltest::runningScreen<GetAward>(), nullptr);
}

TEST_F(AwardRecords, LeavingBeforeTheReplyKeepsTheScreenAliveForItAndChangesNothing) {
    signIn();
    auto server = std::make_unique<LoopbackHttpServer>(
        [](const std::string&) -> std::optional<HttpAnswer> { return std::nullopt; });
    WebAddress::set(server->url(""));
    world.run(GetAwardRecord::createScene());
    auto* screen = shelltest::runningScreen<GetAwardRecord>();
    ASSERT_TRUE(screen->loading());
    back();
    world.session.step();
    EXPECT_NE(shelltest::runningScreen<GetAward>(), nullptr);
    // The request alone keeps the screen; its failed answer finds it gone
    // from the screen and changes nothing there.
    EXPECT_FALSE(screen->isRunning());
    server.reset();
    ASSERT_TRUE(stepUntil([] { return eng::HttpClient::getInstance().pendingCount() == 0; }));
    EXPECT_NE(shelltest::runningScreen<GetAward>(), nullptr);
}

TEST_F(AwardRecords, APrizeExchangedInTheLobbyIsListedByTheWebService) {
    signIn();
    accounts.update(userId, [](kovi::server::Account& a) {
        a.bankGold = 60000000;  // prizes 2 and 9 are paid from the bank
        return true;
    });
    kovi::server::WebModule web;
    std::string error;
    const int webPort = web.start(accounts, "127.0.0.1", 0, error);
    ASSERT_GT(webPort, 0) << error;
    WebAddress::set("http://127.0.0.1:" + std::to_string(webPort));

    // None yet: the service's empty list.
    GetAwardRecord* screen = open();
    EXPECT_EQ(message(screen), shell::stringsText("getawardRecord"));

    auto* lobby = LobbyEngine::getInstance();
    std::vector<CMD_GP_UserServiceRsp> answers;
    lobby->registUserServiceCallback([&](CMD_GP_UserServiceRsp r) { answers.push_back(r); });
    for (uint16_t prize : {2, 9}) {
        CMD_GP_ExchangeShop req;
        req.awardId = prize;
        req.userId = userId;
        lobby->getPasswordUniCode(req.password.data);
        const size_t before = answers.size();
        ASSERT_TRUE(lobby->exchangeShop(req, LobbyAddress::host(), LobbyAddress::port()));
        ASSERT_TRUE(stepUntil([&] { return answers.size() > before; }));
        ASSERT_EQ(answers.back().kind, USER_SERVICE_EXCHANGE_SHOP);
        ASSERT_TRUE(transportFree());
    }
    lobby->registUserServiceCallback({});

    screen = open();
    ASSERT_NE(screen->table(), nullptr);
    ASSERT_EQ(screen->count(), 2);
    std::set<std::string> names;
    for (long i = 0; i < 2; ++i) {
        const auto texts = row(screen, i);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], std::to_string(i + 1));
        names.insert(texts[1]);
        EXPECT_EQ(texts[2], rewards::rewardText("status_1"));
        EXPECT_EQ(texts[3].size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
    }
    EXPECT_EQ(names, (std::set<std::string>{"30 yuan phone credit", "Flagship phone"}));
    web.stop();
}

}  // namespace
