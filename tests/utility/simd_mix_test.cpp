// The hand-written SSE2, AVX2 and AVX-512 colour mixes against the scalar rules for every
// channel difference and every fraction, both roundings (the rounding ties included); the
// SSE2 eight-pixel mix also with its top bytes mixed at another fraction, or kept.
#include "utility/color_mix.h"
#include "utility/simd_level.h"
#include "utility/simd_mix.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Utility = Zantiq::Orvella::Utility;

namespace simd = Zantiq::Orvella::Utility::simd;
namespace simd_mix = Zantiq::Orvella::Utility::simd_mix;

namespace {

#if defined(__SSE2__)
// mix4 on pixels 0-3, then 4-7.
template <simd_mix::MixRounding R>
void mix_with_sse2(const uint32_t* d, const uint32_t* x, const uint32_t* t, uint32_t* out) {
    // The offset h counts pixels, so h = 4 moves 16 bytes on. The loads and stores are the
    // unaligned kind because the callers pass plain uint32_t arrays, which promise no 16-byte
    // alignment.
    for (int h = 0; h < 8; h += 4) {
        const auto at = [h](const uint32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + h)); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + h), simd_mix::mix4<R>(at(d), at(x), at(t)));
    }
}

// mix8_sse2 on pixels 0-7, pixel j's colour bytes at fraction t[j], its top byte at `top`.
template <simd_mix::MixRounding R, bool KeepTop>
void mix8_with_sse2(const uint32_t* d, const uint32_t* x, const uint32_t* t, uint16_t top, uint32_t* out) {
    const auto at = [](const uint32_t* v, int h) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + h)); };
    alignas(16) uint16_t colour[8];
    // Each fraction is at most 32767, so narrowing it to 16 bits loses nothing. The array is
    // aligned to 16 bytes because _mm_load_si128, used on it below, requires that.
    for (int j = 0; j < 8; ++j)
        colour[j] = uint16_t(t[j]);
    // d0 and d1 carry the destination pixels in and the mixed pixels out: mix8_sse2 returns
    // nothing used here, and the stores below read the same two variables.
    __m128i d0 = at(d, 0), d1 = at(d, 4);
    simd_mix::mix8_sse2<R, KeepTop>(d0, d1, at(x, 0), at(x, 4), _mm_load_si128(reinterpret_cast<const __m128i*>(colour)),
                                    _mm_set1_epi16(short(top)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), d0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), d1);
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// Executes AVX2 instructions, so a caller must first have seen that detected_level() is avx2; the
// test below skips itself before the first call otherwise.
template <simd_mix::MixRounding R>
ORVELLA_TARGET_AVX2 void mix_with_avx2(const uint32_t* d, const uint32_t* x, const uint32_t* t,
                                       uint32_t* out) {
    const __m256i r = simd_mix::mix8<R>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r);
}

// Sixteen pixels in one call, so all four arrays need sixteen elements. Call it only where
// avx512_usable() holds for this processor's report, which the test keeps in `wide`.
template <simd_mix::MixRounding R>
ORVELLA_TARGET_AVX512 void mix_with_avx512(const uint32_t* d, const uint32_t* x, const uint32_t* t,
                                           uint32_t* out) {
    _mm512_storeu_si512(out, simd_mix::mix16<R>(_mm512_loadu_si512(d), _mm512_loadu_si512(x),
                                                _mm512_loadu_si512(t)));
}
#endif

// The scan-line kernels' rounding (0x4000) on one channel.
int mix_half(int c, int x, int t) {
    // The fraction t counts 32768ths, and 0x4000 is half of that, so a tie goes up: c = 0, x = 1,
    // t = 16384 gives 32768 >> 15 = 1. From c = 1 to x = 0 the sum is 0 and the result stays 1.
    // The right shift has to round a negative sum downwards, not towards zero.
    return c + (((x - c) * t + 0x4000) >> 15);
}

// Mixes the bytes at shifts 0, 8 and 16 and leaves the top byte zero, whatever d and x hold there.
// The eight-pixel checks count on that zero when they OR a separately mixed top byte into the
// result.
uint32_t mix_half_pixel(uint32_t d, uint32_t x, uint32_t t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= uint32_t(mix_half(int((d >> shift) & 0xFF), int((x >> shift) & 0xFF), int(t)))
               << shift;
    return out;
}

// Pixel j of each step: channel c in red, green and blue (varied so that the three lanes
// differ), x = c + difference; the mask bytes are arbitrary.
void fill_mix_case(int diff_base, int tt, uint32_t (&d)[8], uint32_t (&x)[8], uint32_t (&t)[8]) {
    // The last base the tests pass is 249, so pixel 6 reaches 255 and pixel 7 would reach 256; the
    // clamp repeats 255 there, as no two bytes differ by more.
    for (int j = 0; j < 8; ++j) {
        int diff = diff_base + j;
        if (diff > 255) diff = 255;
        // The starting values keep each sum within 0 to 255, so no channel spills into its
        // neighbour. A difference of -100 gives 255 to 155, 200 to 150 and 100 to 0; +100 gives 0
        // to 100, 40 to 90 and 155 to 255. The middle channel moves by only half the difference.
        int c = diff < 0 ? 255 : 0;
        int c2 = diff < 0 ? 200 : 40, c3 = diff < 0 ? -diff : 255 - diff;
        int x1 = c + diff, x2 = c2 + diff / 2, x3 = c3 + diff;
        // The top bytes run from 0 to 217 in steps of 31 against a fixed 165 in x, so the top-byte
        // mix is tried both upwards (pixels 0 to 5) and downwards (pixels 6 and 7).
        d[j] = (uint32_t(j * 31) << 24) | (uint32_t(c) << 16) | (uint32_t(c2) << 8) | uint32_t(c3);
        x[j] = 0xA5000000u | (uint32_t(x1) << 16) | (uint32_t(x2) << 8) | uint32_t(x3);
        t[j] = uint32_t(tt);
    }
}

// The mix-colours rounding (0x3FFF) on one channel.
int mix_down(int c, int x, int t) {
    // One less than half, so a tie goes down: c = 0, x = 1, t = 16384 gives 32767 >> 15 = 0, and
    // from c = 1 to x = 0 the sum -1 shifts to -1, giving 0. Only the top byte is checked with
    // this; the colour bytes are checked against Utility::mix_colors.
    return c + (((x - c) * t + 0x3FFF) >> 15);
}

TEST(SimdMix, TheSse2MixMatchesTheScalarMixForEveryDifferenceAndFraction) {
#if defined(__SSE2__)
    uint32_t d[8], x[8], t[8], down[8], half[8], down8[8], half8[8], kept_down8[8], kept_half8[8];
    // 64 bases of eight neighbouring differences cover -255 to 255, and each is run at all 32768
    // fractions.
    for (int diff_base = -255; diff_base <= 255; diff_base += 8) {
        for (int tt = 0; tt < 32768; ++tt) {
            fill_mix_case(diff_base, tt, d, x, t);
            mix_with_sse2<simd_mix::MixRounding::down>(d, x, t, down);
            mix_with_sse2<simd_mix::MixRounding::half>(d, x, t, half);
            // The eight-pixel form: its top bytes at another fraction, or kept.
            const uint16_t top = uint16_t(32767 - tt);
            // `top` runs against tt and never equals it, since their sum 32767 is odd. A kernel
            // that used the colour fraction for the top bytes would therefore show up.
            mix8_with_sse2<simd_mix::MixRounding::down, false>(d, x, t, top, down8);
            mix8_with_sse2<simd_mix::MixRounding::half, false>(d, x, t, top, half8);
            mix8_with_sse2<simd_mix::MixRounding::down, true>(d, x, t, top, kept_down8);
            mix8_with_sse2<simd_mix::MixRounding::half, true>(d, x, t, top, kept_half8);
            for (int j = 0; j < 8; ++j) {
                // mix_colors is given twice the kernels' fraction; the largest, 32767, becomes
                // 65534 and still fits an unsigned short.
                const uint32_t want = Utility::mix_colors(d[j], x[j], (unsigned short)(t[j] << 1));
                ASSERT_EQ(down[j], want) << std::hex << d[j] << " " << x[j] << " t " << t[j];
                ASSERT_EQ(half[j], mix_half_pixel(d[j], x[j], t[j]))
                    << std::hex << d[j] << " " << x[j] << " t " << t[j];
                const int dt = int(d[j] >> 24), xt = int(x[j] >> 24);
                // For pixel 0 at top = 16384 the top byte goes from 0 towards 165, which is a tie
                // at 82.5: rounding down expects 82 here, and the half rounding below expects 83.
                ASSERT_EQ(down8[j], down[j] | uint32_t(mix_down(dt, xt, top)) << 24)
                    << std::hex << d[j] << " " << x[j] << " t " << t[j] << " top " << top;
                ASSERT_EQ(half8[j], half[j] | uint32_t(mix_half(dt, xt, top)) << 24)
                    << std::hex << d[j] << " " << x[j] << " t " << t[j] << " top " << top;
                // With KeepTop the fraction in `top` must have no effect: the destination's own
                // top byte comes back unchanged.
                ASSERT_EQ(kept_down8[j], down[j] | (d[j] & 0xFF000000u)) << std::hex << d[j] << " t " << t[j];
                ASSERT_EQ(kept_half8[j], half[j] | (d[j] & 0xFF000000u)) << std::hex << d[j] << " t " << t[j];
            }
        }
    }
#else
    GTEST_SKIP() << "no SSE2 form in this build";
#endif
}

TEST(SimdMix, EveryDifferenceAndFractionMatchesTheScalarMix) {
#if ORVELLA_HAVE_AVX2_FORM
    // The skip returns from the test, so it has to stand before the first AVX2 call.
    if (simd::detected_level() != simd::Level::avx2) GTEST_SKIP() << "no AVX2 here";
    const bool wide = simd::avx512_usable(simd::current_processor_report());
    uint32_t d[8], x[8], t[8], down[8], half[8];
    // The sixteen pixels of mix16: the eight, then the eight mixed the other way (x towards d).
    uint32_t d16[16], x16[16], t16[16], down16[16], half16[16];
    for (int diff_base = -255; diff_base <= 255; diff_base += 8) {
        for (int tt = 0; tt < 32768; ++tt) {
            fill_mix_case(diff_base, tt, d, x, t);
            mix_with_avx2<simd_mix::MixRounding::down>(d, x, t, down);
            mix_with_avx2<simd_mix::MixRounding::half>(d, x, t, half);
            if (wide) {
                for (int j = 0; j < 8; ++j) {
                    // Swapping d and x in the upper eight pixels puts positive and negative
                    // differences into the same register.
                    d16[j] = x16[j + 8] = d[j];
                    x16[j] = d16[j + 8] = x[j];
                    // Each lane its own fraction, all of them over the loop.
                    t16[j] = (t[j] + uint32_t(j) * 4099u) & 0x7FFFu;
                    // The mask wraps the sum back into 0 to 32767: at tt = 0 lane 8 gets 32792 &
                    // 0x7FFF = 24, while lane 1 gets 4099.
                    t16[j + 8] = (t[j] + uint32_t(j + 8) * 4099u) & 0x7FFFu;
                }
                mix_with_avx512<simd_mix::MixRounding::down>(d16, x16, t16, down16);
                mix_with_avx512<simd_mix::MixRounding::half>(d16, x16, t16, half16);
                for (int j = 0; j < 16; ++j) {
                    const uint32_t want =
                        Utility::mix_colors(d16[j], x16[j], (unsigned short)(t16[j] << 1));
                    ASSERT_EQ(down16[j], want)
                        << "mix16 " << std::hex << d16[j] << " " << x16[j] << " t " << t16[j];
                    ASSERT_EQ(half16[j], mix_half_pixel(d16[j], x16[j], t16[j]))
                        << "mix16 " << std::hex << d16[j] << " " << x16[j] << " t " << t16[j];
                }
            }
            for (int j = 0; j < 8; ++j) {
                const uint32_t want = Utility::mix_colors(d[j], x[j], (unsigned short)(t[j] << 1));
                ASSERT_EQ(down[j], want) << std::hex << d[j] << " " << x[j] << " t " << t[j];
                ASSERT_EQ(half[j], mix_half_pixel(d[j], x[j], t[j]))
                    << std::hex << d[j] << " " << x[j] << " t " << t[j];
            }
        }
    }
    // Placed after the loops so that the 256-bit checks have already run; a failed ASSERT returns
    // earlier and is not hidden by the skip.
    if (!wide) GTEST_SKIP() << "the 512-bit mix was not run: this processor has no AVX-512";
#else
    GTEST_SKIP() << "no AVX2 form in this build";
#endif
}

} // namespace
