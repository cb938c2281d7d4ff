// The liquid brushes' distortion. Each rewritten pixel takes the picture's
// value at a sample point that depends on the brush: toward or away from the
// dab centre, around it, back along the stroke, or at random nearby.
#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/kernel_form.h"

#include <pthread.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LIQUID_AVX2 1
#define LIQUID_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define LIQUID_AVX2 0
#endif

// x truncated toward zero to 32 bits; values beyond the range stop at its
// ends (a sample point that far off the picture reads its edge all the same).
// Held to the range first, which truncates to the same ends: a minimum and a
// maximum rather than two branches a pixel.
static int32_t trunc32(double x) {
#if defined(__SSE2__)
    __m128d held = _mm_min_sd(_mm_set_sd(x), _mm_set_sd(2147483647.0));
    held = _mm_max_sd(held, _mm_set_sd(-2147483648.0));
    return _mm_cvttsd_si32(held);
#else
    x = x > 2147483647.0 ? 2147483647.0 : x;
    x = x < -2147483648.0 ? -2147483648.0 : x;
    return (int32_t)x;
#endif
}

int liquid_rewrites(int32_t mode, int32_t m, int32_t a) {
    if (m == 0) return 0;
    switch (mode) {
    case 1: return 1;
    case 2: return a != 0;
    case 3: return a != 255;
    default: return 0;
    }
}

int32_t liquid_strength(int32_t mode, int32_t opacity, int32_t m, int32_t a) {
    switch (mode) {
    case 1: return opacity * m;
    case 2: return (opacity * m * a) >> 8;
    case 3: return (opacity * m * (255 - a)) >> 8;
    default: return 0;
    }
}

// The Liquid brush weighs its drag by coverage and under byte alone.
static int32_t liquid_weight(int32_t mode, int32_t m, int32_t a) {
    return mode == 1 ? m * 256 : mode == 2 ? m * a : mode == 3 ? m * (255 - a) : 0;
}

// Sums and differences of positions wrap around past the ends of 32 bits, as
// the vector forms' lanes do (a dab never comes near them on a document).
static inline int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static inline int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// centre + (p - centre) x scale / 65536
static int32_t scaled_about(int32_t centre, int32_t p, double scale) {
    return wrap_add(centre, trunc32((double)wrap_sub(p, centre) * scale / 65536.0));
}

#if defined(__GNUC__) || defined(__clang__)
#define LIQUID_INLINE inline __attribute__((always_inline))
#else
#define LIQUID_INLINE inline
#endif

// liquid_sample_point() for the brush `brush`: the span's loop passes it as a
// constant, so each brush's loop is compiled with its own rule alone.
static LIQUID_INLINE void sample_point(const LiquidDab* d, int32_t brush, int32_t x, int32_t y, int32_t m, int32_t a,
                                       int32_t k, uint32_t r1, uint32_t r2, int32_t* sx, int32_t* sy) {
    const int32_t cx = d->centre_x, cy = d->centre_y;
    const double dx = (double)d->drag_x, dy = (double)d->drag_y;
    switch (brush) {
    case kLiquidBulge:
        *sx = scaled_about(cx, x, 65536.0 - k);
        *sy = scaled_about(cy, y, 65536.0 - k);
        return;
    case kLiquidDeepWell:
        *sx = wrap_add(x, trunc32((double)wrap_sub(x, cx) * (65536.0 - k) / 65536.0));
        *sy = wrap_add(y, trunc32((double)wrap_sub(y, cy) * (65536.0 - k) / 65536.0));
        return;
    case kLiquidHorizontalCrease:
        *sx = scaled_about(cx, x, 65536.0 - k);
        *sy = scaled_about(cy, y, 65536.0 + k);
        return;
    case kLiquidVerticalCrease:
        *sx = scaled_about(cx, x, 65536.0 + k);
        *sy = scaled_about(cy, y, 65536.0 - k);
        return;
    case kLiquidLeftTwirl:
        *sx = wrap_sub(x, trunc32((double)k * (double)wrap_sub(y, cy) / 65536.0));
        *sy = wrap_add(y, trunc32((double)k * (double)wrap_sub(x, cx) / 65536.0));
        return;
    case kLiquidRightTwirl:
        *sx = wrap_add(x, trunc32((double)k * (double)wrap_sub(y, cy) / 65536.0));
        *sy = wrap_sub(y, trunc32((double)k * (double)wrap_sub(x, cx) / 65536.0));
        return;
    case kLiquidPinch: {
        // The shift along the drag comes from the coverage alone, the
        // magnification from the strength.
        const double h = (double)m * 257.0;
        *sx = wrap_add(wrap_sub(cx, trunc32(dx * h / 65536.0)), trunc32((double)wrap_sub(x, cx) * ((65536.0 + k) / 65536.0)));
        *sy = wrap_add(wrap_sub(cy, trunc32(dy * h / 65536.0)), trunc32((double)wrap_sub(y, cy) * ((65536.0 + k) / 65536.0)));
        return;
    }
    case kLiquidDiffuseMotion:
    case kLiquidDiffusePull: {
        const int32_t t = brush == kLiquidDiffuseMotion
                              ? trunc32((double)k * (2.0 * (double)r1 - 65536.0) / 65536.0)
                              : wrap_sub(0, trunc32((double)r1 * (double)k / 65536.0));
        *sx = wrap_add(x, trunc32(dx * t / 65536.0));
        *sy = wrap_add(y, trunc32(dy * t / 65536.0));
        return;
    }
    case kLiquidSimpleDiffuse: {
        const int32_t ox = trunc32((double)d->radius * ((double)r1 - 32768.0) / 65536.0);
        const int32_t oy = trunc32((double)d->radius * ((double)r2 - 32768.0) / 65536.0);
        *sx = wrap_add(x, trunc32((double)ox * k / 65536.0));
        *sy = wrap_add(y, trunc32((double)oy * k / 65536.0));
        return;
    }
    case kLiquidLiquid: {
        const double w = (double)liquid_weight(d->mode, m, a);
        *sx = wrap_sub(x, trunc32(dx * w / 65536.0));
        *sy = wrap_sub(y, trunc32(dy * w / 65536.0));
        return;
    }
    default:
        *sx = x;
        *sy = y;
        return;
    }
}

void liquid_sample_point(const LiquidDab* d, int32_t x, int32_t y, int32_t m, int32_t a, int32_t k, uint32_t r1,
                         uint32_t r2, int32_t* sx, int32_t* sy) {
    sample_point(d, d->brush, x, y, m, a, k, r1, r2, sx, sy);
}

// floor(n / 32768), rounding toward negative infinity for negative n too.
static int32_t floor_32768(int32_t n) { return n >= 0 ? n / 32768 : -((-n + 32767) / 32768); }

uint32_t liquid_tint(uint32_t v, uint32_t colour, int32_t opacity, int32_t m) {
    const int32_t amount = (opacity * m) >> 1;
    uint32_t out = v & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t s = (int32_t)((v >> shift) & 0xFF), q = (int32_t)((colour >> shift) & 0xFF);
        out |= (uint32_t)(s + floor_32768((q - s) * amount + 16384)) << shift;
    }
    return out;
}

static uint32_t mix(uint32_t h, uint32_t word) {
    h ^= word;
    h *= 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return h;
}

// The hash of a dab's stroke seed and number, which every draw of the dab starts from.
static uint32_t draw_start(uint32_t stroke_seed, uint32_t dab_number) {
    return mix(mix(0x6A09E667u, stroke_seed), dab_number);
}

// The draw `which` from the hash of the dab and the pixel.
static uint32_t draw_finish(uint32_t pixel, uint32_t which) {
    uint32_t h = mix(pixel, which);
    h ^= h >> 16;
    h *= 0xC2B2AE3Du;
    h ^= h >> 16;
    return h >> 16;
}

uint32_t liquid_draw(uint32_t stroke_seed, uint32_t dab_number, int32_t x, int32_t y, uint32_t which) {
    return draw_finish(mix(mix(draw_start(stroke_seed, dab_number), (uint32_t)x), (uint32_t)y), which);
}

void liquid_sine_cosine(int32_t angle, int32_t* sine, int32_t* cosine) {
    const double pi = 3.14159265358979323846, turn = 2.0 * pi;
    double x = (double)angle / 65536.0;
    x -= (double)(int64_t)(x / turn) * turn;
    if (x > pi) x -= turn;
    if (x < -pi) x += turn;
    // Taylor series to the 25th power: exact to well below 2^-30 on -pi..pi.
    double s = 0.0, c = 0.0, ts = x, tc = 1.0;
    const double xx = x * x;
    for (int n = 1; n <= 13; ++n) {
        s += ts;
        c += tc;
        ts *= -xx / (double)((2 * n) * (2 * n + 1));
        tc *= -xx / (double)((2 * n - 1) * (2 * n));
    }
    *sine = trunc32(s * 1073741824.0) >> 14;
    *cosine = trunc32(c * 1073741824.0) >> 14;
}

void liquid_drag_vector(int32_t radius, int32_t direction, int32_t grain, int32_t mode, int grain_scaled,
                        int32_t* drag_x, int32_t* drag_y) {
    int32_t s = 0, c = 0;
    liquid_sine_cosine(direction, &s, &c);
    const double q = mode == 1 ? 65280.0 : 65025.0;
    const double length = grain_scaled ? (double)trunc32((double)grain / 65536.0 * (double)radius) : (double)radius;
    *drag_x = trunc32((double)trunc32(length / 65536.0 * (double)c) / q * 65536.0);
    *drag_y = trunc32((double)trunc32(length / 65536.0 * (double)s) / q * 65536.0);
}

// The pixels of a span reworked a run at a time: the sample points of the
// run's rewritten pixels first, then their values fetched together, then the
// pixels written. Every fetch reads the picture, never the row, so the order
// changes no value.
enum { kLiquidRun = 64 };

typedef struct SpanFetch {
    LiquidFetch one;
    LiquidFetchPoints points;
    void* context;
} SpanFetch;

// The sample points of the run's rewritten pixels, from pixel `first` of the
// span: their places in the run (`at`) and their points; returns how many.
// Starts at pixel `j` of the run with `n` points found before it.
static LIQUID_INLINE int32_t run_points(const LiquidDab* d, int32_t brush, const uint8_t* coverage, int32_t first,
                                        int32_t j, int32_t count, int32_t h, int32_t v, const uint32_t* under,
                                        int32_t opacity, uint32_t dab_hash, uint8_t* at, int32_t* xs, int32_t* ys,
                                        int32_t n) {
    const int32_t y = v * 65536 + 32768;
    const int diffuse = brush == kLiquidDiffuseMotion || brush == kLiquidDiffusePull || brush == kLiquidSimpleDiffuse;
    for (; j < count; ++j) {
        const int32_t i = first + j;
        const int32_t m = coverage[i];
        // read before the pixel is written: `under` may be `row`
        const int32_t a = (int32_t)(under[i] >> 24);
        if (!liquid_rewrites(d->mode, m, a)) continue;
        const int32_t k = liquid_strength(d->mode, opacity, m, a);
        const int32_t x = (h + i) * 65536 + 32768;
        uint32_t r1 = 0, r2 = 0;
        if (diffuse) {
            const uint32_t pixel = mix(mix(dab_hash, (uint32_t)(h + i)), (uint32_t)v);
            r1 = draw_finish(pixel, 0);
            if (brush == kLiquidSimpleDiffuse) r2 = draw_finish(pixel, 1);
        }
        int32_t sx = x, sy = y;
        sample_point(d, brush, x, y, m, a, k, r1, r2, &sx, &sy);
        at[n] = (uint8_t)j;
        xs[n] = sx;
        ys[n] = sy;
        ++n;
    }
    return n;
}

// The form of the points, chosen once unless liquid_points_set_form() chose another.
KERNEL_FORM(points_form, LIQUID_AVX2)

int liquid_points_set_form(int form) { return points_form_set(form); }

int liquid_points_form(void) { return points_form_get(); }

// The diffuse brushes' points a group of pixels at a time, each the same to
// the bit as run_points() gives it: each lane does its integer steps
// (liquid_rewrites, liquid_strength, the draws' hashes), and
// sample_point()'s steps in doubles are exact, so they are worked out as
// exactly in fewer steps. Every product there is below 2^53 and every
// quotient by 65536 exact, so (a x b) / 65536 is a x (b / 65536); the shift
// along the drag t (below 2^16 in size) is an integer quotient; and no value
// reaches the ends trunc32() holds to (|t| < 65536 makes |drag x t / 65536|
// less than |drag|, and Simple Diffuse's offsets are at most half the
// radius), so a plain truncation gives what it gives. The rewritten pixels'
// points are packed as the plain loop lists them. Each form starts at pixel
// *j of the run with `n` points found and returns the count, *j where it
// stopped.
#if defined(__SSE2__)
// The draws' hashes of two pixels, each in the low half of a 64-bit lane:
// one _mm_mul_epu32 takes both products (SSE2 has no 32-bit lane multiply),
// and what the high halves come to is never read.
static LIQUID_INLINE __m128i mix2(__m128i h, __m128i word) {
    h = _mm_xor_si128(h, word);
    h = _mm_mul_epu32(h, _mm_set1_epi32((int)0x9E3779B1u));
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 15));
    h = _mm_mul_epu32(h, _mm_set1_epi32((int)0x85EBCA77u));
    return _mm_xor_si128(h, _mm_srli_epi32(h, 13));
}

static LIQUID_INLINE __m128i draw_finish2(__m128i pixel, uint32_t which) {
    __m128i h = mix2(pixel, _mm_set1_epi32((int)which));
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
    h = _mm_mul_epu32(h, _mm_set1_epi32((int)0xC2B2AE3Du));
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
    return _mm_srli_epi32(h, 16);
}

// Four lanes from the low halves of `even` (lanes 0 and 2) and `odd` (1 and 3).
static LIQUID_INLINE __m128i interleave2(__m128i even, __m128i odd) {
    return _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
}

// Two pixels' offsets from their centres (the low two lanes of the results),
// from the low two lanes of their strengths `k` and of `t` (the diffuse
// brushes' shift along the drag; for Simple Diffuse r1 - 32768 and r2 -
// 32768).
static LIQUID_INLINE void diffuse_offsets2(const LiquidDab* d, int32_t brush, __m128i k, __m128i t1, __m128i t2,
                                           __m128i* ox, __m128i* oy) {
    const __m128d per = _mm_set1_pd(1.0 / 65536.0);
    if (brush == kLiquidSimpleDiffuse) {
        const __m128d radius = _mm_set1_pd((double)d->radius / 65536.0), kd = _mm_mul_pd(_mm_cvtepi32_pd(k), per);
        const __m128i sx = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(t1), radius));
        const __m128i sy = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(t2), radius));
        *ox = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(sx), kd));
        *oy = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(sy), kd));
        return;
    }
    const __m128d td = _mm_cvtepi32_pd(t1);
    *ox = _mm_cvttpd_epi32(_mm_mul_pd(td, _mm_set1_pd((double)d->drag_x / 65536.0)));
    *oy = _mm_cvttpd_epi32(_mm_mul_pd(td, _mm_set1_pd((double)d->drag_y / 65536.0)));
}

// The 32-bit product of lanes below 2^16.
static LIQUID_INLINE __m128i mul16x16(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_mullo_epi16(a, b), _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
}

// The diffuse brushes' shift along the drag, t (Diffuse Motion and Diffuse
// Pull), from the strengths and the first draws (both below 2^16).
static LIQUID_INLINE __m128i diffuse_shift4(int32_t brush, __m128i k, __m128i r1) {
    if (brush == kLiquidDiffusePull) // -floor(r1 k / 65536)
        return _mm_sub_epi32(_mm_setzero_si128(), _mm_mulhi_epu16(r1, k));
    // k (r1 - 32768) / 32768 toward zero: k (r1 - 32768) fits 32 bits.
    const __m128i n = _mm_sub_epi32(mul16x16(k, r1), _mm_slli_epi32(k, 15));
    return _mm_srai_epi32(_mm_add_epi32(n, _mm_and_si128(_mm_srai_epi32(n, 31), _mm_set1_epi32(32767))), 15);
}

// The lanes of a group not rewritten are set in `skip` (one bit a lane); the
// group's points were stored at xs + n and ys + n: the rewritten ones are
// moved down over the others. Returns the new count.
static LIQUID_INLINE int32_t pack_points(int skip, int lanes, int32_t j, uint8_t* at, int32_t* xs, int32_t* ys,
                                         int32_t n) {
    if (skip == 0) {
        for (int l = 0; l < lanes; ++l) at[n + l] = (uint8_t)(j + l);
        return n + lanes;
    }
    const int32_t base = n;
    for (int l = 0; l < lanes; ++l) {
        if (skip >> l & 1) continue;
        xs[n] = xs[base + l];
        ys[n] = ys[base + l];
        at[n++] = (uint8_t)(j + l);
    }
    return n;
}

static LIQUID_INLINE int32_t diffuse_points4(const LiquidDab* d, int32_t brush, const uint8_t* coverage, int32_t first,
                                             int32_t* j, int32_t count, int32_t h, int32_t v, const uint32_t* under,
                                             int32_t opacity, uint32_t dab_hash, uint8_t* at, int32_t* xs, int32_t* ys,
                                             int32_t n) {
    const __m128i zero = _mm_setzero_si128(), lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i y = _mm_set1_epi32(v * 65536 + 32768), hash = _mm_set1_epi32((int)dab_hash);
    int32_t g = *j;
    for (; g + 4 <= count; g += 4) {
        const int32_t i = first + g;
        int32_t four;
        memcpy(&four, coverage + i, sizeof four);
        const __m128i m = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128((const __m128i*)(under + i)), 24);
        // opacity x m is below 2^16 (257 x 255): the 16-bit product is whole.
        const __m128i om = _mm_mullo_epi16(_mm_set1_epi32(opacity), m);
        __m128i skip = _mm_cmpeq_epi32(m, zero), k = om;
        if (d->mode == 2) {
            skip = _mm_or_si128(skip, _mm_cmpeq_epi32(a, zero));
            k = _mm_srli_epi32(mul16x16(om, a), 8);
        } else if (d->mode == 3) {
            const __m128i clear = _mm_sub_epi32(_mm_set1_epi32(255), a);
            skip = _mm_or_si128(skip, _mm_cmpeq_epi32(clear, zero));
            k = _mm_srli_epi32(mul16x16(om, clear), 8);
        }
        const int skipped = _mm_movemask_ps(_mm_castsi128_ps(skip));
        if (skipped == 0xF) continue;
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(h + i), lanes), row = _mm_set1_epi32(v);
        // Pixels 0 and 2 of the group, and 1 and 3.
        const __m128i even = mix2(mix2(hash, column), row), odd = mix2(mix2(hash, _mm_srli_epi64(column, 32)), row);
        const __m128i r1 = interleave2(draw_finish2(even, 0), draw_finish2(odd, 0));
        __m128i t1, t2 = zero;
        if (brush == kLiquidSimpleDiffuse) {
            t1 = _mm_sub_epi32(r1, _mm_set1_epi32(32768));
            t2 = _mm_sub_epi32(interleave2(draw_finish2(even, 1), draw_finish2(odd, 1)), _mm_set1_epi32(32768));
        } else {
            t1 = diffuse_shift4(brush, k, r1);
        }
        __m128i ox0, oy0, ox1, oy1;
        diffuse_offsets2(d, brush, k, t1, t2, &ox0, &oy0);
        diffuse_offsets2(d, brush, _mm_shuffle_epi32(k, 0xEE), _mm_shuffle_epi32(t1, 0xEE), _mm_shuffle_epi32(t2, 0xEE),
                         &ox1, &oy1);
        const __m128i x = _mm_add_epi32(_mm_slli_epi32(column, 16), _mm_set1_epi32(32768));
        _mm_storeu_si128((__m128i*)(xs + n), _mm_add_epi32(x, _mm_unpacklo_epi64(ox0, ox1)));
        _mm_storeu_si128((__m128i*)(ys + n), _mm_add_epi32(y, _mm_unpacklo_epi64(oy0, oy1)));
        n = pack_points(skipped, 4, g, at, xs, ys, n);
    }
    *j = g;
    return n;
}
#endif

#if LIQUID_AVX2
LIQUID_TARGET_AVX2 static LIQUID_INLINE __m256i mix8(__m256i h, __m256i word) {
    h = _mm256_xor_si256(h, word);
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32((int)0x9E3779B1u));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32((int)0x85EBCA77u));
    return _mm256_xor_si256(h, _mm256_srli_epi32(h, 13));
}

LIQUID_TARGET_AVX2 static LIQUID_INLINE __m256i draw_finish8(__m256i pixel, uint32_t which) {
    __m256i h = mix8(pixel, _mm256_set1_epi32((int)which));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32((int)0xC2B2AE3Du));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    return _mm256_srli_epi32(h, 16);
}

// Four pixels' offsets from their centres, as diffuse_offsets2() works two.
LIQUID_TARGET_AVX2 static LIQUID_INLINE void diffuse_offsets4(const LiquidDab* d, int32_t brush, __m128i k, __m128i t1,
                                                              __m128i t2, __m128i* ox, __m128i* oy) {
    if (brush == kLiquidSimpleDiffuse) {
        const __m256d radius = _mm256_set1_pd((double)d->radius / 65536.0);
        const __m256d kd = _mm256_mul_pd(_mm256_cvtepi32_pd(k), _mm256_set1_pd(1.0 / 65536.0));
        const __m128i sx = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(t1), radius));
        const __m128i sy = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(t2), radius));
        *ox = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(sx), kd));
        *oy = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(sy), kd));
        return;
    }
    const __m256d td = _mm256_cvtepi32_pd(t1);
    *ox = _mm256_cvttpd_epi32(_mm256_mul_pd(td, _mm256_set1_pd((double)d->drag_x / 65536.0)));
    *oy = _mm256_cvttpd_epi32(_mm256_mul_pd(td, _mm256_set1_pd((double)d->drag_y / 65536.0)));
}

// diffuse_shift4() of eight lanes.
LIQUID_TARGET_AVX2 static LIQUID_INLINE __m256i diffuse_shift8(int32_t brush, __m256i k, __m256i r1) {
    if (brush == kLiquidDiffusePull) return _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_mulhi_epu16(r1, k));
    const __m256i n = _mm256_sub_epi32(_mm256_mullo_epi32(k, r1), _mm256_slli_epi32(k, 15));
    return _mm256_srai_epi32(_mm256_add_epi32(n, _mm256_and_si256(_mm256_srai_epi32(n, 31), _mm256_set1_epi32(32767))), 15);
}

LIQUID_TARGET_AVX2 static LIQUID_INLINE int32_t diffuse_points8(const LiquidDab* d, int32_t brush, const uint8_t* coverage,
                                                                int32_t first, int32_t* j, int32_t count, int32_t h,
                                                                int32_t v, const uint32_t* under, int32_t opacity,
                                                                uint32_t dab_hash, uint8_t* at, int32_t* xs,
                                                                int32_t* ys, int32_t n) {
    const __m256i zero = _mm256_setzero_si256(), lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i y = _mm256_set1_epi32(v * 65536 + 32768), hash = _mm256_set1_epi32((int)dab_hash);
    int32_t g = *j;
    for (; g + 8 <= count; g += 8) {
        const int32_t i = first + g;
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(coverage + i)));
        const __m256i a = _mm256_srli_epi32(_mm256_loadu_si256((const __m256i*)(under + i)), 24);
        const __m256i om = _mm256_mullo_epi32(_mm256_set1_epi32(opacity), m);
        __m256i skip = _mm256_cmpeq_epi32(m, zero), k = om;
        if (d->mode == 2) {
            skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(a, zero));
            k = _mm256_srli_epi32(_mm256_mullo_epi32(om, a), 8);
        } else if (d->mode == 3) {
            const __m256i clear = _mm256_sub_epi32(_mm256_set1_epi32(255), a);
            skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(clear, zero));
            k = _mm256_srli_epi32(_mm256_mullo_epi32(om, clear), 8);
        }
        const int skipped = _mm256_movemask_ps(_mm256_castsi256_ps(skip));
        if (skipped == 0xFF) continue;
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(h + i), lanes);
        const __m256i pixel = mix8(mix8(hash, column), _mm256_set1_epi32(v));
        const __m256i r1 = draw_finish8(pixel, 0);
        __m256i t1, t2 = zero;
        if (brush == kLiquidSimpleDiffuse) {
            t1 = _mm256_sub_epi32(r1, _mm256_set1_epi32(32768));
            t2 = _mm256_sub_epi32(draw_finish8(pixel, 1), _mm256_set1_epi32(32768));
        } else {
            t1 = diffuse_shift8(brush, k, r1);
        }
        __m128i ox0, oy0, ox1, oy1;
        diffuse_offsets4(d, brush, _mm256_castsi256_si128(k), _mm256_castsi256_si128(t1), _mm256_castsi256_si128(t2),
                         &ox0, &oy0);
        diffuse_offsets4(d, brush, _mm256_extracti128_si256(k, 1), _mm256_extracti128_si256(t1, 1),
                         _mm256_extracti128_si256(t2, 1), &ox1, &oy1);
        const __m256i x = _mm256_add_epi32(_mm256_slli_epi32(column, 16), _mm256_set1_epi32(32768));
        const __m256i ox = _mm256_inserti128_si256(_mm256_castsi128_si256(ox0), ox1, 1);
        const __m256i oy = _mm256_inserti128_si256(_mm256_castsi128_si256(oy0), oy1, 1);
        _mm256_storeu_si256((__m256i*)(xs + n), _mm256_add_epi32(x, ox));
        _mm256_storeu_si256((__m256i*)(ys + n), _mm256_add_epi32(y, oy));
        n = pack_points(skipped, 8, g, at, xs, ys, n);
    }
    *j = g;
    return n;
}

// Out of line, as only an AVX2 function may take the AVX2 loop in: one loop a brush.
LIQUID_TARGET_AVX2 static int32_t diffuse_points_avx2(const LiquidDab* d, int32_t brush, const uint8_t* coverage,
                                                      int32_t first, int32_t* j, int32_t count, int32_t h, int32_t v,
                                                      const uint32_t* under, int32_t opacity, uint32_t dab_hash,
                                                      uint8_t* at, int32_t* xs, int32_t* ys) {
    switch (brush) {
    case kLiquidDiffuseMotion:
        return diffuse_points8(d, kLiquidDiffuseMotion, coverage, first, j, count, h, v, under, opacity, dab_hash, at,
                               xs, ys, 0);
    case kLiquidDiffusePull:
        return diffuse_points8(d, kLiquidDiffusePull, coverage, first, j, count, h, v, under, opacity, dab_hash, at, xs,
                               ys, 0);
    default:
        return diffuse_points8(d, kLiquidSimpleDiffuse, coverage, first, j, count, h, v, under, opacity, dab_hash, at,
                               xs, ys, 0);
    }
}
#endif

// The run's points from its first pixel in the form chosen: the wide loops
// take whole groups, the plain one the rest.
static LIQUID_INLINE int32_t diffuse_points(const LiquidDab* d, int32_t brush, const uint8_t* coverage, int32_t first,
                                            int32_t count, int32_t h, int32_t v, const uint32_t* under,
                                            int32_t opacity, uint32_t dab_hash, uint8_t* at, int32_t* xs, int32_t* ys) {
    int32_t j = 0, n = 0;
#if LIQUID_AVX2
    if (points_form == 2)
        n = diffuse_points_avx2(d, brush, coverage, first, &j, count, h, v, under, opacity, dab_hash, at, xs, ys);
#endif
#if defined(__SSE2__)
    if (points_form >= 1)
        n = diffuse_points4(d, brush, coverage, first, &j, count, h, v, under, opacity, dab_hash, at, xs, ys, n);
#endif
    return run_points(d, brush, coverage, first, j, count, h, v, under, opacity, dab_hash, at, xs, ys, n);
}

static LIQUID_INLINE void span_runs(const LiquidDab* d, int32_t brush, const uint8_t* coverage, int32_t count,
                                    int32_t h, int32_t v, const uint32_t* under, uint32_t* row, const SpanFetch* fetch) {
    const int32_t opacity = d->opacity < 0 ? 0 : d->opacity > 257 ? 257 : d->opacity;
    // The dab's part of every pixel's draws, hashed once for the span.
    const uint32_t dab_hash = draw_start(d->stroke_seed, d->dab_number);
    uint8_t at[kLiquidRun];
    int32_t xs[kLiquidRun], ys[kLiquidRun];
    uint32_t values[kLiquidRun];
    for (int32_t first = 0; first < count; first += kLiquidRun) {
        const int32_t length = count - first < kLiquidRun ? count - first : kLiquidRun;
        const int32_t n =
            brush == kLiquidDiffuseMotion || brush == kLiquidDiffusePull || brush == kLiquidSimpleDiffuse
                ? diffuse_points(d, brush, coverage, first, length, h, v, under, opacity, dab_hash, at, xs, ys)
                : run_points(d, brush, coverage, first, 0, length, h, v, under, opacity, dab_hash, at, xs, ys, 0);
        if (fetch->points != 0)
            fetch->points(fetch->context, xs, ys, n, values);
        else
            for (int32_t j = 0; j < n; ++j) values[j] = fetch->one(fetch->context, xs[j], ys[j]);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = first + at[j];
            uint32_t value = values[j];
            if (brush == kLiquidLiquid && opacity != 0) value = liquid_tint(value, d->colour, opacity, coverage[i]);
            row[i] = (row[i] & ~d->keep_mask) | (value & d->keep_mask);
        }
    }
}

static void span(const LiquidDab* d, const uint8_t* coverage, int32_t count, int32_t h, int32_t v,
                 const uint32_t* under, uint32_t* row, const SpanFetch* fetch) {
    if (count < 1 || d->mode < 1 || d->mode > 3) return;
    pthread_once(&points_form_once, points_form_ask);
    switch (d->brush) {
#define LIQUID_SPAN_OF(brush)                                                                                  \
    case brush: span_runs(d, brush, coverage, count, h, v, under, row, fetch); return;
        LIQUID_SPAN_OF(kLiquidBulge)
        LIQUID_SPAN_OF(kLiquidDeepWell)
        LIQUID_SPAN_OF(kLiquidDiffuseMotion)
        LIQUID_SPAN_OF(kLiquidDiffusePull)
        LIQUID_SPAN_OF(kLiquidHorizontalCrease)
        LIQUID_SPAN_OF(kLiquidLeftTwirl)
        LIQUID_SPAN_OF(kLiquidLiquid)
        LIQUID_SPAN_OF(kLiquidPinch)
        LIQUID_SPAN_OF(kLiquidRightTwirl)
        LIQUID_SPAN_OF(kLiquidSimpleDiffuse)
        LIQUID_SPAN_OF(kLiquidVerticalCrease)
#undef LIQUID_SPAN_OF
    default: span_runs(d, d->brush, coverage, count, h, v, under, row, fetch); return;
    }
}

void liquid_span(const LiquidDab* d, const uint8_t* coverage, int32_t count, int32_t h, int32_t v,
                 const uint32_t* under, uint32_t* row, LiquidFetch fetch, void* fetch_context) {
    const SpanFetch f = {fetch, 0, fetch_context};
    span(d, coverage, count, h, v, under, row, &f);
}

void liquid_span_points(const LiquidDab* d, const uint8_t* coverage, int32_t count, int32_t h, int32_t v,
                        const uint32_t* under, uint32_t* row, LiquidFetchPoints fetch, void* fetch_context) {
    const SpanFetch f = {0, fetch, fetch_context};
    span(d, coverage, count, h, v, under, row, &f);
}
