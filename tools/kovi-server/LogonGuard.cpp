/*
 * Counts wrong passwords per account and kind of password, and refuses further tries until a
 * growing delay is over. check() ties the steps together: it asks for the wait first, compares
 * only when there is none, then records a failure or clears the entry. waitSeconds(), failed() and
 * succeeded() each take the non-recursive mutex, so check() calls them without holding it.
 */
#include "LogonGuard.h"

#include <algorithm>

#include "engine/Log.h"

namespace kovi::server {

int64_t LogonGuard::waitSeconds(uint32_t userId, Secret secret) const {
    std::lock_guard lock(mutex_);
    const auto it = tries_.find(keyOf(userId, secret));
    if (it == tries_.end()) {
        return 0;
    }
    const auto left = it->second.until - eng::clock().now();
    // Rounded up: 200 ms left reads as 1 s, not as 0, which would let the try through.
    return left.count() > 0 ? std::chrono::ceil<std::chrono::seconds>(left).count() : 0;
}

void LogonGuard::failed(uint32_t userId, Secret secret, const char* what) {
    const auto now = eng::clock().now();
    std::lock_guard lock(mutex_);
    Tries& t = tries_[keyOf(userId, secret)];
    if (t.failures > 0 && now - t.last > kForgetAfter) {
        t = Tries{};
    }
    ++t.failures;
    t.last = now;
    if (t.failures < kFreeTries) {
        return;
    }
    // 1 s after the third failure in a row, then 2, 4, ... up to a minute.
    const int doublings = std::min(t.failures - kFreeTries, 6);
    // The cap of 6 bounds the shift: the ninth failure in a row gives 1 << 6 = 64 s, cut to 60, as
    // does each later one.
    const auto delay =
        std::min<eng::Clock::Duration>(kFirstDelay * (1 << doublings), kLongestDelay);
    t.until = now + delay;
    eng::logPrint(
        eng::LogLevel::Warn, "logon-guard",
        "user %u: %d wrong %s passwords in a row (%s), next try checked in %lld s", userId,
        t.failures, secret == Secret::Bank ? "bank" : "sign-in", what,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
}

void LogonGuard::succeeded(uint32_t userId, Secret secret) {
    std::lock_guard lock(mutex_);
    tries_.erase(keyOf(userId, secret));
}

std::string LogonGuard::check(uint32_t userId, Secret secret, const std::string& expected,
                              const std::string& given, const char* what, const char* wrong) {
    if (const int64_t wait = waitSeconds(userId, secret); wait > 0) {
        return waitText(wait);
    }
    if (expected != given) {
        failed(userId, secret, what);
        return wrong;
    }
    succeeded(userId, secret);
    return {};
}

std::string LogonGuard::waitText(int64_t seconds) {
    return "Too many wrong passwords: try again in " + std::to_string(seconds) + " s.";
}

}  // namespace kovi::server
