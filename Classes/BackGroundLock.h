#pragma once
// Whether the application runs in the background. Set by the application
// object, read by the game-room clients before they post to the screens.
// Any thread; its mutex is innermost (read under the game-room lock).
#include <mutex>

class BackGroundLock {
public:
    static BackGroundLock* getInstance();
    static void destroyInstance();

    void setRunningBackground();
    void setRunningFront();
    bool isRunningBackground();

private:
    BackGroundLock() = default;

    std::mutex mutex_;
    bool background_ = false;
};
