#include "AppDelegate.h"

#include "BackGroundLock.h"
#include "Game/ZarnikGameRoom.h"
#include "Loading.h"
#include "engine/Audio.h"

namespace {

constexpr const char* kPreloadedMusic[] = {
    "Sound/LOGON.wav",           "Sound/IDC_LABA.wav",        "Sound/IDC_SHACHE.wav",
    "Sound/BACK_GROUND_BET.ogg", "Sound/BACK_GROUND_END.ogg", "Sound/BACK_GROUND_FREE.ogg",
    "Sound/LOBBY.ogg",           "Sound/SPEEKSOUNDWAV.ogg",
};

}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    eng::View& view = director->getView();
    if (view.getFrameSize().height > kDesignHeight) {
        director->setContentScaleFactor(kResourceHeight / kDesignHeight);
    }
    view.setDesignResolutionSize(kDesignWidth, kDesignHeight);
    director->runWithScene(Loading::createScene());
    BackGroundLock::getInstance()->setRunningFront();
    for (const char* path : kPreloadedMusic) {
        eng::Audio::instance().preloadBackgroundMusic(path);
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    // The game scene hears of it while the mark is still clear.
    ZarnikGameRoom::getInstance()->EnterBackground();
    BackGroundLock::getInstance()->setRunningBackground();
    eng::Audio::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    // Cleared first, so the repeated game option's answers reach the screens.
    BackGroundLock::getInstance()->setRunningFront();
    ZarnikGameRoom::getInstance()->EnterForeground();
    eng::Audio::instance().resumeBackgroundMusic();
}
