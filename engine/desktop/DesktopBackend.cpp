#include "engine/DesktopBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "BlendBlit.h"
#include "DesktopAudio.h"
#include "DesktopText.h"
#include "SdlPtr.h"
#include "TurnedBlit.h"
#include "engine/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOVI_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVI_LEAK_CHECKED 1
#endif
#endif

#ifdef KOVI_LEAK_CHECKED
// SDL's D-Bus connection (screen saver, input method) lives as long as the
// process, so every windowed run under AddressSanitizer would end with a leak
// report from inside the system's libdbus. Only that library is let off; a
// leak in our code or in SDL itself is still reported.
//
// Mesa's driver keeps what it sets up once per process in its own statics; it
// is unloaded when the OpenGL renderer is dropped for SDL's own, and that
// memory then looks leaked from a nameless library. Kept loaded, it is not.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

void pinOpenGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace
#else
namespace {
void pinOpenGlDriver() {}
}  // namespace
#endif

namespace eng {

namespace {

constexpr const char* kTag = "desktop";

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.fontFile == b.fontFile && a.fontSize == b.fontSize && a.area == b.area &&
           a.hAlign == b.hAlign && a.vAlign == b.vAlign;
}

// Whether two commands put the same pixels on the screen.
bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    if (a.kind != b.kind || !(a.color == b.color)) {
        return false;
    }
    const auto sameCorners = [&](int n) { return std::equal(a.corners, a.corners + n, b.corners); };
    switch (a.kind) {
        case DrawKind::Quad:
            return a.texture == b.texture && a.source == b.source && sameCorners(4);
        case DrawKind::Text:
            return a.text == b.text && sameStyle(a.style, b.style) && sameCorners(4);
        case DrawKind::FilledRect:
            return sameCorners(4);
        case DrawKind::Line:
            return a.lineWidth == b.lineWidth && sameCorners(2);
        case DrawKind::PushClip:
            return a.clip == b.clip;
        case DrawKind::PopClip:
            return true;
    }
    return false;
}

bool sameList(const DrawList& a, const DrawList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameCommand);
}

// The OpenGL renderer's name when it rasterises on the CPU, else empty.
std::string softwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).substr(0, 6) != "opengl") {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    const std::string name = text ? reinterpret_cast<const char*>(text) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (name.find(soft) != std::string::npos) {
            return name;
        }
    }
    return {};
}

// Whether the machine has a graphics device OpenGL could draw with. Without
// one, OpenGL can only rasterise on the CPU, and probing it would leave its
// driver and compiler mapped (some 60 MB) for nothing.
bool haveGraphicsDevice() {
    std::error_code ec;
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"}) {
        if (std::filesystem::exists(device, ec)) {
            return true;
        }
    }
    return false;
}

// Whether every pixel of the picture is at full alpha.
bool isOpaque(SDL_Surface* surface) {
    if (SDL_HasColorKey(surface)) {
        return false;
    }
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) {
        return true;
    }
    if (surface->format->BytesPerPixel == 4 && surface->format->Amask != 0 &&
        !SDL_MUSTLOCK(surface)) {
        // Read where it lies, without a converted copy.
        const Uint32 mask = surface->format->Amask;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                if ((row[x] & mask) != mask) {
                    return false;
                }
            }
        }
        return true;
    }
    sdl::Surface argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb || SDL_LockSurface(argb.get()) != 0) {
        return false;
    }
    bool opaque = true;
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(argb.get());
    return opaque;
}

// Texels from the centre of an ARGB8888 picture to the farthest corner of
// any texel that is not fully clear, one more for filtering.
float contentRadius(const void* pixels, int pitch, int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0;
    double far = 0;  // squared
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
        const double dy = std::max(std::abs(y - cy), std::abs(y + 1 - cy));
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0) {
                const double dx = std::max(std::abs(x - cx), std::abs(x + 1 - cx));
                far = std::max(far, dx * dx + dy * dy);
            }
        }
    }
    return static_cast<float>(std::sqrt(far)) + 1;
}

bool savePng(SDL_Surface* surface, const std::string& path) {
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        logPrint(LogLevel::Error, kTag, "cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

SDL_Color sdlColor(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

}  // namespace

struct DesktopBackend::Impl {
    struct Texture {
        sdl::Texture texture;
        int width = 0;
        int height = 0;
        bool opaque = false;  // every pixel at full alpha: drawn without blending
        // See contentRadius; measured the first time it is turned.
        std::optional<float> radius{};
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool readable = false;  // its pixels can be locked for reading (software)
    };

    // Design points to pixels of the current target, y flipped.
    struct Mapping {
        float sx = 1, sy = 1, height = 0;
        SDL_FPoint operator()(Vec2 p) const { return {p.x * sx, height - p.y * sy}; }
    };

    DesktopOptions options;
    WindowConfig config;
    bool videoUp = false;
    bool ttfUp = false;
    bool imageUp = false;
    sdl::Window window;
    sdl::Renderer renderer;
    std::string rendererName;
    bool software = false;  // SDL's software renderer draws

    std::unordered_map<TextureId, Texture> textures;
    std::unordered_map<std::string, sdl::Surface> prefetched;  // by full path
    TextureId nextTexture = 1;
    desktop::FontLibrary fonts;
    desktop::TextCache text{fonts};
    std::unique_ptr<desktop::DesktopAudio> audio;

    Size designSize{400, 240};
    DrawList last;
    bool haveLast = false;
    bool dirty = true;
    uint64_t framesDrawn = 0;

    bool mouseDown = false;
    bool minimised = false;
    bool textInput = false;
    bool composing = false;

    // One batch of triangles that share a texture (null: plain colour).
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* batchTexture = nullptr;
    std::vector<SDL_Rect> clips;
    SDL_Rect area{};          // the part of the target this pass draws
    bool wholeTarget = true;  // `area` is all of it
    Mapping map;

    ~Impl() {
        // Textures and fonts go before their renderer and libraries.
        text.clear();
        fonts.clear();
        textures.clear();
        prefetched.clear();
        renderer.reset();
        window.reset();
        if (ttfUp) {
            TTF_Quit();
        }
        if (imageUp) {
            IMG_Quit();
        }
        if (videoUp) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        // The last one out also closes what SDL opened on the side (its D-Bus link).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }

    Size outputSize() const {
        if (!renderer) {
            return Size(static_cast<float>(config.width), static_cast<float>(config.height));
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        return Size(static_cast<float>(w), static_cast<float>(h));
    }

    // Pixels per design point vertically: the size text is rendered at.
    float textScale() const {
        const float h = outputSize().height;
        return designSize.height > 0 && h > 0 ? h / designSize.height : 1.0f;
    }

    // Mouse positions come in window units; frame sizes and touches are pixels.
    Vec2 toPixels(int x, int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        const Size out = outputSize();
        const float fx = ww > 0 ? out.width / static_cast<float>(ww) : 1.0f;
        const float fy = wh > 0 ? out.height / static_cast<float>(wh) : 1.0f;
        return Vec2(static_cast<float>(x) * fx, static_cast<float>(y) * fy);
    }

    void flush() {
        if (!vertices.empty()) {
            SDL_RenderGeometry(renderer.get(), batchTexture, vertices.data(),
                               static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size()));
            vertices.clear();
            indices.clear();
        }
    }

    const SDL_Rect& currentClip() const { return clips.empty() ? area : clips.back(); }

    bool clippedAway() const { return currentClip().w <= 0 || currentClip().h <= 0; }

    // Whether a shape with these corners misses the current clip: it would
    // draw nothing, so it costs nothing either.
    template <typename Vertices>
    bool outside(const Vertices& v) const {
        const SDL_Rect b = bounds(v);
        return !SDL_HasIntersection(&b, &currentClip());
    }

    // The pixels a quad can touch, with a margin for filtering and rounding.
    template <typename Vertices>
    static SDL_Rect bounds(const Vertices& v) {
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (const SDL_Vertex& p : v) {
            x0 = std::min(x0, p.position.x);
            x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y);
            y1 = std::max(y1, p.position.y);
        }
        // Far outside any window: no overflow below.
        const auto cut = [](float f) { return std::clamp(f, -1e6f, 1e6f); };
        const int l = static_cast<int>(std::floor(cut(x0))) - 2;
        const int t = static_cast<int>(std::floor(cut(y0))) - 2;
        const int r = static_cast<int>(std::ceil(cut(x1))) + 2;
        const int b = static_cast<int>(std::ceil(cut(y1))) + 2;
        return SDL_Rect{l, t, r - l, b - t};
    }

    void appendQuad(SDL_Texture* texture, const SDL_Vertex (&v)[4]) {
        if (clippedAway()) {
            return;
        }
        if (texture != batchTexture) {
            flush();
            batchTexture = texture;
        }
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), v, v + 4);
        if (software && turnedAxisAligned(v)) {
            // SDL's software renderer takes two triangles that make an
            // axis-aligned rectangle for a copy, and then loses a quarter
            // turn: four triangles around the centre keep the triangle path.
            SDL_Vertex centre = v[0];
            for (const SDL_Vertex& corner : {v[1], v[2], v[3]}) {
                centre.position.x += corner.position.x;
                centre.position.y += corner.position.y;
                centre.tex_coord.x += corner.tex_coord.x;
                centre.tex_coord.y += corner.tex_coord.y;
            }
            centre.position = {centre.position.x / 4, centre.position.y / 4};
            centre.tex_coord = {centre.tex_coord.x / 4, centre.tex_coord.y / 4};
            vertices.push_back(centre);
            for (int i : {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}) {
                indices.push_back(base + i);
            }
            return;
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(base + i);
        }
    }

    // A quad whose sides are axis-aligned but whose first side (along the
    // texture's width) runs vertically: a quarter or three-quarter turn.
    static bool turnedAxisAligned(const SDL_Vertex (&v)[4]) {
        const auto& p = v;
        return p[0].position.x == p[1].position.x && p[1].position.y == p[2].position.y &&
               p[2].position.x == p[3].position.x && p[3].position.y == p[0].position.y;
    }

    void pushClip(const Rect& r) {
        flush();
        const int x0 = static_cast<int>(std::lround(r.minX() * map.sx));
        const int x1 = static_cast<int>(std::lround(r.maxX() * map.sx));
        const int y0 = static_cast<int>(std::lround(map.height - r.maxY() * map.sy));
        const int y1 = static_cast<int>(std::lround(map.height - r.minY() * map.sy));
        SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        SDL_Rect both{};
        if (!SDL_IntersectRect(&rect, &currentClip(), &both)) {
            both = SDL_Rect{0, 0, 0, 0};
        }
        clips.push_back(both);
        applyClip();
    }

    void popClip() {
        if (clips.empty()) {
            return;
        }
        flush();
        clips.pop_back();
        applyClip();
    }

    void applyClip() {
        if (clips.empty() && wholeTarget) {
            SDL_RenderSetClipRect(renderer.get(), nullptr);
        } else if (!clippedAway()) {
            SDL_RenderSetClipRect(renderer.get(), &currentClip());
        }
    }

    // How a textured quad goes out: as triangles, or through the renderer's
    // copy, of whole texels onto as many whole pixels or scaled.
    enum class QuadPath { Triangles, Copy, Unscaled };

    // Whole texture pixels of an upright, unflipped quad go through the
    // renderer's copy: the software renderer blits those rows directly, an
    // unscaled copy samples the nearest texel (the same pixels as a linear
    // sample at texel centres, for less work), and an opaque picture at full
    // alpha is written without reading the frame back.
    static QuadPath quadPath(const DrawCommand& c, const SDL_Vertex (&v)[4]) {
        const SDL_FPoint a = v[3].position, b = v[1].position;  // top-left, bottom-right
        if (v[0].position.x != a.x || v[0].position.y != b.y || v[2].position.x != b.x ||
            v[2].position.y != a.y || !(a.x < b.x) || !(a.y < b.y)) {
            return QuadPath::Triangles;
        }
        const Rect& s = c.source;
        const auto whole = [](float f) { return f == std::floor(f); };
        if (!whole(s.minX()) || !whole(s.minY()) || !whole(s.size.width) || !whole(s.size.height) ||
            s.size.width <= 0 || s.size.height <= 0) {
            return QuadPath::Triangles;
        }
        return b.x - a.x == s.size.width && b.y - a.y == s.size.height && whole(a.x) && whole(a.y)
                   ? QuadPath::Unscaled
                   : QuadPath::Copy;
    }

    // The quad's vertices in pixels; false: its texture is gone.
    bool quadVertices(const DrawCommand& c, SDL_Vertex (&v)[4], Texture*& t) {
        auto it = textures.find(c.texture);
        if (it == textures.end()) {
            return false;
        }
        t = &it->second;
        const float tw = static_cast<float>(t->width);
        const float th = static_cast<float>(t->height);
        const float u0 = c.source.minX() / tw, u1 = c.source.maxX() / tw;
        const float v0 = c.source.minY() / th, v1 = c.source.maxY() / th;
        const SDL_Color col = sdlColor(c.color);
        v[0] = {map(c.corners[0]), col, {u0, v1}};
        v[1] = {map(c.corners[1]), col, {u1, v1}};
        v[2] = {map(c.corners[2]), col, {u1, v0}};
        v[3] = {map(c.corners[3]), col, {u0, v0}};
        return true;
    }

    void drawQuad(const DrawCommand& c) {
        SDL_Vertex v[4];
        Texture* t = nullptr;
        if (!quadVertices(c, v, t) || outside(v)) {
            return;
        }
        const QuadPath path = quadPath(c, v);
        if (path == QuadPath::Triangles) {
            if (software && turnedInSoftware(*t, c, v)) {
                return;
            }
            prepare(*t, SDL_ScaleModeLinear, SDL_BLENDMODE_BLEND);
            appendQuad(t->texture.get(), v);
            return;
        }
        if (clippedAway()) {
            return;
        }
        if (path == QuadPath::Unscaled && blendedInSoftware(*t, c, v)) {
            return;
        }
        flush();
        const SDL_FPoint a = v[3].position, b = v[1].position;
        const SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
        prepare(*t, path == QuadPath::Unscaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear,
                t->opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t->texture.get(), c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t->texture.get(), c.color.a);
        const Rect& s = c.source;
        const SDL_Rect src{static_cast<int>(s.minX()), static_cast<int>(s.minY()),
                           static_cast<int>(s.size.width), static_cast<int>(s.size.height)};
        SDL_RenderCopyF(renderer.get(), t->texture.get(), &src, &dst);
    }

    // A picture for the software renderer that can be read where it lies:
    // opaque ones in the window's own format, copied row by row, the others
    // in ARGB8888. Null: make it the usual way.
    sdl::Texture softwareTexture(SDL_Surface* surface, bool opaque) {
        SDL_Surface* frame = SDL_GetWindowSurface(window.get());
        if (!frame || frame->format->BytesPerPixel != 4 ||
            !desktop::isXrgb(frame->format->format)) {
            return nullptr;
        }
        const Uint32 format =
            opaque ? frame->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        if (!surface->format->palette && !SDL_HasColorKey(surface) && !SDL_MUSTLOCK(surface)) {
            // Converted straight into the texture's pixels: no copy between.
            sdl::Texture texture(SDL_CreateTexture(
                renderer.get(), format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h));
            void* pixels = nullptr;
            int pitch = 0;
            if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) {
                return nullptr;
            }
            const bool converted =
                SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                  surface->pitch, format, pixels, pitch) == 0;
            SDL_UnlockTexture(texture.get());
            return converted ? std::move(texture) : nullptr;
        }
        sdl::Surface same(SDL_ConvertSurfaceFormat(surface, format, 0));
        sdl::Texture texture(same ? SDL_CreateTexture(renderer.get(), format,
                                                      SDL_TEXTUREACCESS_STREAMING, same->w, same->h)
                                  : nullptr);
        if (!texture || SDL_UpdateTexture(texture.get(), nullptr, same->pixels, same->pitch) != 0) {
            return nullptr;
        }
        return texture;
    }

    // A turned, mirrored or skewed picture drawn by the software renderer
    // goes straight into the window's pixels: its triangles would take a
    // slow path for every pixel. False: not in the window, or not such a
    // picture, and the triangles draw it.
    bool turnedInSoftware(Texture& t, const DrawCommand& c, const SDL_Vertex (&v)[4]) {
        const Rect& s = c.source;
        const auto whole = [](float f) { return f == std::floor(f); };
        if (!whole(s.minX()) || !whole(s.minY()) || !whole(s.size.width) || !whole(s.size.height) ||
            SDL_GetRenderTarget(renderer.get())) {
            return false;
        }
        SDL_Surface* target = SDL_GetWindowSurface(window.get());
        if (!t.readable || !target) {
            return false;
        }
        if (clippedAway()) {
            return true;
        }
        flush();
        SDL_RenderFlush(renderer.get());
        const SDL_Rect src{static_cast<int>(s.minX()), static_cast<int>(s.minY()),
                           static_cast<int>(s.size.width), static_cast<int>(s.size.height)};
        const SDL_FPoint corners[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
        void* data = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t.texture.get(), nullptr, &data, &pitch) != 0) {
            return false;
        }
        Uint32 format = 0;
        SDL_QueryTexture(t.texture.get(), &format, nullptr, nullptr, nullptr);
        const desktop::Picture picture{data, pitch, t.width, t.height,
                                       SDL_ISPIXELFORMAT_ALPHA(format) != 0};
        const bool drawn =
            desktop::blitTurned(target, currentClip(), picture, src, corners, sdlColor(c.color));
        SDL_UnlockTexture(t.texture.get());
        return drawn;
    }

    // An upright see-through picture at its own size, untinted, that the
    // software renderer would blend pixel by pixel goes straight into the
    // window's pixels, the same pixels eight at a time. False: not such a
    // picture, or not in the window, and the renderer copies it.
    bool blendedInSoftware(Texture& t, const DrawCommand& c, const SDL_Vertex (&v)[4]) {
        if (!software || !t.readable || t.opaque || !(c.color == Color4B{255, 255, 255, 255}) ||
            !desktop::blendBlitFast() || SDL_GetRenderTarget(renderer.get())) {
            return false;
        }
        SDL_Surface* target = SDL_GetWindowSurface(window.get());
        if (!target) {
            return false;
        }
        flush();
        SDL_RenderFlush(renderer.get());
        void* data = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t.texture.get(), nullptr, &data, &pitch) != 0) {
            return false;
        }
        const Rect& s = c.source;
        const SDL_Rect src{static_cast<int>(s.minX()), static_cast<int>(s.minY()),
                           static_cast<int>(s.size.width), static_cast<int>(s.size.height)};
        if (src.x < 0 || src.y < 0 || src.x + src.w > t.width || src.y + src.h > t.height) {
            SDL_UnlockTexture(t.texture.get());
            return false;
        }
        const bool drawn = desktop::blitBlended(target, currentClip(), data, pitch, src,
                                                static_cast<int>(v[3].position.x),
                                                static_cast<int>(v[3].position.y));
        SDL_UnlockTexture(t.texture.get());
        return drawn;
    }

    // Geometry takes its colours from the vertices but its blend mode and
    // filter from the texture, and the filter is read only when SDL runs its
    // queue: what was batched or queued with the old state goes out first.
    void prepare(Texture& t, SDL_ScaleMode scale, SDL_BlendMode blend) {
        if (t.scale == scale && t.blend == blend) {
            return;
        }
        flush();
        if (t.scale != scale) {
            SDL_RenderFlush(renderer.get());
            SDL_SetTextureScaleMode(t.texture.get(), scale);
            t.scale = scale;
        }
        if (t.blend != blend) {
            SDL_SetTextureBlendMode(t.texture.get(), blend);
            t.blend = blend;
        }
    }

    void drawShape(const DrawCommand& c) {
        SDL_Vertex v[4];
        if (shapeVertices(c, v) && !outside(v)) {
            appendQuad(nullptr, v);
        }
    }

    // A filled rectangle's or a line's vertices; false: nothing to draw.
    bool shapeVertices(const DrawCommand& c, SDL_Vertex (&v)[4]) const {
        const SDL_Color col = sdlColor(c.color);
        if (c.kind == DrawKind::FilledRect) {
            for (int i = 0; i < 4; ++i) {
                v[i] = {map(c.corners[i]), col, {0, 0}};
            }
            return true;
        }
        const SDL_FPoint a = map(c.corners[0]);
        const SDL_FPoint b = map(c.corners[1]);
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0) {
            return false;
        }
        // Width in design points, at least one pixel wide.
        const float half = std::max(1.0f, c.lineWidth * map.sy) / 2;
        const float nx = -dy / len * half, ny = dx / len * half;
        v[0] = {{a.x + nx, a.y + ny}, col, {0, 0}};
        v[1] = {{b.x + nx, b.y + ny}, col, {0, 0}};
        v[2] = {{b.x - nx, b.y - ny}, col, {0, 0}};
        v[3] = {{a.x - nx, a.y - ny}, col, {0, 0}};
        return true;
    }

    // Where a command can draw, and whether a cut through it changes its
    // pixels (a scaled or turned picture samples its texels from where its
    // whole shape lies). Nullopt: a clip, or nothing drawn.
    struct Reach {
        SDL_Rect rect;
        bool whole;
    };
    std::optional<Reach> reach(const DrawCommand& c) {
        SDL_Vertex v[4];
        Texture* t = nullptr;
        switch (c.kind) {
            case DrawKind::Quad:
                if (!quadVertices(c, v, t)) {
                    return std::nullopt;
                }
                return Reach{turnedReach(*t, c, v).value_or(bounds(v)),
                             quadPath(c, v) != QuadPath::Unscaled};
            case DrawKind::Text:
                return Reach{bounds(cornerVertices(c)), true};
            case DrawKind::FilledRect:
            case DrawKind::Line:
                if (!shapeVertices(c, v)) {
                    return std::nullopt;
                }
                return Reach{bounds(v), false};
            case DrawKind::PushClip:
            case DrawKind::PopClip:
                break;
        }
        return std::nullopt;
    }

    // A turned whole picture that goes straight into the window draws only
    // within its content's radius of its centre; a disc turning reaches
    // far less than its square's corners do. Nullopt: its bounds.
    std::optional<SDL_Rect> turnedReach(Texture& t, const DrawCommand& c,
                                        const SDL_Vertex (&v)[4]) const {
        if (!software || !t.readable || t.opaque || c.source.minX() != 0 || c.source.minY() != 0 ||
            c.source.size.width != static_cast<float>(t.width) ||
            c.source.size.height != static_cast<float>(t.height) || turnedAxisAligned(v) ||
            quadPath(c, v) != QuadPath::Triangles) {
            return std::nullopt;
        }
        const SDL_FPoint corners[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
        if (!desktop::isParallelogram(corners)) {
            return std::nullopt;
        }
        if (!t.radius) {
            void* data = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(t.texture.get(), nullptr, &data, &pitch) != 0) {
                return std::nullopt;
            }
            t.radius = contentRadius(data, pitch, t.width, t.height);
            SDL_UnlockTexture(t.texture.get());
        }
        // Pixels per texel along the picture's width and height; the
        // largest stretch of that map bounds how far a texel lands.
        const double a = (corners[1].x - corners[0].x) / t.width;
        const double b = (corners[3].x - corners[0].x) / t.height;
        const double cc = (corners[1].y - corners[0].y) / t.width;
        const double d = (corners[3].y - corners[0].y) / t.height;
        const double sum = a * a + b * b + cc * cc + d * d, det = a * d - b * cc;
        const double stretch =
            std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
        const double r = *t.radius * stretch;
        const double x = (corners[0].x + corners[2].x) / 2.0;
        const double y = (corners[0].y + corners[2].y) / 2.0;
        std::array<SDL_Vertex, 2> box{};
        box[0].position = {static_cast<float>(x - r), static_cast<float>(y - r)};
        box[1].position = {static_cast<float>(x + r), static_cast<float>(y + r)};
        const SDL_Rect circle = bounds(box), whole = bounds(v);
        SDL_Rect both{};
        if (!SDL_IntersectRect(&circle, &whole, &both)) {
            return SDL_Rect{whole.x, whole.y, 0, 0};
        }
        return both;
    }

    void drawText(const DrawCommand& c) {
        SDL_Vertex v[4];
        if (outside(cornerVertices(c))) {
            return;  // without looking the text up
        }
        desktop::TextImage* image = nullptr;
        if (SDL_Texture* texture = textQuad(c, v, &image)) {
            appendQuad(texture, v);
            // Colour glyphs keep their own colours over the tinted text.
            if (image->colour) {
                for (SDL_Vertex& p : v) {
                    p.color = {255, 255, 255, p.color.a};
                }
                appendQuad(image->colour.get(), v);
            }
        }
    }

    // A text lands inside its corners: its own size is what they span, and
    // an area cuts it.
    std::array<SDL_Vertex, 4> cornerVertices(const DrawCommand& c) const {
        std::array<SDL_Vertex, 4> v{};
        for (int i = 0; i < 4; ++i) {
            v[i].position = map(c.corners[i]);
        }
        return v;
    }

    // The vertices of a text command and its texture; null: nothing to draw.
    SDL_Texture* textQuad(const DrawCommand& c, SDL_Vertex (&v)[4],
                          desktop::TextImage** drawn = nullptr) {
        const float scale = textScale();
        desktop::TextImage* image = text.get(renderer.get(), c.text, c.style, scale);
        if (!image || !image->texture) {
            return nullptr;
        }
        if (drawn) {
            *drawn = image;
        }
        // The text's own size in design points, placed in the label's area by
        // its alignment; what overflows a given area is cut off.
        const float tw = static_cast<float>(image->width) / scale;
        const float th = static_cast<float>(image->height) / scale;
        const float aw = c.style.area.width > 0 ? c.style.area.width : tw;
        const float ah = c.style.area.height > 0 ? c.style.area.height : th;
        if (aw <= 0 || ah <= 0 || tw <= 0 || th <= 0) {
            return nullptr;
        }
        float x0 = 0, y0 = 0;  // bottom-left of the text inside the area
        switch (c.style.hAlign) {
            case HAlign::Left:
                break;
            case HAlign::Center:
                x0 = (aw - tw) / 2;
                break;
            case HAlign::Right:
                x0 = aw - tw;
                break;
        }
        switch (c.style.vAlign) {
            case VAlign::Top:
                y0 = ah - th;
                break;
            case VAlign::Center:
                y0 = (ah - th) / 2;
                break;
            case VAlign::Bottom:
                break;
        }
        float lx0 = x0, lx1 = x0 + tw, ly0 = y0, ly1 = y0 + th;
        if (c.style.area.width > 0) {
            lx0 = std::max(lx0, 0.0f);
            lx1 = std::min(lx1, aw);
        }
        if (c.style.area.height > 0) {
            ly0 = std::max(ly0, 0.0f);
            ly1 = std::min(ly1, ah);
        }
        if (lx1 <= lx0 || ly1 <= ly0) {
            return nullptr;
        }
        const float u0 = (lx0 - x0) / tw, u1 = (lx1 - x0) / tw;
        const float v0 = 1 - (ly1 - y0) / th, v1 = 1 - (ly0 - y0) / th;  // v runs downwards
        const Vec2 o = c.corners[0];
        const Vec2 ex = (c.corners[1] - o) * (1 / aw);
        const Vec2 ey = (c.corners[3] - o) * (1 / ah);
        const auto at = [&](float lx, float ly) { return map(o + ex * lx + ey * ly); };
        const SDL_Color col = sdlColor(c.color);
        v[0] = {at(lx0, ly0), col, {u0, v1}};
        v[1] = {at(lx1, ly0), col, {u1, v1}};
        v[2] = {at(lx1, ly1), col, {u1, v0}};
        v[3] = {at(lx0, ly1), col, {u0, v0}};
        return image->texture.get();
    }

    void mapTo(int width, int height) {
        map = Mapping{designSize.width > 0 ? static_cast<float>(width) / designSize.width : 1,
                      designSize.height > 0 ? static_cast<float>(height) / designSize.height : 1,
                      static_cast<float>(height)};
    }

    // The part of the window that changes from the last frame to `list`,
    // when the window still holds the last frame (the software renderer
    // draws into it) and only commands in place changed. Commands whose
    // pixels a cut would change are taken in whole. Nullopt: all of it.
    std::optional<SDL_Rect> changed(const DrawList& list, int width, int height) {
        if (!software || dirty || !haveLast || list.size() != last.size()) {
            return std::nullopt;
        }
        mapTo(width, height);
        const SDL_Rect target{0, 0, width, height};
        std::optional<SDL_Rect> region;
        const auto add = [&](const SDL_Rect& r) {
            if (region) {
                SDL_UnionRect(&*region, &r, &*region);
            } else {
                region = r;
            }
        };
        const auto coversAll = [&] {
            SDL_Rect both{};
            return region && SDL_IntersectRect(&*region, &target, &both) &&
                   SDL_RectEquals(&both, &target);
        };
        for (size_t i = 0; i < list.size(); ++i) {
            if (sameCommand(list[i], last[i])) {
                continue;
            }
            if (list[i].kind == DrawKind::PushClip || last[i].kind == DrawKind::PushClip ||
                list[i].kind == DrawKind::PopClip || last[i].kind == DrawKind::PopClip) {
                return std::nullopt;
            }
            for (const auto& r : {reach(last[i]), reach(list[i])}) {
                if (r) {
                    add(r->rect);
                }
            }
            if (coversAll()) {
                return std::nullopt;
            }
        }
        if (!region) {
            return SDL_Rect{0, 0, 0, 0};
        }
        std::vector<SDL_Rect> whole;  // what a cut would change
        for (const DrawCommand& c : list) {
            if (const auto r = reach(c); r && r->whole) {
                whole.push_back(r->rect);
            }
        }
        for (bool grew = true; grew && !coversAll();) {
            grew = false;
            for (const SDL_Rect& r : whole) {
                SDL_Rect both{};
                if (SDL_IntersectRect(&r, &*region, &both) && !SDL_RectEquals(&both, &r)) {
                    add(r);
                    grew = true;
                }
            }
        }
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&*region, &target, &inside)) {
            return SDL_Rect{0, 0, 0, 0};
        }
        if (SDL_RectEquals(&inside, &target)) {
            return std::nullopt;
        }
        return inside;
    }

    // Whether the first command is an opaque picture over the whole target,
    // which leaves nothing of a clear to see.
    bool coversTarget(const DrawList& list, int width, int height) {
        if (list.empty() || list.front().kind != DrawKind::Quad || list.front().color.a != 255) {
            return false;
        }
        SDL_Vertex v[4];
        Texture* t = nullptr;
        if (!quadVertices(list.front(), v, t) || !t->opaque ||
            quadPath(list.front(), v) == QuadPath::Triangles) {
            return false;
        }
        return v[3].position.x <= 0 && v[3].position.y <= 0 &&
               v[1].position.x >= static_cast<float>(width) &&
               v[1].position.y >= static_cast<float>(height);
    }

    // Draws `list` on the current target of `width` x `height` pixels, or
    // only inside `region` of it.
    void draw(const DrawList& list, int width, int height,
              std::optional<SDL_Rect> region = std::nullopt) {
        mapTo(width, height);
        wholeTarget = !region;
        area = region.value_or(SDL_Rect{0, 0, width, height});
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderSetClipRect(renderer.get(), wholeTarget ? nullptr : &area);
        if (!coversTarget(list, width, height)) {
            if (wholeTarget) {
                SDL_RenderClear(renderer.get());
            } else {
                SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(renderer.get(), &area);
            }
        }
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
        batchTexture = nullptr;
        clips.clear();
        for (const DrawCommand& c : list) {
            switch (c.kind) {
                case DrawKind::Quad:
                    drawQuad(c);
                    break;
                case DrawKind::Text:
                    drawText(c);
                    break;
                case DrawKind::FilledRect:
                case DrawKind::Line:
                    drawShape(c);
                    break;
                case DrawKind::PushClip:
                    pushClip(c.clip);
                    break;
                case DrawKind::PopClip:
                    popClip();
                    break;
            }
        }
        flush();
        clips.clear();
        wholeTarget = true;
        area = SDL_Rect{0, 0, width, height};
        SDL_RenderSetClipRect(renderer.get(), nullptr);
    }

    void cancelTouch(std::vector<InputEvent>& out) {
        if (mouseDown) {
            mouseDown = false;
            out.push_back({InputEvent::Type::TouchCancelled, {}, {}});
        }
    }

    void windowEvent(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!minimised) {
                    cancelTouch(out);
                    minimised = true;
                    out.push_back({InputEvent::Type::EnterBackground, {}, {}});
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                dirty = true;
                if (minimised) {
                    minimised = false;
                    out.push_back({InputEvent::Type::EnterForeground, {}, {}});
                }
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                dirty = true;
                const Size s = outputSize();
                out.push_back({InputEvent::Type::Resized, Vec2(s.width, s.height), {}});
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                dirty = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                cancelTouch(out);
                break;
            default:
                break;
        }
    }

    void editing(const char* composition, std::vector<InputEvent>& out) {
        if (!textInput) {
            return;
        }
        composing = composition && *composition;
        out.push_back({InputEvent::Type::TextEditing, {}, composition ? composition : ""});
    }

    void event(SDL_Event& e, std::vector<InputEvent>& out) {
        using T = InputEvent::Type;
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({T::Quit, {}, {}});
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e.window, out);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                    mouseDown = true;
                    out.push_back({T::TouchBegan, toPixels(e.button.x, e.button.y), {}});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown) {
                    out.push_back({T::TouchMoved, toPixels(e.motion.x, e.motion.y), {}});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    out.push_back({T::TouchEnded, toPixels(e.button.x, e.button.y), {}});
                }
                break;
            case SDL_KEYUP:
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                    e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                    e.key.keysym.sym == SDLK_AC_BACK) {
                    out.push_back({T::BackReleased, {}, {}});
                }
                break;
            case SDL_KEYDOWN:
                // While the IME composes, these keys edit the composition.
                if (!textInput || composing) {
                    break;
                }
                if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
                    out.push_back({T::TextBackspace, {}, {}});
                } else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                           e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
                    if (!e.key.repeat) {
                        out.push_back({T::TextReturn, {}, {}});
                    }
                }
                break;
            case SDL_TEXTINPUT:
                if (textInput) {
                    composing = false;
                    out.push_back({T::TextInput, {}, e.text.text});
                }
                break;
            case SDL_TEXTEDITING:
                editing(e.edit.text, out);
                break;
            case SDL_TEXTEDITING_EXT:
                editing(e.editExt.text, out);
                SDL_free(e.editExt.text);
                break;
            default:
                break;
        }
    }
};

DesktopBackend::DesktopBackend(DesktopOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

DesktopBackend::~DesktopBackend() {
    impl_->audio.reset();
    impl_.reset();
}

bool DesktopBackend::open(const WindowConfig& config) {
    Impl& d = *impl_;
    if (d.window) {
        return true;
    }
    d.config = config;
    const bool probeGl =
        !d.options.softwareRenderer && (d.options.keepSoftwareOpenGl || haveGraphicsDevice());
    // A long composition arrives whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Software all the way: else SDL shows the software frame through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, probeGl ? "1" : "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logPrint(LogLevel::Error, kTag, "cannot start the video system: %s", SDL_GetError());
        return false;
    }
    d.videoUp = true;
    d.ttfUp = TTF_Init() == 0;
    if (!d.ttfUp) {
        logPrint(LogLevel::Error, kTag, "cannot start the font library: %s", TTF_GetError());
    }
    d.imageUp = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= d.options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    d.window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, config.width, config.height, flags));
    if (!d.window) {
        logPrint(LogLevel::Error, kTag, "cannot open a %dx%d window: %s", config.width,
                 config.height, SDL_GetError());
        return false;
    }
    if (!d.options.softwareRenderer && !probeGl) {
        logPrint(LogLevel::Info, kTag, "no graphics device here; drawing in software");
    }
    if (probeGl) {
        d.renderer.reset(SDL_CreateRenderer(d.window.get(), -1,
                                            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
        pinOpenGlDriver();
        if (!d.renderer) {
            logPrint(LogLevel::Info, kTag, "no hardware renderer (%s); drawing in software",
                     SDL_GetError());
        } else if (const std::string gl = softwareOpenGl(d.renderer.get());
                   !gl.empty() && !d.options.keepSoftwareOpenGl) {
            // Its rasteriser spends several times the CPU of SDL's blitters on
            // these frames of upright pictures.
            logPrint(LogLevel::Info, kTag,
                     "OpenGL draws in software here (%s); using SDL's renderer", gl.c_str());
            d.renderer.reset();
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!d.renderer) {
        d.renderer.reset(SDL_CreateRenderer(d.window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!d.renderer) {
        logPrint(LogLevel::Error, kTag, "cannot create a renderer: %s", SDL_GetError());
        d.window.reset();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(d.renderer.get(), &info);
    d.rendererName = info.name ? info.name : "";
    d.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL starts with text input on; only a focused text box turns it on here.
    SDL_StopTextInput();
    d.textInput = false;
    const Size s = d.outputSize();
    logPrint(LogLevel::Info, kTag, "window %.0fx%.0f, renderer %s", s.width, s.height,
             d.rendererName.c_str());
    return true;
}

Size DesktopBackend::frameSize() const {
    return impl_->outputSize();
}

std::optional<TextureInfo> DesktopBackend::loadTexture(const std::string& fullPath) {
    Impl& d = *impl_;
    if (!d.renderer) {
        logPrint(LogLevel::Warn, kTag, "picture %s asked for before the window opened",
                 fullPath.c_str());
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) {
        return std::nullopt;  // the texture cache reports missing pictures
    }
    sdl::Surface surface;
    if (auto it = d.prefetched.find(fullPath); it != d.prefetched.end()) {
        surface = std::move(it->second);
        d.prefetched.erase(it);
    } else {
        surface.reset(IMG_Load(fullPath.c_str()));
    }
    if (!surface) {
        logPrint(LogLevel::Warn, kTag, "cannot read picture %s: %s", fullPath.c_str(),
                 IMG_GetError());
        return std::nullopt;
    }
    const bool opaque = isOpaque(surface.get());
    sdl::Texture texture = d.software ? d.softwareTexture(surface.get(), opaque) : nullptr;
    const bool readable = texture != nullptr;
    if (!texture) {
        texture.reset(SDL_CreateTextureFromSurface(d.renderer.get(), surface.get()));
    }
    if (!texture) {
        logPrint(LogLevel::Warn, kTag, "cannot make a texture of %s (%dx%d): %s", fullPath.c_str(),
                 surface->w, surface->h, SDL_GetError());
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    // Ids are never reused, so an unchanged draw list always means unchanged pixels.
    const TextureId id = d.nextTexture++;
    TextureInfo info{id, surface->w, surface->h};
    Impl::Texture entry{std::move(texture), surface->w, surface->h};
    entry.readable = readable;
    entry.opaque = opaque;
    d.textures.emplace(id, std::move(entry));
    return info;
}

void DesktopBackend::prefetchPictures(const std::vector<std::string>& fullPaths) {
    Impl& d = *impl_;
    std::vector<std::string> todo;
    std::error_code ec;
    for (const std::string& path : fullPaths) {
        if (!d.prefetched.contains(path) && std::filesystem::is_regular_file(path, ec)) {
            todo.push_back(path);
        }
    }
    const size_t workers =
        std::min<size_t>({todo.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    if (!d.renderer || workers < 2) {
        return;  // one at a time is what loading does anyway
    }
    // Each file is decoded by one thread into its own slot; nothing is shared
    // but the counter.
    std::vector<sdl::Surface> decoded(todo.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < todo.size();) {
                decoded[i].reset(IMG_Load(todo[i].c_str()));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < todo.size(); ++i) {
        if (decoded[i]) {
            d.prefetched.emplace(todo[i], std::move(decoded[i]));
        }
    }
}

void DesktopBackend::releaseTexture(TextureId id) {
    if (impl_->textures.erase(id) > 0) {
        impl_->dirty = true;
    }
}

Size DesktopBackend::measureText(const std::string& text, const TextStyle& style) {
    Impl& d = *impl_;
    const float scale = d.textScale();
    const desktop::TextImage* image = d.text.get(d.renderer.get(), text, style, scale);
    if (!image) {
        return {};
    }
    return Size(static_cast<float>(image->width) / scale,
                static_cast<float>(image->height) / scale);
}

void DesktopBackend::render(const DrawList& list, Size designSize) {
    Impl& d = *impl_;
    d.prefetched.clear();  // asked for ahead, but not loaded by this frame
    if (!(designSize == d.designSize)) {
        d.designSize = designSize;
        d.dirty = true;
    }
    if (!d.renderer) {
        return;
    }
    // A still screen is drawn once; the window keeps it until something changes.
    if (!d.dirty && d.haveLast && sameList(list, d.last)) {
        return;
    }
    const Size s = d.outputSize();
    const int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    const std::optional<SDL_Rect> region = d.changed(list, w, h);
    if (region && (region->w <= 0 || region->h <= 0)) {
        d.last = list;  // nothing that shows changed
        return;
    }
    d.draw(list, w, h, region);
    if (region && d.software && !SDL_GetRenderTarget(d.renderer.get())) {
        // The window keeps what did not change: only the part drawn again
        // goes to the display (the software renderer's present is the
        // window surface's update).
        SDL_RenderFlush(d.renderer.get());
        SDL_UpdateWindowSurfaceRects(d.window.get(), &*region, 1);
    } else {
        SDL_RenderPresent(d.renderer.get());
    }
    d.last = list;
    d.haveLast = true;
    d.dirty = false;
    ++d.framesDrawn;
    d.text.endFrame();
}

void DesktopBackend::pollEvents(std::vector<InputEvent>& out) {
    if (!impl_->videoUp) {
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        impl_->event(e, out);
    }
}

bool DesktopBackend::waitEvents(double seconds) {
    if (!impl_->videoUp) {
        return false;
    }
    if (seconds > 0) {
        // Rounded up: waking a little late is harmless, waking early spins.
        const int ms = static_cast<int>(std::ceil(std::min(seconds, 1.0) * 1000));
        SDL_WaitEventTimeout(nullptr, ms);
    }
    return true;
}

void DesktopBackend::setTextInputActive(bool active) {
    Impl& d = *impl_;
    if (active == d.textInput) {
        return;
    }
    d.textInput = active;
    d.composing = false;
    if (!d.videoUp) {
        return;
    }
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

AudioDevice& DesktopBackend::audio() {
    if (!impl_->audio) {
        impl_->audio = std::make_unique<desktop::DesktopAudio>();
    }
    return *impl_->audio;
}

bool DesktopBackend::screenshot(const std::string& pngPath) {
    Impl& d = *impl_;
    if (!d.renderer || !d.haveLast) {
        logPrint(LogLevel::Warn, kTag, "no frame to write to %s yet", pngPath.c_str());
        return false;
    }
    const Size s = d.outputSize();
    const int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    sdl::Surface shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) {
        return false;
    }
    // The software renderer draws into the window's own pixels, which are
    // read as they show. Elsewhere the back buffer is undefined after a
    // present, so the last frame is drawn again into a texture of the
    // window's size and read from there.
    sdl::Texture target;
    if (d.software) {
        if (SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                 shot->pitch) != 0) {
            logPrint(LogLevel::Error, kTag, "cannot read the frame: %s", SDL_GetError());
            return false;
        }
        return savePng(shot.get(), pngPath);
    }
    if (SDL_RenderTargetSupported(d.renderer.get())) {
        target.reset(SDL_CreateTexture(d.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, w, h));
    }
    if (target) {
        SDL_SetRenderTarget(d.renderer.get(), target.get());
    }
    d.draw(d.last, w, h);
    const int read = SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24,
                                          shot->pixels, shot->pitch);
    if (target) {
        SDL_SetRenderTarget(d.renderer.get(), nullptr);
    } else {
        SDL_RenderPresent(d.renderer.get());
    }
    d.dirty = true;
    if (read != 0) {
        logPrint(LogLevel::Error, kTag, "cannot read the frame: %s", SDL_GetError());
        return false;
    }
    return savePng(shot.get(), pngPath);
}

std::string DesktopBackend::rendererName() const {
    return impl_->rendererName;
}

uint64_t DesktopBackend::framesDrawn() const {
    return impl_->framesDrawn;
}

}  // namespace eng
