// The car-emblem scene's frame cost with the real assets, in its heaviest
// moment: the result phase with the light running over 500 chips on the
// board; and the betting phase under a flood of 5,000 bet echoes a second.
// One benchmark iteration is one frame of 1/64 s. The room is connected to
// a loopback peer that answers nothing; the server's messages go through the
// client's real dispatch, as its connection thread hands them over, with the
// timing paused (that work is the connection thread's, not the frame's).
//
// Headless always. With a display (run it under xvfb-run) the same moments
// run in a window too, on SDL's software renderer (what the client picks
// here) and on OpenGL in software (llvmpipe) for comparison; there the
// process CPU per frame counts the drawing
// (the renderer's threads included, the X server's work not).
//
// With KOVI_BENCH_SHOTS=DIR the chips fall in a fixed scatter and each
// windowed benchmark writes one frame (NAME.png in DIR), so that two builds
// can be compared pixel for pixel.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BackGroundLock.h"
#include "BenchSupport.h"
#include "Betting/ChipModel.h"
#include "FedSignIn.h"
#include "Game/MirovelWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "MainThreadPump.h"
#include "Mirovel/MirovelScene.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/RecordCodec.h"
#include "ScriptedPeer.h"
#include "SingleClass.h"
#include "TempDir.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "engine/SettingsStore.h"
#if KOVI_BENCH_WINDOW
#include "engine/DesktopBackend.h"
#endif

namespace {

constexpr uint32_t kUserId = 4242;
constexpr uint16_t kChair = 5;
constexpr uint16_t kOtherChair = 7;
constexpr float kFrame = 1.0f / 64;
constexpr uint8_t kWinIndex = 5;

void feedBytes(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& b) {
    char* copy = new char[b.size()];
    std::memcpy(copy, b.data(), b.size());
    NetEngine* engine = NetEngine::getInstance();
    engine->GetNetThreadMutex();
    ZarnikGameRoom::getInstance()->onServerMessageReceived(mainCmd, subCmd, copy,
                                                           static_cast<int>(b.size()));
    engine->RelNetThreadMutex();
}

template <typename R>
void feed(uint16_t mainCmd, uint16_t subCmd, const R& record) {
    const auto b = rec::encode(record);
    feedBytes(mainCmd, subCmd, {b.begin(), b.end()});
}

enum class Where { Headless, Software, OpenGl };

const char* shotsFolder() {
    const char* dir = std::getenv("KOVI_BENCH_SHOTS");
    return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

// The client, its room joined, in a running car-emblem scene.
class CarTable {
public:
    explicit CarTable(Where where) {
        SingleClass::singleClass()->reset();
        eng::MainThreadQueue::instance().clear();
        BackGroundLock::getInstance()->setRunningFront();
        auto* d = eng::Director::getInstance();
        if (where != Where::Headless) {
#if KOVI_BENCH_WINDOW
            eng::DesktopOptions options;
            options.keepSoftwareOpenGl = where == Where::OpenGl;
            desktop_ = std::make_unique<eng::DesktopBackend>(options);
            eng::WindowConfig config;
            config.title = "kovi bench";
            if (!desktop_->open(config)) {
                desktop_.reset();
                return;
            }
            d->setBackend(desktop_.get());
            d->reset();
#endif
        } else {
            headless_ = std::make_unique<eng::HeadlessSession>(eng::Size{800, 480});
        }
        d->getView().setDesignResolutionSize(400, 240);
        d->setContentScaleFactor(2);
        eng::FileUtils::instance().setSearchPaths({KOVI_RESOURCE_DIR});
        eng::SettingsStore::instance().setDirectory(settings_.path());

        ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
        room->registNetEngine(NetEngine::getInstance());
        testsupport::feedSignIn(kUserId, 50000000);
        if (!room->connect(peer_.host(), peer_.port()) || !peer_.accept() ||
            !peer_.expectValidation() || !testsupport::waitUntil([room] {
                return room->GetRoomState() == GameRoom::ROOM_CONNECTED;
            })) {
            return;
        }
        eng::MainThreadQueue::instance().clear();
        d->runWithScene(MirovelScene::createScene());
        frames(1);
        if (shotsFolder() != nullptr) {
            eng::Random::seed(5);  // after the scene's own seeding
        }
        for (eng::Node* child : d->getRunningScene()->getChildren()) {
            if (auto* m = dynamic_cast<MirovelScene*>(child)) {
                scene_ = m;
            }
        }
        if (scene_ == nullptr) {
            return;
        }
        feed(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{kUserId, 0, kChair, 2});
        betting(15);
        ready_ = scene_->gameStarted();
    }
    ~CarTable() {
        eng::Director::getInstance()->reset();
        testsupport::endNetworkClients();
        eng::MainThreadQueue::instance().clear();
        headless_.reset();
        eng::Director::getInstance()->setBackend(nullptr);
    }

    bool ready() const {
        return ready_;
    }
    MirovelScene* scene() const {
        return scene_;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::Director::getInstance()->mainLoop(kFrame);
        }
    }
    void betting(uint8_t seconds) {
        feed(MDM_GF_FRAME, SUB_GF_GAME_STATUS, CMD_GF_GameStatus{100, 0});
        CMD_S_StatusPlay s;
        s.gameStatus = 100;
        s.timeLeave = seconds;
        s.winIndex = kWinIndex;
        s.bankerChair = SYSTEM_BANKER_CHAIR;
        s.sysBanker = 1;
        feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
        frames(1);
    }
    // A new round: the free phase clears the board, then betting starts.
    void nextRound() {
        feed(MDM_GF_GAME, SUB_S_GAME_FREE, CMD_S_GameFree{3});
        frames(2);
        CMD_S_GameStart start;
        start.bankerChair = SYSTEM_BANKER_CHAIR;
        start.timeLeave = 15;
        feed(MDM_GF_GAME, SUB_S_GAME_START, start);
        frames(1);
    }
    // Another player's bet as the server echoes it, drawn on arrival.
    void echo(uint8_t area, int64_t amount, uint8_t marker = 0) {
        feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{area, marker, kOtherChair, amount});
    }
    void roundEnd(uint8_t seconds) {
        CMD_S_GameEnd e;
        e.timeLeave = seconds;
        e.winIndex = kWinIndex;
        feed(MDM_GF_GAME, SUB_S_GAME_END, e);
    }
    // The light from its start again, the chips left as they lie.
    void restartLight() {
        roundEnd(20);
        frames(1);
        scene_->stopAllActionsOfReward();
        scene_->initializeCarRun();
    }
    size_t chips() const {
        size_t n = 0;
        for (int a = 1; a <= 8; ++a) {
            if (eng::Node* area = scene_->getChildByTag(a)) {
                n += area->getChildrenCount();
            }
        }
        return n;
    }
    // The headless sound device keeps every call for the tests: forget them,
    // or their list's growth shows as slow frames.
    void forgetSounds() {
        if (headless_) {
            headless_->backend.headlessAudio().clear();
        }
    }
    std::string renderer() const {
#if KOVI_BENCH_WINDOW
        if (desktop_) {
            return desktop_->rendererName();
        }
#endif
        return "headless";
    }
    // The frame just drawn, as NAME.png in the shots folder.
    void shot(const std::string& name) const {
#if KOVI_BENCH_WINDOW
        if (desktop_ && shotsFolder() != nullptr) {
            desktop_->screenshot(std::string(shotsFolder()) + "/" + name + ".png");
        }
#endif
        (void)name;
    }
    uint64_t framesDrawn() const {
#if KOVI_BENCH_WINDOW
        if (desktop_) {
            return desktop_->framesDrawn();
        }
#endif
        return 0;
    }

private:
    testsupport::TempDir settings_;
    std::unique_ptr<eng::HeadlessSession> headless_;
#if KOVI_BENCH_WINDOW
    std::unique_ptr<eng::DesktopBackend> desktop_;
#endif
    kovitest::ScriptedPeer peer_;
    MirovelScene* scene_ = nullptr;
    bool ready_ = false;
};

const int64_t kChipValues[] = {100, 1000, 10000, 100000, 500000, 1000000};

void resultWithLight(benchmark::State& state, Where where) {
    CarTable table(where);
    if (!table.ready()) {
        state.SkipWithError("the scene did not start");
        return;
    }
    for (int i = 0; i < 500; ++i) {
        table.echo(static_cast<uint8_t>(1 + i % 8), kChipValues[i % 6]);
    }
    table.frames(1);
    table.roundEnd(20);
    table.frames(2);
    const uint64_t drawnBefore = table.framesDrawn();
    int restarts = 0;
    int frames = 0;
    for (auto _ : state) {
        if (!table.scene()->light().running()) {
            state.PauseTiming();
            table.forgetSounds();
            table.restartLight();
            ++restarts;
            state.ResumeTiming();
        }
        eng::Director::getInstance()->mainLoop(kFrame);
        if (++frames == 200) {
            table.shot(std::string("light-") + table.renderer());
        }
    }
    state.counters["chips"] = static_cast<double>(table.chips());
    state.counters["light_runs"] = restarts + 1;
    state.SetLabel(table.renderer());
    if (where != Where::Headless) {
        state.counters["redrawn"] =
            benchmark::Counter(static_cast<double>(table.framesDrawn() - drawnBefore) /
                               static_cast<double>(state.iterations()));
    }
}

// 5,000 echoes a second, 78 or 79 a frame, through whole betting phases of
// 15 s, each cleared by the next round. Delayed echoes wait in the queue and
// land one every six frames, the rest at once near the phase's end: the
// worst frame is that one.
void flood(benchmark::State& state, Where where, bool delayed = false) {
    CarTable table(where);
    if (!table.ready()) {
        state.SkipWithError("the scene did not start");
        return;
    }
    constexpr int kPerSecond = 5000;
    constexpr int kPhaseFrames = 15 * 64 - 8;
    double due = 0;
    int frame = 0;
    int sent = 0;
    size_t mostChips = 0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        if (frame == kPhaseFrames) {
            mostChips = std::max(mostChips, table.chips());
            table.nextRound();
            frame = 0;
        }
        due += kPerSecond * static_cast<double>(kFrame);
        for (; due >= 1; due -= 1, ++sent) {
            table.echo(static_cast<uint8_t>(1 + sent % 8), kChipValues[sent % 6],
                       delayed ? betting::kDelayedEchoMarker : 0);
        }
        ++frame;
        table.forgetSounds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        eng::Director::getInstance()->mainLoop(kFrame);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        times.push_back(us);
        if (times.size() == 300) {
            table.shot(std::string("flood-") + table.renderer());
        }
    }
    // The slowest frames; a lone slow frame can be another process on this
    // shared machine, one in each round is the scene's.
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["worst_us"] = times.back();
    state.SetLabel(table.renderer());
    state.counters["echoes"] = sent;
    state.counters["most_chips"] = static_cast<double>(std::max(mostChips, table.chips()));
}

void BM_ResultLight500Chips_Headless(benchmark::State& s) {
    resultWithLight(s, Where::Headless);
}
void BM_Flood5000PerSecond_Headless(benchmark::State& s) {
    flood(s, Where::Headless);
}
BENCHMARK(BM_ResultLight500Chips_Headless)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_Flood5000PerSecond_Headless)->Unit(benchmark::kMicrosecond)->Iterations(15 * 64 * 2);
void BM_FloodDelayed5000PerSecond_Headless(benchmark::State& s) {
    flood(s, Where::Headless, true);
}
BENCHMARK(BM_FloodDelayed5000PerSecond_Headless)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(15 * 64 * 2);

#if KOVI_BENCH_WINDOW
const bool kWindowBenchmarks = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return false;
    }
    for (const auto& [name, where] : {std::pair{"Window_Software", Where::Software},
                                      std::pair{"Window_OpenGl", Where::OpenGl}}) {
        benchmark::RegisterBenchmark((std::string("BM_ResultLight500Chips_") + name).c_str(),
                                     [where](benchmark::State& s) { resultWithLight(s, where); })
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime()
            ->Iterations(64 * 20);
        benchmark::RegisterBenchmark((std::string("BM_Flood5000PerSecond_") + name).c_str(),
                                     [where](benchmark::State& s) { flood(s, where); })
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime()
            ->Iterations(15 * 64);
    }
    return true;
}();
#endif

}  // namespace

BENCHMARK_MAIN();
