// The masked kernels: the methods' forms for an 8-bit plane (a mask or a
// channel, or the transparency byte of a layer's pixels), one value per
// pixel at mask_step bytes from the next. They weigh coverage, grain,
// opacity and selection as the tile-pixel kernels do, on the single value
// whose target is the paint colour's lowest byte (255 for the eraser). The
// selection always comes from `sel`; there is no canvas test and no layer
// path.
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/blend_formulas.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

// The span's plane and what the kernels read per value.
struct plane_span {
    int mode;
    uint8_t* dst;
    ptrdiff_t step;
    const Brush::VectorBrushMessage* message;
    const Brush::brush_state_record* state;

    uint8_t& value(int i) const { return dst[ptrdiff_t(i) * step]; }
    // The selection factor (draw modes 2 and 3).
    uint32_t selection(int i) const {
        const uint32_t k = message->sel[i] >> 24;
        return mode == 3 ? 255 - k : k;
    }
    uint32_t grain_weight(int i) const {
        return blend_formula::grain_weight(uint32_t(state->grain), message->grain[i]);
    }
};

// v moved towards y by the 15-bit weight w, rounding to nearest and
// staying between v and y.
inline uint8_t move_towards(int32_t v, int32_t y, int32_t w) { return uint8_t(v + (((y - v) * w + 0x4000) >> 15)); }

// The subtractive mix: density (d x a) >> 16 added to value v.
inline uint8_t add_density(const Brush::brush_state_record& s, uint32_t d, uint32_t a, uint32_t v) {
    return s.dtab[((d * a) >> 16) + uint32_t(s.atab[v])];
}

// Runs `rule(span, i, m)` over every value whose coverage byte m is not 0;
// the rule writes the value or leaves it.
template <bool kTables, class Rule>
void plane_loop(Brush::VectorBrushMessage* message, Brush::brush_state_record* state, Rule rule) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    if (kTables && (state->atab == nullptr || state->dtab == nullptr)) return;
    const plane_span p{mode, static_cast<uint8_t*>(message->dst), ptrdiff_t(state->mask_step), message, state};
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = message->mask[i];
        if (m != 0) rule(p, i, m);
    }
}

// pen_mask's and mask_eraser's weight.
inline int32_t pen_weight(const plane_span& p, int i, uint32_t m) {
    const Brush::brush_state_record& s = *p.state;
    if (p.mode == 1) return int32_t((m * s.opacity_16447 + 64) >> 7);
    return int32_t((m * s.opacity_516 * p.selection(i) + 512) >> 10);
}

// The bandpass threshold T less the grain level L (or T alone).
inline int32_t band(const plane_span& p, int i, uint32_t m, bool with_grain) {
    const Brush::brush_state_record& s = *p.state;
    const uint32_t t = p.mode == 1 ? (m * s.grain_u16) >> 16 : (p.selection(i) * s.grain_257 * m) >> 16;
    return int32_t(t) - (with_grain ? int32_t(p.message->grain[i] >> 3) : 0);
}

// The grain threshold, or -1 when the value is skipped (no selection).
inline int32_t threshold(const plane_span& p, int i, uint32_t m) {
    const Brush::brush_state_record& s = *p.state;
    if (p.mode == 1) return int32_t((m * s.grain_u16) >> 13);
    const uint32_t sel = p.selection(i);
    if (sel == 0) return -1;
    return int32_t((uint32_t(s.grain_257) * m * sel) >> 13);
}

inline int32_t paint_value(const plane_span& p) { return int32_t(p.state->cur_color & 255); }

inline uint32_t paint_density(const Brush::brush_state_record& s) {
    return uint32_t(s.atab[s.cur_color & 255]);
}

} // namespace

void pen_mask(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        p.value(i) = move_towards(p.value(i), paint_value(p), pen_weight(p, i, m));
    });
}

void mask_eraser(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        p.value(i) = move_towards(p.value(i), 255, pen_weight(p, i, m));
    });
}

void flat_mask_overwrite(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t) {
        const Brush::brush_state_record& s = *p.state;
        const int32_t w = p.mode == 1 ? s.opacity_u16 >> 1 : int32_t((p.selection(i) * s.opacity_257) >> 1);
        p.value(i) = move_towards(p.value(i), paint_value(p), w);
    });
}

void grain_pen_opacity_mask(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const Brush::brush_state_record& s = *p.state;
        const uint32_t g = p.grain_weight(i);
        const int32_t w = p.mode == 1 ? int32_t((m * s.opacity_516 * g + 512) >> 10)
                                      : int32_t((m * s.opacity_257 * p.selection(i) * g) >> 17);
        p.value(i) = move_towards(p.value(i), paint_value(p), w);
    });
}

void grain_bandpass_opacity_mask(Brush::VectorBrushMessage* message,
                                 Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const int32_t d = band(p, i, m, true);
        if (d <= 0) return;
        const int32_t b = std::min(8 * d, 255);
        p.value(i) = move_towards(p.value(i), paint_value(p), (b * int32_t(p.state->opacity_257)) >> 1);
    });
}

void grain_threshold_overwrite_mask(Brush::VectorBrushMessage* message,
                                    Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const int32_t t = threshold(p, i, m);
        if (t < 0 || int32_t(p.message->grain[i]) > t) return;
        p.value(i) = uint8_t(paint_value(p));
    });
}

void pen_zbuf_mask(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<false>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const Brush::brush_state_record& s = *p.state;
        // An opacity above 1.0 would take the level past a byte: it is
        // held at 255 rather than wrapping to a low level.
        const int64_t level = p.mode == 1 ? (int64_t(s.opacity) * m) >> 16
                                          : int64_t((p.selection(i) * s.opacity_257 * m) >> 16);
        p.value(i) = uint8_t(std::max<int64_t>(p.value(i), std::clamp<int64_t>(level, 0, 255)));
    });
}

void pen_subtractive_mask(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    plane_loop<true>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const Brush::brush_state_record& s = *p.state;
        const uint32_t a = p.mode == 1 ? (m * s.opacity_u16 * 257u) >> 16 : (p.selection(i) * s.opacity_258 * m) >> 8;
        p.value(i) = add_density(s, paint_density(s), a, p.value(i));
    });
}

void grain_pen_subtractive_mask(Brush::VectorBrushMessage* message,
                                Brush::brush_state_record* state) {
    plane_loop<true>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const Brush::brush_state_record& s = *p.state;
        const uint32_t g = p.grain_weight(i);
        const uint32_t a = p.mode == 1 ? (s.opacity_258 * g * m) >> 8 : (m * s.opacity_257 * p.selection(i) * g) >> 16;
        p.value(i) = add_density(s, paint_density(s), a, p.value(i));
    });
}

void bandpass_subtractive_mask(Brush::VectorBrushMessage* message,
                               Brush::brush_state_record* state) {
    plane_loop<true>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const int32_t t = band(p, i, m, false);
        if (t <= 0) return;
        const Brush::brush_state_record& s = *p.state;
        const uint32_t a = uint32_t(std::min(8 * t, 255)) * s.opacity_257;
        p.value(i) = add_density(s, paint_density(s), a, p.value(i));
    });
}

void grain_bandpass_subtractive_mask(Brush::VectorBrushMessage* message,
                                     Brush::brush_state_record* state) {
    plane_loop<true>(message, state, [](const plane_span& p, int i, uint32_t m) {
        const int32_t d = band(p, i, m, true);
        if (d <= 0) return;
        const Brush::brush_state_record& s = *p.state;
        const uint32_t a = uint32_t(std::min(8 * d, 255)) * s.opacity_257;
        p.value(i) = add_density(s, paint_density(s), a, p.value(i));
    });
}

void grain_threshold_subtractive_mask(Brush::VectorBrushMessage* message,
                                      Brush::brush_state_record* state) {
    if (state->atab == nullptr) return;
    const uint32_t added = (paint_density(*state) * state->opacity_u16) >> 16;
    plane_loop<true>(message, state, [added](const plane_span& p, int i, uint32_t m) {
        const int32_t t = threshold(p, i, m);
        if (t < 0 || int32_t(p.message->grain[i]) > t) return;
        const Brush::brush_state_record& s = *p.state;
        p.value(i) = s.dtab[added + uint32_t(s.atab[p.value(i)])];
    });
}

} // namespace Zantiq::Orvella::Brush
