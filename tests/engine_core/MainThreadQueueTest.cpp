/*
 * Checks that tasks posted from several threads run in each poster's order without loss, and that
 * a task posted during a drain waits for the next one. Both tests rely on drain() returning the
 * number of tasks it ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace {

TEST(MainThreadQueue, KeepsEachThreadsOrderAndLosesNothing) {
    eng::MainThreadQueue queue;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The threads spin until all are started, so their posts overlap with each other and
            // with the drains below.
            while (!go.load()) {
            }
            for (int i = 0; i < kPerThread; ++i) {
                // The vectors need no lock, because the tasks run on the one thread that drains.
                queue.post([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    go = true;
    size_t ran = 0;
    while (ran < size_t{kThreads} * kPerThread) {
        ran += queue.drain();
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(queue.drain(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t{kPerThread});
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(seen[t][i], i);
        }
    }
}

TEST(MainThreadQueue, PostedWhileDrainingRunsNextFrame) {
    eng::MainThreadQueue queue;
    int order = 0;
    int first = -1, second = -1;
    queue.post([&] {
        first = order++;
        queue.post([&] { second = order++; });
    });
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(second, 1);
}

}  // namespace
