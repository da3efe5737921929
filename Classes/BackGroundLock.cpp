#include "BackGroundLock.h"

BackGroundLock* BackGroundLock::getInstance() {
    // Never freed: game-room handlers on the connection thread read it late.
    static BackGroundLock* const instance = new BackGroundLock();
    return instance;
}

void BackGroundLock::destroyInstance() {
    getInstance()->setRunningFront();
}

void BackGroundLock::setRunningBackground() {
    std::lock_guard lock(mutex_);
    background_ = true;
}

void BackGroundLock::setRunningFront() {
    std::lock_guard lock(mutex_);
    background_ = false;
}

bool BackGroundLock::isRunningBackground() {
    std::lock_guard lock(mutex_);
    return background_;
}
