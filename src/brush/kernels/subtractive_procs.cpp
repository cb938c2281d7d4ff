// The subtractive kernels: paint goes on as pigment. Each colour channel of
// the destination is turned into an optical density (atab), the paint
// channel's density is added weighted by the amount a (16 bits, 65536 would
// be the whole density), and the sum is turned back into a channel value
// (dtab), so paint only darkens. On a layer, the coverage q (8 bits) makes
// the pixel less clear.
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/blend_formulas.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

struct subtractive_span {
    int mode;
    span_path path;
    uint32_t* dst;
    const uint8_t* mask;
    const uint8_t* grain;
    const uint32_t* sel;
    const short* atab;
    const uint8_t* dtab;
    uint32_t density[3]; // of the paint's red, green and blue
};

subtractive_span open_span(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s,
                           int mode) {
    subtractive_span k{mode,
                       choose_path(m, mode, s->transparent_target != 0),
                       static_cast<uint32_t*>(m->dst),
                       m->mask,
                       m->grain,
                       m->sel,
                       s->atab,
                       s->dtab,
                       {}};
    for (int ch = 0; ch < 3; ++ch) k.density[ch] = uint32_t(k.atab[(s->cur_color >> (16 - 8 * ch)) & 255]);
    return k;
}

uint32_t span_selection(const subtractive_span& k, int i) {
    return selection_factor(k.mode, k.path, k.dst[i], k.path == span_path::canvas ? 0 : k.sel[i]);
}

// Whether the span can be painted: a draw mode, and the colour-mix tables
// (a brush state whose tables were never installed paints nothing).
int subtractive_mode(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s) {
    return s->atab != nullptr && s->dtab != nullptr ? span_draw_mode(m) : 0;
}

// The channel value of density `added` over channel value x.
inline int32_t add_density(const subtractive_span& k, uint32_t added, int32_t x) {
    return k.dtab[added + uint32_t(k.atab[x])];
}

// Pixel i mixed with amount a and, on a layer, coverage q.
void mix_pixel(const subtractive_span& k, int i, uint32_t a, uint32_t q) {
    const uint32_t pixel = k.dst[i];
    if (k.path != span_path::layer) {
        uint32_t out = pixel & 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch) {
            const int shift = 16 - 8 * ch;
            out |= uint32_t(add_density(k, (k.density[ch] * a) >> 16, int32_t(pixel >> shift & 255))) << shift;
        }
        k.dst[i] = out;
        return;
    }
    if (q == 0) return;
    const open_layer_pixel p = open_layer(pixel, int32_t(q));
    k.dst[i] = close_layer(p.t_after, add_density(k, (k.density[0] * a) >> 16, p.r),
                           add_density(k, (k.density[1] * a) >> 16, p.g),
                           add_density(k, (k.density[2] * a) >> 16, p.b));
}

// Paints the span with `pixel(k, i, m)` for each covered pixel i (coverage
// m); nothing without a draw mode or the colour-mix tables.
template <class Pixel>
void each_subtractive_pixel(Brush::VectorBrushMessage* message, Brush::brush_state_record* state,
                            Pixel pixel) {
    const int mode = subtractive_mode(message, state);
    if (mode == 0) return;
    const subtractive_span k = open_span(message, state, mode);
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = k.mask[i];
        if (m == 0) continue;
        pixel(k, i, m);
    }
}

// The two bandpass kernels: a band of grain levels below the dab's
// threshold, 8 steps per level, full from 32 levels above the grain.
void bandpass_span(Brush::VectorBrushMessage* message, Brush::brush_state_record* state,
                   bool with_grain) {
    each_subtractive_pixel(
        message, state, [state, with_grain](const subtractive_span& k, int i, uint32_t m) {
            const Brush::brush_state_record& s = *state;
            const uint32_t threshold =
                k.mode == 1 ? (uint32_t(s.grain_u16) * m) >> 16
                            : (uint32_t(s.grain_257) * span_selection(k, i) * m) >> 16;
            const int32_t level = with_grain ? k.grain[i] >> 3 : 0;
            const int32_t d = int32_t(threshold) - level;
            if (d <= 0) return;
            const uint32_t a = uint32_t(std::min(8 * d, 255)) * s.opacity_257;
            mix_pixel(k, i, a, a >> 8);
        });
}

} // namespace

void pen_subtractive(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    each_subtractive_pixel(message, state, [state](const subtractive_span& k, int i, uint32_t m) {
        const Brush::brush_state_record& s = *state;
        if (k.mode == 1) {
            const uint32_t x = m * s.opacity_u16 * 257u;
            mix_pixel(k, i, x >> 16, x >> 24);
        } else {
            const uint32_t x = m * s.opacity_258 * span_selection(k, i);
            mix_pixel(k, i, x >> 8, x >> 16);
        }
    });
}

void grain_pen_subtractive(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    each_subtractive_pixel(message, state, [state](const subtractive_span& k, int i, uint32_t m) {
        const Brush::brush_state_record& s = *state;
        const uint32_t g = blend_formula::grain_weight(uint32_t(s.grain), k.grain[i]);
        if (k.mode == 1) {
            const uint32_t x = s.opacity_258 * g * m;
            mix_pixel(k, i, x >> 8, x >> 16);
        } else {
            const uint32_t x = span_selection(k, i) * s.opacity_257 * g * m;
            mix_pixel(k, i, x >> 16, x >> 24);
        }
    });
}

void grain_bandpass_subtractive(Brush::VectorBrushMessage* message,
                                Brush::brush_state_record* state) {
    bandpass_span(message, state, true);
}

void bandpass_subtractive(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    bandpass_span(message, state, false);
}

void grain_threshold_subtractive(Brush::VectorBrushMessage* message,
                                 Brush::brush_state_record* state) {
    const int mode = subtractive_mode(message, state);
    if (mode == 0) return;
    const subtractive_span k = open_span(message, state, mode);
    const Brush::brush_state_record& s = *state;
    uint32_t added[3];
    for (int ch = 0; ch < 3; ++ch) added[ch] = (k.density[ch] * s.opacity_u16) >> 16;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = k.mask[i];
        if (m == 0) continue;
        uint32_t threshold;
        if (mode == 1) {
            threshold = (m * s.grain_u16) >> 13;
        } else {
            const uint32_t sel = span_selection(k, i);
            if (sel == 0) continue;
            threshold = (m * s.grain_257 * sel) >> 13;
        }
        if (k.grain[i] > threshold) continue;
        const uint32_t pixel = k.dst[i];
        const int32_t t = int32_t(pixel >> 24);
        int32_t ch[3] = {int32_t(pixel >> 16 & 255), int32_t(pixel >> 8 & 255), int32_t(pixel & 255)};
        // On a layer the pixel becomes opaque: its colours are taken over
        // white first.
        const bool layer = k.path == span_path::layer;
        if (layer && t != 0)
            for (int32_t& x : ch) x = over_white(x, t);
        for (int j = 0; j < 3; ++j) ch[j] = add_density(k, added[j], ch[j]);
        k.dst[i] = (layer ? 0u : pixel & 0xFF000000u) | uint32_t(ch[0]) << 16 | uint32_t(ch[1]) << 8 | uint32_t(ch[2]);
    }
}

} // namespace Zantiq::Orvella::Brush
