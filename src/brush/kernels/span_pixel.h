// What every span kernel shares: reading the span's draw mode, choosing its
// path (plain, canvas or layer), the 15-bit channel blend, the over-white
// conversion of layer pixels and their re-encoding, and the per-pixel steps
// of the kernels that have vector forms, which those forms reuse for the
// pixels after their last whole group.
//
// A tile pixel is 0xTTRRGGBB. On the canvas the top byte is the pixel's
// selection; on a layer it is the transparency t (0 opaque, 255 clear) and
// the colour bytes c are stored so that the pixel seen over white is
// 255 - (255 - c)(255 - t)/255, the channel's over-white value.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::Brush::span_kernels {

enum class span_path : uint8_t {
    plain,  // colours blended, top byte kept
    canvas, // the plain path with the selection read from the pixel's own top byte
    layer,  // the transparency kept up to date, colours over white
};

// The span's draw mode (1 to 3), or 0 when nothing is to be done: a count
// below 1 or a mode outside 1 to 3.
inline int span_draw_mode(const VectorBrushMessage* m) {
    const int mode = m->flags & kSpanDrawModeMask;
    return (m->count >= 1 && mode >= 1 && mode <= 3) ? mode : 0;
}

// Span r of a block of rows (VectorBrushRows), as the block's first span
// moved r rows down.
inline VectorBrushMessage block_span(const VectorBrushRows& block, int r) {
    VectorBrushMessage m = block.first;
    const ptrdiff_t step = ptrdiff_t(r) * block.stride;
    m.dst = static_cast<uint32_t*>(block.first.dst) + step;
    if (m.sel != nullptr) m.sel += step;
    m.mask += ptrdiff_t(r) * block.mask_stride;
    m.v += r;
    return m;
}

// Whether the span paints the canvas's drawing buffer (its store took the
// target on the calling thread).
inline bool painting_canvas(const VectorBrushMessage* m) { return m->target == span_target::canvas; }

// Draw mode 1 never looks at the selection; modes 2 and 3 take the canvas
// path on the canvas whatever the target says. `layer_allowed` is the
// state's transparent_target (the clone kernels that copy the source's
// selection never take the layer path).
inline span_path choose_path(const VectorBrushMessage* m, int mode, bool layer_allowed) {
    if (mode != 1 && painting_canvas(m)) return span_path::canvas;
    return layer_allowed ? span_path::layer : span_path::plain;
}

// The selection factor s of draw modes 2 and 3: the selection byte inside,
// its complement outside.
inline uint32_t selection_factor(int mode, span_path path, uint32_t pixel, uint32_t sel) {
    const uint32_t k = (path == span_path::canvas ? pixel : sel) >> 24;
    return mode == 3 ? 255 - k : k;
}

// x moved toward c by the 15-bit weight w with rounding offset r (below
// 32768): the result lies between x and c.
inline int32_t blend_channel(int32_t x, int32_t c, int32_t w, int32_t r) {
    return x + ((r + w * (c - x)) >> 15);
}

inline uint32_t blend_rgb(uint32_t pixel, uint32_t target, int32_t w, int32_t r) {
    const int32_t R = blend_channel(int32_t(pixel >> 16 & 255), int32_t(target >> 16 & 255), w, r);
    const int32_t G = blend_channel(int32_t(pixel >> 8 & 255), int32_t(target >> 8 & 255), w, r);
    const int32_t B = blend_channel(int32_t(pixel & 255), int32_t(target & 255), w, r);
    return uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
}

// The over-white value of channel x at transparency t (t above 0).
inline int32_t over_white(int32_t x, int32_t t) {
    return 255 - (((255 - x) * (255 - t) * 257 + 0x8000) >> 16);
}

// The transparency left after painting coverage a over transparency t
// (above 0): the clear part shrinks by the coverage.
inline int32_t shrunk_clear(int32_t t, int32_t a) {
    if (a == 255 || t == 255) return 255 - a;
    return (255 - a) - (((255 - t) * (255 - a) * 257 + 0x8000) >> 16);
}

// A layer pixel opened for painting: its colours over white (or as stored
// when it is opaque) and the transparency it will have afterwards.
struct open_layer_pixel {
    int32_t r, g, b;
    int32_t t_after;
};

inline open_layer_pixel open_layer(uint32_t pixel, int32_t a) {
    const int32_t t = int32_t(pixel >> 24);
    open_layer_pixel p{int32_t(pixel >> 16 & 255), int32_t(pixel >> 8 & 255), int32_t(pixel & 255), 0};
    if (t != 0) {
        p.r = over_white(p.r, t);
        p.g = over_white(p.g, t);
        p.b = over_white(p.b, t);
        p.t_after = shrunk_clear(t, a);
    }
    return p;
}

// A layer pixel prepared for painting with `coverage`, one pixel at a time
// (the tails of the vector forms): false, nothing written, when coverage
// is 0; otherwise t becomes the transparency after painting and r, g, b
// the colours to blend (over white unless the pixel is opaque).
inline bool trans_mask_load(uint32_t pixel, int coverage, int& t, int& r, int& g, int& b) {
    if (coverage == 0) return false;
    const open_layer_pixel p = open_layer(pixel, coverage);
    t = p.t_after;
    r = p.r;
    g = p.g;
    b = p.b;
    return true;
}

// A layer pixel's transparency t and colours: 0 with the stored colours
// when it is opaque, else 1 with its over-white colours.
inline int trans_mask_decode(uint32_t pixel, int& t, int& r, int& g, int& b) {
    t = int(pixel >> 24);
    r = int(pixel >> 16 & 255);
    g = int(pixel >> 8 & 255);
    b = int(pixel & 255);
    if (t == 0) return 0;
    r = over_white(r, t);
    g = over_white(g, t);
    b = over_white(b, t);
    return 1;
}

// Stores blended over-white colours with transparency t: a partly clear
// pixel takes the smallest of t and its channels as its transparency (an
// over-white value is never below the transparency it is stored with) and
// its channels go back through mRecipArrayData.
inline uint32_t close_layer(int32_t t, int32_t r, int32_t g, int32_t b) {
    if (t != 0 && t != 255) {
        t = std::min({t, r, g, b});
        r = mRecipArrayData[t][r];
        g = mRecipArrayData[t][g];
        b = mRecipArrayData[t][b];
    }
    return uint32_t(t) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// One layer pixel painted toward `target` with weight w and coverage a.
inline uint32_t paint_layer_pixel(uint32_t pixel, uint32_t target, int32_t w, int32_t a, int32_t r) {
    const open_layer_pixel p = open_layer(pixel, a);
    return close_layer(p.t_after, blend_channel(p.r, int32_t(target >> 16 & 255), w, r),
                       blend_channel(p.g, int32_t(target >> 8 & 255), w, r),
                       blend_channel(p.b, int32_t(target & 255), w, r));
}

// The rounding dither of the opacity kernels. A pixel's token is fixed by
// its column and row in the document and the dab's position, never by the
// thread or the order that paints it, so that a picture is painted alike
// whatever the threads, the tiles and the kernel's form: the span's pixels
// take the ring's tokens one after the other from the token of its first
// pixel. Without a ring (it could not be allocated) every pixel rounds with
// 0x4000.
class dither_row {
    static constexpr int kRingReads = BERandomData::kRingLength + BERandomData::kWrapCopies;
    // What the kernels read without a ring: every token 0x4000.
    static constexpr std::array<int32_t, kRingReads> kNoRing = [] {
        std::array<int32_t, kRingReads> tokens{};
        tokens.fill(0x4000);
        return tokens;
    }();

public:
    dither_row(const VectorBrushMessage* m, const brush_state_record* s)
        : m_ring(beRandomHelper.m_airrand ? beRandomHelper.m_airrand : kNoRing.data()),
          m_first(beRandomHelper.m_airrand ? BERandomData::DitherIndex(m->h, m->v, s->dab_x, s->dab_y) : 0) {}
    // The token of pixel i.
    int32_t at(int i) const { return m_ring[(m_first + i) % BERandomData::kRingLength]; }
    // Vector forms: the tokens of the span's pixels from its first on, up to
    // 8 at a time (the ring's wrap copies cover reads past its end).
    const int32_t* first() const { return m_ring + m_first; }
    // The tokens n pixels (up to 8) after `tokens`, a pointer first() or
    // after() gave.
    const int32_t* after(const int32_t* tokens, int n) const {
        tokens += n;
        return tokens >= m_ring + BERandomData::kRingLength ? tokens - BERandomData::kRingLength : tokens;
    }
    // The tokens of the span of the same columns one document row further
    // down (a block of rows steps through its rows so).
    void step_down() {
        static_assert(BERandomData::kRowStep < BERandomData::kRingLength, "one step wraps at most once");
        m_first += BERandomData::kRowStep;
        if (m_first >= BERandomData::kRingLength) m_first -= BERandomData::kRingLength;
    }

private:
    const int32_t* m_ring;
    int m_first;
};

// What one span of an opacity-family kernel works with.
struct span_context {
    int mode;
    span_path path;
    uint32_t* dst;
    const uint8_t* mask;
    const uint32_t* sel;
    const uint32_t* clone;
    const uint8_t* grain;
    const brush_state_record* state;
    bool obey_source_selection; // clone kernels
    bool copy_source_selection;
};

inline span_context make_context(const VectorBrushMessage* m, const brush_state_record* s, int mode,
                                 bool clone) {
    span_context c{};
    c.mode = mode;
    c.dst = static_cast<uint32_t*>(m->dst);
    c.mask = m->mask;
    c.sel = m->sel;
    c.clone = m->clone_src;
    c.grain = m->grain;
    c.state = s;
    if (clone) {
        c.obey_source_selection = (s->clone_flags & kCloneObeySourceSelection) != 0;
        c.copy_source_selection = (s->clone_flags & kCloneCopySourceSelection) != 0;
    }
    c.path = choose_path(m, mode, s->transparent_target != 0 && !c.copy_source_selection);
    return c;
}

// The scalar form of a kernel whose pixels are painted one by one: nothing
// in draw mode 0, else `pixel(c, i)` for each pixel of the span, with the
// context of a clone kernel when `Clone`.
template <bool Clone, class Pixel>
inline void paint_span_pixels(const VectorBrushMessage* m, const brush_state_record* s, Pixel pixel) {
    const int mode = span_draw_mode(m);
    if (mode == 0) return;
    const span_context c = make_context(m, s, mode, Clone);
    for (int i = 0; i < m->count; ++i) pixel(c, i);
}

// The selection factor of pixel i (draw modes 2 and 3).
inline uint32_t pixel_selection(const span_context& c, int i) {
    return selection_factor(c.mode, c.path, c.dst[i], c.path == span_path::canvas ? 0 : c.sel[i]);
}

// The 15-bit weight and the 8-bit coverage of a mask byte.
struct pixel_weight {
    int32_t w;
    int32_t a;
};

// pen_opacity's and clone_pen_opacity's weight for mask byte m.
inline pixel_weight pen_opacity_weight(const span_context& c, int i, uint32_t m) {
    const brush_state_record& s = *c.state;
    if (c.mode == 1) {
        const uint32_t n = m * s.opacity_16447 + 64;
        return {int32_t(n >> 7), int32_t(n >> 14)};
    }
    const int32_t w = int32_t((pixel_selection(c, i) * s.opacity_516 * m + 512) >> 10);
    return {w, w >> 7};
}

// grain_pen_opacity's and grain_clone_opacity's weight.
inline pixel_weight grain_pen_weight(const span_context& c, int i, uint32_t m) {
    const brush_state_record& s = *c.state;
    const uint32_t g = Zantiq::Orvella::Utility::blend_formula::grain_weight(uint32_t(s.grain), c.grain[i]);
    if (c.mode == 1) {
        const int32_t w = int32_t((m * g * s.opacity_516 + 512) >> 10);
        return {w, w >> 7};
    }
    const uint32_t p = m * s.opacity_257 * g * pixel_selection(c, i);
    return {int32_t(p >> 17), int32_t(p >> 24)};
}

// The clone weight reduced by the source's selection (its top byte u):
// exact division, rounded down.
inline pixel_weight obey_source(pixel_weight k, uint32_t source) {
    k.w = int32_t(uint32_t(k.w) * (255 - (source >> 24)) / 255);
    k.a = k.w >> 7;
    return k;
}

// Paints pixel i toward `target` with weight k and rounding r on the span's
// path; `top` is the top byte the plain paths store.
inline void paint_pixel(const span_context& c, int i, uint32_t target, pixel_weight k, int32_t r, uint32_t top) {
    const uint32_t pixel = c.dst[i];
    if (c.path == span_path::layer)
        c.dst[i] = paint_layer_pixel(pixel, target, k.w, k.a, r);
    else
        c.dst[i] = top << 24 | blend_rgb(pixel, target, k.w, r);
}

// The top byte a clone kernel's plain path stores.
inline uint32_t clone_plain_top(const span_context& c, uint32_t pixel, uint32_t source) {
    return c.copy_source_selection ? std::min(pixel >> 24, source >> 24) : pixel >> 24;
}

// One pixel of pen_opacity.
inline void pen_opacity_pixel(const span_context& c, int i, const dither_row& dither) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const pixel_weight k = pen_opacity_weight(c, i, m);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, c.state->cur_color, k, dither.at(i), c.dst[i] >> 24);
}

// One pixel of clone_pen_opacity.
inline void clone_pen_opacity_pixel(const span_context& c, int i) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const uint32_t source = c.clone[i];
    pixel_weight k = pen_opacity_weight(c, i, m);
    if (c.obey_source_selection) k = obey_source(k, source);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, source, k, 0x4000, clone_plain_top(c, c.dst[i], source));
}

// One pixel of grain_pen_opacity.
inline void grain_pen_opacity_pixel(const span_context& c, int i) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const pixel_weight k = grain_pen_weight(c, i, m);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, c.state->cur_color, k, 0x4000, c.dst[i] >> 24);
}

// One pixel of grain_clone_opacity.
inline void grain_clone_opacity_pixel(const span_context& c, int i) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const uint32_t source = c.clone[i];
    pixel_weight k = grain_pen_weight(c, i, m);
    if (c.obey_source_selection) k = obey_source(k, source);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, source, k, 0x4000, clone_plain_top(c, c.dst[i], source));
}

} // namespace Zantiq::Orvella::Brush::span_kernels
