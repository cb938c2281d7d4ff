// The alpha-blend kernels: the paint colour composited in single precision.
// Every covered pixel's coverage is jittered by up to a sixteenth with the
// noise table (rand_table.h), scaled by the paper grain and, in draw modes 2
// and 3, by the selection. On a layer whose top byte is transparency the
// paint goes over the pixel (un-premultiplied over) and the transparency is
// rewritten; elsewhere the colour moves toward the paint and the top byte
// stays.
//
// The scalar form paints one pixel at a time; the SSE and AVX2 forms paint
// groups of 4 and 8 lanes and the pixels after the last whole group with the
// scalar form's own step. A group rounds each byte to nearest even (the
// scalar form adds one half and truncates) and takes one noise value per
// lane, so the forms agree up to the noise each pixel draws and, rarely, one
// level per channel.
//
// The noise position is kept per thread and per form: the pen store paints
// spans on several worker threads at once, and a position shared between
// them would be read and written by all of them. Each call first moves the
// position up to a multiple of 4.
#include <cstring>

#include "brush/engine/rand_table.h"
#include "brush/kernels/span_lanes.h"
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/simd_forms.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

float float_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// 1/65535 and 1/65536 both nearly: scales opacity_u16 and the 16.16 grain
// strength to 1.0.
const float kUnitScale = float_bits(0x37800074u);
// One step below the float nearest to 1/255: bytes are read as byte * this.
const float kByteScale = float_bits(0x3B808080u);
constexpr float kNoiseAmplitude = 0.125f;

enum class form { scalar, sse, avx2 };

// The calling thread's noise position for each form.
thread_local int32_t t_noise_position[3] = {0, 0, 0};

struct alpha_span {
    int mode;
    bool canvas; // the selection read from the destination's top byte
    bool layer;  // the over rule that keeps the transparency up to date
    uint32_t* dst;
    const uint8_t* mask;
    const uint8_t* grain;
    const uint32_t* sel;
    float opacity;  // o
    float strength; // s, the grain strength
    float grain_scale, grain_base; // f = grain byte * s/255 + (1 - s)
    float paint[3]; // red, green, blue
    const float* noise; // the noise table, with its padding
};

alpha_span open_alpha_span(const Brush::VectorBrushMessage* m, const Brush::brush_state_record* s,
                           int mode) {
    alpha_span k{};
    k.mode = mode;
    k.canvas = mode != 1 && painting_canvas(m);
    k.layer = s->transparent_target != 0 && !k.canvas;
    k.dst = static_cast<uint32_t*>(m->dst);
    k.mask = m->mask;
    k.grain = m->grain;
    k.sel = m->sel;
    k.opacity = float(s->opacity_u16) * kUnitScale;
    k.strength = float(s->grain) * kUnitScale;
    k.grain_scale = k.strength * kByteScale;
    k.grain_base = 1.0f - k.strength;
    k.paint[0] = float(s->cur_color >> 16 & 255) * kByteScale;
    k.paint[1] = float(s->cur_color >> 8 & 255) * kByteScale;
    k.paint[2] = float(s->cur_color & 255) * kByteScale;
    k.noise = s->noise ? s->noise : Brush::engine_noise().values;
    return k;
}

// The position a call starts from: the next multiple of 4, within the table.
int32_t call_position(int32_t p) {
    if (p & 3) p = (p + 4) & ~3;
    return p & (Brush::kNoiseEntries - 1);
}

// A float written as a byte: rounded half up, clamped to 0..255.
inline uint32_t to_byte(float q) {
    const float scaled = q * 255.0f + 0.5f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(int32_t(scaled));
}

// The layer rule on one pixel: paint (v; r, g, b) over the destination
// (alpha w; colour), the colour kept un-premultiplied.
inline void alpha_blend(const float& v, const float& sr, const float& sg, const float& sb, float& w, float& r,
                        float& g, float& b) {
    if (!(v > 0.0f)) return;
    const float a = v + w - v * w;
    const float kept = w - v * w;
    const float inverse = 1.0f / a;
    r = (r * kept + sr * v) * inverse;
    g = (g * kept + sg * v) * inverse;
    b = (b * kept + sb * v) * inverse;
    w = a;
}

// The canvas rule on one pixel: the colour moved toward the paint by v.
inline void canvas_alpha_blend(float v, float sr, float sg, float sb, float& r, float& g, float& b) {
    if (!(v > 0.0f)) return;
    r = r + (sr - r) * v;
    g = g + (sg - g) * v;
    b = b + (sb - b) * v;
}

// One pixel, drawing its noise value at position p (moved on by one).
inline void alpha_blend_pixel(const alpha_span& k, int i, int32_t& p) {
    const uint32_t cv = k.mask[i];
    if (cv == 0) return;
    const float n = k.noise[p];
    p = (p + 1) & (Brush::kNoiseEntries - 1);
    const float c = float(cv) * kByteScale;
    const float a = c + kNoiseAmplitude * c * n;
    const float f = float(k.grain[i]) * k.grain_scale + k.grain_base;
    const uint32_t pixel = k.dst[i];
    float v = k.opacity * f * a;
    if (k.mode != 1) {
        const uint32_t t = (k.canvas ? pixel : k.sel[i]) >> 24;
        const float sf = float(t) * kByteScale;
        v = v * (k.mode == 2 ? sf : 1.0f - sf);
    }
    float r = float(pixel >> 16 & 255) * kByteScale;
    float g = float(pixel >> 8 & 255) * kByteScale;
    float b = float(pixel & 255) * kByteScale;
    uint32_t top = pixel >> 24;
    if (k.layer) {
        float w = 1.0f - float(top) * kByteScale;
        alpha_blend(v, k.paint[0], k.paint[1], k.paint[2], w, r, g, b);
        top = to_byte(1.0f - w);
    } else {
        canvas_alpha_blend(v, k.paint[0], k.paint[1], k.paint[2], r, g, b);
    }
    k.dst[i] = top << 24 | to_byte(r) << 16 | to_byte(g) << 8 | to_byte(b);
}

// Bytes of q * 255 rounded to nearest even, clamped to 0..255.
template <class I, class F>
ORVELLA_INLINE I lane_bytes(F q) {
    const I x = round_even<I>(q * 255.0f);
    const I low = x < 0 ? I{} : x;
    return low > 255 ? I{} + 255 : low;
}

// One group of G pixels from pixel i; p moves on by G unless the group is
// not covered at all.
template <int G>
ORVELLA_INLINE void alpha_blend_group(const alpha_span& k, int i, int32_t& p) {
    using I = typename lanes<G>::i32;
    using U = typename lanes<G>::u32;
    using F = typename lanes<G>::f32;
    uint64_t raw = 0;
    std::memcpy(&raw, k.mask + i, G);
    if (raw == 0) return;
    F n;
    std::memcpy(&n, k.noise + p, sizeof n); // the padding after the table serves the last group
    p = (p + G) & (Brush::kNoiseEntries - 1);
    const U cv = widen_bytes<U, G>(k.mask + i);
    const U gb = widen_bytes<U, G>(k.grain + i);
    U px;
    std::memcpy(&px, k.dst + i, sizeof px);
    const F c = __builtin_convertvector(I(cv), F) * kByteScale;
    const F a = c + kNoiseAmplitude * c * n;
    const F f = __builtin_convertvector(I(gb), F) * k.grain_scale + k.grain_base;
    F v = a * k.opacity * f;
    if (k.mode != 1) {
        U t = px >> 24;
        if (!k.canvas) {
            U sel;
            std::memcpy(&sel, k.sel + i, sizeof sel);
            t = sel >> 24;
        }
        const F sf = __builtin_convertvector(I(t), F) * kByteScale;
        v = v * (k.mode == 2 ? sf : 1.0f - sf);
    }
    F r = __builtin_convertvector(I(px >> 16 & 255), F) * kByteScale;
    F g = __builtin_convertvector(I(px >> 8 & 255), F) * kByteScale;
    F b = __builtin_convertvector(I(px & 255), F) * kByteScale;
    const I paints = v > 0.0f;
    U top;
    if (k.layer) {
        const F w = 1.0f - __builtin_convertvector(I(px >> 24), F) * kByteScale;
        const F vw = v * w;
        const F alpha = v + w - vw;
        const F kept = w - vw;
        const F inverse = 1.0f / (paints ? alpha : w);
        r = paints ? (r * kept + k.paint[0] * v) * inverse : r;
        g = paints ? (g * kept + k.paint[1] * v) * inverse : g;
        b = paints ? (b * kept + k.paint[2] * v) * inverse : b;
        top = U(lane_bytes<I>(1.0f - (paints ? alpha : w)));
    } else {
        r = paints ? r + k.paint[0] * v - r * v : r;
        g = paints ? g + k.paint[1] * v - g * v : g;
        b = paints ? b + k.paint[2] * v - b * v : b;
        top = px >> 24;
    }
    const U out = top << 24 | U(lane_bytes<I>(r)) << 16 | U(lane_bytes<I>(g)) << 8 | U(lane_bytes<I>(b));
    const U result = cv != 0 ? out : px;
    std::memcpy(k.dst + i, &result, sizeof result);
}

template <int G, form Form>
ORVELLA_INLINE void alpha_blend_span(Brush::VectorBrushMessage* message,
                                     Brush::brush_state_record* state) {
    int32_t& position = t_noise_position[int(Form)];
    int32_t p = call_position(position);
    const int mode = span_draw_mode(message);
    if (mode != 0) {
        const alpha_span k = open_alpha_span(message, state, mode);
        const int count = message->count;
        int i = 0;
        if constexpr (G > 1) {
            const int whole = count - count % G;
            for (; i < whole; i += G) alpha_blend_group<G>(k, i, p);
        }
        for (; i < count; ++i) alpha_blend_pixel(k, i, p);
    }
    position = p;
}

} // namespace

void pen_alpha_blend(Brush::VectorBrushMessage* m, Brush::brush_state_record* s) {
    alpha_blend_span<1, form::scalar>(m, s);
}

ORVELLA_TARGET_SSE2 ORVELLA_FORM void pen_alpha_blend_SSE(Brush::VectorBrushMessage* m,
                                                          Brush::brush_state_record* s) {
    alpha_blend_span<4, form::sse>(m, s);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void pen_alpha_blend_AVX2(Brush::VectorBrushMessage* m,
                                                           Brush::brush_state_record* s) {
    alpha_blend_span<8, form::avx2>(m, s);
}

int32_t pen_alpha_blend_noise_position(Brush::vector_proc form) {
    if (form == pen_alpha_blend_SSE) return t_noise_position[int(form::sse)];
    if (form == pen_alpha_blend_AVX2) return t_noise_position[int(form::avx2)];
    return t_noise_position[int(form::scalar)];
}

} // namespace Zantiq::Orvella::Brush
