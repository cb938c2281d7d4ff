// Glow lights the paint under the dab toward the current colour; overlay
// raises its contrast. Both weigh the new colour by the coverage, the
// opacity and the draw mode, and keep each pixel's top byte (glow on a
// layer whose transparency it paints moves that too). Integer
// arithmetic per pixel; the glow factor is worked out once per span.
#include "plugins/builtin/glow_kernels.h"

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

void glow_vector(XqzVectorBrushMessage* span, XqzBrushState* state) { glow_vector_from(span, state, 0); }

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
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cov = span->coverage[i];
        if (cov == 0) continue;
        const int32_t weight = mode == 1 ? ((int32_t)state->opacity_16447 * cov + 64) / 128
                                         : (int32_t)(((int64_t)state->opacity_516 * selection(mode, under[i]) * cov + 512) / 1024);
        span->dst[i] = blend(span->dst[i], lit(&light, lit_from ? lit_from[i] : span->dst[i]), weight, 16384);
    }
}

void overlay_vector(XqzVectorBrushMessage* span, XqzBrushState* state) {
    const int mode = span_mode(span, state);
    if (mode == 0) return;
    const uint32_t* under = span->under ? span->under : span->dst;
    const int32_t o = clamp_opacity(state->opacity);
    const int32_t count = (int16_t)span->count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cov = span->coverage[i];
        if (cov == 0) continue;
        const int32_t weight = mode == 1 ? (int32_t)(((int64_t)o * cov) / 512)
                                         : (int32_t)(((int64_t)state->opacity_516 * selection(mode, under[i]) * cov + 256) / 1024);
        const uint32_t pixel = span->dst[i];
        const uint32_t y = ((uint32_t)overlay_channel((int32_t)((pixel >> 16) & 0xFF)) << 16) |
                           ((uint32_t)overlay_channel((int32_t)((pixel >> 8) & 0xFF)) << 8) |
                           (uint32_t)overlay_channel((int32_t)(pixel & 0xFF));
        span->dst[i] = blend(pixel, y, weight, 0);
    }
}
