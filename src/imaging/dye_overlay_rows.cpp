// Colour Overlay's and Dye Concentration's row rules over the subtractive
// and linear colour mixes.
#include "imaging/dye_overlay_rows.h"

#include <cmath>
#include <cstdlib>

#include "imaging/apply_screen_rows.h"
#include "utility/color_mix.h"
#include "utility/simd_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

namespace {

// The hiding-power model laid on with a positive strength `m`: each channel
// moved toward the colour as mix_colors moves it, by (weight x m) / 255
// rounded (the whole of `m` without weights; with `Lit`, the weight is the
// pixel's own screen value). Plain integer steps, so every instruction-set
// form gives the scalar rule's bits.
enum class Weights { none, given, lit };

template <Weights W>
ORVELLA_INLINE void hiding_power_row(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m) {
    const int cr = int((colour >> 16) & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int(colour & 0xFF);
    const int whole = int(m >> 1);
    ORVELLA_VECTOR_LOOP
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        int t = whole;
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        if constexpr (W != Weights::none) {
            // The screen value's division by 100 as a multiply and shift,
            // exact for every sum of three channels.
            const uint32_t weight = W == Weights::lit ? (uint32_t(30 * r + 59 * g + 11 * b) * 5243u) >> 19 : weights[i];
            // (weight x m + 127) / 255 by shifts, exact below 2^24, halved.
            uint32_t q = weight * m + 128u;
            q += q >> 8;
            t = int((q + (q >> 16)) >> 9);
        }
        const int nr = r + (((cr - r) * t + 0x3FFF) >> 15), ng = g + (((cg - g) * t + 0x3FFF) >> 15),
                  nb = b + (((cb - b) * t + 0x3FFF) >> 15);
        row[i] = (p & 0xFF000000u) | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
    }
}

#if defined(__SSE2__)
// How far one channel of eight pixels moves toward its colour channel:
// ((c - v) x t + 0x3FFF) >> 15, from the 16-bit halves of 2 (c - v) x t (the
// low half's carry past 0x8002 is the rounding).
ORVELLA_INLINE __m128i hiding_power_step_SSE2(__m128i v, __m128i twice_colour, __m128i t) {
    const __m128i twice_step = _mm_sub_epi16(twice_colour, _mm_add_epi16(v, v));
    const __m128i rounded = _mm_srli_epi16(_mm_avg_epu16(_mm_mullo_epi16(twice_step, t), _mm_set1_epi16(32765)), 15);
    return _mm_add_epi16(_mm_mulhi_epi16(twice_step, t), rounded);
}

// hiding_power_row eight pixels at a time in 16-bit lanes (SSE2 has no
// 32-bit multiply): the same integer steps, split so that every product fits.
// The weighted strength (w x m + 127) / 255 is w x (m / 255) plus (w x (m %
// 255) + 127) / 255, each below 2^16; a screen value's division by 100 is a
// high multiply by 41944 and a shift of 6, exact up to 25500.
template <Weights W>
ORVELLA_INLINE void hiding_power_row_sse2(uint32_t* row, const uint8_t* weights, int width, uint32_t colour,
                                          uint32_t m) {
    const __m128i byte = _mm_set1_epi16(0x00FF);
    const __m128i twice_r = _mm_set1_epi16(int16_t(2 * ((colour >> 16) & 0xFF))),
                  twice_g = _mm_set1_epi16(int16_t(2 * ((colour >> 8) & 0xFF))),
                  twice_b = _mm_set1_epi16(int16_t(2 * (colour & 0xFF)));
    const __m128i whole = _mm_set1_epi16(int16_t(m >> 1));
    const __m128i per_weight = _mm_set1_epi16(int16_t(m / 255)), remainder = _mm_set1_epi16(int16_t(m % 255));
    __m128i luma_r = _mm_set1_epi16(30), luma_g = _mm_set1_epi16(59), luma_b = _mm_set1_epi16(11);
#if defined(__GNUC__)
    // Kept as multiplies: spelt as shifts and adds, they crowd the shift units.
    __asm__("" : "+x"(luma_r), "+x"(luma_g), "+x"(luma_b));
#endif
    // The halves of eight pixels (green and blue; alpha and red) and their weighted strength.
    struct Eight {
        __m128i low, high, t;
    };
    const auto Read = [&](int at) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + 4));
        const __m128i q0 = _mm_unpacklo_epi16(p0, p1), q1 = _mm_unpackhi_epi16(p0, p1);
        const __m128i s0 = _mm_unpacklo_epi16(q0, q1), s1 = _mm_unpackhi_epi16(q0, q1);
        Eight e{_mm_unpacklo_epi16(s0, s1), _mm_unpackhi_epi16(s0, s1), whole};
        if constexpr (W != Weights::none) {
            __m128i w;
            if constexpr (W == Weights::lit) {
                const __m128i sum = _mm_add_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(e.high, byte), luma_r),
                                  _mm_mullo_epi16(_mm_srli_epi16(e.low, 8), luma_g)),
                    _mm_mullo_epi16(_mm_and_si128(e.low, byte), luma_b));
                w = _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16(int16_t(41944))), 6);
            } else {
                w = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + at)),
                                      _mm_setzero_si128());
            }
            const __m128i part = _mm_add_epi16(_mm_mullo_epi16(w, remainder), _mm_set1_epi16(127));
            const __m128i rounded = _mm_add_epi16(
                _mm_mullo_epi16(w, per_weight), _mm_srli_epi16(_mm_mulhi_epu16(part, _mm_set1_epi16(int16_t(0x8081))), 7));
            e.t = _mm_srli_epi16(rounded, 1);
        }
        return e;
    };
    const auto Write = [&](const Eight& e, int at) {
        const __m128i r = _mm_and_si128(e.high, byte), g = _mm_srli_epi16(e.low, 8), b = _mm_and_si128(e.low, byte);
        // Each channel stays within 0..255, so the steps add into the halves without carries.
        const __m128i low = _mm_add_epi16(_mm_add_epi16(e.low, hiding_power_step_SSE2(b, twice_b, e.t)),
                                          _mm_slli_epi16(hiding_power_step_SSE2(g, twice_g, e.t), 8));
        const __m128i high = _mm_add_epi16(e.high, hiding_power_step_SSE2(r, twice_r, e.t));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at + 4), _mm_unpackhi_epi16(low, high));
    };
    // Each step reads eight pixels two steps before it writes them, so that
    // the long chain to their strength overlaps the channels' work.
    int i = 0;
    if (width >= 16) {
        Eight ready = Read(0), after = Read(8);
        for (i = 16; i + 8 <= width; i += 8) {
            const Eight next = Read(i);
            Write(ready, i - 16);
            ready = after;
            after = next;
        }
        Write(ready, i - 16);
        Write(after, i - 8);
    }
    hiding_power_row<W>(row + i, W == Weights::given ? weights + i : nullptr, width - i, colour, m);
}
#define ORVELLA_HIDING_POWER_SSE2 hiding_power_row_sse2
#else
#define ORVELLA_HIDING_POWER_SSE2 hiding_power_row
#endif

#if ORVELLA_HAVE_AVX2_FORM
// The SSE2 form's steps sixteen pixels at a time. The halves' unpacking
// works within each 128-bit lane, so a step's lanes hold pixels 0-3 and 8-11,
// then 4-7 and 12-15; given weights are put in that order.
template <Weights W>
struct HidingPowerSixteen {
    struct Halves {
        __m256i low, high, t;
    };
    __m256i byte, twice_r, twice_g, twice_b, whole, per_weight, remainder, luma_r, luma_g, luma_b;

    ORVELLA_TARGET_AVX2 HidingPowerSixteen(uint32_t colour, uint32_t m)
        : byte(_mm256_set1_epi16(0x00FF)), twice_r(_mm256_set1_epi16(int16_t(2 * ((colour >> 16) & 0xFF)))),
          twice_g(_mm256_set1_epi16(int16_t(2 * ((colour >> 8) & 0xFF)))),
          twice_b(_mm256_set1_epi16(int16_t(2 * (colour & 0xFF)))), whole(_mm256_set1_epi16(int16_t(m >> 1))),
          per_weight(_mm256_set1_epi16(int16_t(m / 255))), remainder(_mm256_set1_epi16(int16_t(m % 255))),
          luma_r(_mm256_set1_epi16(30)), luma_g(_mm256_set1_epi16(59)), luma_b(_mm256_set1_epi16(11)) {
        // Kept as multiplies, as in the SSE2 form.
        __asm__("" : "+x"(luma_r), "+x"(luma_g), "+x"(luma_b));
    }

    ORVELLA_TARGET_AVX2 ORVELLA_INLINE static __m256i step(__m256i v, __m256i twice_colour, __m256i t) {
        const __m256i twice_step = _mm256_sub_epi16(twice_colour, _mm256_add_epi16(v, v));
        const __m256i rounded =
            _mm256_srli_epi16(_mm256_avg_epu16(_mm256_mullo_epi16(twice_step, t), _mm256_set1_epi16(32765)), 15);
        return _mm256_add_epi16(_mm256_mulhi_epi16(twice_step, t), rounded);
    }

    ORVELLA_TARGET_AVX2 ORVELLA_INLINE Halves read(const uint32_t* row, const uint8_t* weights, int at) const {
        const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at));
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at + 8));
        const __m256i q0 = _mm256_unpacklo_epi16(p0, p1), q1 = _mm256_unpackhi_epi16(p0, p1);
        const __m256i s0 = _mm256_unpacklo_epi16(q0, q1), s1 = _mm256_unpackhi_epi16(q0, q1);
        Halves e{_mm256_unpacklo_epi16(s0, s1), _mm256_unpackhi_epi16(s0, s1), whole};
        if constexpr (W != Weights::none) {
            __m256i w;
            if constexpr (W == Weights::lit) {
                const __m256i sum = _mm256_add_epi16(
                    _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(e.high, byte), luma_r),
                                     _mm256_mullo_epi16(_mm256_srli_epi16(e.low, 8), luma_g)),
                    _mm256_mullo_epi16(_mm256_and_si256(e.low, byte), luma_b));
                w = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(int16_t(41944))), 6);
            } else {
                w = _mm256_permute4x64_epi64(
                    _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + at))),
                    _MM_SHUFFLE(3, 1, 2, 0));
            }
            const __m256i part = _mm256_add_epi16(_mm256_mullo_epi16(w, remainder), _mm256_set1_epi16(127));
            const __m256i rounded = _mm256_add_epi16(
                _mm256_mullo_epi16(w, per_weight),
                _mm256_srli_epi16(_mm256_mulhi_epu16(part, _mm256_set1_epi16(int16_t(0x8081))), 7));
            e.t = _mm256_srli_epi16(rounded, 1);
        }
        return e;
    }

    ORVELLA_TARGET_AVX2 ORVELLA_INLINE void write(uint32_t* row, const Halves& e, int at) const {
        const __m256i r = _mm256_and_si256(e.high, byte), g = _mm256_srli_epi16(e.low, 8),
                      b = _mm256_and_si256(e.low, byte);
        const __m256i low = _mm256_add_epi16(_mm256_add_epi16(e.low, step(b, twice_b, e.t)),
                                             _mm256_slli_epi16(step(g, twice_g, e.t), 8));
        const __m256i high = _mm256_add_epi16(e.high, step(r, twice_r, e.t));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + at), _mm256_unpacklo_epi16(low, high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + at + 8), _mm256_unpackhi_epi16(low, high));
    }
};

template <Weights W>
ORVELLA_TARGET_AVX2 ORVELLA_INLINE void hiding_power_row_avx2(uint32_t* row, const uint8_t* weights, int width,
                                                              uint32_t colour, uint32_t m) {
    const HidingPowerSixteen<W> form(colour, m);
    // Read two steps before the write, as the SSE2 form does.
    int i = 0;
    if (width >= 32) {
        auto ready = form.read(row, weights, 0), after = form.read(row, weights, 16);
        for (i = 32; i + 16 <= width; i += 16) {
            const auto next = form.read(row, weights, i);
            form.write(row, ready, i - 32);
            ready = after;
            after = next;
        }
        form.write(row, ready, i - 32);
        form.write(row, after, i - 16);
    }
    hiding_power_row<W>(row + i, W == Weights::given ? weights + i : nullptr, width - i, colour, m);
}
#endif

#define ORVELLA_HIDING_POWER_FORM(target, name, rule)                                                         \
    target ORVELLA_FORM void name(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m,   \
                                  Weights w) {                                                                     \
        if (w == Weights::lit) rule<Weights::lit>(row, weights, width, colour, m);                               \
        else if (w == Weights::given) rule<Weights::given>(row, weights, width, colour, m);                     \
        else rule<Weights::none>(row, weights, width, colour, m);                                                \
    }
ORVELLA_HIDING_POWER_FORM(ORVELLA_TARGET_SSE2, hiding_power_row_SSE2, ORVELLA_HIDING_POWER_SSE2)
#if ORVELLA_HAVE_AVX2_FORM
ORVELLA_HIDING_POWER_FORM(ORVELLA_TARGET_AVX2, hiding_power_row_AVX2, hiding_power_row_avx2)
#endif
#undef ORVELLA_HIDING_POWER_FORM
#undef ORVELLA_HIDING_POWER_SSE2

// The vector form of the hiding-power rule for this processor; false when
// the kernels run in their scalar form.
bool hiding_power_vector(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m, Weights w) {
    using Utility::simd::Level;
    switch (Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case Level::avx2: hiding_power_row_AVX2(row, weights, width, colour, m, w); return true;
#endif
    case Level::sse2: hiding_power_row_SSE2(row, weights, width, colour, m, w); return true;
    default: return false;
    }
}

} // namespace

OverlayStrength overlay_strength(double opacity) {
    const long s = std::lround(std::trunc(opacity * 65536.0 + 0.5));
    OverlayStrength out;
    out.negative = s < 0;
    const long m = std::labs(s);
    out.magnitude = uint32_t(m > 65535 ? 65535 : m);
    return out;
}

void overlay_row(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, OverlayStrength strength,
                 OverlayModel model) {
    const uint32_t m = strength.magnitude;
    if (model == OverlayModel::kHidingPower && !strength.negative &&
        hiding_power_vector(row, weights, width, colour, m, weights != nullptr ? Weights::given : Weights::none))
        return;
    for (int i = 0; i < width; ++i) {
        ORVELLA_SCALAR_STEP(i);
        const uint32_t p = row[i];
        const auto w = static_cast<unsigned short>(weights ? (uint32_t(weights[i]) * m + 127) / 255 : m);
        uint32_t mixed = 0;
        if (model == OverlayModel::kDyeConcentration)
            mixed = Utility::colormix1(p, colour, w);
        else if (strength.negative)
            mixed = Utility::remove_color(p, colour, w);
        else
            mixed = Utility::mix_colors(p, colour, w);
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

void overlay_row_by_luminance(uint32_t* row, int width, uint32_t colour, OverlayStrength strength,
                              OverlayModel model, uint8_t* weights) {
    if (model == OverlayModel::kHidingPower && !strength.negative &&
        hiding_power_vector(row, nullptr, width, colour, strength.magnitude, Weights::lit))
        return;
    screen_luminance_row(row, weights, width);
    overlay_row(row, weights, width, colour, strength, model);
}

uint16_t dye_factor(double factor) {
    const double v = std::trunc(factor * 8191.875 + 0.5);
    return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

void dye_row(uint32_t* row, const uint8_t* weights, int width, uint16_t most, uint16_t least) {
    const int span = int(most) - int(least);
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        const int factor = weights ? (int(weights[i]) * span + 127) / 255 + int(least) : int(most);
        const uint32_t mixed =
            Utility::colormix3(0x00FFFFFFu, p, static_cast<unsigned short>(factor));
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

bool subtractive_tables_ready() {
    if (Utility::BSR.atab == nullptr || Utility::BSR.dtab == nullptr)
        (void)Utility::load_colormix_tables();
    return Utility::BSR.atab != nullptr && Utility::BSR.dtab != nullptr;
}

} // namespace Zantiq::Orvella::Imaging
