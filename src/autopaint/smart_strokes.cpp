// Smart strokes: the luminance image of the clone source, its disc-mean blur,
// its gradient, the strokes grown along it and the passes of a run.
#include "autopaint/smart_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/speckles.h"
#include "brushdef/brush_definition.h"
#include "brushlib/current_variant.h"
#include "brushparams/deformable_media.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "tools/dropper_tool.h"
#include "utility/random.h"
#include "utility/simd_forms.h"
#include "utility/simd_level.h"

#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Picture = Zantiq::Orvella::Picture;
namespace simd = Zantiq::Orvella::Utility::simd;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::AutoPaint {

namespace {

constexpr short kBlurTitleList = 1, kBlurTitle = 3;
constexpr double kPi = 3.14159265358979323846;
// Strokes never grow shorter than this many pixels.
constexpr double kShortestStroke = 10;
// The farthest a gradient is looked for, in pixels.
constexpr int kFarthestGradient = 239;
constexpr int kBlurPasses = 4;
constexpr float kSmartTwoToMinus31 = 1.0f / 2147483648.0f;

double SmartFixed(int32_t v) {
    return double(float(double(v) / 65536.0));
}

// A 16.16 value rounded to a whole number in the 16-bit range.
int16_t SmartShort(int32_t v) {
    return int16_t(std::clamp(std::trunc(double(v) / 65536.0 + 0.5), -32768.0, 32767.0));
}

std::wstring SmartText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return utf8_to_w(std::string(field, n));
}

// The blur's row loops, written once and built in each instruction-set form.
constexpr int kSmartBlurBlock = 512;
// The disc's taps after the first are summed this many a pass.
constexpr int kSmartBlurGroup = 8;

template <typename T, simd::Level L>
ORVELLA_INLINE void SmartBlurAdd(T* __restrict sum, const uint8_t* __restrict in, int count) {
    for (int x = 0; x < count; ++x) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(x);
        sum[x] = T(sum[x] + in[x]);
    }
}

template <typename T, simd::Level L>
ORVELLA_INLINE void SmartBlurSlide(T* __restrict sum, const uint8_t* __restrict in,
                                   const uint8_t* __restrict out, int count) {
    for (int x = 0; x < count; ++x) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(x);
        sum[x] = T(sum[x] + in[x] - out[x]);
    }
}

// The division of the 16-bit disc sums by the disc's size as a multiply
// and shifts: a / total == ((a * multiplier) >> 16) >> shift for every sum
// a <= 255 * total + total / 2. A multiplier of 0 when none below 2^16 is
// exact for that size (the division is then in single precision). Below
// 2^16 the shift stays below kSmartBlurShifts for any disc of 16-bit sums.
constexpr int kSmartBlurShifts = 9;

struct SmartBlurDivision {
    uint16_t multiplier = 0;
    int shift = 0;
};

SmartBlurDivision SmartBlurDivisionFor(int total) {
    const uint32_t largest = uint32_t(255 * total + total / 2);
    for (int shift = 0; shift < kSmartBlurShifts; ++shift) {
        const uint64_t scale = uint64_t(1) << (16 + shift);
        const uint64_t m = (scale + uint64_t(total) - 1) / uint64_t(total);
        if (m >= 65536) break;
        bool exact = true;
        for (uint32_t a = 0; a <= largest && exact; ++a)
            exact = ((uint64_t(a) * m) >> (16 + shift)) == a / uint32_t(total);
        if (exact) return {uint16_t(m), shift};
    }
    return {};
}

// The quotient of one sum by a multiply and a shift known at compile time
// (a shift by a variable keeps the vector forms from staying in 16 bits).
template <int Shift> ORVELLA_INLINE uint8_t SmartBlurQuotient(uint16_t sum, uint16_t multiplier) {
    const uint16_t high = uint16_t((uint32_t(sum) * uint32_t(multiplier)) >> 16);
    return uint8_t(high >> Shift);
}

// A disc of one group after the first tap: the whole sum and its quotient
// in one loop, nothing kept between.
template <simd::Level L, int Shift>
ORVELLA_INLINE void SmartBlurOnePass(const uint16_t* const* taps, int count, uint16_t half,
                                     uint16_t multiplier, uint8_t* __restrict out) {
    const uint16_t* __restrict p = taps[0];
    const uint16_t* __restrict p0 = taps[1];
    const uint16_t* __restrict p1 = taps[2];
    const uint16_t* __restrict p2 = taps[3];
    const uint16_t* __restrict p3 = taps[4];
    const uint16_t* __restrict p4 = taps[5];
    const uint16_t* __restrict p5 = taps[6];
    const uint16_t* __restrict p6 = taps[7];
    const uint16_t* __restrict p7 = taps[8];
    for (int j = 0; j < count; ++j) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
        const uint16_t sum =
            uint16_t(half + p[j] + p0[j] + p1[j] + p2[j] + p3[j] + p4[j] + p5[j] + p6[j] + p7[j]);
        out[j] = SmartBlurQuotient<Shift>(sum, multiplier);
    }
}

// The quotients of `count` kept sums.
template <simd::Level L, int Shift>
ORVELLA_INLINE void SmartBlurQuotients(const uint16_t* __restrict acc, int count,
                                       uint16_t multiplier, uint8_t* __restrict out) {
    for (int j = 0; j < count; ++j) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
        out[j] = SmartBlurQuotient<Shift>(acc[j], multiplier);
    }
}

// `form` built with the division's shift.
template <template <int> class Form, int Shift = 0, typename... Args>
ORVELLA_INLINE void SmartBlurWithShift(int shift, Args... args) {
    if constexpr (Shift < kSmartBlurShifts) {
        if (shift == Shift) return Form<Shift>::run(args...);
        SmartBlurWithShift<Form, Shift + 1>(shift, args...);
    }
}

template <simd::Level L> struct SmartBlurOnePassForm {
    template <int Shift> struct at {
        static ORVELLA_INLINE void run(const uint16_t* const* taps, int count, uint16_t half,
                                       uint16_t multiplier, uint8_t* out) {
            SmartBlurOnePass<L, Shift>(taps, count, half, multiplier, out);
        }
    };
};

template <simd::Level L> struct SmartBlurQuotientsForm {
    template <int Shift> struct at {
        static ORVELLA_INLINE void run(const uint16_t* acc, int count, uint16_t multiplier,
                                       uint8_t* out) {
            SmartBlurQuotients<L, Shift>(acc, count, multiplier, out);
        }
    };
};

// One output row: `half` plus the taps' sums at each pixel, over the disc's
// size. The quotient of a numerator below 2^24 in single precision (2^53 in
// double) truncates to the integer one; 16-bit sums take the multiply of
// `division` where it has one.
template <typename T, simd::Level L>
ORVELLA_INLINE void SmartBlurMean(const T* const* taps, int ntaps, int count, T half, int total,
                                  SmartBlurDivision division, T* __restrict acc,
                                  uint8_t* __restrict out) {
    if constexpr (sizeof(T) == 2) {
        if (ntaps == 1 + kSmartBlurGroup && division.multiplier != 0)
            return SmartBlurWithShift<SmartBlurOnePassForm<L>::template at>(
                division.shift, taps, count, half, division.multiplier, out);
    }
    for (int from = 0; from < count; from += kSmartBlurBlock) {
        const int m = std::min(kSmartBlurBlock, count - from);
        {
            const T* __restrict p = taps[0] + from;
            for (int j = 0; j < m; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                acc[j] = T(half + p[j]);
            }
        }
        // The taps after the first, a group of kSmartBlurGroup a pass over
        // the block (the caller pads the last group with taps of zeros). The
        // length is hidden from the optimiser pass by pass, else it jams the
        // passes into one loop that it leaves scalar.
        for (int t = 1; t < ntaps; t += kSmartBlurGroup) {
            const T* __restrict p0 = taps[t] + from;
            const T* __restrict p1 = taps[t + 1] + from;
            const T* __restrict p2 = taps[t + 2] + from;
            const T* __restrict p3 = taps[t + 3] + from;
            const T* __restrict p4 = taps[t + 4] + from;
            const T* __restrict p5 = taps[t + 5] + from;
            const T* __restrict p6 = taps[t + 6] + from;
            const T* __restrict p7 = taps[t + 7] + from;
            int length = m;
            ORVELLA_SCALAR_STEP(length);
            for (int j = 0; j < length; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                acc[j] = T(acc[j] + p0[j] + p1[j] + p2[j] + p3[j] + p4[j] + p5[j] + p6[j] + p7[j]);
            }
        }
        uint8_t* __restrict o = out + from;
        if constexpr (sizeof(T) == 2) {
            if (division.multiplier != 0) {
                SmartBlurWithShift<SmartBlurQuotientsForm<L>::template at>(
                    division.shift, static_cast<const uint16_t*>(acc), m, division.multiplier, o);
                continue;
            }
            const float size = float(total);
            for (int j = 0; j < m; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                o[j] = uint8_t(int32_t(float(int32_t(acc[j])) / size));
            }
        } else {
            const double size = double(total);
            for (int j = 0; j < m; ++j) {
                if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
                o[j] = uint8_t(int32_t(double(int32_t(acc[j])) / size));
            }
        }
    }
}

template <typename T> struct SmartBlurForms {
    void (*add)(T*, const uint8_t*, int);
    void (*slide)(T*, const uint8_t*, const uint8_t*, int);
    void (*mean)(const T* const*, int, int, T, int, SmartBlurDivision, T*, uint8_t*);
};

#define SMART_BLUR_FORMS(suffix, target, T, level)                                                 \
    target ORVELLA_FORM void SmartBlurAdd##suffix(T* sum, const uint8_t* in, int count) {          \
        SmartBlurAdd<T, level>(sum, in, count);                                                    \
    }                                                                                              \
    target ORVELLA_FORM void SmartBlurSlide##suffix(T* sum, const uint8_t* in, const uint8_t* out, \
                                                    int count) {                                   \
        SmartBlurSlide<T, level>(sum, in, out, count);                                             \
    }                                                                                              \
    target ORVELLA_FORM void SmartBlurMean##suffix(const T* const* taps, int ntaps, int count,     \
                                                   T half, int total, SmartBlurDivision division,  \
                                                   T* acc, uint8_t* out) {                         \
        SmartBlurMean<T, level>(taps, ntaps, count, half, total, division, acc, out);              \
    }
SMART_BLUR_FORMS(16Scalar, , uint16_t, simd::Level::scalar)
SMART_BLUR_FORMS(32Scalar, , uint32_t, simd::Level::scalar)
SMART_BLUR_FORMS(16SSE2, ORVELLA_TARGET_SSE2, uint16_t, simd::Level::sse2)
SMART_BLUR_FORMS(32SSE2, ORVELLA_TARGET_SSE2, uint32_t, simd::Level::sse2)
#if ORVELLA_HAVE_AVX2_FORM
SMART_BLUR_FORMS(16AVX2, ORVELLA_TARGET_AVX2, uint16_t, simd::Level::avx2)
SMART_BLUR_FORMS(32AVX2, ORVELLA_TARGET_AVX2, uint32_t, simd::Level::avx2)
#endif
#undef SMART_BLUR_FORMS

// The forms of the processor level in use.
template <typename T> SmartBlurForms<T> SmartBlurFormsFor() {
    constexpr bool narrow = sizeof(T) == 2;
    switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case simd::Level::avx2:
        if constexpr (narrow)
            return {SmartBlurAdd16AVX2, SmartBlurSlide16AVX2, SmartBlurMean16AVX2};
        else
            return {SmartBlurAdd32AVX2, SmartBlurSlide32AVX2, SmartBlurMean32AVX2};
#endif
    case simd::Level::scalar:
        if constexpr (narrow)
            return {SmartBlurAdd16Scalar, SmartBlurSlide16Scalar, SmartBlurMean16Scalar};
        else
            return {SmartBlurAdd32Scalar, SmartBlurSlide32Scalar, SmartBlurMean32Scalar};
    default:
        if constexpr (narrow)
            return {SmartBlurAdd16SSE2, SmartBlurSlide16SSE2, SmartBlurMean16SSE2};
        else
            return {SmartBlurAdd32SSE2, SmartBlurSlide32SSE2, SmartBlurMean32SSE2};
    }
}

// (30 R + 59 G + 11 B + 50) / 100 of each word.
template <simd::Level L>
ORVELLA_INLINE void SmartLuminance(const uint32_t* __restrict words, int count,
                                   uint8_t* __restrict out) {
    for (int x = 0; x < count; ++x) {
        if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(x);
        const uint32_t p = words[x];
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        out[x] = uint8_t((30 * r + 59 * g + 11 * b + 50) / 100);
    }
}

#define SMART_LUMINANCE_FORM(name, target, level)                                                  \
    target ORVELLA_FORM void name(const uint32_t* words, int count, uint8_t* out) {                \
        SmartLuminance<level>(words, count, out);                                                  \
    }
SMART_LUMINANCE_FORM(SmartLuminanceScalar, , simd::Level::scalar)
#if !ORVELLA_HAVE_AVX2_FORM
SMART_LUMINANCE_FORM(SmartLuminanceSSE2, ORVELLA_TARGET_SSE2, simd::Level::sse2)
#endif
#undef SMART_LUMINANCE_FORM

#if ORVELLA_HAVE_AVX2_FORM
// The x86-64 forms weigh a pixel's channels with multiply-adds of its bytes
// (the sum 11 B + 59 G + 30 R is at most 25500) and divide the sum plus 50
// by 100 as ((s * 5243) >> 16) >> 3, exact for every sum up to 25550. The
// words past the last whole block go through the loop above.
constexpr short kSmartLumaHalf = 50, kSmartLumaMultiplier = 5243;
constexpr int kSmartLumaShift = 3;

// The sums of four words: the products of blue and green, and of red, of
// each pixel added.
ORVELLA_TARGET_SSE2 ORVELLA_INLINE __m128i SmartLumaSums4(const uint32_t* at, __m128i weights) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero = _mm_setzero_si128();
    const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(p, zero), weights));
    const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(p, zero), weights));
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
}

ORVELLA_TARGET_SSE2 ORVELLA_INLINE __m128i SmartLumaQuotients8(__m128i sums) {
    const __m128i s = _mm_add_epi16(sums, _mm_set1_epi16(kSmartLumaHalf));
    return _mm_srli_epi16(_mm_mulhi_epu16(s, _mm_set1_epi16(kSmartLumaMultiplier)), kSmartLumaShift);
}

ORVELLA_TARGET_SSE2 void SmartLuminanceSSE2(const uint32_t* words, int count, uint8_t* out) {
    const __m128i weights = _mm_setr_epi16(11, 59, 30, 0, 11, 59, 30, 0);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i a = SmartLumaQuotients8(
            _mm_packs_epi32(SmartLumaSums4(words + x, weights), SmartLumaSums4(words + x + 4, weights)));
        const __m128i b = SmartLumaQuotients8(
            _mm_packs_epi32(SmartLumaSums4(words + x + 8, weights), SmartLumaSums4(words + x + 12, weights)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
    }
    SmartLuminance<simd::Level::sse2>(words + x, count - x, out + x);
}

// The sums of eight words; bytes blue, green, red, transparency of each word
// weigh 11, 59, 30, 0.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i SmartLumaSums8(const uint32_t* at) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_madd_epi16(_mm256_maddubs_epi16(p, _mm256_set1_epi32(0x001E3B0B)), _mm256_set1_epi16(1));
}

ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i SmartLumaQuotients16(__m256i sums) {
    const __m256i s = _mm256_add_epi16(sums, _mm256_set1_epi16(kSmartLumaHalf));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(s, _mm256_set1_epi16(kSmartLumaMultiplier)), kSmartLumaShift);
}

ORVELLA_TARGET_AVX2 void SmartLuminanceAVX2(const uint32_t* words, int count, uint8_t* out) {
    // After the packs within each half, four words at a time in the order
    // 0 8 16 24 4 12 20 28: put back in order at the end.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i a =
            SmartLumaQuotients16(_mm256_packus_epi32(SmartLumaSums8(words + x), SmartLumaSums8(words + x + 8)));
        const __m256i b = SmartLumaQuotients16(
            _mm256_packus_epi32(SmartLumaSums8(words + x + 16), SmartLumaSums8(words + x + 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    SmartLuminance<simd::Level::avx2>(words + x, count - x, out + x);
}
#endif

// The first j below `count` at which up[j] and right[j] differ from `e` by
// at least `least` in sum; `count` when none does. A block at a time.
constexpr int kSmartGradientBlock = 32;

template <simd::Level L>
ORVELLA_INLINE int SmartFirstGradient(const uint8_t* up, const uint8_t* right, int count, int e,
                                      int least) {
    const int16_t centre = int16_t(e), bound = int16_t(least);
    int d = 0;
    for (; d + kSmartGradientBlock <= count; d += kSmartGradientBlock) {
        const uint8_t* __restrict u = up + d;
        const uint8_t* __restrict r = right + d;
        uint8_t hit[kSmartGradientBlock];
        for (int j = 0; j < kSmartGradientBlock; ++j) {
            if constexpr (L == simd::Level::scalar) ORVELLA_SCALAR_STEP(j);
            const int16_t l = int16_t(int16_t(u[j]) - centre), h = int16_t(int16_t(r[j]) - centre);
            const int16_t a = l < 0 ? int16_t(-l) : l, b = h < 0 ? int16_t(-h) : h;
            hit[j] = int16_t(a + b) >= bound ? 1 : 0;
        }
        uint64_t words[kSmartGradientBlock / 8];
        std::memcpy(words, hit, sizeof hit);
        for (int w = 0; w < kSmartGradientBlock / 8; ++w)
            if (words[w] != 0) return d + 8 * w + __builtin_ctzll(words[w]) / 8;
    }
    for (; d < count; ++d)
        if (std::abs(int(up[d]) - e) + std::abs(int(right[d]) - e) >= least) return d;
    return count;
}

using SmartGradientForm = int (*)(const uint8_t*, const uint8_t*, int, int, int);

#define SMART_GRADIENT_FORM(name, target, level)                                                   \
    target ORVELLA_FORM int name(const uint8_t* up, const uint8_t* right, int count, int e,        \
                                 int least) {                                                      \
        return SmartFirstGradient<level>(up, right, count, e, least);                              \
    }
SMART_GRADIENT_FORM(SmartFirstGradientScalar, , simd::Level::scalar)
SMART_GRADIENT_FORM(SmartFirstGradientSSE2, ORVELLA_TARGET_SSE2, simd::Level::sse2)
#if ORVELLA_HAVE_AVX2_FORM
SMART_GRADIENT_FORM(SmartFirstGradientAVX2, ORVELLA_TARGET_AVX2, simd::Level::avx2)
#endif
#undef SMART_GRADIENT_FORM

SmartGradientForm SmartGradientFormFor() {
    switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case simd::Level::avx2:
        return SmartFirstGradientAVX2;
#endif
    case simd::Level::scalar:
        return SmartFirstGradientScalar;
    default:
        return SmartFirstGradientSSE2;
    }
}

// The disc mean of an n-row disc of `total` pixels, kBlurPasses times over
// `luma`, in sums of T: each output row is the column sums over each reach
// read at the disc's column offsets; false when the user cancelled. The
// passes run together down the picture, each n + 1 rows behind the one
// before (the rows its sums take in are then that one's output), so that
// the rows between them stay in the cache.
template <typename T>
bool SmartDiscMeans(std::vector<uint8_t>& luma, int rows, int width, int n, int total,
                    const std::vector<int>& reaches, const std::vector<int>& tap) {
    const SmartBlurForms<T> forms = SmartBlurFormsFor<T>();
    const int discRows = 2 * n + 1;
    const size_t cols = size_t(width), padded = cols + 2 * size_t(n);
    // The taps after the first in whole groups, the last one padded with
    // taps of zeros.
    const int groups = (discRows - 1 + kSmartBlurGroup - 1) / kSmartBlurGroup;
    const int ntaps = 1 + groups * kSmartBlurGroup;
    const std::vector<T> zeros(padded, 0);
    // The pass's input rows already overwritten that its sums still take
    // away: the last n + 1.
    const int kept = n + 1;
    struct Pass {
        // Column sums over each reach, padded by n repeated edge sums a side.
        std::vector<std::vector<T>> sums;
        std::vector<const T*> taps;
        std::vector<uint8_t> ring;
    };
    std::vector<Pass> passes(kBlurPasses);
    for (Pass& p : passes) {
        p.sums.assign(reaches.size(), std::vector<T>(padded, 0));
        p.taps.assign(static_cast<size_t>(ntaps), zeros.data());
        for (int t = 0; t < discRows; ++t)
            p.taps[size_t(t)] = p.sums[size_t(tap[size_t(t)])].data() + t;
        p.ring.resize(size_t(kept) * cols);
    }
    std::vector<T> acc(kSmartBlurBlock);
    const SmartBlurDivision division = sizeof(T) == 2 ? SmartBlurDivisionFor(total) : SmartBlurDivision{};
    auto row = [&](int y) { return &luma[size_t(y) * cols]; };
    auto pad = [&](std::vector<T>& s) {
        std::fill(s.begin(), s.begin() + n, s[size_t(n)]);
        std::fill(s.end() - n, s.end(), s[size_t(n) + cols - 1]);
    };

    std::wstring title;
    (void)GetIndexString(title, kBlurTitleList, kBlurTitle);
    wk_start(title);
    const double perRow = 1.0 / (double(kBlurPasses) * rows);
    double progress = 0;
    const int lag = n + 1;
    for (int step = 0; step < rows + (kBlurPasses - 1) * lag; ++step) {
        for (int pass = 0; pass < kBlurPasses; ++pass) {
            const int y = step - pass * lag;
            if (y < 0 || y >= rows) continue;
            Pass& p = passes[size_t(pass)];
            if (y == 0) {
                for (size_t j = 0; j < reaches.size(); ++j) {
                    T* s = p.sums[j].data() + n;
                    std::fill(s, s + cols, T(0));
                    for (int t = -reaches[j]; t <= reaches[j]; ++t)
                        forms.add(s, row(std::clamp(t, 0, rows - 1)), width);
                    pad(p.sums[j]);
                }
            }
            progress += perRow;
            if (wk_fraction(float(progress), true)) {
                wk_done();
                return false;
            }
            std::copy(row(y), row(y) + cols, &p.ring[size_t(y % kept) * cols]);
            forms.mean(p.taps.data(), ntaps, width, T(total / 2), total, division, acc.data(), row(y));
            if (y + 1 == rows) continue;
            // Down one row: each reach takes in the row below it and gives
            // up its top row (an input row kept aside, row 0 above the top).
            for (size_t j = 0; j < reaches.size(); ++j) {
                const int r = reaches[j];
                const uint8_t* in = row(std::min(y + 1 + r, rows - 1));
                const uint8_t* out = &p.ring[size_t(std::max(y - r, 0) % kept) * cols];
                forms.slide(p.sums[j].data() + n, in, out, width);
                pad(p.sums[j]);
            }
        }
    }
    wk_done();
    return true;
}

} // namespace

int SmartStrokeStep(int points, double sampling) {
    const double step = std::trunc(double(points) * sampling);
    if (!(step >= 1.0)) return 1;
    return step > double(SmartStrokeRun::kMaxPoints) ? SmartStrokeRun::kMaxPoints : int(step);
}

double SmartStrokeBaseSize(int cols, int rows, int samples, double thinness) {
    const double count = samples > 0 ? double(samples) : 1.0;
    const double thin = thinness > 0 ? thinness : 1.0;
    return std::sqrt((double(cols) * double(rows) / count) * 8.0 / thin / kPi);
}

SmartStrokeRun::SmartStrokeRun(int rows, int cols, std::vector<SmartStartPosition> samples)
    : mRows(std::max(rows, 1)), mCols(std::max(cols, 1)), mSamples(std::move(samples)),
      mLuma(size_t(mRows) * size_t(mCols), 0), mGradientForm(SmartGradientFormFor()) {
    mStroke.reserve(kMaxPoints);
}

void SmartStrokeRun::Seed(int start) {
    mRandom = start > 0 ? start : 1;
}

double SmartStrokeRun::Uniform() {
    mRandom = Utility::random_step(mRandom);
    return double(float(mRandom) * kSmartTwoToMinus31);
}

void LuminanceOfWords(const uint32_t* words, int count, uint8_t* out) {
    switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case simd::Level::avx2:
        return SmartLuminanceAVX2(words, count, out);
#endif
    case simd::Level::scalar:
        return SmartLuminanceScalar(words, count, out);
    default:
        return SmartLuminanceSSE2(words, count, out);
    }
}

bool SmartStrokeRun::LoadLuminanceInPlace() {
    Picture::picture* source = Masks::clone_composited_plain_source();
    if (source == nullptr) return false;
    // Inside the source its pixels' luminance, read from the tiles where they
    // lie; beyond it the rows are left as words of 0, whose luminance is 0.
    const int rows = std::min(mRows, int(source->height)), cols = std::min(mCols, int(source->width));
    uint8_t* luma = mLuma.data();
    const size_t stride = size_t(mCols);
    if (!tile_store::read_rows(source->pixel_db.get(), 0, 0, rows, cols,
                               [luma, stride](const unsigned int* words, int row, int pos, int count) {
                                   LuminanceOfWords(words, count, luma + size_t(row) * stride + size_t(pos));
                               }))
        return false;
    for (int y = 0; y < mRows; ++y) {
        const int from = y < rows ? cols : 0;
        std::fill(luma + size_t(y) * stride + size_t(from), luma + size_t(y + 1) * stride, uint8_t(0));
    }
    return true;
}

void SmartStrokeRun::LoadLuminanceFromClone() {
    mColumns.clear();
    if (LoadLuminanceInPlace()) return;
    // Composited, wrapped or unreadable: row by row through the clone fetch.
    std::vector<uint32_t> row(static_cast<size_t>(mCols));
    for (int y = 0; y < mRows; ++y) {
        std::fill(row.begin(), row.end(), 0u);
        Masks::clone_get_composited(short(y), 0, short(mCols), row.data());
        LuminanceOfWords(row.data(), mCols, &mLuma[size_t(y) * size_t(mCols)]);
    }
}

bool SmartStrokeRun::LowPass(float radius) {
    mColumns.clear();
    const int n = radius >= 1.0f ? int(std::floor(radius)) : 0;
    if (n < 1) return true;
    const int discRows = 2 * n + 1;
    // The half-width of each disc row, top to bottom, and the disc's size.
    std::vector<int> half(static_cast<size_t>(discRows));
    for (int h = 0; h < n; ++h) {
        const int k = int(std::floor(std::sqrt(double(h) * (2.0 * radius - h))));
        half[size_t(h)] = half[size_t(discRows - 1 - h)] = k;
    }
    half[size_t(n)] = n;
    int total = 0;
    for (int k : half)
        total += 2 * k + 1;
    // The disc as columns: the half-widths shrink away from the centre row,
    // so column offset m of the disc spans the rows within reach[m] of it.
    std::vector<int> reach(size_t(n) + 1, 0);
    for (int m = 0; m <= n; ++m)
        for (int d = 0; d <= n; ++d)
            if (half[size_t(n + d)] >= m) reach[size_t(m)] = d;
    // The distinct reaches, each one's column sums kept sliding down.
    std::vector<int> reaches;
    std::vector<int> tap(static_cast<size_t>(discRows));
    for (int t = 0; t < discRows; ++t) {
        const int r = reach[size_t(std::abs(t - n))];
        auto at = std::find(reaches.begin(), reaches.end(), r);
        if (at == reaches.end()) at = reaches.insert(reaches.end(), r);
        tap[size_t(t)] = int(at - reaches.begin());
    }
    // Narrow sums while the largest disc sum fits 16 bits.
    if (255 * total + total / 2 < 65536)
        return SmartDiscMeans<uint16_t>(mLuma, mRows, mCols, n, total, reaches, tap);
    return SmartDiscMeans<uint32_t>(mLuma, mRows, mCols, n, total, reaches, tap);
}

bool SmartStrokeRun::LoadGradient(double u, double v, double& dx, double& dy, int distance,
                                  int threshold) const {
    const int c = std::clamp(int(u * mCols), 0, mCols - 1);
    const int r = std::clamp(int(v * mRows), 0, mRows - 1);
    const int e = LumaAt(r, c);
    const int l = r - distance >= 0 ? LumaAt(r - distance, c) - e : 0;
    const int h = LumaAt(r, std::min(c + distance, mCols - 1)) - e;
    dx = -double(h);
    dy = double(l);
    if (std::abs(l) + std::abs(h) < threshold) return false;
    return l != 0 || h != 0;
}

void SmartStrokeRun::KeepColumns() {
    // Column c upwards from the bottom row: mColumns[c * rows + k] is row
    // rows - 1 - k; in square blocks so that both sides stay in the cache.
    constexpr int kBlock = 64;
    mColumns.assign(mLuma.size(), 0);
    for (int y0 = 0; y0 < mRows; y0 += kBlock)
        for (int x0 = 0; x0 < mCols; x0 += kBlock)
            for (int y = y0; y < std::min(y0 + kBlock, mRows); ++y) {
                const uint8_t* in = &mLuma[size_t(y) * size_t(mCols)];
                uint8_t* out = &mColumns[size_t(mRows - 1 - y)];
                for (int x = x0; x < std::min(x0 + kBlock, mCols); ++x)
                    out[size_t(x) * size_t(mRows)] = in[x];
            }
    mGradientForm = SmartGradientFormFor();
}

int SmartStrokeRun::FirstGradient(double u, double v, int from, int to, int threshold, double& dx,
                                  double& dy) const {
    const int c = std::clamp(int(u * mCols), 0, mCols - 1);
    const int r = std::clamp(int(v * mRows), 0, mRows - 1);
    const uint8_t* row = &mLuma[size_t(r) * size_t(mCols)];
    const int e = row[c];
    // LoadGradient at each distance, the point's own pixel read once.
    auto differences = [&](int d, int& l, int& h) {
        l = r - d >= 0 ? int(mLuma[size_t(r - d) * size_t(mCols) + size_t(c)]) - e : 0;
        h = int(row[std::min(c + d, mCols - 1)]) - e;
    };
    auto found = [&](int d) {
        int l, h;
        differences(d, l, h);
        dx = -double(h);
        dy = double(l);
    };
    int d = from;
    // Whole blocks of distances are tested at once (a difference sum of 0 is
    // no gradient): a stretch at a time over which each side reads the
    // picture or stays what it is past its edge (no difference above the
    // top, the last column's on the right). The pixels above come from the
    // kept columns, or are gathered down the rows a stretch at a time.
    if (mGradientForm != nullptr) {
        constexpr int kStretch = 256;
        uint8_t still[2][kStretch];
        uint8_t gathered[kStretch];
        // up[d] is the pixel d rows above (while d <= r).
        const uint8_t* up =
            mColumns.empty() ? nullptr : &mColumns[size_t(c) * size_t(mRows) + size_t(mRows - 1 - r)];
        const int least = std::clamp(threshold, 1, 511), rightmost = mCols - 1 - c;
        // Pixels gathered down the rows, each on a row of its own, are taken
        // a block at a time: the first gradient mostly lies near.
        const int stretch = up == nullptr ? kSmartGradientBlock : kStretch;
        while (d <= to) {
            const bool above = d > r, beyond = d > rightmost;
            if (above && beyond) break;
            int last = std::min(to, d + stretch - 1);
            if (!above) last = std::min(last, r);
            if (!beyond) last = std::min(last, rightmost);
            const int count = last - d + 1;
            if (above) std::memset(still[0], e, size_t(count));
            if (beyond) std::memset(still[1], row[mCols - 1], size_t(count));
            if (!above && up == nullptr) {
                const uint8_t* at = &mLuma[size_t(r - d) * size_t(mCols) + size_t(c)];
                for (int k = 0; k < count; ++k)
                    gathered[k] = at[-ptrdiff_t(k) * ptrdiff_t(mCols)];
            }
            const uint8_t* ups = above ? still[0] : up == nullptr ? gathered : up + d;
            const uint8_t* rights = beyond ? still[1] : row + c + d;
            const int at = d + mGradientForm(ups, rights, count, e, least);
            if (at <= last) {
                found(at);
                return at;
            }
            d = last + 1;
        }
        if (d > to) {
            if (to >= from) found(to);
            return 0;
        }
    }
    for (; d <= to; ++d) {
        int l, h;
        differences(d, l, h);
        const bool hit = std::abs(l) + std::abs(h) >= threshold && (l != 0 || h != 0);
        if (hit || d == to) {
            dx = -double(h);
            dy = double(l);
        }
        if (hit) return d;
    }
    return 0;
}

int SmartStrokeRun::DoStrokes(const SmartStrokePass& pass, bool& cancelled) {
    const double radius = std::max(pass.radius, 1.0);
    double avg = pass.avgLen * radius, lo = pass.minLen * radius, hi = pass.maxLen * radius;
    if (!(avg > kShortestStroke)) avg = kShortestStroke;
    if (!(lo > kShortestStroke)) lo = kShortestStroke;
    if (!(hi > kShortestStroke)) hi = kShortestStroke;
    hi = std::min(hi, std::min(mCols, mRows) / 2.0);
    cancelled = false;
    int count = 0;
    const bool endless = pass.loops < 1;
    const bool jitter = pass.loops != 1;
    for (int cycle = 0; !cancelled && (endless || cycle < pass.loops); ++cycle) {
        double ju = 0, jv = 0;
        if (jitter) {
            ju = (Uniform() - 0.5) * 0.2;
            jv = (Uniform() - 0.5) * 0.2;
        }
        if (mSamples.empty()) break;
        for (const SmartStartPosition& start : mSamples) {
            if (stopRequested && stopRequested()) {
                cancelled = true;
                break;
            }
            double target = (Uniform() - 0.5) * pass.randLen * (hi - lo) + avg;
            if (target < lo)
                target = lo;
            else if (target > hi)
                target = hi;

            const double u = std::clamp(ju + start.u, 0.0, 1.0),
                         v = std::clamp(jv + start.v, 0.0, 1.0);
            mStroke.clear();
            Utility::BrushSavePnt first;
            first.x = int32_t(std::trunc(u * 65536.0 * mCols + 0.5));
            first.y = int32_t(std::trunc(v * 65536.0 * mRows + 0.5));
            first.pressure = 0x10000;
            first.wheel = 0x10000;
            mStroke.push_back(first);

            bool rejected = false;
            while (!rejected && target > double(mStroke.size()) &&
                   mStroke.size() < size_t(kMaxPoints)) {
                const int q = std::min(int(std::trunc(target)), kFarthestGradient);
                double dx = 0, dy = 0;
                const Utility::BrushSavePnt& last = mStroke.back();
                if (q >= 2) {
                    const int window = int(std::ceil(q * pass.details));
                    // A detail-only stroke needs its gradient within the window.
                    const int farthest = pass.detailOnly ? std::min(q, window) : q;
                    const int found =
                        FirstGradient(last.x / 65536.0 / mCols, last.y / 65536.0 / mRows, 2,
                                      farthest, pass.gradientThreshold, dx, dy);
                    if (found == 0 && farthest < q) rejected = true;
                }
                if (rejected) break;
                const double phi = std::atan2(dy, dx) + kPi / 2 + (Uniform() - 0.5) * kPi / 10;
                Utility::BrushSavePnt next = last;
                next.time = 0;
                next.x =
                    int32_t(int64_t(last.x) + int64_t(std::trunc(std::cos(phi) * 65536.0 + 0.5)));
                next.y =
                    int32_t(int64_t(last.y) + int64_t(std::trunc(std::sin(phi) * 65536.0 + 0.5)));
                mStroke.push_back(next);
            }
            if (!rejected) {
                const int points = int(mStroke.size());
                if (painter)
                    (void)painter(mStroke.data(), points, SmartStrokeStep(points, pass.sampling));
                ++count;
            }
            mStroke.clear();
        }
    }
    return count;
}

std::vector<SmartStartPosition> SmartStartPositions() {
    const Brush::speckle_set& table = Brush::ChosenBrush::get().speckles();
    std::vector<SmartStartPosition> out;
    if (table.count <= 0 || table.points == nullptr) return out;
    out.reserve(size_t(table.count));
    for (int i = 0; i < table.count; ++i)
        out.push_back({table.points[i].x, table.points[i].y});
    return out;
}

namespace {

// Hands a built stroke to the stroke player through the recorded stroke
// (the run keeps the user's recorded stroke aside meanwhile).
bool SmartPlayStroke(const Utility::BrushSavePnt* points, int count, int step) {
    recorded_stroke_state& recorded = recorded_stroke();
    const int n = std::min(count, int(kRecordedStrokeMax));
    std::copy(points, points + n, recorded.stroke_array);
    recorded.nstroke = int16_t(n);
    // At the centre without a centre offset: the points are where they
    // are; play_stroke moves them into the drawing layer.
    int32_t at[2] = {0, 0};
    const bool painted = play_stroke(at, true, true, int16_t(step), 0);
    return painted && !script_state().driver.state.stroke_aborted;
}

bool SmartStopRequested() {
    AutoPainting* engine = AutoPainting::existing();
    if (engine == nullptr) return false;
    if (engine->autoPlayback() && !engine->YieldToSpeedSettings()) return true;
    return engine->test_cancel();
}

} // namespace

int ProgramSmartStrokes::DoSmartStrokes(bool smartSettings, int) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (doc == nullptr || Picture::clone_source == nullptr) return 0;
    if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke())) {
        alert_layer_locked();
        return 0;
    }
    std::vector<SmartStartPosition> samples = SmartStartPositions();
    if (samples.empty()) return 0;
    const int sampleCount = int(samples.size());
    const AutoPaintingSettings settings = AutoPainting::instance()->settings();
    const SmartStrokesStyle& style = settings.smartStrokesStyle;

    // The brush's size comes back at the end whichever way the run ends.
    BrushLib::CurrentBrushScope runBrush;
    const double r0 = runBrush.radiusBefore();
    SmartStrokeRun run(doc->height, doc->width, std::move(samples));
    run.painter = SmartPlayStroke;
    run.stopRequested = SmartStopRequested;
    // The run's choices follow the program's stream, which a script's seed
    // or the program's fixed start seed decides.
    Utility::rnd();
    run.Seed(::Zantiq::Orvella::Utility::seed);
    run.LoadLuminanceFromClone();
    if (!run.LowPass(float(std::trunc(double(style.cloneSourceSmoothing[0]) / 65536.0)))) return 0;

    int total = 0;
    bool cancelled = false;
    if (!smartSettings) {
        // Without smart settings the current brush repeats the table with
        // jitter until the user stops it.
        SmartStrokePass pass;
        pass.loops = -1;
        pass.radius = r0;
        total = run.DoStrokes(pass, cancelled);
        script_state().driver.state.replaying_stroke = false;
        return total;
    }

    // The passes switch the chosen brush in place, through its hand.
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    const auto setCloneSample = [&hand](uint8_t on) {
        hand.choose([on](BrushDef::BrushDefinition& b) { b.clone_sample = on; }, false);
    };
    const double s0 =
        SmartStrokeBaseSize(run.cols(), run.rows(), sampleCount, hand.definition().thinness);
    double automatic = 0;
    int automaticPasses = 0;
    const int passCount = std::clamp<int>(style.passCount, 0, kMaxSmartStrokePasses);
    Tools::IDropperColors& colour = Tools::DropperColors::get();
    for (int i = 0; i < passCount && !cancelled; ++i) {
        const uint32_t colourBefore = colour.ActiveColorValue() & 0x00FFFFFFu;
        // The clone option and the deformable brush's state come back after
        // the pass's brush and size, whichever way the pass ends.
        BrushLib::CurrentBrushScope passState;
        passState.atEnd([setCloneSample, before = hand.definition().clone_sample] { setCloneSample(before); });
        const bool deformableBefore = hand.definition().is_deformable_brush();
        passState.atEnd([deformableBefore] {
            if (deformableBefore) deformable_brush_changeproc(0, true);
        });
        {
            // The pass's brush and size go back when the block ends.
            BrushLib::CurrentBrushScope passBrush;
            const std::wstring category =
                SmartText(style.brushCategory[i], sizeof style.brushCategory[i]);
            const std::wstring variant =
                SmartText(style.brushVariant[i], sizeof style.brushVariant[i]);
            bool switched = false;
            if (!category.empty() && !variant.empty())
                switched = passBrush.switchVariant(category, variant);
            const bool deformableNow = switched && hand.definition().is_deformable_brush();
            if (deformableBefore || deformableNow) deformable_brush_changeproc(0, false);
            passBrush.atEnd([deformableNow] {
                if (deformableNow) deformable_brush_changeproc(0, true);
            });

            const SmartStrokeColor rule = style.color[i];
            const bool fixedColour = rule.fromClone == 0;
            if (rule.fromClone == 1) {
                if (rule.value == 1)
                    setCloneSample(1);
                else if (rule.value == 0)
                    setCloneSample(0);
            } else if (fixedColour) {
                colour.SetRGB(rule.value & 0x00FFFFFFu, 0);
                setCloneSample(0);
            }
            passBrush.atEnd([fixedColour, &colour, colourBefore] {
                if (fixedColour) colour.SetRGB(colourBefore, 0);
            });

            SmartStrokePass pass;
            // The style comes from files: every value is held in its type's range.
            pass.loops = SmartShort(style.loops[i]);
            pass.gradientThreshold = SmartShort(style.gradientThreshold[i]);
            pass.avgLen = SmartFixed(style.avgStrokeLength[i]);
            pass.minLen = SmartFixed(style.minStrokeLength[i]);
            pass.maxLen = SmartFixed(style.maxStrokeLength[i]);
            pass.randLen = SmartFixed(style.randStrokeLength[i]);
            pass.sampling = SmartFixed(style.strokeSampling[i]);
            pass.details = SmartFixed(style.detailsThreshold[i]);
            pass.detailOnly = pass.details < 1.0;

            const double s = double(style.brushSize[i]) / 65536.0;
            double size = s < 0 ? r0 : s;
            if (s == 0) {
                // Automatic sizes: S0, then half of it, then three quarters of
                // the one before; only from the third on are strokes detail-only.
                size = automaticPasses == 0   ? s0
                       : automaticPasses == 1 ? automatic / 2
                                              : automatic * 0.75;
                pass.detailOnly = automaticPasses >= 2;
                automatic = size;
                ++automaticPasses;
            }
            pass.radius = std::max(1.0, double(float(size)));
            passBrush.setRadius(float(pass.radius));
            total += run.DoStrokes(pass, cancelled);
        }
    }
    script_state().driver.state.replaying_stroke = false;
    return total;
}

namespace {

struct SmartStrokesSlot {
    ProgramSmartStrokes strokes;
    ISmartStrokes* before = nullptr;
    bool attached = false;
};
SmartStrokesSlot& TheSmartStrokesSlot() {
    static SmartStrokesSlot* const slot = new SmartStrokesSlot;
    return *slot;
}

} // namespace

void AttachSmartStrokes() {
    SmartStrokesSlot& slot = TheSmartStrokesSlot();
    if (slot.attached) return;
    slot.before = SmartStrokes::set(&slot.strokes);
    slot.attached = true;
}

void DetachSmartStrokes() {
    SmartStrokesSlot& slot = TheSmartStrokesSlot();
    if (!slot.attached) return;
    if (&SmartStrokes::get() == &slot.strokes) SmartStrokes::set(slot.before);
    slot.before = nullptr;
    slot.attached = false;
}

} // namespace Zantiq::Orvella::AutoPaint
