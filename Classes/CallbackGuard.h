#pragma once
// Keeps a screen's lobby callbacks from reaching it once it is gone: each
// wrapped callback holds a weak token that dies with the guard (the screen's
// member), so a result still queued for the main thread finds nothing to call.
#include <memory>
#include <utility>

class CallbackGuard {
public:
    template <typename F>
    auto wrap(F f) const {
        return [alive = std::weak_ptr<char>(token_), f = std::move(f)](auto&&... args) {
            if (alive.lock()) {
                f(std::forward<decltype(args)>(args)...);
            }
        };
    }
    // Callbacks wrapped so far do nothing from now on.
    void revoke() { token_ = std::make_shared<char>(); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};
