// Glow lights the paint under the dab toward the current colour; overlay
// raises its contrast. Both weigh the new colour by the coverage, the
// opacity and the draw mode, and keep each pixel's top byte (glow on a
// layer whose transparency it paints moves that too). Integer
// arithmetic per pixel; the glow factor is worked out once per span.
#include "plugins/builtin/glow_kernels.h"

#include <pthread.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static int32_t clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }
static int32_t clamp_opacity(int32_t o) { return o < 0 ? 0 : (o > 65536 ? 65536 : o); }

// The per-channel subtractions for a light at an opacity.
typedef struct GlowLight {
    int32_t r, g, b;    // the light
    int32_t dr, dg, db; // what each channel loses before the light is added
} GlowLight;

static GlowLight glow_light(uint32_t light, int32_t opacity) {
    GlowLight l;
    l.r = (int32_t)((light >> 16) & 0xFF);
    l.g = (int32_t)((light >> 8) & 0xFF);
    l.b = (int32_t)(light & 0xFF);
    const int32_t s = l.r + l.g + l.b, d = 765 - s;
    const double k = d == 0 ? 0.0 : ((double)clamp_opacity(opacity) / 65536.0) * (double)s / (double)d;
    l.dr = (int32_t)((255 - l.r) * k);
    l.dg = (int32_t)((255 - l.g) * k);
    l.db = (int32_t)((255 - l.b) * k);
    return l;
}

static int32_t lowered(int32_t x, int32_t by) { return x - by > 0 ? x - by : 0; }
static int32_t overflow(int32_t x) { return x > 255 ? x - 255 : 0; }

static uint32_t lit(const GlowLight* l, uint32_t pixel) {
    const int32_t r1 = lowered((int32_t)((pixel >> 16) & 0xFF), l->dr) + l->r;
    const int32_t g1 = lowered((int32_t)((pixel >> 8) & 0xFF), l->dg) + l->g;
    const int32_t b1 = lowered((int32_t)(pixel & 0xFF), l->db) + l->b;
    const int32_t or_ = overflow(r1), og = overflow(g1), ob = overflow(b1);
    const int32_t r2 = clamp255(r1 + (og + ob + 1) / 2);
    const int32_t g2 = clamp255(g1 + (or_ + ob + 1) / 2);
    const int32_t b2 = clamp255(b1 + (or_ + og + 1) / 2);
    return ((uint32_t)r2 << 16) | ((uint32_t)g2 << 8) | (uint32_t)b2;
}

uint32_t glow_lit_colour(uint32_t pixel, uint32_t light, int32_t opacity) {
    const GlowLight l = glow_light(light, opacity);
    return lit(&l, pixel);
}

int32_t overlay_channel(int32_t x) {
    x = clamp255(x);
    return x < 128 ? (2 * x * x) / 255 : 255 - ((255 - x) * (511 - 2 * x)) / 255;
}

// Moves each channel of `pixel` toward `to` by weight/32768, the step
// rounded by `bias` then floored; the top byte is kept.
static uint32_t blend(uint32_t pixel, uint32_t to, int32_t weight, int32_t bias) {
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t x = (int32_t)((pixel >> shift) & 0xFF), y = (int32_t)((to >> shift) & 0xFF);
        const int32_t c = x + (((y - x) * weight + bias) >> 15); // arithmetic shift: the floor
        out |= (uint32_t)clamp255(c) << shift;
    }
    return out;
}

// The span's draw mode when it is one a brush paints in, else 0.
static int span_mode(const XqzVectorBrushMessage* span, const XqzBrushState* state) {
    if (span == 0 || state == 0 || span->count < 1 || span->dst == 0 || span->coverage == 0) return 0;
    const int mode = span->flags & kXqzDrawModeMask;
    return mode >= 1 && mode <= 3 ? mode : 0;
}

// The selection byte modes 2 and 3 weigh by.
static int32_t selection(int mode, uint32_t under) {
    const int32_t a = (int32_t)(under >> 24);
    return mode == 2 ? a : 255 - a;
}

uint32_t glow_layer_pixel(uint32_t pixel, uint32_t light_colour, int32_t opacity, int32_t weight) {
    return glow_layer_pixel_from(pixel, pixel, light_colour, opacity, weight);
}

uint32_t glow_layer_pixel_from(uint32_t pixel, uint32_t lit_from, uint32_t light_colour, int32_t opacity,
                               int32_t weight) {
    if (weight <= 0) return pixel;
    if (weight > 255) weight = 255;
    const int32_t T = (int32_t)(pixel >> 24), A = 255 - T;
    // The light falls on the paint as its own opacity shows it.
    const int32_t from_opacity = 255 - (int32_t)(lit_from >> 24);
    uint32_t shown = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        shown |= (uint32_t)((int64_t)((lit_from >> shift) & 0xFF) * from_opacity * 16512 / 4194304) << shift;
    const GlowLight l = glow_light(light_colour, opacity);
    const uint32_t X = lit(&l, shown);
    if (weight == 255 || A == 0) return (uint32_t)(255 - weight) << 24 | X;
    const int32_t A2 = A == 255 ? 255 : ((255 - weight) * A * 257) / 65536 + weight;
    const int32_t t = A == 255 ? weight * 257 : (weight * 65536) / A2;
    uint32_t out = (uint32_t)(255 - A2) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t x = (int32_t)((pixel >> shift) & 0xFF), y = (int32_t)((X >> shift) & 0xFF);
        const int64_t step = (int64_t)(y - x) * t;
        const int32_t q = (int32_t)(step >= 0 ? step / 65536 : -((-step + 65535) / 65536));
        out |= (uint32_t)clamp255(x + q) << shift;
    }
    return out;
}

// The weight of a covered pixel's move, out of 32768.
static int32_t glow_weight(int mode, int32_t cov, uint32_t under, const XqzBrushState* state) {
    return mode == 1 ? ((int32_t)state->opacity_16447 * cov + 64) / 128
                     : (int32_t)(((int64_t)state->opacity_516 * selection(mode, under) * cov + 512) / 1024);
}

#if defined(__SSE2__)
// Eight pixels lit and blended at once, each channel in a 16-bit lane, as
// lit() and blend() work them: a loss of more than 255 lowers a channel to 0
// as a loss of 256 does, so the losses fit the lanes; the blend's products
// are whole 32-bit ones. False, with nothing written, when a weight does not
// fit a lane (an opacity above its range): the caller then works the pixels
// one by one.
static int glow8(const GlowLight* light, uint32_t* dst, const uint32_t* from, const int32_t weight[8]) {
    for (int i = 0; i < 8; ++i)
        if (weight[i] < 0 || weight[i] > 32767) return 0;
    const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xFF), full = _mm_set1_epi16(255);
    const __m128i d_lo = _mm_loadu_si128((const __m128i*)dst), d_hi = _mm_loadu_si128((const __m128i*)(dst + 4));
    const __m128i f_lo = _mm_loadu_si128((const __m128i*)from), f_hi = _mm_loadu_si128((const __m128i*)(from + 4));
    const __m128i w = _mm_packs_epi32(_mm_setr_epi32(weight[0], weight[1], weight[2], weight[3]),
                                      _mm_setr_epi32(weight[4], weight[5], weight[6], weight[7]));
    const int32_t loss[3] = {light->db, light->dg, light->dr}, add[3] = {light->b, light->g, light->r};
    __m128i raised[3], over[3];
    for (int k = 0; k < 3; ++k) {
        const int shift = 8 * k;
        const __m128i c = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(f_lo, shift), byte),
                                          _mm_and_si128(_mm_srli_epi32(f_hi, shift), byte));
        const int32_t by = loss[k] < 0 ? 0 : (loss[k] > 256 ? 256 : loss[k]);
        const __m128i lowered = _mm_max_epi16(_mm_sub_epi16(c, _mm_set1_epi16((short)by)), zero);
        raised[k] = _mm_add_epi16(lowered, _mm_set1_epi16((short)add[k]));
        over[k] = _mm_max_epi16(_mm_sub_epi16(raised[k], full), zero);
    }
    __m128i out_lo = _mm_and_si128(d_lo, _mm_set1_epi32((int)0xFF000000u)), out_hi = _mm_and_si128(d_hi, _mm_set1_epi32((int)0xFF000000u));
    const __m128i one = _mm_set1_epi16(1);
    for (int k = 0; k < 3; ++k) {
        const int shift = 8 * k;
        // What the other two channels cannot hold, half of it rounded up.
        const __m128i spill = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(over[(k + 1) % 3], over[(k + 2) % 3]), one), 1);
        const __m128i y = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(raised[k], spill), zero), full);
        const __m128i x = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(d_lo, shift), byte),
                                          _mm_and_si128(_mm_srli_epi32(d_hi, shift), byte));
        const __m128i diff = _mm_sub_epi16(y, x);
        const __m128i low = _mm_mullo_epi16(diff, w), high = _mm_mulhi_epi16(diff, w);
        const __m128i bias = _mm_set1_epi32(16384);
        const __m128i step_lo = _mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(low, high), bias), 15);
        const __m128i step_hi = _mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(low, high), bias), 15);
        const __m128i step = _mm_packs_epi32(step_lo, step_hi); // each within -255..255
        const __m128i moved = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(x, step), zero), full);
        out_lo = _mm_or_si128(out_lo, _mm_slli_epi32(_mm_unpacklo_epi16(moved, zero), shift));
        out_hi = _mm_or_si128(out_hi, _mm_slli_epi32(_mm_unpackhi_epi16(moved, zero), shift));
    }
    _mm_storeu_si128((__m128i*)dst, out_lo);
    _mm_storeu_si128((__m128i*)(dst + 4), out_hi);
    return 1;
}
#endif

void glow_vector(XqzVectorBrushMessage* span, XqzBrushState* state) { glow_vector_from(span, state, 0); }

// Whether the eight coverage bytes from `coverage` on are all 0.
static int eight_uncovered(const void* coverage) {
    uint64_t eight;
    memcpy(&eight, coverage, sizeof eight);
    return eight == 0;
}

void glow_vector_from(XqzVectorBrushMessage* span, XqzBrushState* state, const uint32_t* lit_from) {
    const int mode = span_mode(span, state);
    if (mode == 0) return;
    const GlowLight light = glow_light(state->cur_color, state->opacity);
    const uint32_t* under = span->under ? span->under : span->dst;
    const int32_t count = (int16_t)span->count;
    if (state->write_mask) {
        // The layer's transparency is painted too: weights out of 255.
        const int32_t o = clamp_opacity(state->opacity);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t cov = span->coverage[i];
            if (cov == 0) continue;
            const int32_t weight = mode == 1 ? (int32_t)(((int64_t)o * cov) / 65536)
                                             : (int32_t)(((int64_t)state->opacity_516 * cov * selection(mode, under[i]) + 512) / 131072);
            span->dst[i] = glow_layer_pixel_from(span->dst[i], lit_from ? lit_from[i] : span->dst[i], state->cur_color,
                                                 state->opacity, weight);
        }
        return;
    }
    // Eight pixels at a time, the rest one by one: an uncovered pixel's
    // weight is 0, which leaves it as it is, and eight uncovered ones are
    // passed by.
    for (int32_t i = 0; i < count;) {
#if defined(__SSE2__)
        if (i + 8 <= count) {
            if (eight_uncovered(span->coverage + i)) {
                i += 8;
                continue;
            }
            int32_t weight[8];
            for (int j = 0; j < 8; ++j) weight[j] = glow_weight(mode, span->coverage[i + j], under[i + j], state);
            if (glow8(&light, span->dst + i, (lit_from ? lit_from : span->dst) + i, weight)) {
                i += 8;
                continue;
            }
        }
#endif
        const int32_t cov = span->coverage[i];
        if (cov != 0)
            span->dst[i] = blend(span->dst[i], lit(&light, lit_from ? lit_from[i] : span->dst[i]),
                                 glow_weight(mode, cov, under[i], state), 16384);
        ++i;
    }
}

// The overlay curve at every byte, worked out once: the span loops look a
// channel up instead of dividing for it.
static uint8_t overlay_table[256];
static pthread_once_t overlay_table_once = PTHREAD_ONCE_INIT;

static void overlay_table_fill(void) {
    for (int32_t x = 0; x < 256; ++x) overlay_table[x] = (uint8_t)overlay_channel(x);
}

static uint32_t overlay_pixel(uint32_t pixel) {
    return (pixel & 0xFF000000u) | ((uint32_t)overlay_table[(pixel >> 16) & 0xFF] << 16) |
           ((uint32_t)overlay_table[(pixel >> 8) & 0xFF] << 8) | (uint32_t)overlay_table[pixel & 0xFF];
}

static int32_t overlay_weight(int mode, int32_t cov, uint32_t under, const XqzBrushState* state, int32_t o) {
    return mode == 1 ? (int32_t)(((int64_t)o * cov) / 512)
                     : (int32_t)(((int64_t)state->opacity_516 * selection(mode, under) * cov + 256) / 1024);
}

#if defined(__SSE2__)
// Two pixels' channels moved toward their overlay colours: `x` and `y` hold
// the channels as 16-bit lanes, `w` each pixel's weight in its four lanes.
// The step (y - x) * w is taken whole from its low and high halves, then
// floored by the arithmetic shift as blend() does.
static __m128i overlay_pair(__m128i x, __m128i y, __m128i w) {
    const __m128i d = _mm_sub_epi16(y, x);
    const __m128i lo = _mm_mullo_epi16(d, w), hi = _mm_mulhi_epi16(d, w);
    const __m128i a = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 15);
    const __m128i b = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 15);
    return _mm_add_epi16(x, _mm_packs_epi32(a, b));
}

// Four pixels at `dst` moved toward their overlay colours `y` by the
// weights in the 16-bit lanes of `w4` (one lane a pixel, the low four).
static void overlay4(uint32_t* dst, __m128i y, __m128i w4) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_loadu_si128((const __m128i*)dst);
    const __m128i ww = _mm_unpacklo_epi16(w4, w4);
    const __m128i lo = overlay_pair(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi32(ww, ww));
    const __m128i hi = overlay_pair(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi32(ww, ww));
    _mm_storeu_si128((__m128i*)dst, _mm_packus_epi16(lo, hi));
}
#endif

void overlay_vector(XqzVectorBrushMessage* span, XqzBrushState* state) {
    const int mode = span_mode(span, state);
    if (mode == 0) return;
    pthread_once(&overlay_table_once, overlay_table_fill);
    const uint32_t* under = span->under ? span->under : span->dst;
    const int32_t o = clamp_opacity(state->opacity);
    const int32_t count = (int16_t)span->count;
    for (int32_t i = 0; i < count;) {
#if defined(__SSE2__)
        // Eight pixels at a time while every weight fits a signed 16-bit
        // lane (an uncovered pixel's weight is 0, which leaves it as it
        // is); eight uncovered ones are passed by.
        if (i + 8 <= count) {
            if (eight_uncovered(span->coverage + i)) {
                i += 8;
                continue;
            }
            int32_t weight[8], fits = 1;
            uint32_t y[8];
            for (int j = 0; j < 8; ++j) {
                weight[j] = overlay_weight(mode, span->coverage[i + j], under[i + j], state, o);
                fits &= weight[j] <= 32767;
                y[j] = overlay_pixel(span->dst[i + j]);
            }
            if (fits) {
                const __m128i w = _mm_packs_epi32(_mm_loadu_si128((const __m128i*)weight),
                                                  _mm_loadu_si128((const __m128i*)(weight + 4)));
                overlay4(span->dst + i, _mm_loadu_si128((const __m128i*)y), w);
                overlay4(span->dst + i + 4, _mm_loadu_si128((const __m128i*)(y + 4)), _mm_srli_si128(w, 8));
                i += 8;
                continue;
            }
        }
#endif
        const int32_t cov = span->coverage[i];
        if (cov != 0) {
            const uint32_t pixel = span->dst[i];
            span->dst[i] = blend(pixel, overlay_pixel(pixel), overlay_weight(mode, cov, under[i], state, o), 0);
        }
        ++i;
    }
}

void glow_stroke_vector(XqzVectorBrushMessage* span, XqzBrushState* state) {
    enum { kRun = 256 };
    uint32_t found[kRun];
    if (span == 0 || state == 0 || span->dst == 0) return;
    const int32_t count = (int16_t)span->count;
    for (int32_t first = 0; first < count; first += kRun) {
        const int32_t n = count - first < kRun ? count - first : kRun;
        glow_stroke_found(span, first, n, state, found);
        XqzVectorBrushMessage run = *span;
        run.count = n;
        run.dst = span->dst + first;
        if (run.coverage != 0) run.coverage = span->coverage + first;
        if (run.under != 0) run.under = span->under + first;
        if (run.grain != 0) run.grain = span->grain + first;
        run.h = span->h + first;
        glow_vector_from(&run, state, found);
    }
}
