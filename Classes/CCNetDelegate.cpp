#include "CCNetDelegate.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "NetLog.h"

namespace {

// The transport whose connection thread this is, if any.
thread_local const CCNetDelegate* tConnectionOf = nullptr;

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

CCNetDelegate::CCNetDelegate() : readBuffer_{} {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        // Without it the thread still steps every 50 ms; only latency suffers.
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "eventfd failed: %s", std::strerror(errno));
    }
}

CCNetDelegate::~CCNetDelegate() {
    stopAndJoinThread();
    std::lock_guard lock(netMutex_);
    m_oSocket.ccClose();
    sendQueue_.clear();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void CCNetDelegate::stopAndJoinThread() {
    std::lock_guard lock(threadMutex_);
    running_.store(false, std::memory_order_release);
    wakeConnectionThread();
    // From a handler the thread cannot wait for itself; it ends at its next turn.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

bool CCNetDelegate::connect() {
    std::lock_guard lock(threadMutex_);
    if (!canConnectTo()) {
        return false;
    }
    if (running_.load(std::memory_order_acquire)) {
        NetLog::getInstance()->log("connect thread already started, cann't start it again.");
        return false;
    }
    // The previous thread has been told to stop; it must be gone before the
    // socket it may still be using is reopened. A handler on that very thread
    // cannot wait for it.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            NetLog::getInstance()->log("connect from the ending connection thread refused");
            return false;
        }
        thread_.join();
    }
    m_oSocket.setInetAddress(m_oInetAddress);
    if (!m_oSocket.ccConnect()) {
        NetLog::getInstance()->log("m_oSocket.ccConnect() fail!");
        m_oSocket.ccClose();
        return false;
    }
    connectStart_ = eng::clock().now();
    state_.store(STATE_CONNECTING, std::memory_order_release);
    return startConnectThread();
}

bool CCNetDelegate::startConnectThread() {
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this] { connectFunc(); });
    } catch (const std::system_error& e) {
        NetLog::getInstance()->log("connect thread failed to start: %s", e.what());
        running_.store(false, std::memory_order_release);
        m_oSocket.ccClose();
        state_.store(STATE_CLOSED, std::memory_order_release);
        return false;
    }
    return true;
}

void CCNetDelegate::GetNetThreadMutex() {
    netWaiters_.fetch_add(1, std::memory_order_acq_rel);
    // Seeing a waiter, the connection thread lets go after its current read
    // (tens of µs); spinning that long takes the mutex as it is released,
    // where sleeping on it would add a wake-up as long again.
    if (!netMutex_.try_lock()) {
        const auto giveUp = std::chrono::steady_clock::now() + kHandoffSpin;
        bool got = false;
        while (!got && std::chrono::steady_clock::now() < giveUp) {
            for (int i = 0; i < 64 && !(got = netMutex_.try_lock()); ++i) {
                spinPause();
            }
        }
        if (!got) {
            netMutex_.lock();
        }
    }
    netWaiters_.fetch_sub(1, std::memory_order_acq_rel);
    {
        std::lock_guard lock(handoffMutex_);
        ++grants_;
    }
    handoffCv_.notify_all();
}

uint64_t CCNetDelegate::grantCount() {
    std::lock_guard lock(handoffMutex_);
    return grants_;
}

void CCNetDelegate::letWaitersIn(uint64_t grantsBefore) {
    if (netWaiters_.load(std::memory_order_acquire) == 0) {
        return;
    }
    // A mutex gives no turn: without this wait the connection thread takes it
    // again at once and a flood of input shuts the main thread out. Bounded,
    // in case the waiter is itself held up elsewhere.
    std::unique_lock lock(handoffMutex_);
    handoffCv_.wait_for(lock, std::chrono::milliseconds(2), [&] {
        return grants_ != grantsBefore || netWaiters_.load(std::memory_order_acquire) == 0;
    });
}

void CCNetDelegate::disconnect() {
    std::lock_guard lock(netMutex_);
    running_.store(false, std::memory_order_release);
    endConnection(STATE_DISCONNECTED);
    wakeConnectionThread();
}

void CCNetDelegate::stopConnectThread() {
    running_.store(false, std::memory_order_release);
    wakeConnectionThread();
}

void CCNetDelegate::send(const char* data, unsigned int length) {
    std::lock_guard lock(netMutex_);
    if (data == nullptr || length == 0 || !isConnected()) {
        return;
    }
    // From another thread, with nothing queued ahead, the bytes go to the
    // socket at once instead of waiting for the connection thread to wake and
    // finish its reads. What the socket does not take, and any error, is left
    // to the thread's next step. The thread's own sends (the validation, the
    // heartbeat, a handler's) still go out after its events of that step, so
    // a peer that has them knows those events have run.
    int written = 0;
    if (sendQueue_.empty() && tConnectionOf != this) {
        const int n = m_oSocket.ccWrite(data, static_cast<int>(length));
        if (n == static_cast<int>(length)) {
            return;
        }
        written = std::max(n, 0);
    }
    _SENDBUFFER buffer;
    buffer.data.reset(new char[length]);
    std::memcpy(buffer.data.get(), data, length);
    buffer.length = static_cast<int>(length);
    buffer.written = written;
    sendQueue_.push_back(std::move(buffer));
    wakeConnectionThread();
}

bool CCNetDelegate::IsConnectionResourceAvailable() const {
    std::lock_guard lock(resourceMutex_);
    return resourceAvailable_;
}

void CCNetDelegate::GetConnectionResoruce() {
    std::lock_guard lock(resourceMutex_);
    resourceAvailable_ = false;
}

void CCNetDelegate::RelConnectionResource() {
    {
        std::lock_guard lock(resourceMutex_);
        resourceAvailable_ = true;
    }
    resourceCv_.notify_all();
}

bool CCNetDelegate::TryGetConnectionResource() {
    std::lock_guard lock(resourceMutex_);
    if (!resourceAvailable_) {
        return false;
    }
    resourceAvailable_ = false;
    return true;
}

bool CCNetDelegate::waitForConnectionResource(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(resourceMutex_);
    return resourceCv_.wait_for(lock, timeout, [this] { return resourceAvailable_; });
}

bool CCNetDelegate::waitForStepCount(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(stepMutex_);
    return stepCv_.wait_for(lock, timeout, [&] { return stepCount() >= count; });
}

bool CCNetDelegate::awaitFreshStep(std::chrono::milliseconds timeout) {
    // The step under way may have read the clock before the call; the one
    // after it has not.
    const uint64_t target = stepCount() + 2;
    wakeConnectionThread();
    return waitForStepCount(target, timeout);
}

void CCNetDelegate::wakeConnectionThread() {
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void CCNetDelegate::countStep() {
    {
        std::lock_guard lock(stepMutex_);
        steps_.fetch_add(1, std::memory_order_acq_rel);
    }
    stepCv_.notify_all();
}

void CCNetDelegate::connectFunc() {
    tConnectionOf = this;
    {
        // Nothing queued for an earlier connection may go out on this one.
        std::lock_guard lock(netMutex_);
        sendQueue_.clear();
    }
    for (;;) {
        netMutex_.lock();
        if (!running_.load(std::memory_order_acquire)) {
            break;
        }
        connectMachine();
        const uint64_t grants = grantCount();
        netMutex_.unlock();
        letWaitersIn(grants);
        countStep();
        waitForWork();
    }
    // Net-thread mutex still held here.
    running_.store(false, std::memory_order_release);
    if (getState() != STATE_CLOSED) {
        endConnection(STATE_CLOSED);
    }
    sendQueue_.clear();
    netMutex_.unlock();
    countStep();
    RelConnectionResource();
    NetLog::getInstance()->log("NetEngine thread exit");
}

void CCNetDelegate::waitForWork() {
    // Waits for the socket, a queued buffer or a stop, at most one step
    // interval, without the net-thread mutex. The descriptor may be closed
    // meanwhile by disconnect(), which also wakes us.
    pollfd fds[2];
    nfds_t count = 0;
    {
        std::lock_guard lock(netMutex_);
        if (!running_.load(std::memory_order_acquire)) {
            return;
        }
        const int fd = m_oSocket.descriptor();
        const int state = getState();
        if (fd >= 0 && (state == STATE_CONNECTED || state == STATE_CONNECTING)) {
            short events = state == STATE_CONNECTING ? POLLOUT : POLLIN;
            if (state == STATE_CONNECTED && !sendQueue_.empty()) {
                events |= POLLOUT;
            }
            fds[count++] = {fd, events, 0};
        }
    }
    if (wakeFd_ >= 0) {
        fds[count++] = {wakeFd_, POLLIN, 0};
    }
    // Input left over from a full read pass is handled without waiting.
    ::poll(fds, count, readPending_ ? 0 : static_cast<int>(kStepInterval.count()));
    if (wakeFd_ >= 0) {
        uint64_t drained;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
    }
}

void CCNetDelegate::endConnection(State next) {
    m_oSocket.ccClose();
    sendQueue_.clear();
    state_.store(next, std::memory_order_release);
}

void CCNetDelegate::failConnection(ENUM_DISC_REASON reason) {
    if (getState() != STATE_CONNECTED) {
        return;
    }
    running_.store(false, std::memory_order_release);
    endConnection(STATE_CLOSED);
    onDisconnected(reason);
}

void CCNetDelegate::connectMachine() {
    const eng::Clock::Duration now = eng::clock().now();
    switch (getState()) {
        case STATE_CONNECTING:
            switch (m_oSocket.ccIsConnected()) {
                case CCSOCKET_CONNECTING:
                    if (now - connectStart_ > kConnectTimeout) {
                        running_.store(false, std::memory_order_release);
                        endConnection(STATE_DISCONNECTED);
                        onConnectTimeout();
                    }
                    break;
                case CCSOCKET_ERROR:
                    running_.store(false, std::memory_order_release);
                    endConnection(STATE_CONNECT_FAILED);
                    onExceptionCaught(CCSOCKET_ERROR);
                    break;
                case CCSOCKET_CONNECTED:
                    state_.store(STATE_CONNECTED, std::memory_order_release);
                    lastReceive_ = now;
                    lastHeartbeat_ = now;
                    onConnected();
                    break;
            }
            break;
        case STATE_CONNECTED:
            // A handler may end the link (disconnect, a broken stream); each
            // phase stops once the state has left "connected". The read pass
            // is bounded, and ends after one read when a send is queued or
            // another thread waits for the mutex: under an endless inbound
            // stream a send then waits for one read, not a whole pass. Reads
            // come first, so a server's close is seen as such before a write
            // to it fails.
            readPending_ = false;
            // A read that finds nothing says so (TryAgain); no poll ahead of each.
            for (int reads = 0; isConnected(); ++reads) {
                if (reads == kReadPassBudget ||
                    (reads > 0 &&
                     (!sendQueue_.empty() || netWaiters_.load(std::memory_order_acquire) > 0))) {
                    readPending_ = true;
                    break;
                }
                const IoResult r = runRead(now);
                if (r == IoResult::Ended) {
                    return;
                }
                if (r == IoResult::TryAgain) {
                    break;
                }
            }
            if (!flushSendQueue()) {
                return;
            }
            if (!isConnected()) {
                return;
            }
            if (now - lastReceive_ > kHeartbeatLoss) {
                running_.store(false, std::memory_order_release);
                endConnection(STATE_DISCONNECTED);
                onLostServerHeartBeat();
                return;
            }
            if (now - lastHeartbeat_ >= kHeartbeatInterval) {
                onSendHeartBeat();
                lastHeartbeat_ = now;
            }
            break;
        default:
            break;
    }
}

CCNetDelegate::IoResult CCNetDelegate::runRead(eng::Clock::Duration now) {
    const int n = m_oSocket.ccRead(readBuffer_, kReadBufferSize);
    if (n == CCSocket::kTryAgain) {
        return IoResult::TryAgain;  // a healthy link: the next step reads again
    }
    if (n <= 0) {
        const ENUM_DISC_REASON reason =
            n == 0 ? DISC_REASON_SERVER_CLOSED : DISC_REASON_SOCKET_ERROR;
        if (n < 0) {
            NetLog::getInstance()->log("read failed: %s", std::strerror(m_oSocket.lastError()));
        }
        failConnection(reason);
        return IoResult::Ended;
    }
    lastReceive_ = now;
    onMessageReceived(readBuffer_, static_cast<unsigned int>(n));
    return isConnected() ? IoResult::Done : IoResult::Ended;
}

bool CCNetDelegate::flushSendQueue() {
    while (isConnected() && !sendQueue_.empty() && m_oSocket.ccIsWritable()) {
        const IoResult r = runWrite();
        if (r == IoResult::Ended) {
            return false;
        }
        if (r == IoResult::TryAgain) {
            break;
        }
    }
    return true;
}

CCNetDelegate::IoResult CCNetDelegate::runWrite() {
    _SENDBUFFER& front = sendQueue_.front();
    const int n = m_oSocket.ccWrite(front.data.get() + front.written, front.length - front.written);
    if (n == CCSocket::kTryAgain) {
        return IoResult::TryAgain;
    }
    if (n < 0) {
        NetLog::getInstance()->log("write failed: %s", std::strerror(m_oSocket.lastError()));
        failConnection(DISC_REASON_SOCKET_ERROR);
        return IoResult::Ended;
    }
    front.written += n;
    if (front.written >= front.length) {
        sendQueue_.pop_front();
    }
    return IoResult::Done;
}
