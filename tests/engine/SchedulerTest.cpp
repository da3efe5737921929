// Timers: the re-arming rule the game scenes' watchdog and countdown rely on,
// repeat counts, delays, self-unscheduling and the link to the node tree.
#include "EngineTestUtil.h"
#include "engine/Scheduler.h"

namespace {

using enginetest::SceneFixture;
// Checks when timers fire by stepping whole frames of 1/64 s. That fraction is exact in binary, so
// sums such as 16/64 = 0.25 hit their deadline without rounding and the gaps can be compared with
// EXPECT_EQ. Unlike an action, a timer has no extra start frame: 1 s is over after 64 steps. The
// Timers tests go through a node in a running scene; the SchedulerAlone tests call update() on a
// scheduler of their own, with plain addresses as targets.
constexpr float kDt = 1.0f / 64;

struct Timers : SceneFixture {
    // Creates the node at its first use and returns the same one afterwards. node_ holds no
    // reference, the scene does, so a test that removes the node must not call this again.
    eng::Node* node() {
        if (!node_) {
            node_ = eng::Node::create();
            scene->addChild(node_);
        }
        return node_;
    }
    eng::Node* node_ = nullptr;
};

TEST_F(Timers, OneShotArmedAgainKeepsItsRemainingTime) {
    int fired = 0;
    node()->scheduleOnce([&](float) { ++fired; }, 1.0f, "watchdog");
    session.step(32);  // 0.5 s
    // The same key replaces the callback but not the clock: the deadline stays at frame 64, where
    // a new start at frame 32 would move it to 96. The result tells the callbacks apart, 1 for the
    // old and 10 for the new.
    node()->scheduleOnce([&](float) { fired += 10; }, 1.0f, "watchdog");
    session.step(31);
    EXPECT_EQ(fired, 0);
    session.step(1);  // 1 s after the first arming
    EXPECT_EQ(fired, 10) << "the newer callback runs, at the first deadline";
    session.step(128);
    EXPECT_EQ(fired, 10) << "runs once";
}

TEST_F(Timers, OneShotCancelledFirstStartsAfresh) {
    int fired = 0;
    node()->scheduleOnce([&](float) { ++fired; }, 1.0f, "watchdog");
    session.step(32);
    node()->unschedule("watchdog");
    node()->scheduleOnce([&](float) { ++fired; }, 1.0f, "watchdog");
    session.step(63);
    EXPECT_EQ(fired, 0);
    session.step(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, RepeatingTimerStartedAgainKeepsItsRhythm) {
    int fired = 0;
    auto tick = [&](float) { ++fired; };
    // The frame numbers (from 1) of this run at which the timer fired.
    auto run = [&](int frames) {
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            int before = fired;
            session.step();
            if (fired != before)
                at.push_back(i);
        }
        return at;
    };
    node()->schedule(tick, 0.25f, "countdown");
    EXPECT_TRUE(run(8).empty());
    node()->schedule(tick, 0.25f, "countdown");  // half-way: no new start
    // An interval is 16 frames and 8 have passed, so the timer fires after 8 more and then 16
    // later. run() counts from 1 in every call.
    EXPECT_EQ(run(24), (std::vector<int>{8, 24}));

    node()->unschedule("countdown");
    EXPECT_TRUE(run(8).empty());
    node()->schedule(tick, 0.25f, "countdown");
    EXPECT_EQ(run(16), (std::vector<int>{16})) << "cancelled first: a fresh interval";
}

TEST_F(Timers, RepeatCountDelayAndEveryFrame) {
    int repeated = 0, everyFrame = 0;
    std::vector<float> gaps;
    // Arguments after the callback are interval, repeat count, delay and key. The delay stands in
    // for the first interval, so it fires at 0.25, 0.75 and 1.25 s, frames 16, 48 and 80. The
    // callback is given the time since its last run, not the length of the frame.
    node()->schedule(
        [&](float dt) {
            ++repeated;
            gaps.push_back(dt);
        },
        0.5f, 2, 0.25f, "three");
    node()->schedule([&](float) { ++everyFrame; }, "each");
    session.step(256);
    EXPECT_EQ(repeated, 3) << "repeat 2 = three runs";
    EXPECT_EQ(gaps, (std::vector<float>{0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(everyFrame, 256);
}

TEST_F(Timers, CallbackMayUnscheduleItselfAndComeBackWithANewInterval) {
    std::vector<float> seen;
    std::function<void(float)> tick = [&](float dt) {
        seen.push_back(dt);
        if (seen.size() == 1) {
            node()->unschedule("step");
            node()->schedule(tick, 0.5f, "step");
        }
    };
    node()->schedule(tick, 0.25f, "step");
    // 16 frames to the first run, then 64 for two runs at the new interval of 32 frames.
    session.step(16 + 64);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.5f}));
}

TEST_F(Timers, RepeatingCallbackMayArmItsOwnKeyAgain) {
    // A watchdog that re-arms itself replaces the callback that is running;
    // what that callback holds must live until it returns.
    std::vector<std::string> seen;
    auto arm = [&](auto& self, std::string name) -> void {
        node()->schedule(
            [&, name](float) {
                // Arming the key again replaces the closure that is running now. The line after it
                // still reads name, a copy stored in that closure, so the scheduler has to keep
                // the old one until the call is over.
                self(self, name + "+");
                seen.push_back(name);
            },
            0.25f, "watchdog");
    };
    arm(arm, std::string(40, 'w'));  // too long for the small-string buffer
    session.step(16 * 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::string(40, 'w'));
    EXPECT_EQ(seen[2], std::string(40, 'w') + "++");
}

TEST_F(Timers, PauseResumeAndLeavingTheTree) {
    int fired = 0;
    auto* n = node();
    n->schedule([&](float) { ++fired; }, "each");
    n->pause();
    session.step(4);
    EXPECT_EQ(fired, 0);
    n->resume();
    session.step(4);
    EXPECT_EQ(fired, 4);

    // Removal cleans up: the timer is gone, even if the node comes back.
    n->retain();
    n->removeFromParent();
    scene->addChild(n);
    n->release();
    session.step(4);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(n->isScheduled("each"));
}

TEST_F(Timers, NodeOutsideTheTreeWaitsUntilItEnters) {
    int fired = 0;
    eng::RefPtr<eng::Node> n = eng::Node::create();  // kept past the frame's pool
    n->schedule([&](float) { ++fired; }, "each");
    session.step(3);
    EXPECT_EQ(fired, 0);
    // Entering the tree starts the clock: three frames give three runs, and those spent outside
    // are not made up.
    scene->addChild(n.get());
    session.step(3);
    EXPECT_EQ(fired, 3);
}

TEST_F(Timers, NodeRemovedFromItsOwnCallbackIsFreedAfterIt) {
    int fired = 0;
    auto* n = node();
    n->schedule(
        [&, n](float) {
            ++fired;
            n->removeFromParent();
            EXPECT_EQ(n->getParent(), nullptr);  // still alive while its callback runs
        },
        "each");
    session.step(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Timers, PollRunsAtOnceOrAtTheFirstFrameThatFindsItTrue) {
    int done = 0;
    node()->pollUntil([] { return true; }, [&] { ++done; });
    EXPECT_EQ(done, 1) << "tested at once";

    bool ready = false;
    node()->pollUntil([&] { return ready; }, [&] { ++done; }, "wait");
    // The condition is true, yet the key is in use, so this call neither tests it nor replaces the
    // first one; otherwise 100 would be added.
    node()->pollUntil([] { return true; }, [&] { done += 100; }, "wait");  // already polling
    session.step(5);
    EXPECT_EQ(done, 1);
    ready = true;
    session.step(1);
    EXPECT_EQ(done, 2);
    session.step(5);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(node()->isScheduled("wait"));
}

TEST(SchedulerAlone, UpdatesArmedDuringAFrameTakeTheirPlaceByPriority) {
    eng::Scheduler s;
    std::string order;
    int a = 0, b = 0, c = 0;
    s.scheduleUpdate([&](float) { order += 'a'; }, &a, 0);
    s.scheduleUpdate(
        [&](float) {
            order += 'b';
            s.scheduleUpdate([&](float) { order += 'c'; }, &c, -1);
        },
        &b, 1);
    s.update(kDt);
    EXPECT_EQ(order, "ab") << "armed during the frame: runs from the next one";
    order.clear();
    s.update(kDt);
    // Lower numbers run first: c (-1), a (0), b (1). b arms c again in this frame, but under the
    // same target, so c does not run twice.
    EXPECT_EQ(order, "cab");
}

TEST(SchedulerAlone, TargetsThatAreNoNodes) {
    eng::Scheduler s;
    int a = 0, b = 0;
    int targetA = 0, targetB = 0;
    s.schedule([&](float) { ++a; }, &targetA, 0, "x");
    s.schedule([&](float) { ++b; }, &targetB, 0, "x");
    // Update callbacks run before keyed timers in the same frame, so targetB loses its timer
    // before its first run. Key "x" on targetA is untouched, since a timer is known by target and
    // key together.
    s.scheduleUpdate([&](float) { s.unscheduleAllForTarget(&targetB); }, &targetA);
    s.update(kDt);
    s.update(kDt);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0) << "the update callback ran first and removed it";
    s.unscheduleAll();
    s.update(kDt);
    EXPECT_EQ(a, 2);
}

}  // namespace
