#pragma once
// Turned, scaled or mirrored pictures drawn straight into a software frame.
// SDL's software renderer draws such quads as triangles through a generic
// per-pixel path; this maps each pixel of the quad back to its nearest texel,
// as those triangles do, and blends it at a fraction of their cost.
#include <SDL.h>

namespace eng::desktop {

// RGB888 or ARGB8888: 32 bits a pixel, blue in the lowest byte.
bool isXrgb(Uint32 format);

// A picture's pixels in one of those formats; without alpha, all opaque.
struct Picture {
    const void* pixels;
    int pitch, width, height;
    bool alpha;
};

// Draws `source` of `picture` onto `target` (RGB888 or ARGB8888) over the
// parallelogram whose corners are the source's bottom-left, bottom-right,
// top-right and top-left, in target pixels, blended by alpha, tinted and
// faded by `tint`, inside `clip`. False: the formats or the shape do not
// fit, and nothing was drawn.
// Whether the corners (as blitTurned takes them) make a parallelogram it draws.
bool isParallelogram(const SDL_FPoint (&corners)[4]);

// Where the CPU has them, rows are drawn eight pixels at a time, to the
// same pixels as one at a time; off, one at a time (to compare the two).
void useVectorBlits(bool on);
// Whether rows go eight pixels at a time: the CPU has AVX2 and they are on.
bool vectorBlits();

bool blitTurned(SDL_Surface* target, const SDL_Rect& clip, const Picture& picture,
                const SDL_Rect& source, const SDL_FPoint (&corners)[4], SDL_Color tint);

}  // namespace eng::desktop
