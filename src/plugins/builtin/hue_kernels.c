// The hue brushes recolour the paint under the dab: each covered pixel goes
// to 8-bit hue, saturation and value, one or two of them move toward a
// target by a weight from the coverage and the opacity, and the pixel comes
// back with its top byte kept. Integer arithmetic only.
#include "plugins/builtin/hue_kernels.h"

HueBrushHsv hue_brush_rgb_to_hsv(uint32_t pixel) {
    const int32_t r = (int32_t)((pixel >> 16) & 0xFF), g = (int32_t)((pixel >> 8) & 0xFF),
                  b = (int32_t)(pixel & 0xFF);
    HueBrushHsv c = {0, 0, 0};
    int32_t v = r > g ? r : g, m = r < g ? r : g;
    if (b > v) v = b;
    if (b < m) m = b;
    c.v = v;
    if (v == 0) return c;
    const int32_t d = v - m;
    c.s = 255 * d / v;
    if (c.s == 0) return c;
    int32_t h6;
    if (r == v)
        h6 = 255 * (g - b) / d;
    else if (g == v)
        h6 = 255 * (b - r) / d + 510;
    else
        h6 = 255 * (r - g) / d + 1020;
    if (h6 < 0) h6 += 1530;
    c.h = (h6 + 3) / 6;
    return c;
}

uint32_t hue_brush_hsv_to_rgb(HueBrushHsv c) {
    const uint32_t v = (uint32_t)c.v, s = (uint32_t)c.s;
    if (s == 0) return (v << 16) | (v << 8) | v;
    uint32_t t = 6u * (uint32_t)c.h;
    if (t >= 1530) t -= 1530;
    const uint32_t sector = t / 255, f = t - 255 * sector;
    const uint32_t p = (255 - s) * v / 255;
    const uint32_t q = (255 - s * f / 255) * v / 255;
    const uint32_t u = (255 - s * (255 - f) / 255) * v / 255;
    uint32_t r, g, b;
    switch (sector) {
    case 0: r = v, g = u, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = u; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = u, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return (r << 16) | (g << 8) | b;
}

// floor(w * d / 65536) for a signed d.
static int32_t weighted(uint32_t w, int32_t d) {
    const int64_t product = (int64_t)w * d;
    return (int32_t)(product >> 16); // arithmetic shift: the floor
}

static int32_t clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// The short way round from h to the target hue, -127 to 128.
static int32_t hue_turn(int32_t target, int32_t h) {
    int32_t d = target - h;
    if (d <= -128)
        d += 256;
    else if (d > 128)
        d -= 256;
    return d;
}

// The amounts a setting byte (the top eight bits of a clamped 16.16 value)
// gives: t = n - 128.
static int32_t setting_offset(uint16_t clamped) { return (int32_t)(clamped >> 8) - 128; }

typedef struct HueRule {
    int kind;
    int32_t target_h, target_s; // from the current colour
    int32_t hue_shift;          // brush 2
    int32_t sat_amount, val_amount;
} HueRule;

enum { kHue = 1, kHueAdd, kHueSat, kSatAdd, kValAdd, kValAddSatSub };

static HueBrushHsv apply(const HueRule* rule, HueBrushHsv c, uint32_t w) {
    switch (rule->kind) {
    case kHue: c.h = (c.h + weighted(w, hue_turn(rule->target_h, c.h))) & 0xFF; break;
    case kHueAdd: c.h = (c.h + weighted(w, rule->hue_shift)) & 0xFF; break;
    case kHueSat:
        c.s += weighted(w, rule->target_s - c.s);
        c.h = (c.h + weighted(w, hue_turn(rule->target_h, c.h))) & 0xFF;
        break;
    case kSatAdd: c.s += weighted(w, clamp255(c.s + rule->sat_amount) - c.s); break;
    case kValAdd: c.v += weighted(w, clamp255(c.v + rule->val_amount) - c.v); break;
    default:
        c.s += weighted(w, clamp255(c.s - rule->sat_amount) - c.s);
        c.v += weighted(w, clamp255(c.v + rule->val_amount) - c.v);
        break;
    }
    return c;
}

static void recolour(const HueRule* rule, XqzVectorBrushMessage* span, const XqzBrushState* state) {
    const int mode = span->flags & kXqzDrawModeMask;
    if (mode < 1 || mode > 3 || span->count < 1 || span->dst == 0 || span->coverage == 0) return;
    const int32_t count = (int16_t)span->count;
    const uint32_t* under = span->under ? span->under : span->dst;
    const uint32_t o = state->opacity < 0 ? 0u : (uint32_t)(state->opacity > 65536 ? 65536 : state->opacity);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t cov = span->coverage[i];
        if (cov == 0) continue;
        const uint32_t a = under[i] >> 24;
        uint32_t w;
        if (mode == 1)
            w = cov * o / 256;
        else if (mode == 2)
            w = (uint32_t)((uint64_t)a * o * cov / 65536);
        else
            w = (uint32_t)(((uint64_t)255 * o - (uint64_t)a * o) * cov / 65536);
        const uint32_t pixel = span->dst[i];
        const HueBrushHsv c = apply(rule, hue_brush_rgb_to_hsv(pixel), w);
        span->dst[i] = (pixel & 0xFF000000u) | hue_brush_hsv_to_rgb(c);
    }
}

static HueRule rule_of(int kind, const XqzBrushState* state) {
    HueRule rule = {kind, 0, 0, 0, 0, 0};
    const HueBrushHsv target = hue_brush_rgb_to_hsv(state->cur_color);
    rule.target_h = target.h;
    rule.target_s = target.s;
    const int32_t t_opacity = setting_offset(state->opacity_u16);
    switch (kind) {
    case kHueAdd: {
        // The shift modulo 256, wrapped the short way round.
        rule.hue_shift = hue_turn(t_opacity / 4 & 0xFF, 0);
        break;
    }
    case kSatAdd: rule.sat_amount = setting_offset(state->grain_u16) / 8; break;
    case kValAdd: rule.val_amount = t_opacity / 8; break;
    case kValAddSatSub: {
        const int32_t e = t_opacity < 0 ? t_opacity + 7 : t_opacity;
        rule.sat_amount = e >> 3;
        rule.val_amount = e >> 4;
        break;
    }
    default: break;
    }
    return rule;
}

#define HUE_BRUSH_PROC(name, kind)                                              \
    void name(XqzVectorBrushMessage* span, XqzBrushState* state) {             \
        if (span == 0 || state == 0) return;                                   \
        const HueRule rule = rule_of(kind, state);                             \
        recolour(&rule, span, state);                                          \
    }

HUE_BRUSH_PROC(hue_vector, kHue)
HUE_BRUSH_PROC(hue_add_vector, kHueAdd)
HUE_BRUSH_PROC(hue_sat_vector, kHueSat)
HUE_BRUSH_PROC(sat_add_vector, kSatAdd)
HUE_BRUSH_PROC(val_add_vector, kValAdd)
HUE_BRUSH_PROC(val_add_sat_sub_vector, kValAddSatSub)
