// Cipher throughput, per kernel, against a memory-speed copy of the same sizes, and loopback
// latency of the transport in both directions (p50 and p99 as counters, in µs).
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/ScriptedPeer.h"
#include "BenchSupport.h"
#include "KoviCipher.h"
#include "NetEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The memory-speed baseline: 64-byte aligned buffers (see CopyBuffers).
void BM_Memcpy(benchmark::State& state) {
    kovibench::CopyBuffers b(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::memcpy(b.dst, b.src, b.n);
        benchmark::DoNotOptimize(b.dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.n));
}

// The same copy between two std::vector buffers, which are rarely mutually
// aligned: on CPUs where glibc's `rep movsb` is slow for such pairs this is
// far below memory speed, so it is shown only to explain older figures.
void BM_MemcpyUnalignedVectors(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<char> src(n, 'a'), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Enciphers or deciphers the same buffer over and over, on the path the
// cipher chose for this CPU.
template <bool Encrypt>
void BM_Cipher(benchmark::State& state) {
    kovibench::CopyBuffers b(static_cast<size_t>(state.range(0)));
    KoviCipher* c = KoviCipher::getInstance();
    const int n = static_cast<int>(b.n);
    for (auto _ : state) {
        if constexpr (Encrypt) {
            c->encryptBuffer(b.src, n);
        } else {
            c->decryptBuffer(b.src, 0, n);
        }
        benchmark::DoNotOptimize(b.src);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.n));
    state.SetLabel(koviSubstituteName(koviSubstituteChosen()));
}

// One substitution kernel by name, side by side with the others.
void BM_Substitute(benchmark::State& state, KoviSubstitutePath path) {
    if (!koviSubstituteAvailable(path)) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    kovibench::CopyBuffers b(static_cast<size_t>(state.range(0)));
    auto* p = reinterpret_cast<uint8_t*>(b.src);
    for (auto _ : state) {
        benchmark::DoNotOptimize(koviSubstitute(path, p, b.n, KoviCipher::sendMap()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.n));
}

BENCHMARK(BM_Memcpy)->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK(BM_MemcpyUnalignedVectors)->Arg(4096)->Arg(65535);
BENCHMARK(BM_Cipher<true>)->Name("BM_Encrypt")->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK(BM_Cipher<false>)->Name("BM_Decrypt")->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK_CAPTURE(BM_Substitute, scalar, KoviSubstitutePath::Scalar)
    ->Arg(256)
    ->Arg(4096)
    ->Arg(65535);
BENCHMARK_CAPTURE(BM_Substitute, avx2, KoviSubstitutePath::Avx2)->Arg(256)->Arg(4096)->Arg(65535);
BENCHMARK_CAPTURE(BM_Substitute, avx512vbmi, KoviSubstitutePath::Vbmi)
    ->Arg(256)
    ->Arg(4096)
    ->Arg(65535);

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

// Counts packets and nothing else, so the flood is limited by the transport.
class CountingReceiver : public NetEngineDelegate {
public:
    void onServerConnected() override { connected.store(true); }
    void onServerDisconnected(ENUM_DISC_REASON) override {}
    void onServerMessageReceived(int, int, char* body, int) override {
        delete[] body;
        count.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<bool> connected{false};
    std::atomic<uint64_t> count{0};
};

// The player's queued send while the server streams small packets as fast as
// loopback carries them: the time the main thread waits for the net-thread
// mutex and the time until the server has the packet.
void BM_QueuedSendUnderInboundFlood(benchmark::State& state) {
    kovitest::ScriptedPeer peer;
    CountingReceiver receiver;
    NetEngine net;
    net.registDelegate(&receiver);
    net.connectServer(peer.host(), peer.port());
    peer.accept();
    peer.expectValidation();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<uint8_t> chunk;
        const auto packet = kovitest::ScriptedPeer::pack(100, 3, std::vector<uint8_t>(16, 3));
        for (int i = 0; i < 2000; ++i) {
            chunk.insert(chunk.end(), packet.begin(), packet.end());
        }
        // Bounded: at most 30 s of streaming.
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!stop.load() && Clock::now() < end && peer.sendRaw(chunk)) {
        }
    });
    while (receiver.count.load() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<uint8_t> body(64, 2);
    std::vector<double> us, blocked, sendCall;
    int lost = 0;
    const uint64_t before = receiver.count.load();
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto queued = Clock::now();
        net.GetNetThreadMutex();
        const auto got = Clock::now();
        net.NetSendData(100, 2, body.data(), static_cast<int>(body.size()));
        net.RelNetThreadMutex();
        sendCall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - got).count());
        blocked.push_back(std::chrono::duration<double, std::micro>(got - queued).count());
        if (!peer.recvPacket(std::chrono::seconds(5))) {
            ++lost;
            continue;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - queued).count());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double inbound = static_cast<double>(receiver.count.load() - before) / seconds;
    stop.store(true);
    net.disconnectServer();
    net.waitForConnectionResource(std::chrono::seconds(5));
    ::shutdown(peer.clientFd(), SHUT_RDWR);
    writer.join();
    reportPercentiles(state, us);
    std::sort(blocked.begin(), blocked.end());
    if (!blocked.empty()) {
        state.counters["blocked_p50_us"] = blocked[blocked.size() / 2];
        std::sort(sendCall.begin(), sendCall.end());
        state.counters["sendcall_p50_us"] = sendCall[sendCall.size() / 2];
        state.counters["blocked_p99_us"] = blocked[blocked.size() * 99 / 100];
        state.counters["blocked_max_us"] = blocked.back();
    }
    state.counters["inbound_per_s"] = inbound;
    state.counters["lost"] = lost;
}

BENCHMARK(BM_LoopbackServerToReceiver)->Iterations(5000)->UseRealTime();
BENCHMARK(BM_QueuedSendUnderInboundFlood)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_LoopbackQueuedSendToServer)->Iterations(5000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
