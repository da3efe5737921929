// Start-up and the background and foreground notices of the application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <chrono>
#include <memory>
#include "AppDelegate.h"
#include "BackGroundLock.h"
#include "Game/ZarnikGameRoom.h"
#include "GameServer.h"
#include "Loading.h"
#include "LobbyEngine.h"
#include "MainThreadPump.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "ShellFixture.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

// Prepares just the resource path and a temporary settings directory. Each test builds its own
// HeadlessSession, since the frame size has to be chosen before the application starts.
class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setSearchPaths({std::string(KOVI_SOURCE_DIR) + "/Resources"});
        eng::SettingsStore::instance().setDirectory(dir.path());
    }
    testsupport::TempDir dir;
};

TEST_F(StartTest, ContentScaleIsRaisedAboveTwoHundredFortyPixels) {
    // Only the frame height decides: 240 gives scale 1 whether the frame is 320 or 400 wide, 241
    // already gives 2, and 720 stays at 2.
    struct Case {
        eng::Size frame;
        float scale;
    } cases[] = {
        {{400, 240}, 1}, {{320, 240}, 1}, {{400, 241}, 2}, {{800, 480}, 2}, {{1280, 720}, 2},
    };
    for (const Case& c : cases) {
        // Session and application are new for each case, and at the end of a round the application
        // is destroyed before the session it ran in.
        eng::HeadlessSession session(c.frame);
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        auto* d = eng::Director::getInstance();
        EXPECT_EQ(d->getContentScaleFactor(), c.scale) << c.frame.height;
        // Exact fit: the design area fills the frame whatever its shape.
        EXPECT_EQ(d->getView().getDesignResolutionSize(), eng::Size(400, 240));
        // The two axes scale independently: a 1280 x 720 frame gives 3.2 across and 3 up.
        EXPECT_EQ(d->getView().getScaleX(), c.frame.width / 400);
        EXPECT_EQ(d->getView().getScaleY(), c.frame.height / 240);
    }
}

TEST_F(StartTest, LaunchShowsTheLoadingSceneAndPreloadsTheMusic) {
    // Whatever is stored, the first scene is the loading scene.
    eng::SettingsStore::instance().setBool("UserOrVisitorSinin", true);
    eng::SettingsStore::instance().setInt("MMPay", 1);
    // The flag is set to the wrong state on purpose, so the check after the launch shows that
    // starting clears it.
    BackGroundLock::getInstance()->setRunningBackground();
    eng::HeadlessSession session({800, 480});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // One frame is run before the running scene is looked at.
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
    // Comparing the whole lists also fixes the order, and an additional or repeated preload fails
    // too.
    EXPECT_EQ(preloaded, want);
    // The director and the queue outlive this test. The scene is dropped while its session still
    // exists, and tasks it left in the queue must not run in a later test.
    eng::Director::getInstance()->reset();
    eng::MainThreadQueue::instance().clear();
}

TEST_F(StartTest, BackgroundAndBackWithoutAGame) {
    eng::SettingsStore::instance().setInt("MMPay", 1);
    eng::HeadlessSession session({800, 480});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Music has to be playing, so that pausing and resuming it can be observed.
    eng::Audio::instance().playBackgroundMusic("Sound/LOGON.wav", true);
    // One counter serves both callbacks, as neither of them may run.
    int notices = 0;
    ZarnikGameRoom::getInstance()->registGameEnterBackgroundCallback([&] { ++notices; });
    ZarnikGameRoom::getInstance()->registGameEnterForegroundCallback([&] { ++notices; });
    auto& audio = session.backend.headlessAudio();
    auto* d = eng::Director::getInstance();

    // Minimising the window is the background notice.
    session.backend.post({eng::InputEvent::Type::EnterBackground, {}, {}});
    // A posted input event takes effect when the session steps, so the state is checked after this
    // call.
    session.step();
    EXPECT_FALSE(d->isAnimating());
    EXPECT_TRUE(BackGroundLock::getInstance()->isRunningBackground());
    EXPECT_TRUE(audio.isMusicPaused());
    const uint64_t frames = d->getTotalFrames();
    // The session can still be stepped in the background, but the director's frame count must not
    // move.
    session.step(5);
    EXPECT_EQ(d->getTotalFrames(), frames) << "no frames while in the background";

    session.backend.post({eng::InputEvent::Type::EnterForeground, {}, {}});
    session.step();
    EXPECT_TRUE(d->isAnimating());
    EXPECT_FALSE(BackGroundLock::getInstance()->isRunningBackground());
    EXPECT_FALSE(audio.isMusicPaused());
    // The last audio call must be a resume, so the paused piece goes on and is not started anew.
    EXPECT_EQ(audio.calls().back().op, "resumeMusic");
    // No game: the betting-game client posted nothing.
    eng::MainThreadQueue::instance().drain();
    EXPECT_EQ(notices, 0);
    // The callbacks refer to the local counter and the room object outlives this function, so
    // empty ones replace them here.
    ZarnikGameRoom::getInstance()->registGameEnterBackgroundCallback({});
    ZarnikGameRoom::getInstance()->registGameEnterForegroundCallback({});
    d->reset();
    eng::MainThreadQueue::instance().clear();
}

}  // namespace

namespace {

// The application object around a betting round in a local game room: the
// scene hears the background notice, and after the foreground notice the
// scene that the repeated game option brings back.
class RoundStartTest : public StartTest {
protected:
    void SetUp() override {
        // Comes first, because it chooses the directory of the settings store written to next.
        StartTest::SetUp();
        eng::SettingsStore::instance().setInt("MMPay", 1);
        kovi::server::GameRoomOptions o;
        o.kind = 108;
        // The clock is moved by hand: a step of 3 s ends the free phase of 2 s, while 30 s of
        // betting keep the round open during the trip to the background. The fixed seed makes the
        // room's random choices repeatable.
        o.freeSeconds = 2;
        o.betSeconds = 30;
        o.seed = 7;
        service = std::make_unique<kovi::server::GameRoomService>(server, accounts, o);
        std::string error;
        // Port 0 lets the system pick a free port, and listen returns the one chosen. A result of
        // 0 or less is a failure, explained in `error`.
        port = server.listen("127.0.0.1", 0, service.get(), &error);
        ASSERT_GT(port, 0) << error;
        server.start();
    }
    void TearDown() override {
        // The clients end first, so they post nothing more once the queue has been cleared; the
        // server stops after them.
        testsupport::endNetworkClients();
        eng::MainThreadQueue::instance().clear();
        // Needed when a test stops between the background and the foreground notice, as the flag
        // is shared by the whole process.
        BackGroundLock::getInstance()->setRunningFront();
        server.stop();
    }
    template <typename Done>
    bool pump(Done done) {
        // Runs the queued callbacks on the test's thread until `done` holds. The 10 s are a limit
        // for a broken test and have nothing to do with the manual clock.
        return testsupport::pumpUntil(eng::MainThreadQueue::instance(), done, 10s);
    }

    // Members are destroyed in reverse order: the server goes first, then the service, the
    // accounts it was built with, and the clock last.
    eng::ManualClock clock{std::chrono::hours(1)};
    eng::ScopedClock scoped{clock};
    kovi::server::AccountStore accounts;
    std::unique_ptr<kovi::server::GameRoomService> service;
    kovi::server::Server server;
    int port = 0;
};

TEST_F(RoundStartTest, BackgroundAndBackDuringABettingRound) {
    eng::HeadlessSession session({800, 480});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    auto* room = ZarnikGameRoom::getInstance();
    room->registNetEngine(NetEngine::getInstance());
    // One list for all callbacks, so it records their order as well as their number. Both scene
    // callbacks write the same word, because the phase of the round does not matter here.
    std::vector<std::string> seen;
    room->registConnectedCallback([&] { seen.push_back("connected"); });
    room->registSubGameStartCallback([&](CMD_S_GameStart) { seen.push_back("start"); });
    room->registGameSceneStatusFreeCallback([&](CMD_S_StatusFree) { seen.push_back("scene"); });
    room->registGameSceneStatusPlayCallback([&](CMD_S_StatusPlay) { seen.push_back("scene"); });
    room->registGameEnterBackgroundCallback([&] { seen.push_back("background"); });
    room->registGameEnterForegroundCallback([&] { seen.push_back("foreground"); });
    auto count = [&](const char* e) { return std::count(seen.begin(), seen.end(), e); };

    // The account is put directly into the server's store, so the logon below can use its id,
    // password and machine id.
    const auto a =
        accounts.findOrCreateVisitor("machine-round", "Tester", "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(room->connect("127.0.0.1", static_cast<uint16_t>(port)));
    // connect only starts the connection; the logon has to wait for the callback.
    ASSERT_TRUE(pump([&] { return count("connected") == 1; }));
    CMD_GR_LogonMobile req;
    req.gameKind = 108;
    req.userId = a.userId;
    req.password = UINT16_STRING<33>::fromUtf8(a.password);
    req.machineId = UINT16_STRING<33>::fromUtf8(a.machineId);
    ASSERT_TRUE(room->logon(req));
    ASSERT_TRUE(pump([&] { return count("scene") == 1; }));
    // Moved only after the first scene has arrived, so the round starts with the player already in
    // the room.
    clock.advance(3s);
    ASSERT_TRUE(pump([&] { return count("start") == 1; }));

    app.applicationDidEnterBackground();
    EXPECT_TRUE(BackGroundLock::getInstance()->isRunningBackground());
    ASSERT_TRUE(pump([&] { return count("background") == 1; }));
    app.applicationWillEnterForeground();
    EXPECT_FALSE(BackGroundLock::getInstance()->isRunningBackground());
    // The first scene came from the logon, so the second one must be the answer to the return.
    ASSERT_TRUE(pump([&] { return count("foreground") == 1 && count("scene") == 2; }));
    // Compares the first "foreground" with the last "scene". base() of a reverse iterator points
    // one past its element, hence the - 1. For connected, scene, start, background, foreground,
    // scene this gives 4 < 5.
    EXPECT_LT(std::find(seen.begin(), seen.end(), "foreground") - seen.begin(),
              std::find(seen.rbegin(), seen.rend(), "scene").base() - 1 - seen.begin())
        << "the scene of the repeated game option comes after the notice";
    eng::Director::getInstance()->reset();
}

}  // namespace
