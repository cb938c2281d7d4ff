// The eraser, colourise, density and marker kernels, integer arithmetic
// throughout:
// - pen_eraser moves the colour toward the paper colour;
// - mask_colorize toward the mask-table colour the pixel's own top byte
//   picks, grain_colorize toward the one the paper grain picks (on a layer
//   it also covers clear pixels);
// - pen_remove_density and pen_increase_density scale each channel's
//   optical density (atab, dtab) down or up to twice;
// - grain_marker_opacity writes the paint at a strength from coverage,
//   opacity and grain into digital wet cells, wherever the result is at
//   least as dark (by channel average, kept in the cell's top byte) as what
//   the cell holds.
// The lerp of a channel x toward t with 15-bit weight v is
// x + (((t - x) v + 16384) >> 15).
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/blend_formulas.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

struct tone_span {
    int mode;
    bool canvas; // draw modes 2 and 3 on the canvas: the selection is the pixel's own top byte
    uint32_t* dst;
    const uint8_t* mask;
    const uint8_t* grain;
    const uint32_t* sel;
    const Brush::brush_state_record* state;
};

tone_span open_tone_span(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s,
                         int mode) {
    return {mode, mode != 1 && painting_canvas(m), static_cast<uint32_t*>(m->dst), m->mask, m->grain, m->sel, s};
}

// The selection byte of pixel i: its own top byte on the canvas, the sel
// row's elsewhere.
inline uint32_t selection_byte(const tone_span& k, int i) {
    return (k.canvas ? k.dst[i] : k.sel[i]) >> 24;
}

// The 15-bit lerp weight of coverage cv at selection byte sel.
inline int32_t lerp_weight(const tone_span& k, uint32_t cv, uint32_t sel) {
    const Brush::brush_state_record& s = *k.state;
    if (k.mode == 1) return int32_t((s.opacity_16447 * cv + 64) >> 7);
    const uint32_t f = k.mode == 2 ? sel : 255 - sel;
    return int32_t((s.opacity_516 * cv * f + 512) >> 10);
}

inline uint32_t lerp_pixel(uint32_t pixel, uint32_t target, int32_t v) {
    return (pixel & 0xFF000000u) | blend_rgb(pixel, target, v, 0x4000);
}

const uint32_t* mask_table_of(const Brush::brush_state_record* s) {
    return static_cast<const uint32_t*>(s->mask_table);
}

// The density kernels' mode: a draw mode and the colour-mix tables.
int density_mode(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s) {
    return s->atab != nullptr && s->dtab != nullptr ? span_draw_mode(m) : 0;
}

// Each channel x of `pixel` replaced by map(x); the top byte kept.
template <class Map>
inline uint32_t map_channels(uint32_t pixel, Map map) {
    return (pixel & 0xFF000000u) | uint32_t(map(pixel >> 16 & 255)) << 16 | uint32_t(map(pixel >> 8 & 255)) << 8 |
           uint32_t(map(pixel & 255));
}

// P = cv * o * k of the density kernels: k is 257 in draw mode 1, the
// selection byte or its complement in draw modes 2 and 3.
inline uint32_t density_product(const tone_span& k, uint32_t cv, int i) {
    uint32_t f = 257;
    if (k.mode != 1) {
        const uint32_t sel = selection_byte(k, i);
        f = k.mode == 2 ? sel : 255 - sel;
    }
    return cv * uint32_t(k.state->opacity_u16) * f;
}

// The density kernels' walk: each covered pixel i (coverage cv) of the span
// through pixel(k, i, cv, atab, dtab); nothing without a draw mode or the
// colour-mix tables.
template <class Pixel>
void each_density_pixel(Brush::VectorBrushMessage* message, Brush::brush_state_record* state,
                        Pixel pixel) {
    const int mode = density_mode(message, state);
    if (mode == 0) return;
    const tone_span k = open_tone_span(message, state, mode);
    const short* atab = state->atab;
    const uint8_t* dtab = state->dtab;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t cv = k.mask[i];
        if (cv == 0) continue;
        pixel(k, i, cv, atab, dtab);
    }
}

} // namespace

void pen_eraser(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const tone_span k = open_tone_span(message, state, mode);
    const uint32_t paper = state->paper_color;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t cv = k.mask[i];
        if (cv == 0) continue;
        const int32_t v = lerp_weight(k, cv, mode == 1 ? 0 : selection_byte(k, i));
        k.dst[i] = lerp_pixel(k.dst[i], paper, v);
    }
}

void mask_colorize(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    const uint32_t* table = mask_table_of(state);
    if (mode == 0 || table == nullptr) return;
    const tone_span k = open_tone_span(message, state, mode);
    for (int i = 0; i < message->count; ++i) {
        const uint32_t cv = k.mask[i];
        if (cv == 0) continue;
        const uint32_t pixel = k.dst[i];
        const uint32_t t = pixel >> 24;
        k.dst[i] = lerp_pixel(pixel, table[t], lerp_weight(k, cv, t));
    }
}

void grain_colorize(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    const uint32_t* table = mask_table_of(state);
    if (mode == 0 || table == nullptr) return;
    const tone_span k = open_tone_span(message, state, mode);
    const bool layer = state->transparent_target != 0 && !k.canvas;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t cv = k.mask[i];
        if (cv == 0) continue;
        const uint32_t target = table[k.grain[i]];
        const int32_t v = lerp_weight(k, cv, mode == 1 ? 0 : selection_byte(k, i));
        if (!layer) {
            k.dst[i] = lerp_pixel(k.dst[i], target, v);
            continue;
        }
        // The weight on a 0..255 scale is the coverage that makes the
        // layer pixel less clear; none leaves the pixel alone.
        const int32_t u = v >> 7;
        if (u == 0) continue;
        k.dst[i] = paint_layer_pixel(k.dst[i], target, v, u, 0x4000);
    }
}

void pen_remove_density(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    each_density_pixel(
        message, state,
        [](const tone_span& k, int i, uint32_t cv, const short* atab, const uint8_t* dtab) {
            if (k.mode != 1) {
                // No weight at all: the pixel is not passed through the tables.
                const uint32_t sel = selection_byte(k, i);
                if ((k.mode == 2 && sel == 0) || (k.mode == 3 && sel == 255)) return;
            }
            const uint32_t h = 65535 - (density_product(k, cv, i) >> 16);
            k.dst[i] = map_channels(
                k.dst[i], [&](uint32_t x) { return dtab[(uint32_t(atab[x]) * h) >> 16]; });
        });
}

void pen_increase_density(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    each_density_pixel(
        message, state,
        [](const tone_span& k, int i, uint32_t cv, const short* atab, const uint8_t* dtab) {
            const uint32_t f = (density_product(k, cv, i) >> 17) + 32768;
            k.dst[i] = map_channels(
                k.dst[i], [&](uint32_t x) { return dtab[(uint32_t(atab[x]) * f) >> 15]; });
        });
}

void grain_marker_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = density_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    const uint8_t* mask = message->mask;
    const uint8_t* grain = message->grain;
    const uint32_t* sel = message->sel;
    const uint32_t* picture = message->wet;
    const short* atab = s.atab;
    const uint8_t* dtab = s.dtab;
    const uint32_t density[3] = {uint32_t(atab[s.cur_color >> 16 & 255]), uint32_t(atab[s.cur_color >> 8 & 255]),
                                 uint32_t(atab[s.cur_color & 255])};
    // Marker paint does not start on the clear pixels of a layer whose
    // transparency is not kept.
    const bool guard_clear = !painting_canvas(message) && s.transparent_target == 0 && picture != nullptr;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t cv = mask[i];
        if (cv == 0) continue;
        const uint32_t held = cells[i] >> 24;
        if (guard_clear && held == 0 && picture[i] >> 24 == 255) continue;
        uint32_t f = 0;
        if (mode != 1) {
            const uint32_t k = sel[i] >> 24;
            f = mode == 2 ? k : 255 - k;
            if (f == 0) continue;
        }
        const uint32_t x = blend_formula::grain_loss(uint32_t(s.grain), grain[i]);
        const int32_t g = 256 + ((int32_t(s.grain_u16) * (-1 - int32_t(x & 255))) >> 16);
        const uint32_t q = (uint32_t(s.opacity_u16) * uint32_t(g)) >> 16;
        uint32_t e = (cv * s.opacity_257 * q) >> 8;
        if (mode != 1) e = (e * f) >> 8;
        const uint32_t r = dtab[(density[0] * e) >> 16];
        const uint32_t gr = dtab[(density[1] * e) >> 16];
        const uint32_t b = dtab[(density[2] * e) >> 16];
        const uint32_t average = (r + gr + b) / 3;
        // An empty cell (0) takes any paint; otherwise only darker paint.
        if (held != 0 && average > held) continue;
        cells[i] = average << 24 | r << 16 | gr << 8 | b;
    }
}

} // namespace Zantiq::Orvella::Brush
