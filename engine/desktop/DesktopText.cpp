/*
 * Turns a label's text and style into cached textures, from font lookup to pixels. A text request
 * resolves its font name to a shared face, opens that face at a pixel size over a memory-mapped
 * file, renders it white with an optional colour emoji layer, and stores the result under the
 * face's address and the layout values. Fontconfig is asked only when a fallback or emoji face is
 * first needed. The end-of-frame call advances the counter that ages entries, so it has to run
 * once per frame.
 */
#include "DesktopText.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "EmojiText.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng::desktop {

namespace {

constexpr const char* kTag = "desktop";
// A cache this large is kept whole; past it, texts unused for a while go.
constexpr size_t kTextCacheKeep = 256;
// Counted in endFrame calls, as is the sweep interval below.
constexpr uint64_t kTextUnusedFrames = 120;
constexpr uint64_t kSweepFrames = 30;
constexpr int kMaxPixelSize = 512;

bool looksLikeFontFile(const std::string& name) {
    // Only the part after the last dot counts, in any case: "fonts/a.TTF" passes, while "Arial"
    // has no dot and goes straight to the fallback face.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

int wrappedAlign(HAlign a) {
    switch (a) {
        case HAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case HAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case HAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// The face fontconfig matches to `query`, when `accept` takes the match:
// fontconfig always offers something. A private configuration, freed when
// done: each lookup runs once per process.
std::optional<FontFace> matchFont(const char* query, bool (*accept)(FcPattern* match)) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return std::nullopt;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) {
        FcConfigDestroy(config);
        return std::nullopt;
    }
    // Both substitutions have to run before the match: they add the configuration's rules and the
    // default values that FcFontMatch expects in the pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        FcConfigDestroy(config);
        return std::nullopt;
    }
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    // Stays 0, the first face, when the match carries no index.
    int index = 0;
    if (accept(match) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // `file` points into `match`, so the path is copied into the face before the pattern is
        // destroyed.
        face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    FcConfigDestroy(config);
    return face;
}

}  // namespace

std::optional<FontFace> findCjkFont() {
    // Ask for the packaged CJK font by name, but accept any face that covers
    // Chinese: fontconfig ranks language coverage above the family name.
    return matchFont("WenQuanYi Micro Hei:lang=zh-cn", [](FcPattern* match) {
        // The language set belongs to the pattern and is not freed here. Anything but a different
        // language passes, so a face listing Chinese for another territory is accepted too.
        FcLangSet* langs = nullptr;
        return FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) !=
                   FcLangDifferentLang;
    });
}

std::optional<FontFace> findEmojiFont() {
    // Only a colour font will do.
    return matchFont("Noto Color Emoji:color=true", [](FcPattern* match) {
        FcBool colour = FcFalse;
        return FcPatternGetBool(match, FC_COLOR, 0, &colour) == FcResultMatch && colour == FcTrue;
    });
}

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    void* data = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file leaves `data` at MAP_FAILED and ends as
    // null, like a failed fstat. The mapping outlives the descriptor, which is closed on both
    // paths.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(data, static_cast<size_t>(st.st_size)));
}

MappedFile::~MappedFile() {
    munmap(data_, size_);
}

// Gives equal faces one address, which TextCache compares in its keys instead of the path. Growing
// a deque at its end does not move its elements, so the references handed out stay valid.
const FontFace& FontLibrary::intern(const FontFace& face) {
    for (const FontFace& f : faces_) {
        if (f.path == face.path && f.index == face.index) {
            return f;
        }
    }
    return faces_.emplace_back(face);
}

const FontFace& FontLibrary::fallback() {
    if (!fallback_) {
        fallback_ = findCjkFont();
        if (fallback_) {
            logPrint(LogLevel::Info, kTag, "CJK font: %s", fallback_->path.c_str());
        } else {
            logPrint(LogLevel::Error, kTag,
                     "no CJK font found through fontconfig (install fonts-wqy-microhei); "
                     "text will not show");
            // An empty face records that the search failed, so fontconfig is not asked again and
            // the error is logged once. font() turns the empty path into null.
            fallback_ = FontFace{};
        }
    }
    return *fallback_;
}

const FontFace& FontLibrary::resolve(const std::string& name) {
    // Found and fallback results are both remembered, so a name is searched and logged only the
    // first time.
    if (auto it = resolved_.find(name); it != resolved_.end()) {
        return *it->second;
    }
    FontFace face;
    if (looksLikeFontFile(name)) {
        std::string full = FileUtils::instance().fullPathFor(name);
        // A bare name such as "a.ttf" gets a second try as "fonts/a.ttf"; a name with a slash is
        // taken as given.
        if (full.empty() && name.find('/') == std::string::npos) {
            full = FileUtils::instance().fullPathFor("fonts/" + name);
        }
        if (!full.empty()) {
            face.path = full;
        }
    }
    if (face.path.empty()) {
        face = fallback();
        if (!name.empty()) {
            logPrint(LogLevel::Info, kTag, "font \"%s\" not found; using %s", name.c_str(),
                     face.path.empty() ? "nothing" : face.path.c_str());
        }
    }
    // The local `face` dies here, so the map keeps the address of the interned copy.
    return *resolved_.emplace(name, &intern(face)).first->second;
}

TTF_Font* FontLibrary::emoji() {
    if (!emoji_) {
        emoji_ = findEmojiFont();
        if (emoji_) {
            logPrint(LogLevel::Info, kTag, "emoji font: %s", emoji_->path.c_str());
        } else {
            logPrint(LogLevel::Warn, kTag,
                     "no colour emoji font found through fontconfig (install "
                     "fonts-noto-color-emoji); emoji will show as boxes");
            emoji_ = FontFace{};
        }
    }
    // With no emoji face the path is empty and this returns null, which get() takes as a sign to
    // render with the label's font alone.
    return font(*emoji_, kEmojiPixels);
}

TTF_Font* FontLibrary::font(const FontFace& face, int pixelSize) {
    if (face.path.empty()) {
        return nullptr;
    }
    // Clamped before the key is built, so sizes beyond the limit share one open font: 600 and 900
    // both become 512.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_tuple(face.path, face.index, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second.get();
    }
    // One mapping serves every size and index of a path. A failed mapping leaves a null entry, so
    // the next uncached request tries to map again. SDL_ttf reads glyphs from these bytes while
    // the font is open, so the mapping must outlive the font; clear() therefore drops fonts first,
    // and member order does the same on destruction.
    auto& file = files_[face.path];
    if (!file) {
        file = MappedFile::open(face.path);
    }
    // From memory when the file maps, else through the file.
    sdl::Font opened(
        file ? TTF_OpenFontIndexRW(SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())),
                                   1, pixelSize, face.index)
             : TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index));
    if (!opened) {
        // The insert succeeds once per path, which keeps the log to one line although later calls
        // still try to open the font.
        if (unopenable_.insert(face.path).second) {
            logPrint(LogLevel::Error, kTag, "cannot open font %s: %s", face.path.c_str(),
                     TTF_GetError());
        }
        return nullptr;
    }
    return fonts_.emplace(key, std::move(opened)).first->second.get();
}

TextImage* TextCache::get(SDL_Renderer* renderer, const std::string& text, const TextStyle& style,
                          float scale) {
    // The key holds final pixels, not the style's size and scale: size 24 at scale 1.5 gives 36
    // and shares an entry with size 36 at scale 1.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(style.fontSize * scale)), 1, kMaxPixelSize);
    // Zero means no width limit, with breaks only at newlines. A positive width that rounds to 0
    // is raised to 1 so that it does not turn into "no limit".
    const int wrap = style.area.width > 0
                         ? std::max(1, static_cast<int>(std::lround(style.area.width * scale)))
                         : 0;
    const FontFace& face = fonts_.resolve(style.fontFile);
    const KeyView view{text, &face, pixelSize, wrap, static_cast<int>(style.hAlign)};
    auto it = entries_.find(view);
    if (it != entries_.end()) {
        TextImage& image = it->second;
        image.lastUsed = frame_;
        // An entry made without a renderer has only a size. It is good enough for another
        // measuring call, but the first call that brings a renderer falls through and renders the
        // text again to get its texture.
        if (image.texture || image.failed || !renderer || text.empty()) {
            return &image;
        }
    }
    TTF_Font* font = fonts_.font(face, pixelSize);
    if (!font) {
        return nullptr;
    }
    TextImage image;
    image.lastUsed = frame_;
    if (text.empty()) {
        // Empty text still has the height of a line, with width 0 and no texture.
        image.height = TTF_FontHeight(font);
    } else {
        // Alignment is state on the font, which labels of the same face and size share, so it is
        // set before each render.
        TTF_SetFontWrappedAlign(font, wrappedAlign(style.hAlign));
        // White, so the draw command's colour tints it like any picture;
        // characters the font lacks come from the emoji font, in their colours.
        sdl::Surface surface;
        sdl::Surface colour;
        TTF_Font* emoji = lacksGlyphs(font, text) ? fonts_.emoji() : nullptr;
        if (emoji) {
            if (auto layered = renderLayered(font, emoji, text, wrap, style.hAlign)) {
                surface = std::move(layered->glyphs);
                colour = std::move(layered->colour);
            }
        } else {
            surface.reset(TTF_RenderUTF8_Blended_Wrapped(
                font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap)));
        }
        if (!surface) {
            logPrint(LogLevel::Warn, kTag, "cannot render text (%zu bytes): %s", text.size(),
                     TTF_GetError());
            return nullptr;
        }
        image.width = surface->w;
        image.height = surface->h;
        if (renderer) {
            image.texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
            if (colour) {
                image.colour.reset(SDL_CreateTextureFromSurface(renderer, colour.get()));
            }
            // Both layers must succeed when there is a colour one; otherwise the entry counts as
            // failed.
            if (image.texture && (image.colour || !colour)) {
                SDL_SetTextureBlendMode(image.texture.get(), SDL_BLENDMODE_BLEND);
                if (image.colour) {
                    SDL_SetTextureBlendMode(image.colour.get(), SDL_BLENDMODE_BLEND);
                }
            } else {
                // The failed entry is still stored with its size, so layout works and later frames
                // skip the rendering. It is tried again only after it has left the cache.
                image.failed = true;
                logPrint(LogLevel::Warn, kTag, "cannot make a texture of text %dx%d: %s",
                         image.width, image.height, SDL_GetError());
            }
        }
    }
    // Replaced in place, so a pointer returned earlier for this entry stays valid and now sees the
    // texture. Pointers last until the entry is swept or the cache cleared.
    if (it != entries_.end()) {
        it->second = std::move(image);
        return &it->second;
    }
    // Only a new entry copies the text; the lookup above used a view of it.
    Key key{text, &face, pixelSize, wrap, static_cast<int>(style.hAlign)};
    return &entries_.emplace(std::move(key), std::move(image)).first->second;
}

void TextCache::endFrame() {
    ++frame_;
    // A sweep reads every entry: once in a while is enough to bound the cache.
    if (entries_.size() <= kTextCacheKeep || frame_ % kSweepFrames != 0) {
        return;
    }
    // An entry last used in frame 1 is stale from frame 122, and goes at the next sweep, frame
    // 150, if the cache then holds more than 256 entries.
    std::erase_if(entries_,
                  [&](const auto& e) { return e.second.lastUsed + kTextUnusedFrames < frame_; });
}

}  // namespace eng::desktop
