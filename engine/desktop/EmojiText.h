#pragma once
// Text whose characters the label's font lacks (emoji in nicknames and
// trumpets): those runs come from a colour emoji font, scaled to the line,
// so that what a player types is what the screens show. The text is drawn in
// two layers of one size: the label's glyphs in white, to be tinted like any
// text, and the colour glyphs, drawn over it untinted.
#include <SDL_ttf.h>

#include <optional>
#include <string_view>

#include "SdlPtr.h"
#include "engine/Backend.h"

namespace eng::desktop {

// The pixel size for the colour emoji font (findEmojiFont) to open it at: its bitmaps come in this
// one size.
inline constexpr int kEmojiPixels = 109;

// Whether `text` holds a character outside ASCII that `font` has no glyph for;
// quick for ASCII text, which never asks the font.
bool lacksGlyphs(TTF_Font* font, std::string_view text);

struct LayeredText {
    sdl::Surface glyphs;  // the label's font, white on transparent
    sdl::Surface colour;  // the colour runs, transparent elsewhere
};

// `text` laid out as TTF_RenderUTF8_Blended_Wrapped lays it out (lines at
// '\n', wrapped at `wrap` pixels when it is above 0, each line aligned by
// `align`), every run of characters that `font` lacks and `emoji` has taken
// from `emoji`. Nothing when a surface cannot be made.
std::optional<LayeredText> renderLayered(TTF_Font* font, TTF_Font* emoji, std::string_view text,
                                         int wrap, HAlign align);

}  // namespace eng::desktop
