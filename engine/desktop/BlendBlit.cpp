/*
 * Blends a rectangle of ARGB pixels onto a software surface row by row. blitBlended cuts the
 * rectangle to the target and clip, locks the surface if it must, and picks one row function for
 * the whole call. The AVX2 row hands its leftover pixels to the scalar one, so a change to the
 * arithmetic in blendPixel has to be made in blend4 too.
 */
#include "BlendBlit.h"

#include <algorithm>
#include <cstdint>

#include "TurnedBlit.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace eng::desktop {

namespace {

// One pixel as SDL blends it: shortcuts at alpha 0 and 255, else each byte
// (alpha too, weighed by 255) as (s * a >> 8) + (d * (255 - a) >> 8).
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        // The shift alone would turn 255 * 255 into 254, so solid pixels need this exact copy.
        return s;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t weight = shift == 24 ? 255 : a;
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // The two parts add up to at most 254, so no byte carries into the next. With a = 128, s =
        // 200 and d = 100 give 100 + 49 = 149.
        out |= (((sc * weight) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

void rowScalar(const uint32_t* s, uint32_t* d, int n) {
    for (int i = 0; i < n; ++i) {
        d[i] = blendPixel(s[i], d[i]);
    }
}

#if defined(__x86_64__)
// Four pixels in 16-bit lanes, blended as blendPixel does.
__attribute__((target("avx2"))) inline __m256i blend4(__m256i s, __m256i d) {
    // Spreads each pixel's alpha, lane 3 of its four, over all four lanes: here for the low pixel
    // of each 128-bit half, next for the high one.
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    // The alpha lane is weighed by 255.
    const __m256i weight = _mm256_or_si256(
        a, _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255));
    // Products reach 65025, so the shift has to be the unsigned one.
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, weight), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, na), 8));
}

__attribute__((target("avx2"))) void rowAvx2(const uint32_t* s, uint32_t* d, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        auto* out = reinterpret_cast<__m256i*>(d + i);
        const __m256i a = _mm256_and_si256(src, alpha);
        if (_mm256_testz_si256(a, a)) {
            continue;  // all clear
        }
        const __m256i dst = _mm256_loadu_si256(out);
        // Unpack and pack both work within 128-bit halves, so the pixels keep their order.
        const __m256i mixed = _mm256_packus_epi16(
            blend4(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero)),
            blend4(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero)));
        // Clear texels leave the pixel, solid ones replace it whole.
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const __m256i solid = _mm256_cmpeq_epi32(a, alpha);
        __m256i result = _mm256_blendv_epi8(mixed, src, solid);
        result = _mm256_blendv_epi8(result, dst, clear);
        _mm256_storeu_si256(out, result);
    }
    // With n = 19 the loop does 16 pixels and this the last 3.
    rowScalar(s + i, d + i, n - i);
}
#endif

}  // namespace

bool blendBlitFast() {
    return vectorBlits();
}

// Only the target side is cut: the caller must keep `source` inside the picture.
bool blitBlended(SDL_Surface* target, const SDL_Rect& clip, const void* pixels, int pitch,
                 const SDL_Rect& source, int x, int y) {
    if (!target || !pixels || !isXrgb(target->format->format)) {
        return false;
    }
    SDL_Rect area{0, 0, target->w, target->h};
    const SDL_Rect at{x, y, source.w, source.h};
    if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &at, &area)) {
        // Nothing to draw counts as done, so the caller does not fall back to another way.
        return true;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return false;
    }
#if defined(__x86_64__)
    const auto row = vectorBlits() ? rowAvx2 : rowScalar;
#else
    const auto row = rowScalar;
#endif
    for (int py = area.y; py < area.y + area.h; ++py) {
        // For y = -3 and source.y = 0, target row 0 reads picture row 3.
        const auto* s =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                              static_cast<ptrdiff_t>(source.y + py - y) * pitch) +
            source.x + area.x - x;
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                              static_cast<ptrdiff_t>(py) * target->pitch) +
                  area.x;
        row(s, d, area.w);
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    return true;
}

}  // namespace eng::desktop
