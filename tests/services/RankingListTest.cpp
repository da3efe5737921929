// The gold ranking against a web service on loopback: good, empty, short,
// truncated, wrongly typed and huge replies, a refused connection and a server
// that never answers, and a ranking closed before its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "ScreenTestUtil.h"
#include "Services/rankingList.h"
#include "WebAddress.h"
#include "engine/Dictionary.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

// Builds a list of n rows with scores falling by one: rowsJson(2) gives player0 with 1000000 and
// player1 with 999999. A comma precedes every row but the first, so n = 0 gives a valid empty
// list.
std::string rowsJson(int n, int from = 0) {
    std::string body = "[";
    for (int i = 0; i < n; ++i) {
        body += (i ? "," : "") + std::string("{\"NickName\":\"player") + std::to_string(from + i) +
                "\",\"Score\":" + std::to_string(1000000 - i) + "}";
    }
    return body + "]";
}

// The expected text is read from the string file, so a change of wording does not break the tests.
std::string failText() {
    return eng::Dictionary::createWithContentsOfFile("fonts/strings.xml").valueForKey("HttpFail");
}

class RankingListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is shared by the process, and work left by an earlier test would otherwise run
        // in this test's frames.
        eng::MainThreadQueue::instance().clear();
        rankingList::requestTimeout = 3s;
        scene = eng::Scene::create();
        world.run(scene);
    }
    void TearDown() override {
        // The address and the timeout are static, so both are put back for the tests that follow.
        WebAddress::reset();
        rankingList::requestTimeout = 10s;
        eng::MainThreadQueue::instance().clear();
    }

    // A ranking asking the loopback server, answered (or given up) in frames.
    rankingList* openAgainst(int port) {
        // The address is set before the ranking exists, because the ranking sends its request by
        // itself once opened.
        WebAddress::set("http://127.0.0.1:" + std::to_string(port));
        auto* ranking = rankingList::create();
        scene->addChild(ranking, 10, 203);
        return ranking;
    }
    bool answered(rankingList* ranking) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!ranking->answered()) {
            // The limit of 20 seconds is well above the request timeouts used here, so a request
            // that is given up still counts as answered and only a lost one returns false.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            world.session.step();
            std::this_thread::sleep_for(1ms);
        }
        // One more frame draws what the answer changed, since the tests look at drawn texts and
        // pictures.
        world.session.step();
        return true;
    }

    testsupport::ScreenWorld world;
    eng::Scene* scene = nullptr;
};

TEST_F(RankingListTest, RepliesGiveTheirUsableRowsOrTheFailureText) {
    struct Case {
        const char* what;
        std::string body;
        int status;
        int rows;  // -1: the failure text; -2: the loading picture stays
    };
    // Blanks between brackets are a valid empty list, so the size alone can make this reply fail.
    const std::string big(rankingList::kMaxReplyBytes + 10, ' ');
    // In the wrongly typed reply only "ok" is usable. The others have a number as name, a text or
    // a fraction as score, a score above the signed 64-bit range or none at all, and 7 and null
    // are no objects. One bad row costs only itself, while broken syntax fails the whole reply.
    const std::vector<Case> cases = {
        {"fifty", rowsJson(50), 200, 50},
        {"more than fifty", rowsJson(70), 200, 50},
        {"fewer", rowsJson(7), 200, 7},
        {"empty", "[]", 200, 0},
        {"truncated", rowsJson(10).substr(0, 100), 200, -1},
        {"not json", "<html>busy</html>", 200, -1},
        {"an error status with no body", "", 500, -1},
        {"huge", "[" + big + "]", 200, -1},
        {"well formed but 100,000 lists deep", std::string(100000, '[') + std::string(100000, ']'),
         200, -1},
        {"lists nested a few deep are only skipped", "[[[[[[[[[[1]]]]]]]]]]", 200, 0},
        {"json but no list", "{\"NickName\":\"a\",\"Score\":1}", 200, -2},
        {"wrong types skipped",
         "[{\"NickName\":5,\"Score\":1},{\"NickName\":\"a\",\"Score\":\"many\"},"
         "{\"NickName\":\"b\",\"Score\":1.5},{\"NickName\":\"c\",\"Score\":18446744073709551615},"
         "{\"NickName\":\"d\"},7,null,{\"NickName\":\"ok\",\"Score\":-9223372036854775808}]",
         200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LoopbackHttpServer web([&](const std::string&) {
            return testsupport::HttpAnswer{c.status, c.body};
        });
        rankingList* ranking = openAgainst(web.port());
        ASSERT_TRUE(answered(ranking));
        // Exactly one request may arrive, so a failed reply is not asked for again. The assertion
        // also guards the index in the next line.
        ASSERT_EQ(web.targets().size(), 1u);
        EXPECT_EQ(web.targets()[0], rankingList::kPath);
        const bool loading = ranking->getChildByTag(rankingList::kTagLoading) != nullptr;
        if (c.rows == -1) {
            EXPECT_TRUE(ranking->failed());
            EXPECT_FALSE(loading);
            EXPECT_TRUE(world.backend().drewText(failText()));
        } else if (c.rows == -2) {
            EXPECT_TRUE(loading);
            EXPECT_EQ(ranking->table(), nullptr);
        } else {
            EXPECT_FALSE(loading);
            ASSERT_NE(ranking->table(), nullptr);
            EXPECT_EQ(ranking->numberOfCellsInTableView(ranking->table()), c.rows);
        }
        // The ranking is taken away and a frame drawn, so that the next case does not find this
        // one's texts.
        ranking->removeFromParent();
        world.session.step();
    }
}

TEST_F(RankingListTest, RowsShowMedalsThenPlacesAndKeepTheOddScore) {
    // The substr(1) drops the opening bracket of the generated list, which joins the odd row and
    // five ordinary ones into one list of six.
    testsupport::LoopbackHttpServer web([](const std::string&) {
        return testsupport::HttpAnswer{
            200, "[{\"NickName\":\"ok\",\"Score\":-9223372036854775808}," + rowsJson(5).substr(1)};
    });
    rankingList* ranking = openAgainst(web.port());
    ASSERT_TRUE(answered(ranking));
    ASSERT_EQ(ranking->names().size(), 6u);
    EXPECT_EQ(ranking->golds()[0], INT64_MIN);
    // Digits are grouped by four from the right, which leaves 922 in front, and the sign stays.
    EXPECT_TRUE(world.backend().drewText("-922,3372,0368,5477,5808"));
    EXPECT_EQ(world.backend().findPicture("rank/rank1.png").size(), 1u);
    EXPECT_EQ(world.backend().findPicture("rank/rank3.png").size(), 1u);
    // The fourth row shows its place as text, the first three do not.
    bool four = false;
    // The search can also return longer texts that contain a 4, such as "player4", so only an
    // exact match proves the place number.
    for (const auto* t : world.backend().findText("4")) {
        four = four || t->text == "4";
    }
    EXPECT_TRUE(four);
    EXPECT_TRUE(world.backend().drewText("player4"));
}

TEST_F(RankingListTest, DeadServersShowTheFailureWithoutStoppingTheFrames) {
    {
        // Nothing listens on this port, so the connection itself fails.
        rankingList* ranking = openAgainst(testsupport::LoopbackHttpServer::unusedPort());
        ASSERT_TRUE(answered(ranking));
        EXPECT_TRUE(ranking->failed());
        ranking->removeFromParent();
    }
    // The timeout has to be shortened before the ranking opens, since the silent server ends the
    // request in no other way.
    rankingList::requestTimeout = 300ms;
    testsupport::LoopbackHttpServer silent(
        [](const std::string&) -> std::optional<testsupport::HttpAnswer> { return std::nullopt; });
    rankingList* ranking = openAgainst(silent.port());
    // The waiting loop sleeps about 1 ms between frames, so a wait of 300 ms leaves ample room for
    // more than five. A request that blocked the main thread would leave hardly any.
    const uint64_t frames = world.backend().framesRendered();
    ASSERT_TRUE(answered(ranking));
    EXPECT_TRUE(ranking->failed());
    EXPECT_GT(world.backend().framesRendered(), frames + 5);  // frames ran while it waited
}

TEST_F(RankingListTest, ClosedBeforeItsAnswerTheRankingLivesUntilTheAnswerIsHandled) {
    testsupport::LoopbackHttpServer web([](const std::string&) {
        // The delay makes sure the ranking is closed before the reply arrives.
        std::this_thread::sleep_for(200ms);
        return testsupport::HttpAnswer{200, rowsJson(3)};
    });
    // Closing removes the ranking from its scene, and this reference lets the test go on reading
    // it.
    eng::RefPtr<rankingList> watch(openAgainst(web.port()));
    watch->backItemFun();
    EXPECT_EQ(watch->getParent(), nullptr);
    ASSERT_TRUE(answered(watch.get()));
    // The reply is still handled after the closing and fills in its 3 rows, and the client is left
    // with no request pending.
    EXPECT_EQ(watch->names().size(), 3u);
    EXPECT_EQ(eng::HttpClient::getInstance().pendingCount(), 0u);
}

}  // namespace
