// The wet kernels: they deposit paint into the cells of the watercolour
// layer rather than into tile pixels. `dst` holds pigment (or oil) cells,
// `wet` the water cells (floats), or dried pigment cells for the kernels
// that thin or build up dried paint. The layer's simulation spreads, dries
// and renders what is deposited.
//
// A pigment cell holds three 10-bit densities (blue bits 0-9, green 10-19,
// red 20-29) in the absorption table's units. The paint's densities come
// from the same table and may exceed 1023 (the darkest values reach about
// 3,200): they enter the arithmetic as they are, and every field written is
// held at 1023, so a dark paint saturates a cell instead of wrapping into
// the neighbouring field.
#include <bit>
#include <cmath>

#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

constexpr uint32_t kField = 1023;

inline uint32_t field(uint32_t cell, int ch) { return cell >> (10 * ch) & kField; }

inline uint32_t make_cell(const int32_t f[3]) {
    uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) out |= uint32_t(std::clamp<int32_t>(f[ch], 0, int32_t(kField))) << (10 * ch);
    return out;
}

inline float water_at(const uint32_t* row, int i) { return std::bit_cast<float>(row[i]); }
inline void set_water(uint32_t* row, int i, float w) { row[i] = std::bit_cast<uint32_t>(w); }

// A float field value written by truncation and held to 0..1023 (a value
// that is not a number is taken as 0).
inline int32_t float_field(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1023.0f) return 1023;
    return int32_t(v);
}

// The selection factor of cell i in draw modes 2 and 3, read from `sel` on
// every target; -1 when the cell lies wholly outside what is painted.
inline int32_t wet_selection(int mode, const uint32_t* sel, int i) {
    const int32_t k = int32_t(sel[i] >> 24);
    if (mode == 2) return k == 0 ? -1 : k;
    return k == 255 ? -1 : 255 - k;
}

// The coverage `m` of cell i and its selection factor `sel` (255 in draw
// mode 1); false when the cell is not painted: no coverage, or wholly outside
// the selection.
inline bool wet_cell_weights(const Brush::VectorBrushMessage* message, int mode, int i, int32_t& m,
                             int32_t& sel) {
    m = message->mask[i];
    if (m == 0) return false;
    sel = mode == 1 ? 255 : wet_selection(mode, message->sel, i);
    return sel >= 0;
}

// The paint's densities in cell-field order (blue, green, red).
inline void paint_densities(const Brush::brush_state_record& s, int32_t d[3]) {
    for (int ch = 0; ch < 3; ++ch) d[ch] = s.atab[(s.cur_color >> (8 * ch)) & 255];
}

// The span's draw mode, or 0 (nothing painted) without the colour tables or
// the variant's factors.
int wet_cell_mode(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s) {
    return s->atab != nullptr && s->dtab != nullptr && m->wet_media != nullptr ? span_draw_mode(m) : 0;
}

// Methods 22 and 24: the paint moved into (or added to) the pigment fields
// at the rate r (256 the whole way), and water added.
template <bool kAdd>
void watercolour_span(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = wet_cell_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    uint32_t* water = message->wet;
    int32_t paint[3];
    paint_densities(s, paint);
    const Brush::wet_media_factors& v = *message->wet_media;
    const float w1 = 0.0039215689f * v.wetness * v.opacity;
    const float w2 = 1.5379e-5f * v.wetness * v.opacity;
    const int32_t grain_257 = s.grain_257;
    const int32_t opacity_257 = s.opacity_257;
    for (int i = 0; i < message->count; ++i) {
        int32_t m, sel;
        if (!wet_cell_weights(message, mode, i, m, sel)) continue;
        const int32_t f = (65536 + grain_257 * (int32_t(message->grain[i]) - 128)) >> 8;
        const int32_t r = mode == 1 ? (opacity_257 * m * f) >> 16
                                    : ((m * 257) * ((opacity_257 * sel * f) >> 16)) >> 16;
        int32_t out[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t x = int32_t(field(cells[i], ch));
            out[ch] = kAdd ? std::min(x + ((paint[ch] * r) >> 8), int32_t(kField)) : x + (((paint[ch] - x) * r) >> 8);
        }
        cells[i] = make_cell(out);
        const float added = mode == 1 ? float(m) * w1 : float(sel * m) * w2;
        set_water(water, i, water_at(water, i) + added);
    }
}

// The per-call factors of the lattice kernels.
struct lattice_call {
    float o;      // opacity 0..1
    float grain;  // the brush's grain amount, as q's scale and offset
    float grain_offset;
    float paint[3]; // the paint's densities as fractions, times the concentration
};

constexpr float kLattice255 = 0.0039215684f;
constexpr float kLattice65025 = 1.5378699e-5f;
constexpr float kFieldFraction = 0.0009775171f;

lattice_call open_lattice(const Brush::brush_state_record& s, const Brush::wet_media_factors& v,
                          bool with_paint) {
    lattice_call c{};
    c.o = float(s.opacity_u16) * 1.5259e-5f;
    c.grain = v.grain * kLattice255;
    c.grain_offset = 1.0f - v.grain;
    if (with_paint) {
        int32_t d[3];
        paint_densities(s, d);
        for (int ch = 0; ch < 3; ++ch)
            c.paint[ch] = float(d[ch]) * c.o * v.concentration * kFieldFraction;
    }
    return c;
}

inline float grain_factor(const lattice_call& c, uint8_t p) { return float(p) * c.grain + c.grain_offset; }

enum class lattice_kind { buildup, cover, replace, oil };

// Water rises towards 10: W' = W + 0.1 a (10 - W). Returns the old amount.
inline float add_lattice_water(uint32_t* water, int i, float a) {
    const float w = water_at(water, i);
    set_water(water, i, w + 0.1f * a * (10.0f - w));
    return w;
}

// Oil composited over an oil cell 0xAARRGGBB (colour not premultiplied) by
// the amount Q.
uint32_t oil_over(uint32_t cell, float q, uint32_t paint) {
    const float alpha = float(cell >> 24) * kLattice255;
    if (!(q > 0.0f)) return alpha > 0.0f ? cell : 0u;
    const auto byte = [](float v) {
        const float b = v * 255.0f + 0.5f;
        return !(b > 0.0f) ? 0u : b >= 255.0f ? 255u : uint32_t(b);
    };
    if (alpha == 0.0f) return byte(q) << 24 | (paint & 0xFFFFFF);
    const float after = alpha + q - alpha * q;
    uint32_t out = byte(after) << 24;
    for (int shift : {16, 8, 0}) {
        const float c = float(cell >> shift & 255) * kLattice255;
        const float p = float(paint >> shift & 255) * kLattice255;
        out |= byte((c * alpha * (1.0f - q) + q * p) / after) << shift;
    }
    return out;
}

template <lattice_kind kKind>
void lattice_span(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = wet_cell_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    const Brush::wet_media_factors& v = *message->wet_media;
    const lattice_call c = open_lattice(s, v, kKind != lattice_kind::oil);
    const float ow = c.o * v.lbm_wetness;
    // The water factor of the draw mode; nothing at all is painted when it
    // is 0 (no wetness or no opacity).
    float water_factor;
    if (kKind == lattice_kind::replace)
        water_factor = mode == 1 ? ow : ow * kLattice255;
    else if (kKind == lattice_kind::oil || mode == 1)
        water_factor = ow * kLattice255;
    else
        water_factor = ow * kLattice65025;
    if (!(water_factor > 0.0f)) return;
    const float concentration = v.concentration;
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    uint32_t* water = message->wet;
    for (int i = 0; i < message->count; ++i) {
        int32_t m, sel;
        if (!wet_cell_weights(message, mode, i, m, sel)) continue;
        float a;
        if (kKind == lattice_kind::replace)
            a = mode == 1 ? float(m) * kLattice255 * water_factor : float(m) * kLattice255 * float(sel) * water_factor;
        else if (kKind == lattice_kind::oil || mode == 1)
            a = float(m) * water_factor;
        else
            a = float(m * sel) * water_factor;
        const float w_old = add_lattice_water(water, i, a);
        const float q = grain_factor(c, message->grain[i]);
        if constexpr (kKind == lattice_kind::oil) {
            const float amount = mode == 1 ? float(m) * q * concentration * c.o * kLattice255
                                           : float(m * sel) * q * concentration * c.o * kLattice65025;
            cells[i] = oil_over(cells[i], amount, s.cur_color);
            continue;
        }
        int32_t out[3];
        const float w_new = water_at(water, i);
        for (int ch = 0; ch < 3; ++ch) {
            const float x = float(field(cells[i], ch));
            float v;
            if constexpr (kKind == lattice_kind::buildup) {
                v = (c.paint[ch] * (q * a) + x * w_old * kFieldFraction) * (1023.0f / w_new);
            } else if constexpr (kKind == lattice_kind::cover) {
                const float f = float(m) * kLattice255 * q * q;
                const float d = x * kFieldFraction;
                const float raise = (c.paint[ch] - d) * f;
                // A field at or above the paint's fraction keeps its value
                // (the float round trip alone would lower some by 1).
                if (!(raise > 0.0f)) {
                    out[ch] = int32_t(x);
                    continue;
                }
                v = (d + raise) * 1023.0f;
            } else {
                const float e = float(m) * kLattice255;
                v = (c.paint[ch] * (q * e) + x * kFieldFraction * (1.0f - e)) * 1023.0f;
            }
            out[ch] = float_field(v);
        }
        cells[i] = make_cell(out);
    }
}

// Methods 28 and 29: paint added to the dried pigment cells in `wet`.
template <bool kCover>
void dried_span(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = wet_cell_mode(message, state);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    const Brush::wet_media_factors& v = *message->wet_media;
    const lattice_call c = open_lattice(s, v, false);
    const float concentration = v.concentration;
    const float k = c.o * concentration * concentration;
    int32_t d[3];
    paint_densities(s, d);
    float added[3], cap[3];
    for (int ch = 0; ch < 3; ++ch) {
        added[ch] = float(d[ch]) * k * (mode == 1 ? kLattice255 : kLattice65025);
        cap[ch] = concentration * float(d[ch]);
    }
    uint32_t* dried = message->wet;
    for (int i = 0; i < message->count; ++i) {
        int32_t m, sel;
        if (!wet_cell_weights(message, mode, i, m, sel)) continue;
        const float q = grain_factor(c, message->grain[i]);
        const float w = mode == 1 ? float(m) * q : float(m * sel) * q;
        int32_t out[3];
        for (int ch = 0; ch < 3; ++ch) {
            float t = float(field(dried[i], ch)) + added[ch] * w;
            if (kCover) t = std::min(t, cap[ch]);
            out[ch] = float_field(t);
        }
        dried[i] = make_cell(out);
    }
}

} // namespace

void grain_wet_subtractive(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    watercolour_span<false>(message, state);
}

void wet_subtractive(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    watercolour_span<true>(message, state);
}

void wet_remove_density(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const uint32_t opacity = state->opacity_u16;
    uint32_t* cells = static_cast<uint32_t*>(message->dst);
    uint32_t* dried = message->wet;
    for (int i = 0; i < message->count; ++i) {
        const uint32_t m = message->mask[i];
        if (m == 0) continue;
        if (cells[i] == 0 && dried[i] == 0) continue;
        uint32_t u;
        if (mode == 1) {
            u = (opacity * m * 257u) >> 16;
        } else {
            const uint32_t k = message->sel[i] >> 24;
            u = mode == 2 ? (k * opacity * m) >> 16 : (m * opacity * (255 - k)) >> 16;
        }
        const uint32_t keep = 65535 - u;
        for (uint32_t* cell : {&cells[i], &dried[i]}) {
            int32_t out[3];
            for (int ch = 0; ch < 3; ++ch) out[ch] = int32_t((field(*cell, ch) * keep) >> 16);
            *cell = make_cell(out);
        }
    }
}

void wet_LBM_buildup(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    lattice_span<lattice_kind::buildup>(message, state);
}

void wet_LBM_cover(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    lattice_span<lattice_kind::cover>(message, state);
}

void wet_LBM_replace(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    lattice_span<lattice_kind::replace>(message, state);
}

void wet_LBM_add_dried_buildup(Brush::VectorBrushMessage* message,
                               Brush::brush_state_record* state) {
    dried_span<false>(message, state);
}

void wet_LBM_add_dried_cover(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    dried_span<true>(message, state);
}

void wet_LBM_oil(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    lattice_span<lattice_kind::oil>(message, state);
}

} // namespace Zantiq::Orvella::Brush
