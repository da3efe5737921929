// The player services' lists on the desktop backend, in a hidden 800 x 480
// window at the client's design size (run it with a display, or under
// tests/desktop/with-display.sh): the gold ranking's 50 rows and the avatar
// chooser's carousel cells in the frame they first appear, and a frame while
// each scrolls. The frame budget is 1/60 s; a frame of the bare background
// picture runs beside them for scale, and the login scene with its plate
// turning.
//
// With KOVI_BENCH_SHOTS=DIR each benchmark also writes the frame it drew
// at a fixed count (NAME.png in DIR), so that two builds can be compared
// pixel for pixel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchSupport.h"
#include "LoginScene.h"
#include "Services/ReplaceHead.h"
#include "Services/rankingList.h"
#include "WebAddress.h"
#include "engine/DesktopBackend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr float kDt = 1.0f / 60;

// The client's design area and picture scale, which a reset forgets.
void designArea() {
    auto* d = eng::Director::getInstance();
    d->setContentScaleFactor(2);
    d->getView().setDesignResolutionSize(400, 240);
}

// One window for the whole run; nullptr when there is no display.
eng::DesktopBackend* window() {
    static std::unique_ptr<eng::DesktopBackend> backend = [] {
        eng::DesktopOptions options;
        options.hidden = true;
        auto b = std::make_unique<eng::DesktopBackend>(options);
        eng::WindowConfig config;
        config.width = 800;
        config.height = 480;
        if (!b->open(config)) {
            return std::unique_ptr<eng::DesktopBackend>();
        }
        eng::FileUtils::instance().setSearchPaths({KOVI_RESOURCE_DIR});
        auto* d = eng::Director::getInstance();
        d->setBackend(b.get());
        designArea();
        static const std::filesystem::path settings =
            std::filesystem::temp_directory_path() /
            ("kovi-bench-services-" + std::to_string(::getpid()));
        eng::SettingsStore::instance().setDirectory(settings.string());
        // Nobody answers: the ranking's own request fails at once and is ignored.
        WebAddress::set("http://127.0.0.1:1");
        return b;
    }();
    return backend.get();
}

bool ready(benchmark::State& state) {
    if (window() == nullptr) {
        state.SkipWithError("no window: run with a display (tests/desktop/with-display.sh)");
        return false;
    }
    state.SetLabel(window()->rendererName());
    return true;
}

eng::Scene* freshScene() {
    auto* d = eng::Director::getInstance();
    d->reset();
    designArea();
    eng::MainThreadQueue::instance().clear();
    auto* scene = eng::Scene::create();
    d->runWithScene(scene);
    return scene;
}

void frame() {
    eng::Director::getInstance()->mainLoop(kDt);
}

// The frame just drawn, written as NAME.png when KOVI_BENCH_SHOTS names a folder.
void shot(const char* name) {
    const char* dir = std::getenv("KOVI_BENCH_SHOTS");
    if (dir != nullptr && *dir != '\0') {
        window()->screenshot((std::filesystem::path(dir) / (std::string(name) + ".png")).string());
    }
}
constexpr int kShotFrame = 20;

// Time per frame as a share of the budget.
void reportBudget(benchmark::State& state, double totalMs) {
    const double perFrame = totalMs / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / kFrameBudgetMs;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fifty players with Chinese nicknames, different on every call so that no
// row finds its text already drawn.
rankingList::Rows fiftyPlayers(int round) {
    rankingList::Rows rows;
    rows.parsed = rows.isArray = true;
    for (int i = 0; i < 50; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "玩家%d号%d", round, i);
        rows.names.emplace_back(name);
        rows.golds.push_back(987654321LL - 13579LL * i - round);
    }
    return rows;
}

void BM_BackgroundFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    eng::Scene* scene = freshScene();
    auto* bg = eng::Sprite::create("common/blackBg.png");
    bg->setPosition(200, 120);
    scene->addChild(bg);
    frame();
    double total = 0;
    float x = 200;
    int n = 0;
    for (auto _ : state) {
        // A move, so the frame is drawn and not skipped as unchanged.
        x = x == 200 ? 201 : 200;
        bg->setPositionX(x);
        const auto start = Clock::now();
        frame();
        total += msSince(start);
        if (++n == kShotFrame) {
            shot("background");
        }
    }
    reportBudget(state, total);
}
BENCHMARK(BM_BackgroundFrame)->Unit(benchmark::kMillisecond);

// The frame in which the answer's rows appear: the table, its cells in
// sight and their labels built, then everything drawn.
void BM_RankingRowsFirstFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene* scene = freshScene();
        auto* ranking = rankingList::create();
        scene->addChild(ranking);
        frame();
        rankingList::Rows rows = fiftyPlayers(++round);
        state.ResumeTiming();
        const auto start = Clock::now();
        ranking->showRows(std::move(rows));
        frame();
        total += msSince(start);
        if (round == 1) {
            shot("ranking-first");
        }
    }
    reportBudget(state, total);
}
BENCHMARK(BM_RankingRowsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

// A frame while the 50 rows scroll three points a frame, down and back up.
void BM_RankingScrollFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    eng::Scene* scene = freshScene();
    auto* ranking = rankingList::create();
    scene->addChild(ranking);
    frame();
    ranking->showRows(fiftyPlayers(0));
    frame();
    eng::TableView* table = ranking->table();
    const float low = table->minContentOffset().y;
    float y = low;
    float step = 3;
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        y += step;
        if (y > 0 || y < low) {
            step = -step;
            y += 2 * step;
        }
        const auto start = Clock::now();
        table->setContentOffset({0, y});
        frame();
        total += msSince(start);
        if (++n == kShotFrame) {
            shot("ranking-scroll");
        }
    }
    reportBudget(state, total);
}
BENCHMARK(BM_RankingScrollFrame)->Unit(benchmark::kMillisecond);

// The frame in which the avatar chooser appears with both carousels filled.
void BM_AvatarChooserFirstFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    double total = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene* scene = freshScene();
        frame();
        state.ResumeTiming();
        const auto start = Clock::now();
        scene->addChild(ReplaceHead::create());
        frame();
        total += msSince(start);
        if (first) {
            shot("avatar-first");
            first = false;
        }
    }
    reportBudget(state, total);
}
BENCHMARK(BM_AvatarChooserFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

// A frame while the man carousel glides seven points a frame, a cell
// leaving and one coming in every fourth frame.
void BM_AvatarCarouselScrollFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    eng::Scene* scene = freshScene();
    auto* chooser = ReplaceHead::create();
    scene->addChild(chooser);
    frame();
    CCCustomTableView* carousel = chooser->carousel(true);
    const int builtBefore = chooser->cellsBuilt();
    float x = 0;
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        x -= 7;
        if (x < -ReplaceHead::kCellWidth * 2000) {
            x = 0;
        }
        const auto start = Clock::now();
        carousel->setContentOffset({x, 0}, false);
        frame();
        total += msSince(start);
        if (++n == kShotFrame) {
            shot("avatar-scroll");
        }
    }
    reportBudget(state, total);
    // Cells come from the queue while it scrolls: this stays near zero.
    state.counters["cells_built"] = chooser->cellsBuilt() - builtBefore;
}
BENCHMARK(BM_AvatarCarouselScrollFrame)->Unit(benchmark::kMillisecond);

// A frame of the login scene once its opening animation has settled: the
// large plate turning over the background, the lit plate blinking.
void BM_LoginSceneFrame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    auto* d = eng::Director::getInstance();
    d->reset();
    designArea();
    eng::MainThreadQueue::instance().clear();
    d->runWithScene(LoginScene::createScene());
    for (int i = 0; i < 5 * 60; ++i) {
        frame();
    }
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        frame();
        total += msSince(start);
        if (++n == kShotFrame) {
            shot("login");
        }
    }
    reportBudget(state, total);
}
BENCHMARK(BM_LoginSceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
