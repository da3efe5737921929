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
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

eng::DrawCommand quad(const eng::TextureInfo& t, float x, float y, float w, float h) {
    eng::DrawCommand c;
    c.kind = eng::DrawKind::Quad;
    c.texture = t.id;
    c.source = eng::Rect(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
    c.corners[0] = {x, y};
    c.corners[1] = {x + w, y};
    c.corners[2] = {x + w, y + h};
    c.corners[3] = {x, y + h};
    return c;
}

// A window with an opaque background, chips with soft edges and a large
// picture with soft edges.
struct Stage {
    std::unique_ptr<eng::DesktopBackend> backend;
    eng::TextureInfo bg, chip, plate;
};

std::optional<Stage> openStage(benchmark::State& state, bool software, bool keepGl) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return std::nullopt;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("kovi-bench-desktop-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Stage stage;
    stage.backend = std::make_unique<eng::DesktopBackend>(
        eng::DesktopOptions{.softwareRenderer = software, .keepSoftwareOpenGl = keepGl});
    if (!stage.backend->open({"bench", 800, 480, false})) {
        state.SkipWithError("no window");
        return std::nullopt;
    }
    const auto bg = stage.backend->loadTexture(writePicture(dir, "bg.png", 800, 480, false));
    const auto chip = stage.backend->loadTexture(writePicture(dir, "chip.png", 32, 32, true));
    const auto plate = stage.backend->loadTexture(writePicture(dir, "plate.png", 360, 360, true));
    std::filesystem::remove_all(dir);
    if (!bg || !chip || !plate) {
        state.SkipWithError("pictures not loaded");
        return std::nullopt;
    }
    stage.bg = *bg;
    stage.chip = *chip;
    stage.plate = *plate;
    return stage;
}

void BM_MovingSprites(benchmark::State& state, bool software, bool keepGl) {
    auto stage = openStage(state, software, keepGl);
    if (!stage) {
        return;
    }
    const int sprites = static_cast<int>(state.range(0));
    eng::DrawList list;
    int frame = 0;
    for (auto _ : state) {
        list.clear();
        list.push_back(quad(stage->bg, 0, 0, 400, 240));
        // 16 x 16 design points: the chip's 32 pixels at 2 pixels per point.
        for (int i = 0; i < sprites; ++i) {
            const float t = static_cast<float>(frame + i * 7) * 0.37f;
            const float x = std::fmod(t + static_cast<float>(i % 40) * 10, 384);
            const float y = std::fmod(static_cast<float>(i / 40) * 9 + t * 0.5f, 224);
            list.push_back(quad(stage->chip, x, y, 16, 16));
        }
        stage->backend->render(list, {400, 240});
        ++frame;
    }
    state.SetLabel(stage->backend->rendererName());
    state.counters["sprites"] = sprites;
}

// A still screen but for one large picture turning, as on the login scene:
// an opaque background, the turning 360 x 360 picture with soft edges, and
// a few still pictures over it.
void BM_TurningPicture(benchmark::State& state, bool software, bool keepGl) {
    auto stage = openStage(state, software, keepGl);
    if (!stage) {
        return;
    }
    eng::DrawList list;
    int frame = 0;
    for (auto _ : state) {
        list.clear();
        list.push_back(quad(stage->bg, 0, 0, 400, 240));
        // 51 degrees a second at 60 frames a second.
        const float a = static_cast<float>(frame) * 0.0149f;
        const eng::Vec2 centre{160, 137}, ex{std::cos(a) * 90, std::sin(a) * 90};
        const eng::Vec2 ey{-ex.y, ex.x};
        eng::DrawCommand turned = quad(stage->plate, 0, 0, 0, 0);
        turned.corners[0] = centre - ex - ey;
        turned.corners[1] = centre + ex - ey;
        turned.corners[2] = centre + ex + ey;
        turned.corners[3] = centre - ex + ey;
        list.push_back(turned);
        for (int i = 0; i < 12; ++i) {
            list.push_back(quad(stage->chip, 270.0f + static_cast<float>(i % 4) * 30,
                                40.0f + static_cast<float>(i / 4) * 50, 16, 16));
        }
        stage->backend->render(list, {400, 240});
        ++frame;
    }
    state.SetLabel(stage->backend->rendererName());
}

BENCHMARK_CAPTURE(BM_TurningPicture, software, true, false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TurningPicture, opengl_kept, false, true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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

// Common characters, so that names share some, as players' names do.
constexpr const char* kHan =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可"
    "她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同"
    "三";

std::string cjkName(uint32_t seed, int chars) {
    const std::string_view han(kHan);
    const size_t count = han.size() / 3;  // three bytes each in UTF-8
    std::string name;
    for (int i = 0; i < chars; ++i) {
        seed = seed * 1103515245u + 12345u;
        name += han.substr((seed >> 8) % count * 3, 3);
    }
    return name;
}

eng::DrawCommand textAt(std::string text, float size, float x, float y, float w, float h) {
    eng::DrawCommand c;
    c.kind = eng::DrawKind::Text;
    c.text = std::move(text);
    c.style.fontSize = size;
    c.corners[0] = {x, y};
    c.corners[1] = {x + w, y};
    c.corners[2] = {x + w, y + h};
    c.corners[3] = {x, y + h};
    return c;
}

// One ranking row of labels, as the gold ranking lays them out: the place,
// a name of CJK characters and an amount; each measured first, as a label
// measures its text when it is made.
void appendRow(eng::DesktopBackend& backend, eng::DrawList& list, int row, uint32_t seed, float y) {
    std::string texts[] = {std::to_string(row + 1), cjkName(seed + row, 4 + row % 4),
                           std::to_string(1000003u * (seed + row) % 90000000 + 100000)};
    const float x[] = {60, 110, 240};
    const float size[] = {10, 9, 9};
    for (int i = 0; i < 3; ++i) {
        eng::TextStyle style;
        style.fontSize = size[i];
        const eng::Size s = backend.measureText(texts[i], style);
        list.push_back(textAt(std::move(texts[i]), size[i], x[i], y, s.width, s.height));
    }
}

struct Window {
    std::unique_ptr<eng::DesktopBackend> backend;
    std::string error;
};

Window openWindow(bool software) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        return {nullptr, "no display: run under xvfb-run -a"};
    }
    auto backend =
        std::make_unique<eng::DesktopBackend>(eng::DesktopOptions{.softwareRenderer = software});
    if (!backend->open({"bench", 800, 480, false})) {
        return {nullptr, "no window"};
    }
    return {std::move(backend), {}};
}

// The first frame of 50 rows that were never shown: each iteration opens a
// window of its own (not timed), in which one label was shown already.
void BM_TextRowsFirstFrame(benchmark::State& state, bool software) {
    const int rows = static_cast<int>(state.range(0));
    uint32_t seed = 1;
    std::string renderer;
    for (auto _ : state) {
        state.PauseTiming();
        Window w = openWindow(software);
        if (!w.backend) {
            state.SkipWithError(w.error.c_str());
            return;
        }
        eng::DrawList list;
        list.push_back(textAt("0", 9, 0, 0, 5, 5));
        w.backend->render(list, {400, 240});
        list.clear();
        seed += 7919;
        state.ResumeTiming();
        for (int r = 0; r < rows; ++r) {
            appendRow(*w.backend, list, r, seed, 220 - 18.0f * static_cast<float>(r));
        }
        w.backend->render(list, {400, 240});
        state.PauseTiming();
        renderer = w.backend->rendererName();
        w.backend.reset();
        state.ResumeTiming();
    }
    state.SetLabel(renderer);
}

// 500 rows scrolled inside a clip one step a frame, as a table view does.
void BM_ScrollRows(benchmark::State& state, bool software) {
    Window w = openWindow(software);
    if (!w.backend) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    eng::DrawList rowsList;
    for (int r = 0; r < rows; ++r) {
        appendRow(*w.backend, rowsList, r, 1, -18.0f * static_cast<float>(r));
    }
    eng::DrawCommand clip;
    clip.kind = eng::DrawKind::PushClip;
    clip.clip = eng::Rect(40, 20, 320, 200);
    eng::DrawCommand pop;
    pop.kind = eng::DrawKind::PopClip;
    eng::DrawList list;
    float offset = 0;
    for (auto _ : state) {
        offset = std::fmod(offset + 1.5f, 18.0f * static_cast<float>(rows) - 200);
        list.clear();
        list.push_back(clip);
        for (const eng::DrawCommand& c : rowsList) {
            list.push_back(c);
            for (eng::Vec2& p : list.back().corners) {
                p.y += offset + 200;
            }
        }
        list.push_back(pop);
        w.backend->render(list, {400, 240});
    }
    state.SetLabel(w.backend->rendererName());
}

BENCHMARK_CAPTURE(BM_TextRowsFirstFrame, software, true)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScrollRows, software, true)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
