// Bet-placed messages as a crowded room sends them, from a loopback socket
// through the betting-game client to its main-thread callback: messages per
// second for a burst, and the delay from the server's send to the callback
// (p50 and p99, in µs) under a steady flood.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "../support/ScriptedPeer.h"
#include "Game/ZarnikGameRoom.h"
#include "NetEngine.h"
#include "engine/MainThreadQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point kEpoch = Clock::now();

int64_t sinceEpochNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - kEpoch).count();
}

// A connected room with a peer that plays the game server.
struct Room {
    kovitest::ScriptedPeer peer;
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    std::vector<int64_t> delays;  // ns, one per bet seen on the main thread

    bool open() {
        room->registNetEngine(NetEngine::getInstance());
        room->registSubPlaceJettonCallback(
            [this](CMD_S_PlaceJetton bet) { delays.push_back(sinceEpochNs() - bet.jettonScore); });
        if (!room->connect("127.0.0.1", peer.port()) || !peer.accept() ||
            !peer.expectValidation()) {
            return false;
        }
        return drainUntil([this] { return room->GetRoomState() == GameRoom::ROOM_CONNECTED; });
    }
    ~Room() {
        room->disconnect();
        NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(5));
        eng::MainThreadQueue::instance().clear();
        ZarnikGameRoom::destroyInstance();
    }

    template <typename Done>
    bool drainUntil(Done done) {
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (!done()) {
            eng::MainThreadQueue::instance().drain();
            if (Clock::now() > limit) {
                return false;
            }
        }
        return true;
    }

    // `count` bets, each stamped with its send time in the amount field.
    std::vector<uint8_t> bets(int count, int first) {
        std::vector<uint8_t> wire;
        for (int i = 0; i < count; ++i) {
            CMD_S_PlaceJetton bet{static_cast<uint8_t>(1 + (first + i) % 8), 0,
                                  static_cast<uint16_t>(i % 100), sinceEpochNs()};
            const auto body = rec::encode(bet);
            const auto packet =
                koviPackPacket(MDM_GF_GAME, SUB_S_PLACE_JETTON, body.data(), body.size());
            wire.insert(wire.end(), packet.begin(), packet.end());
        }
        return wire;
    }
    // A game free empties the totals, which the stamps would otherwise overflow.
    void resetTotals() {
        const uint8_t seconds = 5;
        peer.sendPacket(MDM_GF_GAME, SUB_S_GAME_FREE, {seconds});
    }
};

void reportDelays(benchmark::State& state, std::vector<int64_t>& delays) {
    if (delays.empty()) {
        return;
    }
    std::sort(delays.begin(), delays.end());
    auto at = [&](double q) {
        return static_cast<double>(delays[static_cast<size_t>(q * (delays.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

// A burst of bets written at once: how fast the client works through them.
void BM_BetFloodBurst(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Room r;
    if (!r.open()) {
        state.SkipWithError("no connection");
        return;
    }
    int64_t total = 0;
    for (auto _ : state) {
        r.resetTotals();
        r.delays.clear();
        const auto wire = r.bets(n, 0);
        r.peer.sendRaw(wire);
        if (!r.drainUntil([&] { return r.delays.size() >= static_cast<size_t>(n); })) {
            state.SkipWithError("bets lost");
            return;
        }
        total += n;
    }
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

// A steady flood of `rate` bets per second in 1 ms slices, the main thread
// draining as fast as it can: the delay each bet waits.
void BM_BetFloodDelay(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int perSlice = std::max(1, rate / 1000);
    Room r;
    if (!r.open()) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<int64_t> all;
    for (auto _ : state) {
        r.resetTotals();
        r.delays.clear();
        constexpr int kSlices = 500;
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            auto next = Clock::now();
            for (int s = 0; s < kSlices; ++s) {
                r.peer.sendRaw(r.bets(perSlice, s));
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
            sent = true;
        });
        const size_t want = static_cast<size_t>(perSlice) * kSlices;
        const bool ok = r.drainUntil([&] { return sent && r.delays.size() >= want; });
        sender.join();
        if (!ok) {
            state.SkipWithError("bets lost");
            return;
        }
        all.insert(all.end(), r.delays.begin(), r.delays.end());
    }
    reportDelays(state, all);
}

BENCHMARK(BM_BetFloodBurst)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BetFloodDelay)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
