// The SDL2 backend in a hidden window: what lands on the screen (read back
// from screenshots at a few known points), how input arrives, and how it
// degrades without a font file or a sound device.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/DesktopBackend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Touch.h"

namespace fs = std::filesystem;
using eng::Color4B;
using eng::DrawCommand;
using eng::DrawKind;
using eng::DrawList;
using eng::InputEvent;
using eng::Rect;
using eng::Size;
using eng::Vec2;

namespace {

constexpr Size kDesign{400, 240};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Close enough for colours that went through linear filtering and blending.
bool near(Rgb a, Rgb b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture read back in a plain format, so pixels can be looked at by point.
class Picture {
public:
    explicit Picture(const std::string& path) {
        Surface loaded(IMG_Load(path.c_str()));
        if (loaded) {
            s_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        }
    }
    bool ok() const { return s_ != nullptr; }
    int width() const { return s_->w; }
    int height() const { return s_->h; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The smallest pixel box holding every pixel brighter than `floor`;
    // x0 > x1 when there is none.
    struct Box {
        int x0, y0, x1, y1;  // inclusive
    };
    Box ink(int floor = 60) const {
        int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const Rgb c = at(x, y);
                if (c.r + c.g + c.b > floor * 3) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        return {x0, y0, x1, y1};
    }

private:
    Surface s_;
};

// Writes a picture of four coloured quadrants, so a flip or a swap shows.
void writeQuadrants(const std::string& path, int w, int h) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(s);
    const auto fill = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b) {
        SDL_Rect rect{x, y, w / 2, h / 2};
        SDL_FillRect(s.get(), &rect, SDL_MapRGBA(s->format, r, g, b, 255));
    };
    fill(0, 0, 255, 0, 0);            // top-left red
    fill(w / 2, 0, 0, 255, 0);        // top-right green
    fill(0, h / 2, 0, 0, 255);        // bottom-left blue
    fill(w / 2, h / 2, 255, 255, 0);  // bottom-right yellow
    ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0);
}

DrawCommand quad(eng::TextureId texture, Rect source, Rect world, Color4B color = {}) {
    DrawCommand c;
    c.kind = DrawKind::Quad;
    c.texture = texture;
    c.source = source;
    c.corners[0] = {world.minX(), world.minY()};
    c.corners[1] = {world.maxX(), world.minY()};
    c.corners[2] = {world.maxX(), world.maxY()};
    c.corners[3] = {world.minX(), world.maxY()};
    c.color = color;
    return c;
}

DrawCommand filled(Rect world, Color4B color) {
    DrawCommand c = quad(0, {}, world, color);
    c.kind = DrawKind::FilledRect;
    return c;
}

DrawCommand clip(Rect r) {
    DrawCommand c;
    c.kind = DrawKind::PushClip;
    c.clip = r;
    return c;
}

DrawCommand popClip() {
    DrawCommand c;
    c.kind = DrawKind::PopClip;
    return c;
}

DrawCommand label(const std::string& text, eng::TextStyle style, Rect world) {
    DrawCommand c = quad(0, {}, world);
    c.kind = DrawKind::Text;
    c.text = text;
    c.style = std::move(style);
    return c;
}

// Collects log lines of one tag while alive.
class LogCapture {
public:
    LogCapture() {
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_);
            lines_.push_back(tag + ": " + text);
        });
    }
    ~LogCapture() { eng::setLogSink({}); }
    int count(const std::string& part) {
        std::lock_guard lock(m_);
        int n = 0;
        for (const auto& l : lines_) {
            n += l.find(part) != std::string::npos;
        }
        return n;
    }

private:
    std::mutex m_;
    std::vector<std::string> lines_;
};

// Under AddressSanitizer the GL driver's own leaks (in libraries unloaded
// before the report, so they cannot be suppressed by name) would hide ours:
// draw in software there.
eng::DesktopOptions options() {
#if defined(__SANITIZE_ADDRESS__)
    return {.softwareRenderer = true, .hidden = true};
#else
    return {.hidden = true};
#endif
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        dir_ = fs::temp_directory_path() /
               ("kovi-desktop-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        backend_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    eng::DesktopBackend& open(int w, int h) {
        backend_ = std::make_unique<eng::DesktopBackend>(options());
        eng::WindowConfig config;
        config.width = w;
        config.height = h;
        EXPECT_TRUE(backend_->open(config)) << "no window; is there a display?";
        return *backend_;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    Picture shot(const DrawList& list) {
        backend_->render(list, kDesign);
        const std::string file = path("shot.png");
        EXPECT_TRUE(backend_->screenshot(file));
        return Picture(file);
    }

    // Puts events in SDL's queue, as the window system would.
    static void post(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) {
            e.common.timestamp = SDL_GetTicks();
            EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
    }

    std::vector<InputEvent> push(std::initializer_list<SDL_Event> events) {
        post(events);
        std::vector<InputEvent> out;
        backend_->pollEvents(out);
        return out;
    }

    fs::path dir_;
    std::unique_ptr<eng::DesktopBackend> backend_;
};

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

SDL_Event textEvent(Uint32 type, const char* text) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT) {
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    } else {
        SDL_strlcpy(e.edit.text, text, sizeof(e.edit.text));
    }
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

std::vector<InputEvent::Type> types(const std::vector<InputEvent>& events) {
    std::vector<InputEvent::Type> t;
    for (const auto& e : events) {
        t.push_back(e.type);
    }
    return t;
}

TEST_F(DesktopTest, PictureLandsAtItsPlaceAndSizeUpright) {
    auto& b = open(800, 480);
    writeQuadrants(path("quad.png"), 40, 20);
    auto tex = b.loadTexture(path("quad.png"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 40);
    EXPECT_EQ(tex->height, 20);
    // 40 x 20 design points from (100, 50): pixels x 200..280, y 340..380 at 2x.
    Picture p = shot({quad(tex->id, {0, 0, 40, 20}, {100, 50, 40, 20})});
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.width(), 800);
    ASSERT_EQ(p.height(), 480);
    struct Point {
        int x, y;
        Rgb expected;
    } points[] = {
        {210, 345, {255, 0, 0}},   {270, 345, {0, 255, 0}}, {210, 375, {0, 0, 255}},
        {270, 375, {255, 255, 0}}, {196, 360, {0, 0, 0}},   {284, 360, {0, 0, 0}},
        {240, 336, {0, 0, 0}},     {240, 384, {0, 0, 0}},
    };
    for (const auto& pt : points) {
        EXPECT_TRUE(near(p.at(pt.x, pt.y), pt.expected))
            << "at " << pt.x << "," << pt.y << ": " << p.at(pt.x, pt.y);
    }
}

// Pictures read ahead side by side load as the same pictures, each under
// its own name; a missing one is still reported when it is loaded.
TEST_F(DesktopTest, PicturesReadAheadLoadAsThemselves) {
    auto& b = open(800, 480);
    writeQuadrants(path("large.png"), 40, 20);
    writeQuadrants(path("small.png"), 20, 10);
    b.prefetchPictures({path("small.png"), path("missing.png"), path("large.png")});
    const auto large = b.loadTexture(path("large.png"));
    const auto small = b.loadTexture(path("small.png"));
    EXPECT_FALSE(b.loadTexture(path("missing.png")));
    ASSERT_TRUE(large && small);
    EXPECT_EQ(large->width, 40);
    EXPECT_EQ(small->width, 20);
    EXPECT_EQ(small->height, 10);
    // Each at its own size: the small one's quadrants are half as large.
    Picture p = shot({quad(large->id, {0, 0, 40, 20}, {100, 50, 20, 10}),
                      quad(small->id, {0, 0, 20, 10}, {200, 50, 10, 5})});
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(205, 365), {255, 0, 0})) << p.at(205, 365);
    EXPECT_TRUE(near(p.at(235, 375), {255, 255, 0})) << p.at(235, 375);
    EXPECT_TRUE(near(p.at(403, 372), {255, 0, 0})) << p.at(403, 372);
    EXPECT_TRUE(near(p.at(417, 378), {255, 255, 0})) << p.at(417, 378);
}

TEST_F(DesktopTest, SourceRectTintAndAlphaApply) {
    auto& b = open(800, 480);
    writeQuadrants(path("quad.png"), 40, 20);
    auto tex = b.loadTexture(path("quad.png"));
    ASSERT_TRUE(tex);
    // Only the top-right (green) quarter, stretched over 50 x 50 points, at
    // half opacity over white.
    Picture p = shot({filled({0, 0, 400, 240}, {255, 255, 255, 255}),
                      quad(tex->id, {20, 0, 20, 10}, {0, 0, 50, 50}, {255, 255, 255, 128}),
                      quad(tex->id, {0, 0, 20, 10}, {200, 0, 50, 50}, {0, 255, 255, 255})});
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(50, 430), {127, 255, 127})) << p.at(50, 430);
    // Red tinted by cyan is black.
    EXPECT_TRUE(near(p.at(450, 430), {0, 0, 0})) << p.at(450, 430);
    EXPECT_TRUE(near(p.at(150, 430), {255, 255, 255})) << p.at(150, 430);
}

// Upright pictures are copied (opaque ones without blending, unscaled ones
// texel for pixel), turned ones drawn as triangles; a picture with see-through
// pixels keeps them either way, also when both kinds share a texture in one
// frame; mirrored and turned pictures keep their orientation.
TEST_F(DesktopTest, UprightCopiesAndTurnedQuadsAgreeOnOpaqueAndSeeThroughPictures) {
    auto& b = open(800, 480);
    writeQuadrants(path("opaque.png"), 40, 20);
    {
        // Left half red and solid, right half fully transparent.
        Surface s(SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32));
        ASSERT_TRUE(s);
        SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        SDL_Rect left{0, 0, 20, 40};
        SDL_FillRect(s.get(), &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s.get(), path("half.png").c_str()), 0);
    }
    auto opaque = b.loadTexture(path("opaque.png"));
    auto half = b.loadTexture(path("half.png"));
    ASSERT_TRUE(opaque && half);
    DrawCommand turned = quad(half->id, {0, 0, 40, 40}, {0, 0, 0, 0});
    // A quarter turn: the solid left half lies along the bottom edge, y 150..160.
    turned.corners[0] = {320, 150};
    turned.corners[1] = {320, 170};
    turned.corners[2] = {300, 170};
    turned.corners[3] = {300, 150};
    // Mirrored left to right, and given a half turn.
    DrawCommand mirrored = quad(opaque->id, {0, 0, 40, 20}, {100, 20, 20, 10});
    std::swap(mirrored.corners[0], mirrored.corners[1]);
    std::swap(mirrored.corners[2], mirrored.corners[3]);
    DrawCommand halfTurn = quad(opaque->id, {0, 0, 40, 20}, {150, 20, 20, 10});
    std::swap(halfTurn.corners[0], halfTurn.corners[2]);
    std::swap(halfTurn.corners[1], halfTurn.corners[3]);
    Picture p = shot({filled({0, 0, 400, 240}, {255, 255, 255, 255}),
                      quad(half->id, {0, 0, 40, 40}, {100, 100, 20, 20}), turned,
                      quad(half->id, {0, 0, 40, 40}, {150, 100, 20, 20}),
                      // 20 x 10 points at 2 pixels each: the picture's own size.
                      quad(opaque->id, {0, 0, 40, 20}, {50, 20, 20, 10}), mirrored, halfTurn});
    ASSERT_TRUE(p.ok());
    struct Point {
        int x, y;
        Rgb expected;
    } points[] = {
        {205, 260, {255, 0, 0}},    {235, 260, {255, 255, 255}},  // upright: solid, see-through
        {305, 260, {255, 0, 0}},    {335, 260, {255, 255, 255}},  // the same after the turned one
        {620, 175, {255, 0, 0}},    {620, 145, {255, 255, 255}},  // turned: solid below
        {101, 421, {255, 0, 0}},    {138, 421, {0, 255, 0}},      // opaque, texel for pixel
        {101, 438, {0, 0, 255}},    {138, 438, {255, 255, 0}},
        {98, 430, {255, 255, 255}}, {141, 430, {255, 255, 255}},
        {201, 421, {0, 255, 0}},    {238, 421, {255, 0, 0}},  // mirrored
        {201, 438, {255, 255, 0}},  {238, 438, {0, 0, 255}},
        {301, 421, {255, 255, 0}},  {338, 421, {0, 0, 255}},  // half turn
        {301, 438, {0, 255, 0}},    {338, 438, {255, 0, 0}},
    };
    for (const auto& pt : points) {
        EXPECT_TRUE(near(p.at(pt.x, pt.y), pt.expected))
            << "at " << pt.x << "," << pt.y << ": " << p.at(pt.x, pt.y);
    }
}

// A frame in which a few things moved is drawn again only where they were
// and are (the window keeps the rest), and shows exactly, pixel for pixel,
// what a whole drawing of that frame shows: over an opaque background and
// over the cleared frame, with scaled, turned, see-through and clipped
// pictures, text and a colour layer crossing what moves.
TEST_F(DesktopTest, AFrameDrawnWhereItChangedMatchesAWholeDrawing) {
    {
        Surface s(SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGBA32));
        ASSERT_TRUE(s);
        for (int band = 0; band < 8; ++band) {
            SDL_Rect r{band * 100, 0, 100, 480};
            SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, band * 30, 255 - band * 30, 90, 255));
        }
        ASSERT_EQ(IMG_SavePNG(s.get(), path("bg.png").c_str()), 0);
        Surface disc(SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32));
        ASSERT_TRUE(disc);
        auto* px = static_cast<Uint32*>(disc->pixels);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
                px[y * disc->pitch / 4 + x] = SDL_MapRGBA(
                    disc->format, 255, x * 6, y * 6, d > 400 ? 0 : static_cast<Uint8>(255 - d / 2));
            }
        }
        ASSERT_EQ(IMG_SavePNG(disc.get(), path("disc.png").c_str()), 0);
    }
    writeQuadrants(path("quad.png"), 40, 20);
    const auto frame = [](const eng::TextureInfo& bg, const eng::TextureInfo& disc,
                          const eng::TextureInfo& quadrants, bool background, int t) {
        DrawList list;
        if (background) {
            list.push_back(quad(bg.id, {0, 0, 800, 480}, {0, 0, 400, 240}));
        }
        // Still: a scaled see-through picture and a colour layer.
        list.push_back(quad(disc.id, {0, 0, 40, 40}, {90, 90, 33, 33}));
        list.push_back(filled({60, 60, 120, 40}, {0, 0, 80, 120}));
        // Moving: an unscaled picture, a scaled one and a turned one.
        list.push_back(quad(disc.id, {0, 0, 40, 40}, {80.0f + t * 7, 100, 20, 20}));
        list.push_back(quad(quadrants.id, {0, 0, 40, 20}, {120, 95.5f + t * 3, 27, 13}));
        // The disc turned by `a` about `centre`, `half` points from it to a side.
        const auto turnedDisc = [&](Vec2 centre, float half, float a) {
            DrawCommand c = quad(disc.id, {0, 0, 40, 40}, {0, 0, 0, 0});
            const Vec2 ex{std::cos(a) * half, std::sin(a) * half}, ey{-ex.y, ex.x};
            c.corners[0] = centre - ex - ey;
            c.corners[1] = centre + ex - ey;
            c.corners[2] = centre + ex + ey;
            c.corners[3] = centre - ex + ey;
            return c;
        };
        list.push_back(turnedDisc({110, 120}, 12, 0.3f + t * 0.25f));
        // A large disc turning on its own: it redraws only around its content.
        list.push_back(turnedDisc({330, 70}, 40, 0.3f + t * 0.25f));
        // A text that changes colour; a row of pictures scrolled inside a clip.
        eng::TextStyle style;
        style.fontSize = 12;
        list.push_back(label("Ab 1", style, {100, 130, 30, 14}));
        list.back().color = {255, static_cast<uint8_t>(255 - t * 60), 255, 255};
        list.push_back(clip({200, 40, 60, 60}));
        for (int i = 0; i < 6; ++i) {
            list.push_back(
                quad(quadrants.id, {0, 0, 40, 20}, {190.0f + i * 20 - t * 4, 60, 20, 10}));
        }
        list.push_back(popClip());
        return list;
    };
    for (bool background : {true, false}) {
        SCOPED_TRACE(background ? "over a background" : "over the cleared frame");
        auto& b = open(800, 480);
        const auto bg = b.loadTexture(path("bg.png"));
        const auto disc = b.loadTexture(path("disc.png"));
        const auto quadrants = b.loadTexture(path("quad.png"));
        ASSERT_TRUE(bg && disc && quadrants);
        for (int t = 0; t < 3; ++t) {
            b.render(frame(*bg, *disc, *quadrants, background, t), kDesign);
        }
        ASSERT_TRUE(b.screenshot(path("parts.png")));
        // The same frame drawn whole, in a window of its own.
        eng::DesktopBackend whole(options());
        ASSERT_TRUE(whole.open({"whole", 800, 480, true}));
        for (const std::string name : {"bg.png", "disc.png", "quad.png"}) {
            ASSERT_TRUE(whole.loadTexture(path(name)));
        }
        whole.render(frame(*bg, *disc, *quadrants, background, 2), kDesign);
        ASSERT_TRUE(whole.screenshot(path("whole.png")));
        const Picture parts(path("parts.png")), all(path("whole.png"));
        ASSERT_TRUE(parts.ok() && all.ok());
        int differ = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (!(parts.at(x, y) == all.at(x, y)) && differ++ < 5) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << parts.at(x, y) << " against "
                                  << all.at(x, y);
                }
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_TRUE(near(all.at(2, 2), background ? Rgb{0, 255, 90} : Rgb{0, 0, 0}));
    }
}

TEST_F(DesktopTest, NestedClipsIntersect) {
    open(800, 480);
    Picture p = shot({clip({0, 0, 200, 240}), clip({100, 0, 300, 120}),
                      filled({0, 0, 400, 240}, {255, 0, 0, 255}), popClip(),
                      filled({0, 200, 400, 40}, {0, 255, 0, 255}), popClip(),
                      filled({0, 0, 20, 20}, {0, 0, 255, 255})});
    ASSERT_TRUE(p.ok());
    struct Point {
        int x, y;
        Rgb expected;
    } points[] = {
        {300, 300, {255, 0, 0}},  // inside both clips
        {100, 300, {0, 0, 0}},    // inside the outer clip only
        {500, 300, {0, 0, 0}},    // inside the inner clip only
        {300, 100, {0, 0, 0}},    // above the inner clip
        {100, 40, {0, 255, 0}},   // back to the outer clip
        {500, 40, {0, 0, 0}},     // outside it
        {20, 460, {0, 0, 255}},   // no clip any more
    };
    for (const auto& pt : points) {
        EXPECT_TRUE(near(p.at(pt.x, pt.y), pt.expected))
            << "at " << pt.x << "," << pt.y << ": " << p.at(pt.x, pt.y);
    }
}

TEST_F(DesktopTest, TextLandsInsideItsMeasuredBoxAndAlignedArea) {
    auto& b = open(800, 480);
    eng::TextStyle style;
    style.fontSize = 20;
    const Size size = b.measureText("HH", style);
    ASSERT_GT(size.width, 10);
    ASSERT_GT(size.height, 15);
    EXPECT_LT(size.height, 40);

    // One line at (50, 100): its ink stays inside the measured box and fills
    // most of its width.
    Picture p = shot({label("HH", style, {50, 100, size.width, size.height})});
    ASSERT_TRUE(p.ok());
    auto ink = p.ink();
    const int left = 100, right = static_cast<int>(2 * (50 + size.width));
    const int top = static_cast<int>(480 - 2 * (100 + size.height)), bottom = 480 - 200;
    EXPECT_GE(ink.x0, left - 1);
    EXPECT_LE(ink.x1, right + 1);
    EXPECT_GE(ink.y0, top - 1);
    EXPECT_LE(ink.y1, bottom + 1);
    EXPECT_GT(ink.x1 - ink.x0, (right - left) * 6 / 10);
    EXPECT_GT(ink.y1 - ink.y0, 20);  // a capital H of a 40-pixel font

    // Right-aligned and centred vertically in a 200 x 60 area at (100, 100).
    style.area = Size(200, 60);
    style.hAlign = eng::HAlign::Right;
    style.vAlign = eng::VAlign::Center;
    p = shot({label("HH", style, {100, 100, 200, 60})});
    ASSERT_TRUE(p.ok());
    ink = p.ink();
    EXPECT_NEAR(ink.x1, 600, 8);                       // right edge of the area
    EXPECT_NEAR((ink.y0 + ink.y1) / 2, 480 - 260, 8);  // middle of the area
}

TEST_F(DesktopTest, CjkTextShowsAndAMissingFontFallsBackWithOneLogLine) {
    auto& b = open(800, 480);
    LogCapture log;
    eng::TextStyle style;
    style.fontFile = "fonts/no-such-font.ttf";
    style.fontSize = 24;
    const Size size = b.measureText("中文", style);
    EXPECT_GT(size.width, 30);
    Picture p = shot({label("中文", style, {10, 10, size.width, size.height}),
                      label("金币", style, {10, 100, size.width, size.height})});
    ASSERT_TRUE(p.ok());
    const auto ink = p.ink();
    EXPECT_LE(ink.x0, ink.x1) << "no text drawn";
    EXPECT_EQ(log.count("no-such-font.ttf"), 1);
}

// Whether a library whose path holds `part` is loaded in this process.
bool loaded(const char* part) {
    struct Look {
        const char* part;
        bool found;
    } look{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* l = static_cast<Look*>(data);
            l->found |= info->dlpi_name != nullptr && std::strstr(info->dlpi_name, l->part);
            return 0;
        },
        &look);
    return look.found;
}

// Without a graphics device OpenGL could only rasterise on the CPU: the
// default path draws in software without loading its driver at all.
TEST_F(DesktopTest, WithoutAGraphicsDeviceNoOpenGlDriverIsLoaded) {
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"}) {
        if (fs::exists(device)) {
            GTEST_SKIP() << device << " is here";
        }
    }
    eng::DesktopBackend backend({.hidden = true});
    ASSERT_TRUE(backend.open({"default", 800, 480, false}));
    EXPECT_EQ(backend.rendererName(), "software");
    EXPECT_FALSE(loaded("_dri.so"));
    EXPECT_FALSE(loaded("libLLVM"));
}

// Pixels of the grinning face's yellow, which no tint of white text gives.
int yellowPixels(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.at(x, y);
            n += c.r > 200 && c.g > 160 && c.b < 110;
        }
    }
    return n;
}

TEST_F(DesktopTest, AnEmojiNicknameIsDrawnWithItsColourGlyphWhateverTheLabelsTint) {
    auto& b = open(800, 480);
    const std::string grin = "\xF0\x9F\x98\x80";
    eng::TextStyle style;
    style.fontSize = 16;
    const Size plain = b.measureText("Zoe", style);
    const Size nick = b.measureText("Zoe" + grin, style);
    // The emoji takes about a square of the line, and the line keeps its height.
    EXPECT_GT(nick.width - plain.width, plain.height * 0.6f);
    EXPECT_LT(nick.width - plain.width, plain.height * 1.4f);
    EXPECT_NEAR(nick.height, plain.height, 0.5f);
    // Sequences are shaped into one glyph: a family (joined by U+200D, which
    // the text font has) and a flag take one emoji's room.
    const float one = b.measureText(grin, style).width;
    for (const char* sequence : {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                 "\xF0\x9F\x91\xA7",
                                 "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}) {
        EXPECT_NEAR(b.measureText(sequence, style).width, one, one * 0.2f) << sequence;
    }

    for (const Color4B tint : {Color4B{255, 255, 255, 255}, Color4B{78, 98, 124, 255}}) {
        SCOPED_TRACE(int(tint.r));
        DrawCommand c = label("Zoe" + grin, style, {50, 100, nick.width, nick.height});
        c.color = tint;
        Picture p = shot({c});
        ASSERT_TRUE(p.ok());
        // Drawn at 2 pixels a point: the face lies right of the name.
        const int faceX = static_cast<int>(2 * (50 + plain.width + (nick.width - plain.width) / 2));
        const int faceY = static_cast<int>(480 - 2 * (100 + nick.height / 2));
        EXPECT_GT(yellowPixels(p), 60);
        EXPECT_TRUE(near(p.at(faceX, faceY), {253, 224, 48}, 40)) << p.at(faceX, faceY);
    }
    // Without such characters nothing changes: no yellow from the name alone.
    Picture p = shot({label("Zoe", style, {50, 100, plain.width, plain.height})});
    EXPECT_EQ(yellowPixels(p), 0);

    // In a wrapping area the emoji wrap with the words.
    style.area = Size(nick.width, 0);
    const Size wrapped = b.measureText("Zoe" + grin + " Zoe" + grin, style);
    EXPECT_NEAR(wrapped.height, 2 * plain.height, plain.height * 0.5f);
}

TEST_F(DesktopTest, StillFrameIsDrawnOnceAndStillScreenshots) {
    auto& b = open(400, 240);
    const DrawList list{filled({0, 0, 100, 100}, {255, 0, 0, 255})};
    for (int i = 0; i < 5; ++i) {
        b.render(list, kDesign);
    }
    EXPECT_EQ(b.framesDrawn(), 1u);
    ASSERT_TRUE(b.screenshot(path("still.png")));
    Picture p(path("still.png"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(50, 190), {255, 0, 0}));
    // Any change draws again.
    DrawList moved = list;
    moved[0].corners[2].x += 1;
    b.render(moved, kDesign);
    EXPECT_EQ(b.framesDrawn(), 2u);
}

TEST_F(DesktopTest, TouchesMapToDesignPointsAtTwoWindowSizes) {
    for (Size frame : {Size(800, 480), Size(1280, 720)}) {
        SCOPED_TRACE(frame.width);
        auto& b = open(static_cast<int>(frame.width), static_cast<int>(frame.height));
        ASSERT_EQ(b.frameSize(), frame);
        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        auto events =
            push({mouse(SDL_MOUSEBUTTONDOWN, w / 4, h / 4), mouse(SDL_MOUSEMOTION, w / 2, h / 2),
                  mouse(SDL_MOUSEBUTTONUP, 3 * w / 4, 3 * h / 4),
                  mouse(SDL_MOUSEMOTION, 10, 10)});  // no button: not a touch
        using T = InputEvent::Type;
        ASSERT_EQ(types(events), (std::vector{T::TouchBegan, T::TouchMoved, T::TouchEnded}));
        eng::View view;
        view.setFrameSize(b.frameSize());
        view.setDesignResolutionSize(400, 240);
        EXPECT_EQ(view.pixelToPoint(events[0].pixel), Vec2(100, 180));
        EXPECT_EQ(view.pixelToPoint(events[1].pixel), Vec2(200, 120));
        EXPECT_EQ(view.pixelToPoint(events[2].pixel), Vec2(300, 60));
    }
}

TEST_F(DesktopTest, ListenersHearTouchesInDesignPointsAndTheBackKeyThroughTheDirector) {
    auto* d = eng::Director::getInstance();
    for (Size frame : {Size(800, 480), Size(1280, 720)}) {
        SCOPED_TRACE(frame.width);
        auto& b = open(static_cast<int>(frame.width), static_cast<int>(frame.height));
        d->setBackend(&b);
        d->getView().setDesignResolutionSize(400, 240);
        std::vector<Vec2> heard;
        int backs = 0;
        auto* scene = eng::Scene::create();
        auto* touch = eng::TouchListener::create();
        touch->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
            heard.push_back(t->getLocation());
            return true;
        };
        touch->onTouchMoved = [&](eng::Touch* t, eng::Event*) {
            heard.push_back(t->getLocation());
        };
        touch->onTouchEnded = [&](eng::Touch* t, eng::Event*) {
            heard.push_back(t->getLocation());
        };
        scene->eventDispatcher().addListener(touch, scene);
        auto* keys = eng::KeyListener::create();
        keys->onKeyReleased = [&](eng::KeyCode k, eng::Event*) {
            backs += k == eng::KeyCode::Back;
        };
        scene->eventDispatcher().addListener(keys, scene);
        d->runWithScene(scene);
        d->mainLoop(1.0f / 64);

        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        post({mouse(SDL_MOUSEBUTTONDOWN, w / 4, h / 4), mouse(SDL_MOUSEMOTION, w / 2, h / 2),
              mouse(SDL_MOUSEBUTTONUP, 3 * w / 4, 3 * h / 4),
              key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});
        d->mainLoop(1.0f / 64);
        EXPECT_EQ(backs, 0);
        post({key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
        d->mainLoop(1.0f / 64);
        EXPECT_EQ(heard, (std::vector{Vec2(100, 180), Vec2(200, 120), Vec2(300, 60)}));
        EXPECT_EQ(backs, 1);
        d->reset();
        d->setBackend(nullptr);
    }
}

TEST_F(DesktopTest, BackKeyFiresOnReleaseOnly) {
    open(400, 240);
    using T = InputEvent::Type;
    for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(push({key(SDL_KEYDOWN, code), key(SDL_KEYDOWN, code, true)}).empty());
        EXPECT_EQ(types(push({key(SDL_KEYUP, code)})), std::vector{T::BackReleased});
    }
    EXPECT_TRUE(push({key(SDL_KEYUP, SDL_SCANCODE_A)}).empty());
}

TEST_F(DesktopTest, TextArrivesOnlyWhileATextBoxHasFocusWithComposition) {
    auto& b = open(400, 240);
    EXPECT_TRUE(
        push({textEvent(SDL_TEXTINPUT, "x"), key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE)}).empty());
    b.setTextInputActive(true);
    auto events = push({textEvent(SDL_TEXTEDITING, "ni"),
                        key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE),  // edits the composition
                        textEvent(SDL_TEXTINPUT, "你"), key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE),
                        key(SDL_KEYDOWN, SDL_SCANCODE_RETURN)});
    using T = InputEvent::Type;
    ASSERT_EQ(types(events),
              (std::vector{T::TextEditing, T::TextInput, T::TextBackspace, T::TextReturn}));
    EXPECT_EQ(events[0].text, "ni");
    EXPECT_EQ(events[1].text, "你");
    b.setTextInputActive(false);
    EXPECT_TRUE(push({textEvent(SDL_TEXTINPUT, "y")}).empty());
}

TEST_F(DesktopTest, MinimiseRestoreAndCloseBecomeLifeCycleEvents) {
    open(400, 240);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto events =
        push({mouse(SDL_MOUSEBUTTONDOWN, 5, 5), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
              windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
              windowEvent(SDL_WINDOWEVENT_RESTORED), quit});
    using T = InputEvent::Type;
    EXPECT_EQ(types(events), (std::vector{T::TouchBegan, T::TouchCancelled, T::EnterBackground,
                                          T::EnterForeground, T::Quit}));
}

// Chooses SDL's sound driver for a scope.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        if (const char* before = std::getenv("SDL_AUDIODRIVER")) {
            saved_ = before;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (saved_) {
            setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(DesktopTest, MissingSoundDeviceIsReportedOnceAndRunsSilent) {
    ScopedAudioDriver driver("no-such-driver");
    {
        LogCapture log;
        eng::DesktopBackend b(options());
        auto& audio = b.audio();
        audio.playMusic("Sound/LOBBY.ogg", true);
        EXPECT_EQ(audio.playEffect("Sound/IDC_LABA.wav", false), 0u);
        audio.setMusicVolume(0.25f);
        audio.setEffectVolume(2);
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0.25f);
        EXPECT_FLOAT_EQ(audio.effectVolume(), 1);
        b.audio().pauseMusic();
        EXPECT_EQ(log.count("running silent"), 1);
    }
}

// The real driver of a desktop: without a sound card (as here) the client's
// own line is all there is, with no lines of the sound library on stderr
// before it; with one, the device opens quietly.
TEST_F(DesktopTest, AStartWithoutASoundCardSaysSoInOneLine) {
    ScopedAudioDriver driver("alsa");
    eng::DesktopBackend b(options());
    LogCapture log;
    const std::string errFile = path("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* err = std::fopen(errFile.c_str(), "w");
    ASSERT_NE(err, nullptr);
    ::dup2(::fileno(err), 2);
    b.audio().setMusicVolume(0.5f);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(err);
    std::ifstream in(errFile);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, "") << "the sound library spoke on stderr";
    EXPECT_LE(log.count("audio: "), 1);
}

TEST_F(DesktopTest, SoundsPlayOnTheDummyDevice) {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); !d || std::string(d) != "dummy") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    }
    // One second of a 440 Hz square wave as 8-bit mono WAV.
    const std::string wav = path("tone.wav");
    {
        const uint32_t rate = 8000, n = rate;
        std::vector<uint8_t> data(44 + n);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                data[at + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        };
        auto put16 = [&](size_t at, uint16_t v) {
            data[at] = static_cast<uint8_t>(v);
            data[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        std::memcpy(data.data(), "RIFF", 4);
        put32(4, 36 + n);
        std::memcpy(data.data() + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, 1);
        put32(24, rate);
        put32(28, rate);
        put16(32, 1);
        put16(34, 8);
        std::memcpy(data.data() + 36, "data", 4);
        put32(40, n);
        for (uint32_t i = 0; i < n; ++i) {
            data[44 + i] = (i / 9) % 2 ? 200 : 56;
        }
        FILE* f = std::fopen(wav.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    eng::DesktopBackend b(options());
    auto& audio = b.audio();
    const unsigned first = audio.playEffect(wav, true);
    const unsigned second = audio.playEffect(wav, false);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    audio.stopEffect(first);
    audio.stopEffect(first);  // twice is harmless
    audio.playMusic(wav, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    // The client's own OGG music and effects, found by relative path.
    eng::FileUtils::instance().setSearchPaths({KOVI_SOURCE_DIR "/Resources"});
    audio.playMusic("Sound/LOBBY.ogg", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_NE(audio.playEffect("Sound/SPEEKSOUNDWAV.ogg", false), 0u);
    EXPECT_EQ(audio.playEffect("Sound/no-such-sound.ogg", false), 0u);
}

}  // namespace
