// Turned pictures drawn straight into a software frame: the vector rows
// and the one-pixel-at-a-time rows put exactly the same pixels down.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "TurnedBlit.h"

namespace {

// Draws each turned picture twice over copies of one noisy frame, with vector blits switched off
// and then on, and compares the two results pixel by pixel. The cases vary angle, scale,
// mirroring, tint, alpha, source part and clip, and each runs on a frame with and without an alpha
// channel. The on/off switch outlives a single call, so it is set before each draw and put back
// when the test ends.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface noise(int w, int h, Uint32 format, std::mt19937& random) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    for (int y = 0; y < h; ++y) {
        // The pitch counts bytes, so the row is found through a byte pointer before it is read as
        // 32-bit pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            Uint32 p = random();
            // Plenty of fully clear and fully solid texels, the two shortcuts.
            const Uint32 pick = random() % 4;
            p = pick == 0 ? p & 0x00FFFFFFu : pick == 1 ? p | 0xFF000000u : p;
            row[x] = p;
        }
    }
    return s;
}

// Turns vector blits back on even when a failed ASSERT_TRUE returns from the test while they are
// off.
struct VectorsOn {
    ~VectorsOn() { eng::desktop::useVectorBlits(true); }
};

TEST(TurnedBlit, VectorRowsMatchScalarRowsPixelForPixel) {
    VectorsOn restore;
    // The fixed seed gives the same noise on every run, so a mismatch can be repeated.
    std::mt19937 random(7);
    const Surface picture = noise(37, 29, SDL_PIXELFORMAT_ARGB8888, random);
    struct Case {
        float angle, scaleX, scaleY;
        SDL_Color tint;
        bool alpha;
        SDL_Rect source, clip;
    } cases[] = {
        {0.3f, 2, 2, {255, 255, 255, 255}, true, {0, 0, 37, 29}, {0, 0, 240, 200}},
        {2.1f, 3.5f, 1.25f, {200, 90, 255, 128}, true, {3, 2, 30, 25}, {20, 10, 150, 170}},
        {-0.7f, -2, 2.5f, {255, 255, 255, 255}, false, {0, 0, 37, 29}, {0, 0, 240, 200}},
        {1.5708f, 4, 4, {10, 255, 255, 255}, true, {5, 0, 20, 29}, {0, 0, 240, 200}},
        {4.0f, 0.6f, 0.9f, {255, 255, 255, 3}, true, {0, 0, 37, 29}, {0, 0, 240, 200}},
    };
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        const Surface frame = noise(240, 200, format, random);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", format " << format);
            const float ex = std::cos(c.angle), ey = std::sin(c.angle);
            // Half the drawn width: scale 3.5 on a source 30 wide gives 52.5. A negative scale
            // makes it negative, which swaps left and right and so mirrors the picture.
            const float hw = c.scaleX * static_cast<float>(c.source.w) / 2;
            const float hh = c.scaleY * static_cast<float>(c.source.h) / 2;
            const SDL_FPoint centre{121.3f, 97.8f};
            const auto at = [&](float sx, float sy) {
                return SDL_FPoint{centre.x + sx * hw * ex - sy * hh * ey,
                                  centre.y + sx * hw * ey + sy * hh * ex};
            };
            const SDL_FPoint corners[4] = {at(-1, 1), at(1, 1), at(1, -1), at(-1, -1)};
            const eng::desktop::Picture pic{picture->pixels, picture->pitch, picture->w, picture->h,
                                            c.alpha};
            // Converting to the frame's own format makes a separate copy, so both draws start from
            // identical pixels.
            Surface one(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            Surface eight(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            eng::desktop::useVectorBlits(false);
            ASSERT_TRUE(
                eng::desktop::blitTurned(one.get(), c.clip, pic, c.source, corners, c.tint));
            eng::desktop::useVectorBlits(true);
            ASSERT_TRUE(
                eng::desktop::blitTurned(eight.get(), c.clip, pic, c.source, corners, c.tint));
            const size_t bytes = static_cast<size_t>(frame->pitch) * frame->h;
            // Two untouched frames would also match each other, so the draw must have changed
            // something.
            EXPECT_NE(std::memcmp(one->pixels, frame->pixels, bytes), 0) << "nothing drawn";
            int differ = 0;
            for (int y = 0; y < frame->h; ++y) {
                for (int x = 0; x < frame->w; ++x) {
                    // Compares all 32 bits, including the top byte that RGB888 leaves unused.
                    const auto px = [&](const Surface& s) {
                        return reinterpret_cast<const Uint32*>(
                            static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
                    };
                    // Counts every mismatch but prints only the first three: ten differing pixels
                    // give three messages and a count of 10.
                    if (px(one) != px(eight) && differ++ < 3) {
                        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << px(one)
                                      << " against " << px(eight);
                    }
                }
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

}  // namespace
