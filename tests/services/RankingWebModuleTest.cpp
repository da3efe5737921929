// The gold ranking against kovi-server's own web module on a free loopback
// port: the richest players first, carried and banked gold as the module
// counts them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AccountStore.h"
#include "ScreenTestUtil.h"
#include "Services/rankingList.h"
#include "WebAddress.h"
#include "WebServer.h"
#include "engine/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

// Seeds sixty accounts, serves them over HTTP, then steps the frame loop until the ranking layer
// has its answer. The address is process-wide state, so it is set before the layer exists and
// reset at the end.
TEST(RankingWebModule, ShowsTheModulesTopPlayersInOrder) {
    // The queue is a singleton, so work left by an earlier test could otherwise run here.
    eng::MainThreadQueue::instance().clear();
    kovi::server::AccountStore accounts;
    for (int i = 0; i < 60; ++i) {
        const auto a = accounts.findOrCreateVisitor(
            "machine" + std::to_string(i), "player" + std::to_string(i), std::string(32, 'a'));
        accounts.update(a.userId, [i](kovi::server::Account& acc) {
            // Gold rises with the index, from 1000 for player0 to 60000 for player59, so creation
            // order is the reverse of the expected ranking.
            acc.gold = 1000 * (i + 1);
            return true;
        });
    }
    kovi::server::WebModule web;
    std::string error;
    const int port = web.start(accounts, "127.0.0.1", 0, error);
    ASSERT_GT(port, 0) << error;
    WebAddress::set("http://127.0.0.1:" + std::to_string(port));

    testsupport::ScreenWorld world;
    auto* scene = eng::Scene::create();
    world.run(scene);
    auto* ranking = rankingList::create();
    scene->addChild(ranking, 10, 203);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The deadline turns a missing answer into a failed assertion instead of a hang.
    while (!ranking->answered() && std::chrono::steady_clock::now() < deadline) {
        world.session.step();
        std::this_thread::sleep_for(1ms);
    }
    world.session.step();
    ASSERT_TRUE(ranking->answered());
    EXPECT_FALSE(ranking->failed());
    // Sixty accounts but fifty rows: player59 down to player10, with 11000 gold.
    ASSERT_EQ(ranking->names().size(), 50u);
    EXPECT_EQ(ranking->names().front(), "player59");
    for (size_t i = 1; i < ranking->golds().size(); ++i) {
        EXPECT_GE(ranking->golds()[i - 1], ranking->golds()[i]);
    }
    EXPECT_TRUE(world.backend().drewText("player59"));
    web.stop();
    WebAddress::reset();
}

}  // namespace
