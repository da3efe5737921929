// A full visitor sign-in against the local lobby server on loopback: from the
// request (connect) to the end of lists on the main thread. Median and p99 as
// counters, in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "AccountStore.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "Modules.h"
#include "NetEngine.h"
#include "ServerCore.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_VisitorSignIn(benchmark::State& state) {
    eng::setLogLevel(eng::LogLevel::Error);
    kovi::server::AccountStore accounts;
    kovi::server::RoomDirectory rooms;
    rooms.set({{108, "127.0.0.1", 8301}, {109, "127.0.0.1", 8302}, {110, "127.0.0.1", 8303}});
    kovi::server::LobbyService service(accounts, rooms);
    kovi::server::Server server;
    const int port = server.listen("127.0.0.1", 0, &service, nullptr);
    if (port <= 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    server.start();

    LobbyEngine lobby;
    NetEngine net;
    lobby.registNetEngine(&net);
    bool done = false;
    lobby.registListFinCallback([&] { done = true; });
    lobby.registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, "bench-phone", "uuid", "bench-machine", 0,
                            defaultVisitorPasswordDigest());
    auto& queue = eng::MainThreadQueue::instance();
    std::vector<double> ms;
    for (auto _ : state) {
        done = false;
        const auto start = Clock::now();
        if (!lobby.vistorRegist(req, "127.0.0.1", static_cast<unsigned short>(port))) {
            state.SkipWithError("request not started");
            break;
        }
        while (!done) {
            if (queue.drain() == 0) {
                std::this_thread::yield();
            }
        }
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000);
        state.PauseTiming();
        net.waitForConnectionResource(std::chrono::seconds(5));
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    net.waitForConnectionResource(std::chrono::seconds(5));
    server.stop();
}
BENCHMARK(BM_VisitorSignIn)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
