// kovi-view: a still test scene, or a screen of moving sprites to time frames.
//
//   kovi-view [launch options] [--sprites N]
//
// With --sprites it draws N small sprites that turn every frame, runs the
// frames back to back and prints the mean frame time; otherwise it shows the
// still scene paced like the client (a touch moves the marker, Escape quits).
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/BackendFactory.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

namespace fs = std::filesystem;

// Lets unique_ptr release a surface through SDL_FreeSurface, which SDL requires in place of
// delete, on each return path of writePicture.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Writes a picture made of filled rectangles (x, y, w, h, rgba) over `base`.
bool writePicture(const fs::path& file, int w, int h, Uint32 base,
                  std::initializer_list<std::pair<SDL_Rect, Uint32>> parts) {
    // RGBA8888 is a packed format with red in the top byte, so the colours can be written as
    // 0xRRGGBBAA and go to SDL_FillRect without SDL_MapRGBA. For example 0xE04040FF is red 0xE0,
    // green 0x40, blue 0x40, fully opaque. Changing the format here would change the meaning of
    // each colour in writePictures.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> s(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888));
    if (!s) {
        return false;
    }
    // A null rectangle fills the whole surface. The parts are then painted in list order, so a
    // later one covers an earlier one where they overlap.
    SDL_FillRect(s.get(), nullptr, base);
    for (const auto& [rect, colour] : parts) {
        SDL_FillRect(s.get(), &rect, colour);
    }
    return IMG_SavePNG(s.get(), file.string().c_str()) == 0;
}

// The scene's own pictures, so it needs nothing from Resources/.
bool writePictures(const fs::path& dir) {
    // The directory must exist before the first save. The && chain below stops at the first
    // picture that fails, and the file names must match those the scenes pass to create().
    fs::create_directories(dir);
    return writePicture(dir / "checker.png", 64, 64, 0xE04040FF,
                        {{{0, 0, 32, 32}, 0xF0F0F0FF},
                         {{32, 32, 32, 32}, 0xF0F0F0FF},
                         {{28, 0, 8, 8}, 0x2040E0FF}}) &&
           writePicture(dir / "frame.png", 30, 30, 0xFFC040FF,
                        {{{4, 4, 22, 22}, 0x203050FF}, {{10, 10, 10, 10}, 0x304878FF}}) &&
           writePicture(dir / "bar.png", 200, 16, 0x40C040FF, {{{0, 0, 200, 4}, 0x90F090FF}}) &&
           writePicture(dir / "dot.png", 8, 8, 0xFFFFFFFF, {});
}

// Builds the scene in the 400 x 240 design space set by ViewApp. The backdrop sits at order -1 and
// the marker at 10, with the other children between them at the default order.
eng::Scene* stillScene() {
    auto* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create({24, 32, 48, 255}), -1);

    auto* picture = eng::Sprite::create("checker.png");
    picture->setPosition({50, 190});
    picture->setRotation(15);
    scene->addChild(picture);
    auto* faded = eng::Sprite::create("checker.png");
    faded->setPosition({100, 190});
    faded->setScale(0.75f);
    faded->setOpacity(128);
    faded->setColor({120, 200, 255});
    scene->addChild(faded);

    auto* title = eng::Label::create("Kovi 金币 1,000", "fonts/missing.ttf", 16);
    title->setPosition({270, 205});
    scene->addChild(title);
    auto* wrapped =
        eng::Label::create("一段较长的文字会在区域宽度处换行 and wraps here too", "Arial", 9,
                           {140, 40}, eng::HAlign::Center, eng::VAlign::Center);
    wrapped->setPosition({270, 160});
    wrapped->setTextColor({255, 230, 120, 255});
    scene->addChild(wrapped);

    auto* frame = eng::Scale9Sprite::create("frame.png", {5, 5, 5, 5});
    frame->setContentSize({160, 50});
    frame->setPosition({110, 100});
    scene->addChild(frame);
    auto* inFrame = eng::Label::create("9-slice 160 x 50", "Arial", 10);
    // Same centre as the frame above, so the text lies inside it. The text is fixed and repeats
    // the frame's content size, so change the two together.
    inFrame->setPosition({110, 100});
    scene->addChild(inFrame);

    auto* strip = eng::Sprite::create("bar.png");
    auto* bar = eng::ProgressTimer::create(strip);
    bar->setType(eng::ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    // The label below shows a fixed "60%" and does not follow this value.
    bar->setPercentage(60);
    bar->setPosition({290, 100});
    scene->addChild(bar);
    auto* percent = eng::Label::create("60%", "Arial", 10);
    percent->setPosition({290, 118});
    scene->addChild(percent);

    auto* lines = eng::DrawNode::create();
    lines->drawLine({10, 30}, {390, 30}, {255, 255, 255, 255}, 1);
    lines->drawLine({10, 20}, {390, 50}, {255, 120, 80, 255}, 3);
    scene->addChild(lines);

    auto* marker = eng::Sprite::create("dot.png");
    marker->setPosition({200, 60});
    scene->addChild(marker, 10);
    auto* touch = eng::TouchListener::create();
    // Moving the marker here as well as in onTouchMoved means a tap without a drag also moves it.
    // Both handlers hold a plain pointer to the marker, a child of the same scene the listener is
    // registered with.
    touch->onTouchBegan = [marker](eng::Touch* t, eng::Event*) {
        marker->setPosition(t->getLocation());
        return true;
    };
    touch->onTouchMoved = [marker](eng::Touch* t, eng::Event*) {
        marker->setPosition(t->getLocation());
    };
    scene->eventDispatcher().addListener(touch, scene);
    auto* keys = eng::KeyListener::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            eng::Director::getInstance()->end();
        }
    };
    scene->eventDispatcher().addListener(keys, scene);
    return scene;
}

eng::Scene* spriteScene(int count) {
    auto* scene = eng::Scene::create();
    for (int i = 0; i < count; ++i) {
        auto* s = eng::Sprite::create("checker.png");
        // Spreads the sprites without random numbers, so each run draws the same layout: x stays
        // in 10..389 and y in 10..229, inside the 400 x 240 design area. Sprite 11 gets x = 10 +
        // 407 % 380 = 37 and y = 10 + 583 % 220 = 153. Positions repeat after 4180 sprites.
        s->setPosition(
            {static_cast<float>(10 + (i * 37) % 380), static_cast<float>(10 + (i * 53) % 220)});
        s->setScale(0.4f);
        // timeSprites finds the sprites again by these tags, so they must run from 0 to count - 1.
        s->setTag(i);
        scene->addChild(s);
    }
    return scene;
}

class ViewApp : public eng::Application {
public:
    explicit ViewApp(int sprites) : sprites_(sprites) {}

    // Reads the frame size from the view, so timeSprites sets that before calling this. The scale
    // factor and design size are set before the scene and its sprites are created.
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        d->setAnimationInterval(1.0 / 60);
        // The client's rule: 800 x 480 pictures above 240 pixels of height.
        if (d->getView().getFrameSize().height > 240) {
            d->setContentScaleFactor(2);
        }
        d->getView().setDesignResolutionSize(400, 240);
        d->runWithScene(sprites_ > 0 ? spriteScene(sprites_) : stillScene());
        return true;
    }

private:
    // Above zero it is the number of sprites to draw; otherwise the still scene is chosen.
    int sprites_;
};

// User plus system time of the whole process, all threads together, so it can exceed the wall
// time. Callers use the difference between two readings.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `frames` frames with every sprite turning, back to back, and prints
// the mean time of one frame (update, draw list, drawing, present).
int timeSprites(eng::Backend& backend, const eng::LaunchOptions& launch, int count) {
    if (!backend.open(launch.run.window)) {
        return 1;
    }
    auto* d = eng::Director::getInstance();
    // The director is given the address only. The backend belongs to main and outlives this call.
    d->setBackend(&backend);
    d->getView().setFrameSize(backend.frameSize());
    ViewApp app(count);
    app.applicationDidFinishLaunching();
    const uint64_t frames = launch.run.frames > 0 ? launch.run.frames : 300;
    d->mainLoop(1.0f / 60);  // the scene enters, pictures load
    // Looked up once, before the clocks start, so the tag searches are not part of the measured
    // time.
    std::vector<eng::Node*> sprites;
    for (int i = 0; i < count; ++i) {
        sprites.push_back(d->getRunningScene()->getChildByTag(i));
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    for (uint64_t f = 0; f < frames; ++f) {
        for (int i = 0; i < count; ++i) {
            // Each sprite turns one degree per frame and is one degree ahead of the one before it.
            // Sprite 5 in frame 358 gets 363 % 360 = 3 degrees.
            sprites[i]->setRotation(static_cast<float>((f + i) % 360));
        }
        // The step passed in is fixed, however long the frame really took, so the scene advances
        // equally on fast and slow machines.
        d->mainLoop(1.0f / 60);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kovi-view: %d sprites, %llu frames: %.3f ms per frame (cpu %.3f ms)\n", count,
                static_cast<unsigned long long>(frames), wall * 1000 / static_cast<double>(frames),
                (cpuSeconds() - cpuStart) * 1000 / static_cast<double>(frames));
    // Taken after the figures are printed, so saving the picture does not count, and before the
    // director is ended.
    if (!launch.run.screenshotPath.empty()) {
        backend.screenshot(launch.run.screenshotPath);
    }
    d->end();
    d->mainLoop(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    eng::LaunchOptions launch = eng::parseLaunchOptions(argc, argv);
    int sprites = 0;
    for (size_t i = 0; i < launch.rest.size() && launch.error.empty(); ++i) {
        // The extra ++i consumes the number. A trailing --sprites with no number falls through to
        // the unknown option error, and text that is not a number gives 0, which selects the still
        // scene.
        if (launch.rest[i] == "--sprites" && i + 1 < launch.rest.size()) {
            sprites = std::atoi(launch.rest[++i].c_str());
        } else {
            launch.error = "unknown option " + launch.rest[i];
        }
    }
    if (!launch.error.empty()) {
        std::fprintf(stderr, "kovi-view: %s\nusage: kovi-view [options] [--sprites N]\n%s",
                     launch.error.c_str(), eng::launchUsage());
        return 2;
    }
    std::string why;
    auto backend = eng::makeBackend(launch, &why);
    if (!backend) {
        std::fprintf(stderr, "kovi-view: %s\n", why.c_str());
        return 1;
    }
    // The process id keeps the pictures of two runs at the same time apart.
    const fs::path pictures = fs::temp_directory_path() / ("kovi-view-" + std::to_string(getpid()));
    if (!writePictures(pictures)) {
        std::fprintf(stderr, "kovi-view: cannot write its pictures to %s\n",
                     pictures.string().c_str());
        return 1;
    }
    // Must come before either scene is built, because the sprites name their pictures without a
    // directory.
    eng::FileUtils::instance().setSearchPaths({pictures.string()});
    int rc = 0;
    const double wallStart = eng::nowSeconds();
    const double cpuStart = cpuSeconds();
    if (sprites > 0) {
        rc = timeSprites(*backend, launch, sprites);
    } else {
        ViewApp app(0);
        rc = app.run(*backend, launch.run);
        const double wall = eng::nowSeconds() - wallStart;
        // CPU milliseconds used per second of wall time, with start-up included: 0.1 s of CPU over
        // 2 s prints 50.0. The test avoids dividing by zero.
        std::printf("kovi-view: %.1f s, cpu %.1f ms per second\n", wall,
                    wall > 0 ? (cpuSeconds() - cpuStart) * 1000 / wall : 0.0);
    }
    std::error_code ec;
    // Reached after both modes, also when rc reports a failure. The error_code form keeps a failed
    // removal from throwing or changing the exit code.
    fs::remove_all(pictures, ec);
    return rc;
}
