#pragma once
// The connection state machine under NetEngine: one connection at a time, a
// thread of its own per connection, a send queue, heartbeats and time-outs.
// It moves bytes and knows nothing of packets.
//
// Threads and locks:
// - The connection thread steps the machine at most 50 ms apart (sooner when
//   the socket is readable or a buffer is queued) and holds the net-thread
//   mutex for the whole of each step, so every event below runs on the
//   connection thread with that mutex held. A step reads at most
//   kReadPassBudget buffers (only one while a send is queued or another
//   thread waits in GetNetThreadMutex), then writes, so under an endless
//   inbound stream the mutex is still released between steps; a waiting
//   thread is let in before the next step starts.
// - Lock order: net-thread mutex first, then the lobby or game-room mutex,
//   then the innermost ones (NetLog, BackGroundLock). The net-thread mutex is
//   recursive, so a handler may call operations that take it again.
// - The connection-resource mutex guards only the resource flag and is never
//   held together with another lock; connect() never takes the net-thread
//   mutex, so a caller may hold its own lock around it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "CCInetAddress.h"
#include "CCSocket.h"
#include "Protocol/DiscReason.h"
#include "engine/Clock.h"

class CCNetDelegate {
public:
    enum State : int {
        STATE_CLOSED = 0,
        STATE_CONNECTED = 1,
        STATE_CONNECTING = 2,
        STATE_DISCONNECTED = 3,
        STATE_CONNECT_FAILED = 4,
    };

    static constexpr int kReadBufferSize = 4096;
    // Reads of kReadBufferSize per step; what is left waits in the socket for
    // the next step, in order.
    static constexpr int kReadPassBudget = 16;
    static constexpr eng::Clock::Duration kConnectTimeout = std::chrono::seconds(30);
    static constexpr eng::Clock::Duration kHeartbeatInterval = std::chrono::seconds(30);
    static constexpr eng::Clock::Duration kHeartbeatLoss = std::chrono::seconds(60);
    static constexpr std::chrono::milliseconds kStepInterval{50};
    // How long GetNetThreadMutex spins before it sleeps: about one read's work.
    static constexpr std::chrono::microseconds kHandoffSpin{100};

    CCNetDelegate();
    virtual ~CCNetDelegate();
    CCNetDelegate(const CCNetDelegate&) = delete;
    CCNetDelegate& operator=(const CCNetDelegate&) = delete;

    // Events. Connection thread, net-thread mutex held. Each end of a
    // connection is reported once; local stops are never reported.
    virtual void onMessageReceived(const char* data, unsigned int length) = 0;
    virtual void onConnected() {}
    virtual void onConnectTimeout() {}
    virtual void onDisconnected(ENUM_DISC_REASON reason) { (void)reason; }
    virtual void onExceptionCaught(CCSocketStatus status) { (void)status; }
    virtual void onLostServerHeartBeat() {}
    // Queue one heartbeat.
    virtual void onSendHeartBeat() = 0;

    // Caller's thread (main). Starts a connect to the address and its thread;
    // false when connecting or connected already, or the connect cannot start.
    bool connect();
    // Net-thread mutex held. Ends the connection at once; no event.
    void disconnect();
    // Any thread. The thread ends the connection at its next turn; no event.
    void stopConnectThread();
    // Net-thread mutex held. While connected: from a thread other than the
    // connection thread, writes the bytes at once when nothing is queued
    // ahead; queues the rest, and whatever the connection thread sends.
    void send(const char* data, unsigned int length);

    // Any thread.
    int getState() const { return state_.load(std::memory_order_acquire); }
    bool isConnected() const { return getState() == STATE_CONNECTED; }
    bool isConnecting() const { return getState() == STATE_CONNECTING; }
    bool canConnectTo() const { return !isConnected() && !isConnecting(); }

    // Caller's thread (main), while no connection runs.
    void setInetAddress(const CCInetAddress& address) { m_oInetAddress = address; }
    CCInetAddress getInetAddress() const { return m_oInetAddress; }

    // Any thread.
    void GetNetThreadMutex();
    void RelNetThreadMutex() { netMutex_.unlock(); }

    // Any thread. True while no connection holds the transport.
    bool IsConnectionResourceAvailable() const;
    void GetConnectionResoruce();
    void RelConnectionResource();
    // Takes the resource when free, in one locked step; false when taken.
    bool TryGetConnectionResource();
    // Waits until the resource is free (tests and shutdown); false on time-out.
    bool waitForConnectionResource(std::chrono::milliseconds timeout) const;

    // Net-thread mutex held. Buffers still waiting in the send queue.
    size_t queuedBufferCount() const { return sendQueue_.size(); }

    // Tests: steps completed so far, and waits that replace sleeping.
    uint64_t stepCount() const { return steps_.load(std::memory_order_acquire); }
    bool waitForStepCount(uint64_t count, std::chrono::milliseconds timeout) const;
    // Wakes the thread and waits for a step that began after this call.
    bool awaitFreshStep(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void wakeConnectionThread();

protected:
    // Connection thread, net-thread mutex held: ends a connected link as a
    // failure (a lost read or write, a broken stream) and reports it once
    // through onDisconnected(reason).
    void failConnection(ENUM_DISC_REASON reason);
    // Stops and joins the connection thread. A subclass destructor calls it
    // first, so no event reaches a half-destroyed object. Not under the
    // net-thread mutex.
    void stopAndJoinThread();

private:
    struct _SENDBUFFER {
        std::unique_ptr<char[]> data;
        int written = 0;
        int length = 0;
    };

    bool startConnectThread();
    void connectFunc();
    void connectMachine();
    enum class IoResult { Done, TryAgain, Ended };
    IoResult runRead(eng::Clock::Duration now);
    IoResult runWrite();
    // Writes the send queue while the socket takes it; false once the link ended.
    bool flushSendQueue();
    // Closes the socket, drops the queue and sets the state; reports nothing.
    void endConnection(State next);
    void waitForWork();
    void countStep();
    // Connection thread, right after releasing the net-thread mutex: lets a
    // thread that is waiting for it take it before the next step.
    void letWaitersIn(uint64_t grantsBefore);
    uint64_t grantCount();

    eng::Clock::Duration connectStart_{};
    eng::Clock::Duration lastReceive_{};
    eng::Clock::Duration lastHeartbeat_{};
    std::deque<_SENDBUFFER> sendQueue_;
    CCInetAddress m_oInetAddress;
    CCSocket m_oSocket;
    char readBuffer_[kReadBufferSize];

    std::mutex threadMutex_;  // the thread object; taken by connect and shutdown only
    std::thread thread_;
    std::recursive_mutex netMutex_;
    mutable std::mutex resourceMutex_;
    mutable std::condition_variable resourceCv_;
    bool resourceAvailable_ = true;
    std::atomic<int> state_{STATE_CLOSED};
    std::atomic<bool> running_{false};
    int wakeFd_ = -1;  // eventfd: send queue or stop request

    // Threads other than the connection thread waiting in GetNetThreadMutex,
    // and how often it was granted to one (guarded by handoffMutex_).
    std::atomic<int> netWaiters_{0};
    std::mutex handoffMutex_;
    std::condition_variable handoffCv_;
    uint64_t grants_ = 0;
    // The last step stopped reading at its budget: the next one starts at once.
    bool readPending_ = false;

    std::atomic<uint64_t> steps_{0};
    mutable std::mutex stepMutex_;
    mutable std::condition_variable stepCv_;
};
