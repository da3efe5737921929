// The generator itself, run on a small list: the same list gives the same bytes, the pressed
// and greyed copies derive from their normal picture, a betting area keeps its multiplier
// clear of the labels laid over it, and file names show only in --debug.
#ifdef KOVI_ASSETGEN
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "AssetList.h"

namespace fs = std::filesystem;

namespace {

const char* const kList =
    "picture 60x60   chip   coin1.png | chip=1 faces=100\n"
    "picture 60x60   chip   coin1-1.png | chip=1 faces=100\n"
    "picture 60x60   chip   coin1-2.png | chip=1 faces=100\n"
    "picture 112x84  area   crest40.png | badge=crest label=x40\n"
    "picture 112x84  area   tiger40.png | emoji=1F405 area=20 label=x40\n"
    "picture 112x84  area   tigerArea.png | emoji=1F405 area=20\n"
    "picture 64x72   ring   tiger.png | shape=round emoji=1F405 lit=1\n"
    "picture 160x100 panel  box.png | shape=round\n"
    "frames  200x120 car    car.png | grid=2x1 badge=star look=car\n";

struct Pixels {
    double brightness = 0;  // mean of r, g and b over painted pixels
    double colour = 0;      // mean spread between the largest and smallest channel
};

Pixels measure(const fs::path& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    EXPECT_NE(raw, nullptr) << file;
    Pixels p;
    if (!raw) {
        return p;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    double n = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const Uint8* px = row + x * 4;
            if (px[3] > 128) {
                p.brightness += (px[0] + px[1] + px[2]) / 3.0;
                p.colour += std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
                ++n;
            }
        }
    }
    SDL_FreeSurface(s);
    if (n > 0) {
        p.brightness /= n;
        p.colour /= n;
    }
    return p;
}

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kovi-assetgen-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "assets.txt") << kList;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the generator into OUT (under the test's folder); true when it succeeded.
    bool run(const std::string& out, bool debug = false) {
        const std::string cmd = std::string("'") + KOVI_ASSETGEN + "'" + (debug ? " --debug" : "") +
                                " '" + (dir_ / "assets.txt").string() + "' '" +
                                (dir_ / out).string() + "' >/dev/null";
        return std::system(cmd.c_str()) == 0;
    }
    std::string bytes(const std::string& out, const std::string& name) {
        return assets::readFile((dir_ / out / name).string());
    }

    fs::path dir_;
};

TEST_F(Generator, TheSameListGivesTheSameBytes) {
    ASSERT_TRUE(run("a"));
    ASSERT_TRUE(run("b"));
    for (const auto& a : assets::parseList(kList)) {
        EXPECT_EQ(bytes("a", a.path), bytes("b", a.path)) << a.path;
    }
}

TEST_F(Generator, PressedCopiesAreDarkerAndGreyedOnesWithoutColour) {
    ASSERT_TRUE(run("a"));
    const Pixels normal = measure(dir_ / "a/coin1.png");
    const Pixels pressed = measure(dir_ / "a/coin1-1.png");
    const Pixels greyed = measure(dir_ / "a/coin1-2.png");
    EXPECT_LT(pressed.brightness, normal.brightness * 0.8);
    EXPECT_GT(normal.colour, 5);
    EXPECT_LT(greyed.colour, 1);
}

// The scenes lay the own-stake badge (24 pixels high) across the middle of a betting area and
// its total along the bottom: the multiplier is drawn above them, so from the badge's top
// down an area with its multiplier is the same as one without.
TEST_F(Generator, AnAreasMultiplierStaysAboveTheOwnStakeBadge) {
    ASSERT_TRUE(run("a"));
    SDL_Surface* with = IMG_Load((dir_ / "a/tiger40.png").c_str());
    SDL_Surface* without = IMG_Load((dir_ / "a/tigerArea.png").c_str());
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    SDL_Surface* a = SDL_ConvertSurfaceFormat(with, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(without, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(with);
    SDL_FreeSurface(without);
    int differing = 0, differingAbove = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        const bool rowDiffers = std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) != 0;
        (y >= a->h / 2 - 12 ? differing : differingAbove) += rowDiffers ? 1 : 0;
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    EXPECT_EQ(differing, 0) << "rows under the badge's top carry the multiplier";
    EXPECT_GT(differingAbove, 0) << "the multiplier is not drawn";
}

TEST_F(Generator, NamesTheFilesOnlyInItsDebugMode) {
    ASSERT_TRUE(run("plain"));
    ASSERT_TRUE(run("debug", true));
    for (const auto& a : assets::parseList(kList)) {
        EXPECT_NE(bytes("plain", a.path), bytes("debug", a.path)) << a.path;
    }
    // Without the debug mode a picture without label= carries no text: a clean panel is
    // shaded from top to bottom only, so a row across its top corner, where the debug mode
    // puts the name, is one colour.
    SDL_Surface* s = IMG_Load((dir_ / "plain/box.png").c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    const auto* top = static_cast<const Uint8*>(rgba->pixels) + 8 * rgba->pitch;
    Uint8 least = 255, most = 0;
    for (int x = 12; x < 148; ++x) {
        least = std::min(least, top[x * 4]);
        most = std::max(most, top[x * 4]);
    }
    SDL_FreeSurface(rgba);
    EXPECT_LE(most - least, 12) << "text in the corner of an unlabelled picture";
}

}  // namespace
#endif
