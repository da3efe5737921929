// Start-up and the background and foreground notices of the application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "BackGroundLock.h"
#include "Game/ZarnikGameRoom.h"
#include "Loading.h"
#include "ShellFixture.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/MainThreadQueue.h"

namespace {

class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setSearchPaths({std::string(KOVI_SOURCE_DIR) + "/Resources"});
        eng::SettingsStore::instance().setDirectory(dir.path());
    }
    testsupport::TempDir dir;
};

TEST_F(StartTest, ContentScaleIsRaisedAboveTwoHundredFortyPixels) {
    struct Case {
        eng::Size frame;
        float scale;
    } cases[] = {
        {{400, 240}, 1}, {{320, 240}, 1}, {{400, 241}, 2}, {{800, 480}, 2}, {{1280, 720}, 2},
    };
    for (const Case& c : cases) {
        eng::HeadlessSession session(c.frame);
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        auto* d = eng::Director::getInstance();
        EXPECT_EQ(d->getContentScaleFactor(), c.scale) << c.frame.height;
        // Exact fit: the design area fills the frame whatever its shape.
        EXPECT_EQ(d->getView().getDesignResolutionSize(), eng::Size(400, 240));
        EXPECT_EQ(d->getView().getScaleX(), c.frame.width / 400);
        EXPECT_EQ(d->getView().getScaleY(), c.frame.height / 240);
    }
}

TEST_F(StartTest, LaunchShowsTheLoadingSceneAndPreloadsTheMusic) {
    // Whatever is stored, the first scene is the loading scene.
    eng::SettingsStore::instance().setBool("UserOrVisitorSinin", true);
    eng::SettingsStore::instance().setInt("MMPay", 1);
    BackGroundLock::getInstance()->setRunningBackground();
    eng::HeadlessSession session({800, 480});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    session.step();
    EXPECT_NE(shelltest::runningScreen<Loading>(), nullptr);
    EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(BackGroundLock::getInstance()->isRunningBackground());
    std::vector<std::string> preloaded;
    for (const auto& call : session.backend.headlessAudio().callsOf("preloadMusic")) {
        preloaded.push_back(call.path);
    }
    const std::vector<std::string> want = {
        "Sound/LOGON.wav",           "Sound/IDC_LABA.wav",        "Sound/IDC_SHACHE.wav",
        "Sound/BACK_GROUND_BET.ogg", "Sound/BACK_GROUND_END.ogg", "Sound/BACK_GROUND_FREE.ogg",
        "Sound/LOBBY.ogg",           "Sound/SPEEKSOUNDWAV.ogg",
    };
    EXPECT_EQ(preloaded, want);
    eng::Director::getInstance()->reset();
    eng::MainThreadQueue::instance().clear();
}

TEST_F(StartTest, BackgroundAndBackWithoutAGame) {
    eng::SettingsStore::instance().setInt("MMPay", 1);
    eng::HeadlessSession session({800, 480});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::Audio::instance().playBackgroundMusic("Sound/LOGON.wav", true);
    int notices = 0;
    ZarnikGameRoom::getInstance()->registGameEnterBackgroundCallback([&] { ++notices; });
    ZarnikGameRoom::getInstance()->registGameEnterForegroundCallback([&] { ++notices; });
    auto& audio = session.backend.headlessAudio();
    auto* d = eng::Director::getInstance();

    // Minimising the window is the background notice.
    session.backend.post({eng::InputEvent::Type::EnterBackground, {}, {}});
    session.step();
    EXPECT_FALSE(d->isAnimating());
    EXPECT_TRUE(BackGroundLock::getInstance()->isRunningBackground());
    EXPECT_TRUE(audio.isMusicPaused());
    const uint64_t frames = d->getTotalFrames();
    session.step(5);
    EXPECT_EQ(d->getTotalFrames(), frames) << "no frames while in the background";

    session.backend.post({eng::InputEvent::Type::EnterForeground, {}, {}});
    session.step();
    EXPECT_TRUE(d->isAnimating());
    EXPECT_FALSE(BackGroundLock::getInstance()->isRunningBackground());
    EXPECT_FALSE(audio.isMusicPaused());
    EXPECT_EQ(audio.calls().back().op, "resumeMusic");
    // No game: the betting-game client posted nothing.
    eng::MainThreadQueue::instance().drain();
    EXPECT_EQ(notices, 0);
    ZarnikGameRoom::getInstance()->registGameEnterBackgroundCallback({});
    ZarnikGameRoom::getInstance()->registGameEnterForegroundCallback({});
    d->reset();
    eng::MainThreadQueue::instance().clear();
}

}  // namespace
