// Cipher throughput against memcpy of the same buffers, and loopback latency
// of the transport in both directions (p50 and p99 as counters, in µs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/ScriptedPeer.h"
#include "KoviCipher.h"
#include "NetEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_Memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<char> src(n, 'a'), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Enciphers or deciphers the same buffer over and over.
template <bool Encrypt>
void BM_Cipher(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<char> buf(n, 'a');
    KoviCipher* c = KoviCipher::getInstance();
    for (auto _ : state) {
        if constexpr (Encrypt) {
            c->encryptBuffer(buf.data(), static_cast<int>(n));
        } else {
            c->decryptBuffer(buf.data(), 0, static_cast<int>(n));
        }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(BM_Memcpy)->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK(BM_Cipher<true>)->Name("BM_Encrypt")->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK(BM_Cipher<false>)->Name("BM_Decrypt")->Arg(256)->Arg(4096)->Arg(65535);

// Notes when each packet reaches the receiver.
class TimingReceiver : public NetEngineDelegate {
public:
    void onServerConnected() override {
        std::lock_guard lock(mutex_);
        connected_ = true;
        cv_.notify_all();
    }
    void onServerDisconnected(ENUM_DISC_REASON) override {}
    void onServerMessageReceived(int, int, char* body, int) override {
        delete[] body;
        std::lock_guard lock(mutex_);
        arrived_ = Clock::now();
        ++count_;
        cv_.notify_all();
    }
    void waitConnected() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return connected_; });
    }
    Clock::time_point waitCount(int n) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return count_ >= n; });
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool connected_ = false;
    int count_ = 0;
    Clock::time_point arrived_;
};

void reportPercentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) {
        return;
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
}

struct Link {
    kovitest::ScriptedPeer peer;
    TimingReceiver receiver;
    NetEngine net;
    Link() {
        net.registDelegate(&receiver);
        net.connectServer(peer.host(), peer.port());
        peer.accept();
        receiver.waitConnected();
        peer.expectValidation();
    }
    ~Link() {
        net.disconnectServer();
        net.waitForConnectionResource(std::chrono::seconds(5));
    }
};

// Server send to the receiver's callback.
void BM_LoopbackServerToReceiver(benchmark::State& state) {
    Link link;
    const auto packet = kovitest::ScriptedPeer::pack(100, 1, std::vector<uint8_t>(64, 1));
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        const auto sent = Clock::now();
        link.peer.sendRaw(packet);
        const auto got = link.receiver.waitCount(++n);
        us.push_back(std::chrono::duration<double, std::micro>(got - sent).count());
        // Idle a little so each sample meets a waiting thread, as a real server would.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    reportPercentiles(state, us);
}

// A queued send to the server's receipt.
void BM_LoopbackQueuedSendToServer(benchmark::State& state) {
    Link link;
    const std::vector<uint8_t> body(64, 2);
    std::vector<double> us;
    for (auto _ : state) {
        const auto queued = Clock::now();
        link.net.GetNetThreadMutex();
        link.net.NetSendData(100, 2, body.data(), static_cast<int>(body.size()));
        link.net.RelNetThreadMutex();
        link.peer.recvPacket();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - queued).count());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    reportPercentiles(state, us);
}

BENCHMARK(BM_LoopbackServerToReceiver)->Iterations(5000)->UseRealTime();
BENCHMARK(BM_LoopbackQueuedSendToServer)->Iterations(5000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
