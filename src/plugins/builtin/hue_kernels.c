// The hue brushes recolour the paint under the dab: each covered pixel goes
// to 8-bit hue, saturation and value, one or two of them move toward a
// target by a weight from the coverage and the opacity, and the pixel comes
// back with its top byte kept. Integer arithmetic only.
#include "plugins/builtin/hue_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

static HueBrushHsv apply(int kind, const HueRule* rule, HueBrushHsv c, uint32_t w) {
    switch (kind) {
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

// The weight of one pixel's move, 0 to 65280, from its coverage and, in the
// modes 2 and 3, the selection in the top byte of the pixel under it.
static uint32_t pixel_weight(int mode, uint32_t cov, uint32_t under, uint32_t o) {
    const uint32_t a = under >> 24;
    if (mode == 1) return cov * o / 256;
    if (mode == 2) return (uint32_t)((uint64_t)a * o * cov / 65536);
    return (uint32_t)(((uint64_t)255 * o - (uint64_t)a * o) * cov / 65536);
}

#if defined(__SSE2__)
// Eight pixels at once, each channel and each of hue, saturation and value
// in a 16-bit lane, with the same integers the scalar conversions compute:
// every product below stays under 65536, x / 255 is the high half of
// x * 0x8081 shifted right by 7, x / 6 the high half of x * 43691 shifted
// right by 2, and the two divisions of the conversion to hue and saturation
// are single-precision quotients truncated, exact for these operands (a
// quotient under 256 that is not whole lies at least 1/255 from an integer).
typedef struct Lanes {
    __m128i h, s, v;
} Lanes;

static __m128i select16(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The eight 16-bit numerators over the eight denominators (each at least 1), truncated.
static __m128i quotient8(__m128i numerator, __m128i denominator, int32_t scale) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i n_sign = _mm_cmpgt_epi16(zero, numerator);
    const __m128 f = _mm_set1_ps((float)scale);
    const __m128 n_lo = _mm_mul_ps(f, _mm_cvtepi32_ps(_mm_unpacklo_epi16(numerator, n_sign)));
    const __m128 n_hi = _mm_mul_ps(f, _mm_cvtepi32_ps(_mm_unpackhi_epi16(numerator, n_sign)));
    const __m128 d_lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(denominator, zero));
    const __m128 d_hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(denominator, zero));
    return _mm_packs_epi32(_mm_cvttps_epi32(_mm_div_ps(n_lo, d_lo)), _mm_cvttps_epi32(_mm_div_ps(n_hi, d_hi)));
}

static __m128i div255_8(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16((short)0x8081)), 7); }

// floor(w * d / 65536) for weights w up to 65280 and |d| up to 255.
static __m128i weighted8(__m128i w, __m128i d) {
    const __m128i negative = _mm_cmpgt_epi16(_mm_setzero_si128(), d);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(d, negative), negative);
    const __m128i high = _mm_mulhi_epu16(w, magnitude), low = _mm_mullo_epi16(w, magnitude);
    // Below zero the floor is one further down unless the product is whole.
    const __m128i inexact = _mm_andnot_si128(_mm_cmpeq_epi16(low, _mm_setzero_si128()), _mm_set1_epi16(1));
    const __m128i down = _mm_sub_epi16(_mm_setzero_si128(), _mm_add_epi16(high, inexact));
    return select16(negative, down, high);
}

static __m128i clamp255_8(__m128i x) {
    return _mm_min_epi16(_mm_max_epi16(x, _mm_setzero_si128()), _mm_set1_epi16(255));
}

static __m128i hue_turn8(__m128i target, __m128i h) {
    __m128i d = _mm_sub_epi16(target, h);
    d = _mm_add_epi16(d, _mm_and_si128(_mm_cmpgt_epi16(_mm_set1_epi16(-127), d), _mm_set1_epi16(256)));
    return _mm_sub_epi16(d, _mm_and_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(128)), _mm_set1_epi16(256)));
}

static Lanes to_hsv8(__m128i r, __m128i g, __m128i b) {
    const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    const __m128i v = _mm_max_epi16(_mm_max_epi16(r, g), b), m = _mm_min_epi16(_mm_min_epi16(r, g), b);
    const __m128i d = _mm_sub_epi16(v, m);
    const __m128i grey = _mm_cmpeq_epi16(d, zero);
    Lanes c;
    c.v = v;
    c.s = quotient8(d, _mm_max_epi16(v, one), 255);
    const __m128i red_top = _mm_cmpeq_epi16(r, v), green_top = _mm_andnot_si128(red_top, _mm_cmpeq_epi16(g, v));
    const __m128i turn = select16(red_top, _mm_sub_epi16(g, b), select16(green_top, _mm_sub_epi16(b, r), _mm_sub_epi16(r, g)));
    const __m128i base = select16(red_top, zero, select16(green_top, _mm_set1_epi16(510), _mm_set1_epi16(1020)));
    __m128i h6 = _mm_add_epi16(quotient8(turn, _mm_max_epi16(d, one), 255), base);
    h6 = _mm_add_epi16(h6, _mm_and_si128(_mm_cmpgt_epi16(zero, h6), _mm_set1_epi16(1530)));
    const __m128i h = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(h6, _mm_set1_epi16(3)), _mm_set1_epi16((short)43691)), 2);
    c.h = _mm_andnot_si128(grey, h);
    return c;
}

static Lanes apply8(int kind, const HueRule* rule, Lanes c, __m128i w) {
    const __m128i target_h = _mm_set1_epi16((short)rule->target_h), mask = _mm_set1_epi16(0xFF);
    switch (kind) {
    case kHue: c.h = _mm_and_si128(_mm_add_epi16(c.h, weighted8(w, hue_turn8(target_h, c.h))), mask); break;
    case kHueAdd: c.h = _mm_and_si128(_mm_add_epi16(c.h, weighted8(w, _mm_set1_epi16((short)rule->hue_shift))), mask); break;
    case kHueSat:
        c.s = _mm_add_epi16(c.s, weighted8(w, _mm_sub_epi16(_mm_set1_epi16((short)rule->target_s), c.s)));
        c.h = _mm_and_si128(_mm_add_epi16(c.h, weighted8(w, hue_turn8(target_h, c.h))), mask);
        break;
    case kSatAdd: {
        const __m128i to = clamp255_8(_mm_add_epi16(c.s, _mm_set1_epi16((short)rule->sat_amount)));
        c.s = _mm_add_epi16(c.s, weighted8(w, _mm_sub_epi16(to, c.s)));
        break;
    }
    case kValAdd: {
        const __m128i to = clamp255_8(_mm_add_epi16(c.v, _mm_set1_epi16((short)rule->val_amount)));
        c.v = _mm_add_epi16(c.v, weighted8(w, _mm_sub_epi16(to, c.v)));
        break;
    }
    default: {
        const __m128i s_to = clamp255_8(_mm_sub_epi16(c.s, _mm_set1_epi16((short)rule->sat_amount)));
        const __m128i v_to = clamp255_8(_mm_add_epi16(c.v, _mm_set1_epi16((short)rule->val_amount)));
        c.s = _mm_add_epi16(c.s, weighted8(w, _mm_sub_epi16(s_to, c.s)));
        c.v = _mm_add_epi16(c.v, weighted8(w, _mm_sub_epi16(v_to, c.v)));
        break;
    }
    }
    return c;
}

// Red, green and blue of the triple, in 16-bit lanes.
static void to_rgb8(Lanes c, __m128i* r, __m128i* g, __m128i* b) {
    const __m128i full = _mm_set1_epi16(255);
    __m128i t = _mm_mullo_epi16(c.h, _mm_set1_epi16(6));
    t = _mm_sub_epi16(t, _mm_and_si128(_mm_cmpgt_epi16(t, _mm_set1_epi16(1529)), _mm_set1_epi16(1530)));
    const __m128i sector = div255_8(t), f = _mm_sub_epi16(t, _mm_mullo_epi16(sector, full));
    const __m128i p = div255_8(_mm_mullo_epi16(_mm_sub_epi16(full, c.s), c.v));
    const __m128i q = div255_8(_mm_mullo_epi16(_mm_sub_epi16(full, div255_8(_mm_mullo_epi16(c.s, f))), c.v));
    const __m128i u =
        div255_8(_mm_mullo_epi16(_mm_sub_epi16(full, div255_8(_mm_mullo_epi16(c.s, _mm_sub_epi16(full, f)))), c.v));
    const __m128i s0 = _mm_cmpeq_epi16(sector, _mm_setzero_si128()), s1 = _mm_cmpeq_epi16(sector, _mm_set1_epi16(1));
    const __m128i s2 = _mm_cmpeq_epi16(sector, _mm_set1_epi16(2)), s3 = _mm_cmpeq_epi16(sector, _mm_set1_epi16(3));
    const __m128i s4 = _mm_cmpeq_epi16(sector, _mm_set1_epi16(4)), s5 = _mm_cmpeq_epi16(sector, _mm_set1_epi16(5));
    *r = select16(_mm_or_si128(s0, s5), c.v, select16(s1, q, select16(s4, u, p)));
    *g = select16(_mm_or_si128(s1, s2), c.v, select16(s0, u, select16(s3, q, p)));
    *b = select16(_mm_or_si128(s3, s4), c.v, select16(s2, u, select16(s5, q, p)));
}

// The channel at `shift` of the eight pixels, in 16-bit lanes.
static __m128i channel8(__m128i lo, __m128i hi, int shift) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byte), _mm_and_si128(_mm_srli_epi32(hi, shift), byte));
}

static void recolour8(int kind, const HueRule* rule, uint32_t* dst, const uint8_t* coverage, const uint32_t* under,
                      int mode, uint32_t o) {
    uint16_t weights[8];
    for (int i = 0; i < 8; ++i) weights[i] = (uint16_t)pixel_weight(mode, coverage[i], under[i], o);
    const __m128i lo = _mm_loadu_si128((const __m128i*)dst), hi = _mm_loadu_si128((const __m128i*)(dst + 4));
    const __m128i w = _mm_loadu_si128((const __m128i*)weights);
    const Lanes c = apply8(kind, rule, to_hsv8(channel8(lo, hi, 16), channel8(lo, hi, 8), channel8(lo, hi, 0)), w);
    __m128i r, g, b;
    to_rgb8(c, &r, &g, &b);
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32((int)0xFF000000u);
    const __m128i rgb_lo = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_unpacklo_epi16(r, zero), 16),
                                                     _mm_slli_epi32(_mm_unpacklo_epi16(g, zero), 8)),
                                        _mm_unpacklo_epi16(b, zero));
    const __m128i rgb_hi = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_unpackhi_epi16(r, zero), 16),
                                                     _mm_slli_epi32(_mm_unpackhi_epi16(g, zero), 8)),
                                        _mm_unpackhi_epi16(b, zero));
    uint32_t covered[8];
    for (int i = 0; i < 8; ++i) covered[i] = coverage[i] == 0 ? 0u : 0xFFFFFFFFu;
    const __m128i keep_lo = _mm_loadu_si128((const __m128i*)covered), keep_hi = _mm_loadu_si128((const __m128i*)(covered + 4));
    const __m128i out_lo = _mm_or_si128(_mm_and_si128(lo, top), rgb_lo), out_hi = _mm_or_si128(_mm_and_si128(hi, top), rgb_hi);
    _mm_storeu_si128((__m128i*)dst, _mm_or_si128(_mm_and_si128(keep_lo, out_lo), _mm_andnot_si128(keep_lo, lo)));
    _mm_storeu_si128((__m128i*)(dst + 4), _mm_or_si128(_mm_and_si128(keep_hi, out_hi), _mm_andnot_si128(keep_hi, hi)));
}
#endif

// Every covered pixel of the span recoloured by the rule of `kind` (a
// constant where each procedure inlines this, so the rule's switch folds
// away); with SSE2, eight pixels at a time, the last few one by one.
static inline void recolour(int kind, const HueRule* rule, XqzVectorBrushMessage* span, const XqzBrushState* state) {
    const int mode = span->flags & kXqzDrawModeMask;
    if (mode < 1 || mode > 3 || span->count < 1 || span->dst == 0 || span->coverage == 0) return;
    const int32_t count = (int16_t)span->count;
    const uint32_t* under = span->under ? span->under : span->dst;
    const uint32_t o = state->opacity < 0 ? 0u : (uint32_t)(state->opacity > 65536 ? 65536 : state->opacity);
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) recolour8(kind, rule, span->dst + i, span->coverage + i, under + i, mode, o);
#endif
    for (; i < count; ++i) {
        const uint32_t cov = span->coverage[i];
        if (cov == 0) continue;
        const uint32_t w = pixel_weight(mode, cov, under[i], o);
        const uint32_t pixel = span->dst[i];
        const HueBrushHsv c = apply(kind, rule, hue_brush_rgb_to_hsv(pixel), w);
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
        recolour(kind, &rule, span, state);                                    \
    }

HUE_BRUSH_PROC(hue_vector, kHue)
HUE_BRUSH_PROC(hue_add_vector, kHueAdd)
HUE_BRUSH_PROC(hue_sat_vector, kHueSat)
HUE_BRUSH_PROC(sat_add_vector, kSatAdd)
HUE_BRUSH_PROC(val_add_vector, kValAdd)
HUE_BRUSH_PROC(val_add_sat_sub_vector, kValAddSatSub)
