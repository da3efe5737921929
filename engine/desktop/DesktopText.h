#pragma once
// Fonts and rendered text for the desktop backend. A label names a font file;
// when it cannot be found the label falls back to a CJK system font (one log
// line per name). Rendered text is cached as textures keyed by what changes
// its pixels, so a still screen renders each label once.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "SdlPtr.h"
#include "engine/Backend.h"

namespace eng::desktop {

struct FontFace {
    std::string path;  // empty: no font at all
    long index = 0;    // face inside a collection (.ttc)
};

// The CJK font fontconfig offers, if any.
std::optional<FontFace> findCjkFont();

class FontLibrary {
public:
    // The face to use for a label's font name.
    const FontFace& resolve(const std::string& name);
    // An open font at `pixelSize`, or null when the face cannot be opened.
    TTF_Font* font(const FontFace& face, int pixelSize);
    void clear() { fonts_.clear(); }

private:
    const FontFace& fallback();

    std::optional<FontFace> fallback_;
    std::unordered_map<std::string, FontFace> resolved_;
    std::map<std::tuple<std::string, long, int>, sdl::Font> fonts_;
    std::set<std::string> unopenable_;
};

struct TextImage {
    sdl::Texture texture;  // null until drawn, or when the text is empty
    int width = 0;         // pixels
    int height = 0;
    uint64_t lastUsed = 0;
    bool failed = false;  // no texture could be made; not retried every frame
};

class TextCache {
public:
    explicit TextCache(FontLibrary& fonts) : fonts_(fonts) {}

    // The laid-out text at `scale` pixels per design point, with its texture
    // when `renderer` is given. Null when no font can render it.
    TextImage* get(SDL_Renderer* renderer, const std::string& text, const TextStyle& style,
                   float scale);
    // Drops what was not used for a while once the cache has grown.
    void endFrame();
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    using Key = std::tuple<std::string, std::string, long, int, int, int>;

    FontLibrary& fonts_;
    std::map<Key, TextImage> entries_;
    uint64_t frame_ = 1;
};

}  // namespace eng::desktop
