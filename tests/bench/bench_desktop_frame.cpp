// The desktop backend's cost of one frame in a real window (run it under
// Xvfb: xvfb-run -a): 1,000 chips with soft edges moving every frame over a
// full-frame opaque background, on each renderer this machine offers. CPU
// time is the whole process's, so a rasteriser's own threads count too.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "engine/DesktopBackend.h"

namespace {

// A w x h picture: opaque, or a disc whose edge fades out.
std::string writePicture(const std::filesystem::path& dir, const char* name, int w, int h,
                         bool disc) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) * 2;
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = 160;
            p[3] = disc ? static_cast<uint8_t>(r >= 1     ? 0
                                               : r > 0.8f ? (1 - r) * 5 * 255
                                                          : 255)
                        : 255;
        }
    }
    const std::string path = (dir / name).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

void BM_MovingSprites(benchmark::State& state, bool software, bool keepGl) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("kovi-bench-desktop-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    eng::DesktopBackend backend({.softwareRenderer = software, .keepSoftwareOpenGl = keepGl});
    if (!backend.open({"bench", 800, 480, false})) {
        state.SkipWithError("no window");
        return;
    }
    const auto bg = backend.loadTexture(writePicture(dir, "bg.png", 800, 480, false));
    const auto chip = backend.loadTexture(writePicture(dir, "chip.png", 32, 32, true));
    std::filesystem::remove_all(dir);
    if (!bg || !chip) {
        state.SkipWithError("pictures not loaded");
        return;
    }
    const int sprites = static_cast<int>(state.range(0));
    const eng::Size design{400, 240};
    eng::DrawList list;
    const auto quad = [](const eng::TextureInfo& t, float x, float y, float w, float h) {
        eng::DrawCommand c;
        c.kind = eng::DrawKind::Quad;
        c.texture = t.id;
        c.source = eng::Rect(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
        c.corners[0] = {x, y};
        c.corners[1] = {x + w, y};
        c.corners[2] = {x + w, y + h};
        c.corners[3] = {x, y + h};
        return c;
    };
    int frame = 0;
    for (auto _ : state) {
        list.clear();
        list.push_back(quad(*bg, 0, 0, 400, 240));
        // 16 x 16 design points: the chip's 32 pixels at 2 pixels per point.
        for (int i = 0; i < sprites; ++i) {
            const float t = static_cast<float>(frame + i * 7) * 0.37f;
            const float x = std::fmod(t + static_cast<float>(i % 40) * 10, 384);
            const float y = std::fmod(static_cast<float>(i / 40) * 9 + t * 0.5f, 224);
            list.push_back(quad(*chip, x, y, 16, 16));
        }
        backend.render(list, design);
        ++frame;
    }
    state.SetLabel(backend.rendererName());
    state.counters["sprites"] = sprites;
}

BENCHMARK_CAPTURE(BM_MovingSprites, software, true, false)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MovingSprites, default, false, false)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MovingSprites, opengl_kept, false, true)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
