#pragma once
// Runs a main-thread queue, as the frame loop would, until a condition holds
// or a generous limit passes (the limit only stops a broken test from hanging).
#include <chrono>
#include <thread>

#include "engine/MainThreadQueue.h"

namespace testsupport {

// Waits without running the queue, so answers pile up as they would while a
// frame is busy.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename Done>
bool pumpUntil(eng::MainThreadQueue& queue, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        queue.drain();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
