/*
 * Supplies the engine's time through a replaceable global clock.
 */
#include "engine/Clock.h"

namespace eng {

Clock::Duration SteadyClock::now() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

namespace {
const SteadyClock kSteady;
std::atomic<const Clock*> gClock{&kSteady};
}  // namespace

const Clock& clock() {
    return *gClock.load(std::memory_order_acquire);
}

// Only the pointer is kept, so the clock must outlive its use; null brings back the steady clock.
void setClock(const Clock* c) {
    gClock.store(c ? c : &kSteady, std::memory_order_release);
}

double nowSeconds() {
    return std::chrono::duration<double>(clock().now()).count();
}

}  // namespace eng
