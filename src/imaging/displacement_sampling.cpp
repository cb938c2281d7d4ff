// The nearest, bilinear and transparency-weighed samples of a plane held in
// memory, and their averages along a displacement.
#include "imaging/displacement_sampling.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "utility/simd_forms.h"
#include "utility/simd_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

namespace {

// Positions further out than this (about a billion pixels) all read the same
// edge or repeat, and stay clear of overflow.
constexpr int64_t kFarthestSamplePosition = int64_t(1) << 46;

int64_t HeldSamplePosition(int64_t p) {
    return std::clamp(p, -kFarthestSamplePosition, kFarthestSamplePosition);
}

int SampleFloorModulo(int64_t a, int period) {
    const int64_t r = a % period;
    return int(r < 0 ? r + period : r);
}

int64_t SampleFloorQuotient(int64_t a, int period) {
    return (a - SampleFloorModulo(a, period)) / period;
}

// The word at whole pixel (column, row), either of which may lie beyond the
// plane; null when it lies outside an unrepeated plane and `outside` asks for
// that instead of the edge.
const uint32_t* SamplePlaneWord(const SamplePlane& p, int64_t column, int64_t row, bool outside) {
    switch (p.edges) {
    case PlaneEdges::kClamp:
        if (outside && (column < 0 || row < 0 || column >= p.width || row >= p.height))
            return nullptr;
        column = std::clamp<int64_t>(column, 0, p.width - 1);
        row = std::clamp<int64_t>(row, 0, p.height - 1);
        break;
    case PlaneEdges::kWrap:
        column = SampleFloorModulo(column, p.width);
        row = SampleFloorModulo(row, p.height);
        break;
    case PlaneEdges::kWrapRowsShifted: {
        const int64_t repeat = SampleFloorQuotient(row, p.height);
        row = SampleFloorModulo(row, p.height);
        column = SampleFloorModulo(column + repeat * p.shift, p.width);
        break;
    }
    case PlaneEdges::kWrapColumnsShifted: {
        const int64_t repeat = SampleFloorQuotient(column, p.width);
        column = SampleFloorModulo(column, p.width);
        row = SampleFloorModulo(row + repeat * p.shift, p.height);
        break;
    }
    }
    return p.words + row * p.stride + column;
}

int SampleInterpolate15(int a, int b, int f) {
    return a + (((b - a) * f) >> 15);
}

struct SampleCorners {
    uint32_t t0, t1, b0, b1;
    int fx, fy;
};

// The four pixels around (x - 0.5, y - 0.5) and the 15-bit fractions; with
// `transparent`, a corner beyond an unrepeated plane is transparent black.
SampleCorners SampleCornersAt(const SamplePlane& p, int64_t x, int64_t y, bool transparent) {
    const int64_t u = HeldSamplePosition(x) - 0x8000, v = HeldSamplePosition(y) - 0x8000;
    const int64_t cx = u >> 16, cy = v >> 16;
    SampleCorners c{0, 0, 0, 0, int((u & 0xFFFF) >> 1), int((v & 0xFFFF) >> 1)};
    if (cx >= 0 && cy >= 0 && cx + 1 < p.width && cy + 1 < p.height) {
        const uint32_t* top = p.words + cy * p.stride + cx;
        c.t0 = top[0];
        c.t1 = top[1];
        c.b0 = top[p.stride];
        c.b1 = top[p.stride + 1];
        return c;
    }
    constexpr uint32_t kTransparentBlack = 0xFF000000u;
    const auto word = [&](int64_t column, int64_t row) {
        const uint32_t* w = SamplePlaneWord(p, column, row, transparent);
        return w != nullptr ? *w : kTransparentBlack;
    };
    c.t0 = word(cx, cy);
    c.t1 = word(cx + 1, cy);
    c.b0 = word(cx, cy + 1);
    c.b1 = word(cx + 1, cy + 1);
    return c;
}

uint32_t SampleBilinearBytes(const SampleCorners& c) { return bilinear_words(c.t0, c.t1, c.b0, c.b1, c.fx, c.fy); }

// The colour of each corner weighed by its opacity; the top byte is 255 less
// the interpolated opacity.
uint32_t SampleBilinearWeighed(const SampleCorners& c) {
    const auto opacity = [](uint32_t w) { return 255 - int(w >> 24); };
    const int o_left = SampleInterpolate15(opacity(c.t0) << 8, opacity(c.b0) << 8, c.fy);
    const int o_right = SampleInterpolate15(opacity(c.t1) << 8, opacity(c.b1) << 8, c.fy);
    const int o = SampleInterpolate15(o_left, o_right, c.fx); // opacity x 256
    uint32_t out = uint32_t(255 - ((o + 128) >> 8)) << 24;
    if (o <= 0) return out;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto weighed = [&](uint32_t w) { return int((w >> shift) & 0xFF) * opacity(w); };
        const int left = SampleInterpolate15(weighed(c.t0), weighed(c.b0), c.fy);
        const int right = SampleInterpolate15(weighed(c.t1), weighed(c.b1), c.fy);
        const int sum = SampleInterpolate15(left, right, c.fx); // colour x opacity
        out |= uint32_t(std::clamp((sum * 256 + o / 2) / o, 0, 255)) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// a + floor((b - a) f / 2^15) in each 16-bit lane.
ORVELLA_INLINE __m128i BilinearStepSse2(__m128i a, __m128i b, __m128i f) {
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 1), f));
}

// sample_plane_bilinear_row four samples at a time in the baseline's
// vectors, each as bilinear_words blends it: the four samples' upper-left
// words in one register and their upper-right, lower-left and lower-right
// in three more (each pair read as 64 bits), widened two samples to a
// register, down then across. The positions are taken apart in 32 bits, so
// the caller holds the plane under 32768 pixels a side and the shifts within
// 2^16 of -0x8000: a position that wraps then lies outside (see there). A
// group with a sample whose pixels are not all inside the plane is taken one
// sample at a time. Gives the number of samples made.
int BilinearRowSse2(const SamplePlane& p, const int32_t* x, const int32_t* y, int64_t shiftX, int64_t shiftY,
                    int count, uint32_t* out) {
    const __m128i fromX = _mm_set1_epi32(int32_t(shiftX + 0x8000)), fromY = _mm_set1_epi32(int32_t(shiftY + 0x8000));
    const __m128i lastX = _mm_set1_epi32((p.width - 1) << 16), lastY = _mm_set1_epi32((p.height - 1) << 16);
    const __m128i below = _mm_set1_epi32(-1), fraction = _mm_set1_epi32(0xFFFF), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i u = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)), fromX);
        const __m128i v = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)), fromY);
        const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(u, below), _mm_cmpgt_epi32(lastX, u)),
                                             _mm_and_si128(_mm_cmpgt_epi32(v, below), _mm_cmpgt_epi32(lastY, v)));
        if (_mm_movemask_epi8(inside) != 0xFFFF) {
            for (int k = i; k < i + 4; ++k)
                out[k] = sample_plane(p, int64_t(x[k]) - shiftX, int64_t(y[k]) - shiftY, SampleForm::kBilinear);
            continue;
        }
        alignas(16) int32_t column[4], row[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column), _mm_srli_epi32(u, 16));
        _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm_srli_epi32(v, 16));
        __m128i upper[2], lower[2];
        for (int h = 0; h < 2; ++h) {
            const uint32_t* first = p.words + ptrdiff_t(row[2 * h]) * p.stride + column[2 * h];
            const uint32_t* second = p.words + ptrdiff_t(row[2 * h + 1]) * p.stride + column[2 * h + 1];
            const auto pair = [](const uint32_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
            upper[h] = _mm_unpacklo_epi64(pair(first), pair(second));
            lower[h] = _mm_unpacklo_epi64(pair(first + p.stride), pair(second + p.stride));
        }
        // The left words of the four samples (0, 1, 2, 3) and the right ones.
        const auto left = [](__m128i a, __m128i b) {
            return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
        };
        const auto right = [](__m128i a, __m128i b) {
            return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
        };
        const __m128i t0 = left(upper[0], upper[1]), t1 = right(upper[0], upper[1]);
        const __m128i b0 = left(lower[0], lower[1]), b1 = right(lower[0], lower[1]);
        // Each sample's fraction in the four 16-bit lanes of its bytes.
        const __m128i fx = _mm_srli_epi32(_mm_and_si128(u, fraction), 1);
        const __m128i fy = _mm_srli_epi32(_mm_and_si128(v, fraction), 1);
        const __m128i fx16 = _mm_or_si128(fx, _mm_slli_epi32(fx, 16)), fy16 = _mm_or_si128(fy, _mm_slli_epi32(fy, 16));
        __m128i made[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i fyh = h == 0 ? _mm_unpacklo_epi32(fy16, fy16) : _mm_unpackhi_epi32(fy16, fy16);
            const __m128i fxh = h == 0 ? _mm_unpacklo_epi32(fx16, fx16) : _mm_unpackhi_epi32(fx16, fx16);
            const auto widen = [&](__m128i w) { return h == 0 ? _mm_unpacklo_epi8(w, zero) : _mm_unpackhi_epi8(w, zero); };
            const __m128i leftColumn = BilinearStepSse2(widen(t0), widen(b0), fyh);
            const __m128i rightColumn = BilinearStepSse2(widen(t1), widen(b1), fyh);
            made[h] = BilinearStepSse2(leftColumn, rightColumn, fxh);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(made[0], made[1]));
    }
    return i;
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// a + floor((b - a) f / 2^15) in each 16-bit lane.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i BilinearStepAvx2(__m256i a, __m256i b, __m256i f) {
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 1), f));
}

// sample_plane_bilinear_row four samples at a time, each as bilinear_words
// blends it: the upper and lower pairs of words gathered as 64 bits, their
// bytes widened to 16 bits, then a + floor((b - a) f / 2^15) from the high
// half of 2 (b - a) f, down then across. A group with a sample whose pixels
// are not all inside the plane is taken one sample at a time. Gives the
// number of samples made; the plane's rows lie under 2^31 words apart.
ORVELLA_TARGET_AVX2 int BilinearRowAvx2(const SamplePlane& p, const int32_t* x, const int32_t* y, int64_t shiftX,
                                        int64_t shiftY, int count, uint32_t* out) {
    const __m256i fromX = _mm256_set1_epi64x(shiftX + 0x8000), fromY = _mm256_set1_epi64x(shiftY + 0x8000);
    // (u >> 16) + 1 < width, u >= 0: u lies in 0 .. (width - 1) << 16, the last excluded.
    const __m256i lastX = _mm256_set1_epi64x((int64_t(p.width) - 1) << 16);
    const __m256i lastY = _mm256_set1_epi64x((int64_t(p.height) - 1) << 16);
    const __m256i below = _mm256_set1_epi64x(-1), stride = _mm256_set1_epi64x(p.stride);
    const __m256i fraction = _mm256_set1_epi64x(0xFFFF), zero = _mm256_setzero_si256();
    // The 16-bit fraction of sample 0 and 1 (2 and 3) across each half, and the four answers together.
    const __m256i firstPair = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i secondPair = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6);
    const __m256i answers = _mm256_setr_epi32(0, 4, 2, 6, 0, 0, 0, 0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i u = _mm256_sub_epi64(
            _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i))), fromX);
        const __m256i v = _mm256_sub_epi64(
            _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i))), fromY);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi64(u, below), _mm256_cmpgt_epi64(lastX, u)),
            _mm256_and_si256(_mm256_cmpgt_epi64(v, below), _mm256_cmpgt_epi64(lastY, v)));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(inside)) != 0xF) {
            for (int k = i; k < i + 4; ++k)
                out[k] = sample_plane(p, int64_t(x[k]) - shiftX, int64_t(y[k]) - shiftY, SampleForm::kBilinear);
            continue;
        }
        alignas(32) int64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 16), stride), _mm256_srli_epi64(u, 16)));
        // Each pair of words read as 64 bits (loads, not gathers, which cost more), the samples in the
        // order 0, 2, 1, 3: the bytes of 0 and 1 widen from the low halves, 2 and 3 from the high.
        const auto pair = [&](int k, ptrdiff_t down) {
            long long word;
            std::memcpy(&word, p.words + at[k] + down, sizeof word);
            return word;
        };
        const __m256i upper = _mm256_setr_epi64x(pair(0, 0), pair(2, 0), pair(1, 0), pair(3, 0));
        const __m256i lower = _mm256_setr_epi64x(pair(0, p.stride), pair(2, p.stride), pair(1, p.stride), pair(3, p.stride));
        const __m256i fx = _mm256_srli_epi64(_mm256_and_si256(u, fraction), 1);
        const __m256i fy = _mm256_srli_epi64(_mm256_and_si256(v, fraction), 1);
        const __m256i fx16 = _mm256_or_si256(fx, _mm256_slli_epi64(fx, 16));
        const __m256i fy16 = _mm256_or_si256(fy, _mm256_slli_epi64(fy, 16));
        __m256i made[2];
        const __m256i pairs[2] = {firstPair, secondPair};
        for (int h = 0; h < 2; ++h) {
            const __m256i top = h == 0 ? _mm256_unpacklo_epi8(upper, zero) : _mm256_unpackhi_epi8(upper, zero);
            const __m256i bottom = h == 0 ? _mm256_unpacklo_epi8(lower, zero) : _mm256_unpackhi_epi8(lower, zero);
            const __m256i columns = BilinearStepAvx2(top, bottom, _mm256_permutevar8x32_epi32(fy16, pairs[h]));
            made[h] = BilinearStepAvx2(columns, _mm256_srli_si256(columns, 8), _mm256_permutevar8x32_epi32(fx16, pairs[h]));
        }
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(made[0], made[1]), answers);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

} // namespace

void sample_plane_bilinear_row(const SamplePlane& plane, const int32_t* x, const int32_t* y, int64_t shiftX,
                               int64_t shiftY, int count, uint32_t* out) {
    int i = 0;
#if ORVELLA_HAVE_AVX2_FORM
    if (Utility::simd::active_level() == Utility::simd::Level::avx2 && plane.words != nullptr && plane.stride > 0 &&
        plane.stride < INT_MAX && plane.height < INT_MAX / 2)
        i = BilinearRowAvx2(plane, x, y, shiftX, shiftY, count, out);
#endif
#if defined(__SSE2__)
    constexpr int64_t kNear = int64_t(1) << 16;
    if (Utility::simd::active_level() == Utility::simd::Level::sse2 && plane.words != nullptr &&
        plane.stride > 0 && plane.stride < INT_MAX && plane.width < 32768 && plane.height < 32768 &&
        shiftX >= -0x8000 - kNear && shiftX <= -0x8000 + kNear && shiftY >= -0x8000 - kNear &&
        shiftY <= -0x8000 + kNear)
        i = BilinearRowSse2(plane, x, y, shiftX, shiftY, count, out);
#endif
    for (; i < count; ++i) out[i] = sample_plane(plane, int64_t(x[i]) - shiftX, int64_t(y[i]) - shiftY, SampleForm::kBilinear);
}

uint32_t sample_plane_anywhere(const SamplePlane& plane, int64_t x, int64_t y, SampleForm form) {
    if (plane.words == nullptr || plane.width <= 0 || plane.height <= 0) return 0;
    switch (form) {
    case SampleForm::kNearest:
        return *SamplePlaneWord(plane, (HeldSamplePosition(x) + 0x8000) >> 16,
                                (HeldSamplePosition(y) + 0x8000) >> 16, false);
    case SampleForm::kBilinear:
        return SampleBilinearBytes(SampleCornersAt(plane, x, y, false));
    case SampleForm::kBilinearTransparent:
        return SampleBilinearWeighed(SampleCornersAt(plane, x, y, true));
    }
    return 0;
}

uint32_t sample_along(const SamplePlane& plane, int64_t x, int64_t y, int32_t dx, int32_t dy,
                      int count, SampleForm form) {
    if (count <= 1) return sample_plane(plane, x + dx, y + dy, form);
    uint32_t sums[4] = {0, 0, 0, 0};
    for (int j = 1; j <= count; ++j) {
        const uint32_t w = sample_plane(plane, x + int64_t(j) * dx, y + int64_t(j) * dy, form);
        for (int b = 0; b < 4; ++b)
            sums[b] += (w >> (8 * b)) & 0xFF;
    }
    const uint32_t n = uint32_t(count);
    uint32_t out = 0;
    for (int b = 0; b < 4; ++b)
        out |= ((sums[b] + n / 2) / n) << (8 * b);
    return out;
}

void displace_row(const SamplePlane& plane, int64_t x0, int64_t y, const int32_t* dx,
                  const int32_t* dy, int width, int count, SampleForm form, uint32_t* out) {
    for (int i = 0; i < width; ++i)
        out[i] = sample_along(plane, x0 + int64_t(i) * 65536, y, dx[i], dy[i], count, form);
}

} // namespace Zantiq::Orvella::Imaging
