// Scenes, the frame loop, the view, the application loop, audio and randomness.
#include <thread>

#include "EngineTestUtil.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"

namespace {

// Drives the director, view, application loop, audio and random source, with a headless session
// wherever frames or a backend are needed. Scene changes are requests: they wait for the next
// step(), which runs the timers of the old scene before it switches. LoggedScene makes that order
// visible by writing its enter, exit and tick lines to a vector owned by the test. App does the
// same for the life-cycle calls, and its stopAnimation() decides whether the loop draws.
struct LoggedScene : eng::Scene {
    static LoggedScene* create(std::vector<std::string>* log, std::string name) {
        auto* s = eng::createObject<LoggedScene>();
        s->log = log;
        s->name = std::move(name);
        // The timer is armed before the scene runs and waits until it enters. It belongs to the
        // scene whose pointer it captures, so s is valid whenever it fires.
        s->schedule([s](float) { s->log->push_back("tick " + s->name); }, "tick");
        return s;
    }
    void onEnter() override {
        log->push_back("enter " + name);
        eng::Scene::onEnter();
    }
    void onExit() override {
        log->push_back("exit " + name);
        eng::Scene::onExit();
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
};

TEST(Director, ReplacePushPopAndEnd) {
    std::vector<std::string> log;  // outlives the session, whose end the scenes log
    eng::HeadlessSession session;
    auto* d = eng::Director::getInstance();
    d->runWithScene(LoggedScene::create(&log, "a"));
    EXPECT_EQ(d->getRunningScene(), nullptr) << "takes effect in the frame";
    // Timers come before the scene switch within a frame, so the first step just enters "a" and
    // the second gives its first tick.
    session.step();
    session.step();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "tick a"}));

    log.clear();
    d->pushScene(LoggedScene::create(&log, "b"));
    session.step();
    d->popScene();
    session.step();
    session.step();
    EXPECT_EQ(log, (std::vector<std::string>{"tick a", "exit a", "enter b", "tick b", "exit b",
                                             "enter a", "tick a"}))
        << "a pushed-over scene keeps its timers; a popped one is cleaned up";

    log.clear();
    d->replaceScene(LoggedScene::create(&log, "c"));
    session.step(2);
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"tick a", "exit a", "enter c", "tick c"}));

    // Changes undone within one frame: the scene underneath never leaves, and
    // one left on the stack comes back later with its timers.
    log.clear();
    // Both requests are made between frames, so the next step finds "c" on top as before. "b"
    // never enters and leaves no line in the log.
    d->pushScene(LoggedScene::create(&log, "b"));
    d->popScene();
    session.step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"tick c", "tick c"}));
    EXPECT_EQ(d->getSceneCount(), 1u);
    log.clear();
    d->pushScene(LoggedScene::create(&log, "b"));
    // Replaces the pushed "b", not the running "c", so the stack becomes c, e. The pop below then
    // brings "c" back, still ticking without being scheduled again.
    d->replaceScene(LoggedScene::create(&log, "e"));
    session.step(2);
    d->popScene();
    session.step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"tick c", "exit c", "enter e", "tick e", "tick e",
                                             "exit e", "enter c", "tick c"}));

    d->end();
    session.step();
    EXPECT_TRUE(d->isEnded());
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "exit c");
}

TEST(Director, FrameRunsPostedWorkAndStoppedAnimationWaits) {
    std::vector<std::string> log;  // outlives the session, whose end the scenes log
    eng::HeadlessSession session;
    auto* d = eng::Director::getInstance();
    d->runWithScene(LoggedScene::create(&log, "a"));
    session.step();
    log.clear();

    int ran = 0;
    eng::runOnMainThread([&] {
        ++ran;
        eng::runOnMainThread([&] { ++ran; });  // the next frame's
    });
    // Stopping holds back posted work as well as timers: after three steps neither ran nor the log
    // has changed. The work is kept, not dropped, and runs in the first frame after the restart.
    d->stopAnimation();
    session.step(3);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(log.empty());
    d->startAnimation();
    session.step();
    EXPECT_EQ(ran, 1);
    session.step();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(log.size(), 2u);
}

TEST(View, ExactFitMapsPixelsToDesignPoints) {
    struct Case {
        eng::Size frame;
        eng::Vec2 pixel, point;
    } cases[] = {
        {{400, 240}, {0, 0}, {0, 240}},
        {{800, 480}, {400, 240}, {200, 120}},
        {{1280, 720}, {1280, 720}, {400, 0}},
        {{1280, 720}, {320, 180}, {100, 180}},
    };
    // Pixels count down from the top, points up from the bottom, and the axes scale separately.
    // For pixel (320, 180) in 1280 x 720, x = 320 x 400/1280 = 100 and y = 240 - 180 x 240/720 =
    // 180. The way back must give the same pixel.
    for (const Case& c : cases) {
        eng::View v;
        v.setFrameSize(c.frame);
        v.setDesignResolutionSize(400, 240);
        EXPECT_EQ(v.pixelToPoint(c.pixel), c.point);
        EXPECT_EQ(v.pointToPixel(c.point), c.pixel);
        EXPECT_EQ(v.getVisibleSize(), eng::Size(400, 240));
    }
}

struct App : eng::Application {
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        d->setAnimationInterval(1.0 / 240);
        d->runWithScene(eng::Scene::create());
        launched = true;
        return true;
    }
    void applicationDidEnterBackground() override {
        eng::Director::getInstance()->stopAnimation();
        calls.push_back("background");
    }
    void applicationWillEnterForeground() override {
        eng::Director::getInstance()->startAnimation();
        calls.push_back("foreground");
    }
    bool launched = false;
    std::vector<std::string> calls;
};

TEST(Application, RunsFramesTillTheEndAndPassesTheLifeCycleOn) {
    eng::HeadlessSession session;
    App app;
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::EnterBackground;
    // Queued before run(), so the loop reads it after the launch but before it draws anything. The
    // stopped frames still count towards the three, or the loop would not end.
    session.backend.post(e);
    eng::Application::RunOptions options;
    options.frames = 3;
    EXPECT_EQ(app.run(session.backend, options), 0);
    EXPECT_TRUE(app.launched);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background"}));
    EXPECT_EQ(session.backend.framesRendered(), 0u) << "stopped frames draw nothing";

    // The window closing ends the loop without a frame count.
    e.type = eng::InputEvent::Type::Quit;
    session.backend.post(e);
    // The director still holds the first run's scene and its stopped animation. Resetting it lets
    // the same app launch a second time.
    eng::Director::getInstance()->reset();
    EXPECT_EQ(app.run(session.backend, {}), 0);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST(Audio, CallsReachTheBackend) {
    eng::HeadlessSession session;
    auto& audio = eng::Audio::instance();
    audio.preloadBackgroundMusic("Sound/login.mp3");
    audio.playBackgroundMusic("Sound/login.mp3", true);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Volumes above the range are cut to 1 rather than refused.
    audio.setBackgroundMusicVolume(1.5f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    unsigned id = audio.playEffect("Sound/chip.wav");
    EXPECT_NE(id, 0u);
    audio.stopEffect(id);
    auto& rec = session.backend.headlessAudio();
    ASSERT_EQ(rec.callsOf("playMusic").size(), 1u);
    EXPECT_TRUE(rec.callsOf("playMusic")[0].loop);
    EXPECT_EQ(rec.currentMusic(), "Sound/login.mp3");
    EXPECT_EQ(rec.callsOf("stopEffect")[0].id, id);
}

TEST(Random, SeededOrInjected) {
    eng::Random::seed(7);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(eng::Random::between(-20, 20));
    eng::Random::seed(7);
    for (int v : first)
        EXPECT_EQ(eng::Random::between(-20, 20), v);
    for (int v : first)
        EXPECT_TRUE(v >= -20 && v <= 20);

    // A constant source makes the result predictable, which shows that the bounds may come in
    // either order.
    eng::Random::setSource([] { return 5u; });
    EXPECT_EQ(eng::Random::between(0, 9), 5);
    EXPECT_EQ(eng::Random::between(9, 0), 5);
    EXPECT_LT(eng::Random::unit(), 1.0f);
    // The source is shared by the whole process; an empty function takes the constant one out
    // again, so it does not reach later users of Random.
    eng::Random::setSource({});
}

}  // namespace
