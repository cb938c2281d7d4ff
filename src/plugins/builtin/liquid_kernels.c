// The liquid brushes' distortion. Each rewritten pixel takes the picture's
// value at a sample point that depends on the brush: toward or away from the
// dab centre, around it, back along the stroke, or at random nearby.
#include "plugins/builtin/liquid_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

// centre + (p - centre) x scale / 65536
static int32_t scaled_about(int32_t centre, int32_t p, double scale) {
    return centre + trunc32((double)(p - centre) * scale / 65536.0);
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
        *sx = x + trunc32((double)(x - cx) * (65536.0 - k) / 65536.0);
        *sy = y + trunc32((double)(y - cy) * (65536.0 - k) / 65536.0);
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
        *sx = x - trunc32((double)k * (double)(y - cy) / 65536.0);
        *sy = y + trunc32((double)k * (double)(x - cx) / 65536.0);
        return;
    case kLiquidRightTwirl:
        *sx = x + trunc32((double)k * (double)(y - cy) / 65536.0);
        *sy = y - trunc32((double)k * (double)(x - cx) / 65536.0);
        return;
    case kLiquidPinch: {
        // The shift along the drag comes from the coverage alone, the
        // magnification from the strength.
        const double h = (double)m * 257.0;
        *sx = cx - trunc32(dx * h / 65536.0) + trunc32((double)(x - cx) * ((65536.0 + k) / 65536.0));
        *sy = cy - trunc32(dy * h / 65536.0) + trunc32((double)(y - cy) * ((65536.0 + k) / 65536.0));
        return;
    }
    case kLiquidDiffuseMotion:
    case kLiquidDiffusePull: {
        const int32_t t = brush == kLiquidDiffuseMotion
                              ? trunc32((double)k * (2.0 * (double)r1 - 65536.0) / 65536.0)
                              : -trunc32((double)r1 * (double)k / 65536.0);
        *sx = x + trunc32(dx * t / 65536.0);
        *sy = y + trunc32(dy * t / 65536.0);
        return;
    }
    case kLiquidSimpleDiffuse: {
        const int32_t ox = trunc32((double)d->radius * ((double)r1 - 32768.0) / 65536.0);
        const int32_t oy = trunc32((double)d->radius * ((double)r2 - 32768.0) / 65536.0);
        *sx = x + trunc32((double)ox * k / 65536.0);
        *sy = y + trunc32((double)oy * k / 65536.0);
        return;
    }
    case kLiquidLiquid: {
        const double w = (double)liquid_weight(d->mode, m, a);
        *sx = x - trunc32(dx * w / 65536.0);
        *sy = y - trunc32(dy * w / 65536.0);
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
static LIQUID_INLINE int32_t run_points(const LiquidDab* d, int32_t brush, const uint8_t* coverage, int32_t first,
                                        int32_t count, int32_t h, int32_t v, const uint32_t* under, int32_t opacity,
                                        uint32_t dab_hash, uint8_t* at, int32_t* xs, int32_t* ys) {
    const int32_t y = v * 65536 + 32768;
    const int diffuse = brush == kLiquidDiffuseMotion || brush == kLiquidDiffusePull || brush == kLiquidSimpleDiffuse;
    int32_t n = 0;
    for (int32_t j = 0; j < count; ++j) {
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
        const int32_t n = run_points(d, brush, coverage, first, length, h, v, under, opacity, dab_hash, at, xs, ys);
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
