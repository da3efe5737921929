// Posts per second through the main-thread queue: four threads post while the
// main thread drains, as the connection threads do during a busy round.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace {

constexpr int kPostsPerThread = 20000;

void PostFromThreadsWhileDraining(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int64_t total = int64_t{threads} * kPostsPerThread;
    eng::MainThreadQueue queue;
    int64_t ran = 0;
    for (auto _ : state) {
        std::atomic<bool> go{false};
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t) {
            posters.emplace_back([&] {
                while (!go.load(std::memory_order_acquire)) {
                }
                for (int i = 0; i < kPostsPerThread; ++i) {
                    queue.post([&ran] { ++ran; });
                }
            });
        }
        const int64_t target = ran + total;
        go.store(true, std::memory_order_release);
        while (ran < target) {
            queue.drain();
        }
        for (auto& p : posters) {
            p.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * total);
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(PostFromThreadsWhileDraining)
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One frame's worth of posts from the main thread itself, drained at once.
void PostAndDrainOnOneThread(benchmark::State& state) {
    eng::MainThreadQueue queue;
    int64_t ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            queue.post([&ran] { ++ran; });
        }
        queue.drain();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(PostAndDrainOnOneThread);

}  // namespace

BENCHMARK_MAIN();
