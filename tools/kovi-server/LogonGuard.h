#pragma once
// Slows the password tries of one account: after a few wrong digests in a
// row, the account's next try is refused unchecked until a delay has passed,
// and the delay doubles with every further failure (up to a minute). A right
// password clears the count. Nothing waits: a refused try is answered at once,
// so the loop goes on serving every other account. Time is eng::clock().
// Thread-safe (the lobby and the game rooms share one).
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/Clock.h"

namespace kovi::server {

class LogonGuard {
public:
    // Each password of an account has its own count, so a right sign-in
    // password does not clear the wrong tries of the bank password.
    enum class Secret { SignIn, Bank };

    static constexpr int kFreeTries = 3;
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kLongestDelay{60};
    // A failure this old no longer counts.
    static constexpr std::chrono::minutes kForgetAfter{15};

    // Whole seconds the account must still wait before a try is checked;
    // 0 when it may try now.
    int64_t waitSeconds(uint32_t userId, Secret secret) const;
    // A wrong digest for the account; `what` names the check in the log.
    void failed(uint32_t userId, Secret secret, const char* what);
    // A right one.
    void succeeded(uint32_t userId, Secret secret);
    // One try of `given` against the account's `expected` digest: empty when
    // it opens, else the refusal (the wait text while the account must wait,
    // `wrong` for a wrong digest, counted as a failure).
    std::string check(uint32_t userId, Secret secret, const std::string& expected,
                      const std::string& given, const char* what, const char* wrong);
    // What a refused try is answered.
    static std::string waitText(int64_t seconds);

private:
    struct Tries {
        int failures = 0;
        eng::Clock::Duration last{};
        eng::Clock::Duration until{};
    };
    static uint64_t keyOf(uint32_t userId, Secret secret) {
        return uint64_t{userId} << 1 | (secret == Secret::Bank ? 1u : 0u);
    }
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Tries> tries_;
};

}  // namespace kovi::server
