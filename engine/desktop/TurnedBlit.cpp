#include "TurnedBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::desktop {

namespace {

// x / 255, exact for x up to 255 * 255.
inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// The x range [x0, x1) of a row where f(x) = a + b * x lies in [0, 1).
void narrow(double a, double b, double& x0, double& x1) {
    if (b == 0) {
        if (a < 0 || a >= 1) {
            x1 = x0;
        }
        return;
    }
    double l = (0 - a) / b, r = (1 - a) / b;
    if (l > r) {
        std::swap(l, r);
    }
    x0 = std::max(x0, l);
    x1 = std::min(x1, r);
}

}  // namespace

bool isXrgb(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

bool blitTurned(SDL_Surface* target, const SDL_Rect& clip, const Picture& picture,
                const SDL_Rect& source, const SDL_FPoint (&corners)[4], SDL_Color tint) {
    if (!target || !picture.pixels || !isXrgb(target->format->format) || source.w <= 0 ||
        source.h <= 0 || source.x < 0 || source.y < 0 || source.x + source.w > picture.width ||
        source.y + source.h > picture.height) {
        return false;
    }
    // P = o + s * e + t * u: s runs along the source's width, t up its height.
    const double ox = corners[0].x, oy = corners[0].y;
    const double ex = corners[1].x - ox, ey = corners[1].y - oy;
    const double ux = corners[3].x - ox, uy = corners[3].y - oy;
    const double det = ex * uy - ey * ux;
    const double fx = corners[2].x - ox - ex - ux, fy = corners[2].y - oy - ey - uy;
    if (std::abs(det) < 1e-6 ||
        std::hypot(fx, fy) > 1e-3 * (std::hypot(ex, ey) + std::hypot(ux, uy))) {
        return false;  // not a parallelogram
    }
    SDL_Rect area{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&area, &clip, &area)) {
        return true;
    }
    double minY = oy, maxY = oy;
    for (const SDL_FPoint& c : corners) {
        minY = std::min<double>(minY, c.y);
        maxY = std::max<double>(maxY, c.y);
    }
    const int y0 = std::max(area.y, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(area.y + area.h, static_cast<int>(std::ceil(maxY)));
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return false;
    }
    // s and t at a pixel centre, and their steps along a row.
    const double ds = uy / det, dt = -ey / det;
    const uint32_t mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
    const auto* texels = static_cast<const uint8_t*>(picture.pixels);
    const uint32_t opaque = picture.alpha ? 0 : 0xFF000000u;
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5 - oy;
        const double px0 = 0.5 - ox;  // x = 0
        const double s0 = (px0 * uy - py * ux) / det;
        const double t0 = (ex * py - ey * px0) / det;
        double xa = area.x, xb = area.x + area.w;
        narrow(s0, ds, xa, xb);
        narrow(t0, dt, xa, xb);
        // Pixels whose centres lie inside: x + 0.5 in [xa, xb).
        const int from = std::max(area.x, static_cast<int>(std::ceil(xa - 0.5)));
        const int to = std::min(area.x + area.w, static_cast<int>(std::ceil(xb - 0.5)));
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                static_cast<ptrdiff_t>(y) * target->pitch);
        if (from >= to) {
            continue;
        }
        // Texel positions in 16.16 fixed point along the row.
        constexpr double kOne = 65536;
        int64_t sx = std::llround((s0 + ds * from) * source.w * kOne);
        int64_t ty16 = std::llround((t0 + dt * from) * source.h * kOne);
        const int64_t stepS = std::llround(ds * source.w * kOne);
        const int64_t stepT = std::llround(dt * source.h * kOne);
        for (int x = from; x < to; ++x, sx += stepS, ty16 += stepT) {
            const int tx = std::clamp(source.x + static_cast<int>(sx >> 16), source.x,
                                      source.x + source.w - 1);
            const int ty = std::clamp(source.y + source.h - 1 - static_cast<int>(ty16 >> 16),
                                      source.y, source.y + source.h - 1);
            const uint32_t texel =
                opaque | *reinterpret_cast<const uint32_t*>(
                             texels + static_cast<ptrdiff_t>(ty) * picture.pitch + tx * 4);
            const uint32_t a = div255((texel >> 24) * ma);
            if (a == 0) {
                continue;
            }
            const uint32_t r = div255(((texel >> 16) & 0xFF) * mr);
            const uint32_t g = div255(((texel >> 8) & 0xFF) * mg);
            const uint32_t b = div255((texel & 0xFF) * mb);
            uint32_t& d = row[x];
            if (a == 255) {
                d = 0xFF000000u | r << 16 | g << 8 | b;
                continue;
            }
            const uint32_t na = 255 - a;
            const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            d = 0xFF000000u | div255(r * a + dr * na) << 16 | div255(g * a + dg * na) << 8 |
                div255(b * a + db * na);
        }
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    return true;
}

}  // namespace eng::desktop
