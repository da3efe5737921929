#pragma once
// A reward screen's user-service and disconnect callbacks in the lobby
// client. `take` makes the lobby client the transport's listener and
// registers both; `release` withdraws each only while it is still the one
// this screen registered (a dialog opened over the screen, or the next
// screen, may have put its own in place), and from then on a result still
// queued for the main thread reaches nothing. Main thread.
#include <functional>
#include <memory>

#include "CallbackGuard.h"
#include "LobbyEngine.h"
#include "NetEngine.h"

class LobbyCallbacks {
public:
    LobbyCallbacks() = default;
    LobbyCallbacks(const LobbyCallbacks&) = delete;
    LobbyCallbacks& operator=(const LobbyCallbacks&) = delete;
    ~LobbyCallbacks() { release(); }

    void take(std::function<void(CMD_GP_UserServiceRsp)> onAnswer,
              std::function<void(ENUM_DISC_REASON)> onDisconnect) {
        auto* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        // The lobby client holds the only strong reference to each mark, in
        // the callback it keeps: once it drops that callback, the mark dies.
        auto answerMark = std::make_shared<char>();
        auto discMark = std::make_shared<char>();
        answerMark_ = answerMark;
        discMark_ = discMark;
        lobby->registUserServiceCallback(
            [mark = std::move(answerMark),
             f = guard_.wrap(std::move(onAnswer))](CMD_GP_UserServiceRsp r) { f(r); });
        lobby->registDiscCallback(
            [mark = std::move(discMark),
             f = guard_.wrap(std::move(onDisconnect))](ENUM_DISC_REASON r) { f(r); });
    }

    bool ownsAnswers() const { return !answerMark_.expired(); }
    bool ownsDisconnect() const { return !discMark_.expired(); }

    void release() {
        guard_.revoke();
        auto* lobby = LobbyEngine::getInstance();
        if (ownsAnswers()) {
            lobby->registUserServiceCallback({});
        }
        if (ownsDisconnect()) {
            lobby->registDiscCallback({});
        }
        answerMark_.reset();
        discMark_.reset();
    }

private:
    CallbackGuard guard_;
    std::weak_ptr<char> answerMark_;
    std::weak_ptr<char> discMark_;
};
