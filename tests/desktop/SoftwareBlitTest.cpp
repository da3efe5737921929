// Pictures drawn straight into a software frame: turned ones put the same
// pixels down eight at a time as one at a time, and upright see-through ones
// exactly what SDL's own blitter does, at every offset and clip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "BlendBlit.h"
#include "TurnedBlit.h"

namespace {

// Draws one picture onto two copies of the same random frame by two routes and counts the pixels
// that differ. Turned pictures compare the scalar rows with the vector rows, and upright ones
// compare SDL's blitter with blitBlended. The pictures and frames come from noise(), fed by a
// generator with a fixed seed, so a failure can be repeated. SurfaceDeleter lets each surface free
// itself, even when an assertion leaves a test early.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The generator is passed by reference and moves on with each pixel, so adding or reordering calls
// changes the contents of all later surfaces.
Surface noise(int w, int h, Uint32 format, std::mt19937& random) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    for (int y = 0; y < h; ++y) {
        // Rows are pitch bytes apart, which may be more than four times the width, so each row's
        // start is worked out in bytes.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // Plenty of fully clear and fully solid texels, single and in runs.
            const Uint32 pick = x % 7 == 3 ? random() % 5 : (x / 8 + y) % 5;
            const Uint32 p = random();
            // Pick 0 clears the top byte, 1 fills it and 2 to 4 leave it random. In row 0, columns
            // 0 to 7 are clear and 8 to 15 solid, except that columns 3 and 10 draw a pick of
            // their own. Clear texels keep their random colour, so a blit that lets it through is
            // noticed.
            row[x] = pick == 0 ? p & 0x00FFFFFFu : pick == 1 ? p | 0xFF000000u : p;
        }
    }
    return s;
}

// How many pixels of two frames of one size differ; the first few fail.
int differing(const Surface& a, const Surface& b) {
    int differ = 0;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            const auto px = [&](const Surface& s) {
                return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                       y * s->pitch)[x];
            };
            // The count goes up only when the pixels differ, as && stops before it otherwise. All
            // 32 bits are compared, so the top byte has to agree even in a format that has no
            // alpha.
            if (px(a) != px(b) && differ++ < 3) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << px(a) << " against "
                              << px(b);
            }
        }
    }
    return differ;
}

// Turns the vector rows back on at the end of the test, also when an ASSERT returns while they are
// off.
struct VectorsOn {
    ~VectorsOn() { eng::desktop::useVectorBlits(true); }
};

TEST(TurnedBlit, VectorRowsMatchScalarRowsPixelForPixel) {
    VectorsOn restore;
    std::mt19937 random(7);
    const Surface picture = noise(37, 29, SDL_PIXELFORMAT_ARGB8888, random);
    // The cases take in a mirrored picture (negative scaleX), nearly a quarter turn, shrinking,
    // faint tints, a picture drawn without alpha, and sources and clips smaller than the whole.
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
            const float hw = c.scaleX * static_cast<float>(c.source.w) / 2;
            const float hh = c.scaleY * static_cast<float>(c.source.h) / 2;
            const SDL_FPoint centre{121.3f, 97.8f};
            // Turns a pair of signs into a corner. In the quarter-turn case hw is 4 * 20 / 2 = 40
            // and hh is 4 * 29 / 2 = 58, so at(-1, 1) comes to about (63.3, 57.8).
            const auto at = [&](float sx, float sy) {
                return SDL_FPoint{centre.x + sx * hw * ex - sy * hh * ey,
                                  centre.y + sx * hw * ey + sy * hh * ex};
            };
            // The corners go round the picture in order; swapping two of them would give a
            // mirrored or crossed shape.
            const SDL_FPoint corners[4] = {at(-1, 1), at(1, 1), at(1, -1), at(-1, -1)};
            const eng::desktop::Picture pic{picture->pixels, picture->pitch, picture->w, picture->h,
                                            c.alpha};
            // Converting to the format it already has makes a plain copy. Both routes need the
            // same background, since see-through pixels mix with what is there.
            Surface one(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            Surface eight(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            eng::desktop::useVectorBlits(false);
            ASSERT_TRUE(
                eng::desktop::blitTurned(one.get(), c.clip, pic, c.source, corners, c.tint));
            eng::desktop::useVectorBlits(true);
            ASSERT_TRUE(
                eng::desktop::blitTurned(eight.get(), c.clip, pic, c.source, corners, c.tint));
            const size_t bytes = static_cast<size_t>(frame->pitch) * frame->h;
            // Two blits that drew nothing would agree as well, so the frame must have changed.
            EXPECT_NE(std::memcmp(one->pixels, frame->pixels, bytes), 0) << "nothing drawn";
            EXPECT_EQ(differing(one, eight), 0);
        }
    }
}

TEST(BlendBlit, MatchesSdlsBlitterPixelForPixel) {
    if (!eng::desktop::blendBlitFast()) {
        GTEST_SKIP() << "the renderer's own blitter draws on this CPU";
    }
    std::mt19937 random(11);
    const Surface picture = noise(45, 31, SDL_PIXELFORMAT_ARGB8888, random);
    // SDL_BlitSurface takes its blend mode from the source surface, so this makes SDL's side mix
    // by alpha.
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    // x and y place the source's top left corner and may lie outside the frame. In the second
    // case, 37 by 20 at (-9, 80) leaves 28 columns and 10 rows in a frame of 120 by 90.
    struct Case {
        SDL_Rect source;
        int x, y;
        SDL_Rect clip;
    } cases[] = {
        {{0, 0, 45, 31}, 10, 7, {0, 0, 120, 90}},
        {{3, 5, 37, 20}, -9, 80, {0, 0, 120, 90}},    // past the left and bottom edges
        {{0, 0, 45, 31}, 100, -12, {0, 0, 120, 90}},  // past the right and top edges
        {{1, 1, 43, 29}, 30, 30, {40, 35, 23, 11}},   // cut by a clip
    };
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        const Surface frame = noise(120, 90, format, random);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << ", format " << format);
            Surface sdl(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            Surface ours(SDL_ConvertSurfaceFormat(frame.get(), format, 0));
            // SDL keeps the clip in the target surface, while blitBlended is given it as an
            // argument.
            SDL_SetClipRect(sdl.get(), &c.clip);
            // SDL writes the clipped rectangle back into the target one, so it gets a fresh
            // variable each time; the zero width and height are ignored on the way in.
            SDL_Rect source = c.source, to{c.x, c.y, 0, 0};
            ASSERT_EQ(SDL_BlitSurface(picture.get(), &source, sdl.get(), &to), 0);
            ASSERT_TRUE(eng::desktop::blitBlended(ours.get(), c.clip, picture->pixels,
                                                  picture->pitch, c.source, c.x, c.y));
            EXPECT_EQ(differing(sdl, ours), 0);
        }
    }
}

}  // namespace
