#pragma once
// Functions posted from any thread, run on the main thread once per frame in
// the order they were posted. A function posted while the queue drains runs in
// the next frame; nothing posted is lost or run twice.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace eng {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // The process-wide queue that the frame loop drains.
    static MainThreadQueue& instance();

    // Thread-safe.
    void post(Task task);
    // Main thread: runs what was queued when the call began, each outside the
    // lock. Returns how many ran.
    size_t drain();
    // Thread-safe.
    size_t pending() const;
    // Blocks until a task is queued or the deadline passes; true when one is.
    bool waitForTask(std::chrono::steady_clock::time_point deadline) const;
    // Drops everything queued (tests, shutdown).
    void clear();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::deque<Task> tasks_;
};

// Shorthand for MainThreadQueue::instance().post(task).
void runOnMainThread(MainThreadQueue::Task task);

}  // namespace eng
