#pragma once
// The one monotonic clock of the process. Everything that measures an interval
// (frame steps, time-outs, heartbeats) asks this clock, so tests can swap in a
// ManualClock and make a 60 s rule pass in no time.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace eng {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin. Safe to call from any thread.
    virtual Duration now() const = 0;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;
};

// A clock that only moves when told to. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Duration start = Duration::zero()) : ns_(start.count()) {}
    Duration now() const override { return Duration(ns_.load(std::memory_order_acquire)); }
    void advance(Duration d) { ns_.fetch_add(d.count(), std::memory_order_acq_rel); }
    void set(Duration t) { ns_.store(t.count(), std::memory_order_release); }

private:
    std::atomic<int64_t> ns_;
};

// The process clock: a SteadyClock unless a test installed another one.
const Clock& clock();
// Installs `c` as the process clock (nullptr restores the steady clock). The
// caller keeps `c` alive while it is installed.
void setClock(const Clock* c);

// Seconds of the process clock as a double, for frame arithmetic.
double nowSeconds();

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(const Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace eng
