#pragma once
// Fonts and rendered text for the desktop backend. A label names a font file;
// when it cannot be found the label falls back to a CJK system font (one log
// line per name). Rendered text is cached as textures keyed by what changes
// its pixels, so a still screen renders each label once. Font files are
// mapped into memory once, so that glyphs load without file reads.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
// The colour emoji font fontconfig offers, if any.
std::optional<FontFace> findEmojiFont();

// A font file's bytes, mapped read-only.
class MappedFile {
public:
    static std::unique_ptr<MappedFile> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const void* data() const { return data_; }
    size_t size() const { return size_; }

private:
    MappedFile(void* data, size_t size) : data_(data), size_(size) {}
    void* data_;
    size_t size_;
};

class FontLibrary {
public:
    // The face to use for a label's font name; names that find the same
    // file share one face, which stays at its address.
    const FontFace& resolve(const std::string& name);
    // An open font at `pixelSize`, or null when the face cannot be opened.
    TTF_Font* font(const FontFace& face, int pixelSize);
    // The colour emoji font for the characters a label's font lacks, or null
    // when there is none (one log line then).
    TTF_Font* emoji();
    void clear() {
        fonts_.clear();
        files_.clear();
    }

private:
    const FontFace& fallback();
    const FontFace& intern(const FontFace& face);

    std::optional<FontFace> fallback_;
    std::optional<FontFace> emoji_;
    std::deque<FontFace> faces_;
    std::unordered_map<std::string, const FontFace*> resolved_;
    std::unordered_map<std::string, std::unique_ptr<MappedFile>> files_;
    std::map<std::tuple<std::string, long, int>, sdl::Font> fonts_;
    std::set<std::string> unopenable_;
};

struct TextImage {
    sdl::Texture texture;  // null until drawn, or when the text is empty
    sdl::Texture colour;   // colour glyphs (emoji) over it, untinted; mostly null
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
    // What changes a text's pixels; looked up without copying the text.
    template <typename Text>
    struct BasicKey {
        Text text;
        const FontFace* face;
        int pixelSize, wrap, align;
    };
    using Key = BasicKey<std::string>;
    using KeyView = BasicKey<std::string_view>;
    struct Hash {
        using is_transparent = void;
        template <typename Text>
        size_t operator()(const BasicKey<Text>& k) const {
            size_t h = std::hash<std::string_view>()(k.text);
            for (size_t part : {std::hash<const void*>()(k.face), size_t(k.pixelSize),
                                size_t(k.wrap), size_t(k.align)}) {
                h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            }
            return h;
        }
    };
    struct Equal {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const BasicKey<A>& a, const BasicKey<B>& b) const {
            return a.face == b.face && a.pixelSize == b.pixelSize && a.wrap == b.wrap &&
                   a.align == b.align && std::string_view(a.text) == std::string_view(b.text);
        }
    };

    FontLibrary& fonts_;
    std::unordered_map<Key, TextImage, Hash, Equal> entries_;
    uint64_t frame_ = 1;
};

}  // namespace eng::desktop
