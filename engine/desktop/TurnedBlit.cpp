#include "TurnedBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace eng::desktop {

namespace {

// x / 255, exact for x up to 255 * 255.
inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// One row's run of pixels, all of whose texels lie inside the source: the
// texel of pixel k is at (s + k * ds, t + k * dt) in 16.16 fixed point from
// the source's bottom-left.
struct Run {
    uint32_t* row;
    int from, to;
    int32_t s, t, ds, dt;
    const uint8_t* texels;
    int pitchPixels;
    int left, top;  // the source's first column and its top row
    uint32_t opaque;
    SDL_Color tint;
};

#if defined(__x86_64__)
// x / 255 in each 16-bit lane, exact for x up to 255 * 255.
__attribute__((target("avx2"))) inline __m256i div255x16(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)),
                             8);
}

// Four pixels in 16-bit lanes (blue, green, red, alpha each), tinted and
// blended over `d` the way the scalar loop does it; the alpha lanes of the
// result are not used.
__attribute__((target("avx2"))) inline __m256i blend4(__m256i c, __m256i d, __m256i tint) {
    c = div255x16(_mm256_mullo_epi16(c, tint));
    __m256i a = _mm256_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255x16(_mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_mullo_epi16(d, na)));
}

// Eight pixels a step; returns where it stopped (the rest is the scalar
// loop's). The same arithmetic as the scalar loop, so the same pixels.
__attribute__((target("avx2"))) int runAvx2(const Run& r) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i s =
        _mm256_add_epi32(_mm256_set1_epi32(r.s), _mm256_mullo_epi32(lane, _mm256_set1_epi32(r.ds)));
    __m256i t =
        _mm256_add_epi32(_mm256_set1_epi32(r.t), _mm256_mullo_epi32(lane, _mm256_set1_epi32(r.dt)));
    const __m256i ds8 = _mm256_set1_epi32(r.ds * 8), dt8 = _mm256_set1_epi32(r.dt * 8);
    const __m256i left = _mm256_set1_epi32(r.left), top = _mm256_set1_epi32(r.top);
    const __m256i pitch = _mm256_set1_epi32(r.pitchPixels);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(r.opaque));
    const __m256i fullAlpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i tint = _mm256_setr_epi16(
        r.tint.b, r.tint.g, r.tint.r, r.tint.a, r.tint.b, r.tint.g, r.tint.r, r.tint.a, r.tint.b,
        r.tint.g, r.tint.r, r.tint.a, r.tint.b, r.tint.g, r.tint.r, r.tint.a);
    const __m256i alphaTint = _mm256_set1_epi32(r.tint.a);
    const __m256i zero = _mm256_setzero_si256();
    const auto* base = reinterpret_cast<const int*>(r.texels);
    int x = r.from;
    for (; x + 8 <= r.to; x += 8) {
        const __m256i tx = _mm256_add_epi32(left, _mm256_srai_epi32(s, 16));
        const __m256i ty = _mm256_sub_epi32(top, _mm256_srai_epi32(t, 16));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ty, pitch), tx);
        // Eight loads: faster than a gather on the CPUs measured.
        alignas(32) int i[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(i), at);
        const __m256i texel =
            _mm256_or_si256(_mm256_setr_epi32(base[i[0]], base[i[1]], base[i[2]], base[i[3]],
                                              base[i[4]], base[i[5]], base[i[6]], base[i[7]]),
                            opaque);
        s = _mm256_add_epi32(s, ds8);
        t = _mm256_add_epi32(t, dt8);
        auto* out = reinterpret_cast<__m256i*>(r.row + x);
        const __m256i d = _mm256_loadu_si256(out);
        // Where the tinted alpha is 0 the pixel stays exactly as it was.
        const __m256i a32 = div255x16(_mm256_mullo_epi16(_mm256_srli_epi32(texel, 24), alphaTint));
        const __m256i keep = _mm256_cmpeq_epi32(a32, zero);
        const __m256i lo =
            blend4(_mm256_unpacklo_epi8(texel, zero), _mm256_unpacklo_epi8(d, zero), tint);
        const __m256i hi =
            blend4(_mm256_unpackhi_epi8(texel, zero), _mm256_unpackhi_epi8(d, zero), tint);
        const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), fullAlpha);
        _mm256_storeu_si256(out, _mm256_blendv_epi8(blended, d, keep));
    }
    return x;
}

#endif

bool gVectors = true;

}  // namespace

void useVectorBlits(bool on) {
    gVectors = on;
}

bool vectorBlits() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && gVectors;
#else
    return false;
#endif
}

namespace {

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

bool isParallelogram(const SDL_FPoint (&corners)[4]) {
    const double ox = corners[0].x, oy = corners[0].y;
    const double ex = corners[1].x - ox, ey = corners[1].y - oy;
    const double ux = corners[3].x - ox, uy = corners[3].y - oy;
    const double fx = corners[2].x - ox - ex - ux, fy = corners[2].y - oy - ey - uy;
    return std::abs(ex * uy - ey * ux) >= 1e-6 &&
           std::hypot(fx, fy) <= 1e-3 * (std::hypot(ex, ey) + std::hypot(ux, uy));
}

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
    if (!isParallelogram(corners)) {
        return false;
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
#if defined(__x86_64__)
    // The vector loop's offsets and fixed-point positions are 32 bits wide.
    const bool fits = vectorBlits() && picture.pitch % 4 == 0 && picture.width < (1 << 14) &&
                      picture.height < (1 << 14) &&
                      static_cast<int64_t>(picture.pitch / 4) * picture.height < (int64_t{1} << 31);
#endif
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
        // Pixels [from, lo) and [done, to) one at a time, [lo, done) by the
        // vector loop, whose texels all lie inside the source: positions
        // run straight, so only the ends can stray past its edge.
        int lo = from, done = from;
#if defined(__x86_64__)
        if (fits && to - from >= 8) {
            const auto inside = [&](int x) {
                const int64_t s = sx + stepS * (x - from), t = ty16 + stepT * (x - from);
                return s >= 0 && s < (int64_t{source.w} << 16) && t >= 0 &&
                       t < (int64_t{source.h} << 16);
            };
            int hi = to;
            while (lo < hi && !inside(lo)) {
                ++lo;
            }
            while (hi > lo && !inside(hi - 1)) {
                --hi;
            }
            done = lo;
            if (hi - lo >= 8) {
                const Run run{row,
                              lo,
                              hi,
                              static_cast<int32_t>(sx + stepS * (lo - from)),
                              static_cast<int32_t>(ty16 + stepT * (lo - from)),
                              static_cast<int32_t>(stepS),
                              static_cast<int32_t>(stepT),
                              texels,
                              picture.pitch / 4,
                              source.x,
                              source.y + source.h - 1,
                              opaque,
                              tint};
                done = runAvx2(run);
            }
        }
#endif
        const int64_t firstS = sx, firstT = ty16;
        for (int x = from; x < to; ++x) {
            if (x == lo) {
                x = done;
                if (x >= to) {
                    break;
                }
            }
            sx = firstS + stepS * (x - from);
            ty16 = firstT + stepT * (x - from);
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
