#pragma once
// Upright see-through pictures blended straight into a software frame. SDL's
// software renderer blends them one pixel at a time; this puts down exactly
// the pixels SDL's blitter does (its arithmetic, shortcuts and all), eight at
// a time where the CPU has AVX2.
#include <SDL.h>

namespace eng::desktop {

// Whether the CPU runs the eight-pixel loop.
bool blendBlitFast();

// Blends `source` of an ARGB8888 picture (`pixels`, `pitch`) onto `target`
// (RGB888 or ARGB8888) with its top-left at (x, y), inside `clip`, as
// SDL_BlitSurface does with SDL_BLENDMODE_BLEND and no colour or alpha
// modulation. False: the target's format does not fit, and nothing was drawn.
bool blitBlended(SDL_Surface* target, const SDL_Rect& clip, const void* pixels, int pitch,
                 const SDL_Rect& source, int x, int y);

}  // namespace eng::desktop
