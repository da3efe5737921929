/*
 * Hands tasks from any thread to whichever thread calls drain(), in the order they were posted.
 */
#include "engine/MainThreadQueue.h"

#include <utility>

namespace eng {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(Task task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

size_t MainThreadQueue::drain() {
    // The batch is taken out under the lock and run without it, so a task may post again; what it
    // posts waits for the next drain.
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        task();
    }
    return batch.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

bool MainThreadQueue::waitForTask(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); });
}

void MainThreadQueue::clear() {
    // Declared before the lock and so destroyed after it: the dropped tasks' destructors run
    // unlocked.
    std::deque<Task> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
}

void runOnMainThread(MainThreadQueue::Task task) {
    MainThreadQueue::instance().post(std::move(task));
}

}  // namespace eng
