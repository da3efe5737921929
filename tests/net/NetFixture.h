#pragma once
// A NetEngine with a recording receiver, a manual clock and a loopback peer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetEngine.h"
#include "ScriptedPeer.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace kovitest {

struct Received {
    int mainCmd;
    int subCmd;
    std::vector<uint8_t> body;
};

// Records every event; tests wait on it instead of sleeping.
class RecordingReceiver : public NetEngineDelegate {
public:
    void onServerConnected() override {
        {
            std::lock_guard lock(mutex_);
            ++connected_;
        }
        if (onConnected) {
            onConnected();
        }
        cv_.notify_all();
    }
    void onServerDisconnected(ENUM_DISC_REASON reason) override {
        {
            std::lock_guard lock(mutex_);
            reasons_.push_back(reason);
        }
        cv_.notify_all();
    }
    void onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) override {
        std::unique_ptr<char[]> owned(body);
        {
            std::lock_guard lock(mutex_);
            messages_.push_back({mainCmd, subCmd, std::vector<uint8_t>(body, body + length)});
        }
        if (onMessage) {
            onMessage(mainCmd, subCmd);
        }
        cv_.notify_all();
    }

    bool waitConnected(int count = 1) {
        return waitFor([&] { return connected_ >= count; });
    }
    bool waitDisconnects(size_t count = 1) {
        return waitFor([&] { return reasons_.size() >= count; });
    }
    bool waitMessages(size_t count) {
        return waitFor([&] { return messages_.size() >= count; });
    }
    std::vector<ENUM_DISC_REASON> reasons() {
        std::lock_guard lock(mutex_);
        return reasons_;
    }
    std::vector<Received> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    int connectedCount() {
        std::lock_guard lock(mutex_);
        return connected_;
    }

    // Run on the connection thread inside the events (net-thread mutex held).
    std::function<void()> onConnected;
    std::function<void(int, int)> onMessage;

private:
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 5s, pred);
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    int connected_ = 0;
    std::vector<ENUM_DISC_REASON> reasons_;
    std::vector<Received> messages_;
};

class NetFixture : public ::testing::Test {
protected:
    NetFixture() : scopedClock_(clock_) {
        net_.registDelegate(&receiver_);
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard lock(logMutex_);
            logLines_.push_back(tag + ": " + text);
        });
    }
    ~NetFixture() override {
        net_.disconnectServer();
        net_.waitForConnectionResource(5s);
        eng::setLogSink({});
    }

    // Connects to the peer and reads the validation packet.
    void connectToPeer(ScriptedPeer& peer) {
        const int before = receiver_.connectedCount();
        ASSERT_TRUE(net_.connectServer(peer.host(), peer.port()));
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(receiver_.waitConnected(before + 1));
        ASSERT_TRUE(peer.expectValidation());
    }
    // Connects with a receiver of the test's own (the fixture's returns afterwards).
    void connectWith(RecordingReceiver& receiver, ScriptedPeer& peer) {
        net_.registDelegate(&receiver);
        ASSERT_TRUE(net_.connectServer(peer.host(), peer.port()));
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(receiver.waitConnected());
        // Read it, or the peer's close would become a reset.
        ASSERT_TRUE(peer.expectValidation());
    }
    // Queues a packet as a thread other than the connection thread does.
    void sendFromMain(int mainCmd, int subCmd, const std::vector<uint8_t>& body) {
        net_.GetNetThreadMutex();
        net_.NetSendData(mainCmd, subCmd, body.data(), static_cast<int>(body.size()));
        net_.RelNetThreadMutex();
    }
    void advance(std::chrono::nanoseconds d) {
        clock_.advance(d);
        ASSERT_TRUE(net_.awaitFreshStep());
    }
    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex_);
        return logLines_;
    }

    eng::ManualClock clock_{std::chrono::hours(1)};
    eng::ScopedClock scopedClock_;
    RecordingReceiver receiver_;
    NetEngine net_;
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
};

}  // namespace kovitest
