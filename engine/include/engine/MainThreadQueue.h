#pragma once
// Functions posted from any thread, run on the main thread once per frame in
// the order they were posted. A function posted while the queue drains runs in
// the next frame; nothing posted is lost or run twice.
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
    // Drops everything queued (tests, shutdown).
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<Task> tasks_;
};

// Shorthand for MainThreadQueue::instance().post(task).
void runOnMainThread(MainThreadQueue::Task task);

}  // namespace eng
