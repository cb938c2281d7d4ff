// Zoom Blur's pass over a rectangle of a picture held in memory.
#include "imaging/zoom_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr int64_t kZoomOne = 65536;

uint32_t ZoomAlphaPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        bool opacityMask) {
    TransparentSampleSum sum(opacityMask);
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16_transparent(s, x + k * stepX, y + k * stepY, opacityMask, c);
        sum.add(c);
    }
    return sum.result(count);
}

#if defined(__SSE2__)
// The 32-bit products of the 16-bit lanes of a and b: the lower four lanes' into `low`, the
// upper four's into `high`.
inline void ZoomProducts(__m128i a, __m128i b, __m128i& low, __m128i& high) {
    const __m128i lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
    low = _mm_unpacklo_epi16(lo, hi);
    high = _mm_unpackhi_epi16(lo, hi);
}

// sample_bilinear16 unrounded, its four components in the 32-bit lanes: each step's
// difference times its fraction is formed exactly in 32 bits and shifted arithmetically, as
// the scalar steps do.
inline __m128i ZoomSample16(const WarpSource& s, int64_t x, int64_t y) {
    namespace d = warp_sampler_detail;
    d::Quad q;
    if (!d::QuadAt(s, x, y, q)) return _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    // Left column's bytes in the lower four lanes, the right column's in the upper four.
    const __m128i top = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(int64_t(uint64_t(q.words[1]) << 32 | q.words[0])), zero);
    const __m128i bottom = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(int64_t(uint64_t(q.words[3]) << 32 | q.words[2])), zero);
    __m128i downLeft, downRight;
    ZoomProducts(_mm_sub_epi16(bottom, top), _mm_set1_epi16(int16_t(q.v.fraction)), downLeft, downRight);
    const __m128i left = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(top, zero), 4), _mm_srai_epi32(downLeft, 11));
    const __m128i right =
        _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(top, zero), 4), _mm_srai_epi32(downRight, 11));
    // Both columns lie in 0 to 4080, so their difference fits 16 bits.
    const __m128i across = _mm_packs_epi32(_mm_sub_epi32(right, left), zero);
    __m128i step, unused;
    ZoomProducts(across, _mm_set1_epi16(int16_t(q.h.fraction)), step, unused);
    return _mm_add_epi32(left, _mm_srai_epi32(step, 15));
}
#endif

// Red, green and blue (or only the low byte) averaged; the rest of `own` kept.
uint32_t ZoomPlainPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        uint32_t own, int bytes) {
    PlainSampleSum sum(bytes);
#if defined(__SSE2__)
    // At most kZoomBlurMostSamples of 4080 each: the lanes' sums fit 32 bits.
    __m128i lanes = _mm_setzero_si128();
    for (int k = 0; k < count; ++k)
        lanes = _mm_add_epi32(lanes, ZoomSample16(s, x + k * stepX, y + k * stepY));
    alignas(16) int c[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(c), lanes);
    sum.add(c);
#else
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16(s, x + k * stepX, y + k * stepY, false, c);
        sum.add(c);
    }
#endif
    return sum.result(count, own);
}

} // namespace

void zoom_blur_factors(double amount, bool in, int64_t& nearFactor, int64_t& farFactor) {
    const double rest = 1.0 - amount;
    if (in) {
        nearFactor = int64_t(rest * double(kZoomOne) + 0.5);
        farFactor = kZoomOne;
    } else {
        nearFactor = kZoomOne;
        farFactor = rest < 0.1 ? 10 * kZoomOne : int64_t(double(kZoomOne) / rest + 0.5);
    }
}

bool zoom_blur_rect(const WarpSource& source, const Rect& rect, const ZoomBlurSettings& settings, uint32_t* out,
                    const std::function<bool(int)>& rowDone) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || out == nullptr) return false;
    const int width = rect.right - rect.left, rows = rect.bottom - rect.top;
    if (width <= 0 || rows <= 0) return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height) return false;
    int64_t nearFactor = 0, farFactor = 0;
    zoom_blur_factors(settings.amount, settings.in, nearFactor, farFactor);
    std::vector<uint32_t> copy;
    WarpSource sampled = source;
    int64_t shift = 0;
    if (settings.mode == ZoomBlurMode::alpha) {
        if (!transparent_border_copy(source, settings.opacityMask, copy, sampled)) return false;
        shift = kZoomOne;
    }
    const int bytes = settings.mode == ZoomBlurMode::channel ? 1 : 3;
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = out + size_t(y - rect.top) * size_t(width);
        const int64_t dy = int64_t(y) * kZoomOne - settings.centreY;
        for (int x = rect.left; x < rect.right; ++x) {
            const int64_t dx = int64_t(x) * kZoomOne - settings.centreX;
            const int64_t startX = settings.centreX + dx * nearFactor / kZoomOne;
            const int64_t startY = settings.centreY + dy * nearFactor / kZoomOne;
            const int64_t endX = settings.centreX + dx * farFactor / kZoomOne;
            const int64_t endY = settings.centreY + dy * farFactor / kZoomOne;
            // The segment's length in pixels decides the number of samples.
            const double ex = double(endX - startX), ey = double(endY - startY);
            const double length = std::sqrt(ex * ex + ey * ey) / double(kZoomOne);
            const int count = int(std::clamp(std::floor(length + 0.5), double(kZoomBlurFewestSamples),
                                             double(kZoomBlurMostSamples)));
            const int64_t stepX = (endX - startX) / count, stepY = (endY - startY) / count;
            const uint32_t own = source.pixels[size_t(y) * size_t(source.width) + size_t(x)];
            row[x - rect.left] =
                settings.mode == ZoomBlurMode::alpha
                    ? ZoomAlphaPixel(sampled, startX + shift, startY + shift, stepX, stepY, count,
                                     settings.opacityMask)
                    : ZoomPlainPixel(sampled, startX, startY, stepX, stepY, count, own, bytes);
        }
        if (rowDone && rowDone(y - rect.top + 1)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
