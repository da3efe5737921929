// Headless frame cost: 2,000 sprites in a tree, 500 of them running actions.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/Sprite.h"

namespace {

// A PNG header is all the headless backend reads.
std::string writePicture() {
    // The process id in the folder name keeps two runs at the same time from writing over or
    // deleting each other's picture.
    auto dir = std::filesystem::temp_directory_path() / ("kovi-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "chip.png", std::ios::binary);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0,
                                  0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 32,
                                  0,    0,   0,   32,  8,    6,    0,    0,    0};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    return dir.string();
}

void BM_HeadlessFrame(benchmark::State& state) {
    std::string dir = writePicture();
    // Set before the tree is built, since the sprites ask for "chip.png" by its bare name.
    eng::FileUtils::instance().setSearchPaths({dir});
    eng::HeadlessSession session({800, 480});
    auto* d = eng::Director::getInstance();
    auto* scene = eng::Scene::create();
    d->runWithScene(scene);
    // 40 groups of 50 sprites: a tree two levels deep, as screens build them.
    int actions = 0;
    for (int g = 0; g < 40; ++g) {
        auto* group = eng::Node::create();
        group->setPosition(float(g * 10), float(g % 8 * 30));
        scene->addChild(group, g % 3);
        for (int i = 0; i < 50; ++i) {
            auto* s = eng::Sprite::create("chip.png");
            s->setPosition(float(i * 8), float(i % 5 * 6));
            group->addChild(s, i % 4, i);
            // Every fourth sprite gives 13 a group (i = 0, 4, ... 48), so 38 groups reach 494, the
            // next adds the last 6 and the final group stays still. Without the cap there would be
            // 520.
            if (actions < 500 && i % 4 == 0) {
                ++actions;
                // The count is already raised here, so the first sprite turns and the second
                // moves: 250 of each kind. The two moves cancel out, so a repeated sequence does
                // not drift from its place.
                if (actions % 2)
                    s->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 360)));
                else
                    s->runAction(eng::RepeatForever::create(eng::Sequence::create(
                        {eng::MoveBy::create(0.5f, {10, 0}), eng::MoveBy::create(0.5f, {-10, 0}),
                         eng::FadeTo::create(0.25f, 128)})));
            }
        }
    }
    // One step ahead of the loop keeps the first frame's one-time work out of the measured time.
    session.step();
    for (auto _ : state)
        d->mainLoop(1.0f / 64);
    // Read after the loop, so the number describes the last frame alone, not a sum over the
    // iterations.
    state.counters["draw_commands"] = double(session.backend.lastFrame().size());
    state.counters["actions"] = double(d->getActionManager().getNumberOfRunningActions());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
