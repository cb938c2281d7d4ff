// The SSE (4 pixels) and AVX2 (8 pixels) forms of pen_opacity (also over a
// block of rows), clone_pen_opacity, grain_pen_opacity and grain_clone_opacity. One group
// routine, written on GCC vector types of 4 or 8 lanes, serves all of them;
// the AVX2 forms are compiled for AVX2 per function, so the program still
// runs on processors without it (the method table only installs them where
// simd::detected_level() allows). Groups start at the span's first pixel
// with no alignment step; the pixels after the last whole group are painted
// by the scalar forms' own per-pixel steps.
#include <cstring>

#include "brush/kernels/span_lanes.h"
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/simd_forms.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

enum class kernel_kind { pen_opacity, clone_pen_opacity, grain_pen_opacity, grain_clone_opacity };

constexpr bool is_clone(kernel_kind k) {
    return k == kernel_kind::clone_pen_opacity || k == kernel_kind::grain_clone_opacity;
}
constexpr bool is_grain(kernel_kind k) {
    return k == kernel_kind::grain_pen_opacity || k == kernel_kind::grain_clone_opacity;
}

// What the groups read of the brush state, copied once per span: read
// through the state, each value would be loaded again after every store of
// pixels (which the compiler cannot tell apart from the state), and the
// paint colour's vector made again for every group.
struct group_state {
    uint32_t cur_color;
    int32_t grain;
    int32_t opacity_16447, opacity_516, opacity_257;

    explicit group_state(const Brush::brush_state_record& s)
        : cur_color(s.cur_color), grain(s.grain), opacity_16447(s.opacity_16447), opacity_516(s.opacity_516),
          opacity_257(s.opacity_257) {}
};

// What a span's groups know before they start: whether the draw mode is 1
// and whether they paint a layer (the groups' other choices are made per
// span at run time).
template <bool Mode1, bool Layer>
struct span_kind {
    static constexpr bool mode1 = Mode1, layer = Layer;
};

// f called with the span_kind of `c`, so that each kind's groups are
// compiled without the choices they never take.
template <class F>
ORVELLA_INLINE void with_span_kind(const span_context& c, F&& f) {
    const bool layer = c.path == span_path::layer;
    if (c.mode == 1) {
        if (layer) {
            f(span_kind<true, true>{});
        } else {
            f(span_kind<true, false>{});
        }
    } else if (layer) {
        f(span_kind<false, true>{});
    } else {
        f(span_kind<false, false>{});
    }
}

// The group of pixels i to i + G - 1 as painted, in `result`. False when the
// group is left as it is. pen_opacity's pixels round with `tokens` (its
// dither's tokens for the group), the others' with 0x4000. The groups at a
// span's end widen their coverage `in_registers`
// (widen_8_bytes_in_registers).
template <int G, kernel_kind K, class S, bool in_registers = false>
ORVELLA_INLINE bool painted_group(const span_context& c, const group_state& s, int i, const int32_t* tokens,
                                  typename lanes<G>::u32& result) {
    using I = typename lanes<G>::i32;
    using U = typename lanes<G>::u32;
    using F = typename lanes<G>::f32;
    // A group without coverage is skipped before anything else is read.
    uint64_t raw = 0;
    std::memcpy(&raw, c.mask + i, G);
    if (raw == 0) return false;
    constexpr bool layer = S::layer;
    U m;
    if constexpr (in_registers && G == 8) {
        m = widen_8_bytes_in_registers<U>(c.mask + i);
    } else {
        m = widen_bytes<U, G>(c.mask + i);
    }
    U px;
    std::memcpy(&px, c.dst + i, sizeof px);
    U sf = {};
    if constexpr (!S::mode1) {
        U k = px >> 24;
        if (c.path != span_path::canvas) {
            U sel;
            std::memcpy(&sel, c.sel + i, sizeof sel);
            k = sel >> 24;
        }
        sf = c.mode == 3 ? 255 - k : k;
    }
    I w, a;
    if constexpr (is_grain(K)) {
        const U p = widen_bytes<U, G>(c.grain + i);
        const I g = 255 - (mul_strength(I(255 - p), s.grain) >> 16);
        const I mg = mul_small(I(m), g);
        if constexpr (S::mode1) {
            w = (mul_split(mg, s.opacity_516) + 512) >> 10;
            a = w >> 7;
        } else {
            const U product = mul_u16(U(mg), U(mul_small(I(sf), I{} + s.opacity_257)));
            w = I(product >> 17);
            a = I(product >> 24);
        }
    } else if constexpr (S::mode1) {
        const I n = mul_small(I(m), I{} + s.opacity_16447) + 64;
        w = n >> 7;
        a = n >> 14;
    } else {
        w = (mul_split(mul_small(I(sf), I(m)), s.opacity_516) + 512) >> 10;
        a = w >> 7;
    }
    // In draw mode 1 a layer group that covers nothing is left as it is.
    if constexpr (layer && S::mode1) {
        if (!any_lane(a)) return false;
    }
    I r = I{} + 0x4000;
    if constexpr (K == kernel_kind::pen_opacity) {
        std::memcpy(&r, tokens, sizeof r);
    }
    U source = {};
    if constexpr (is_clone(K)) {
        std::memcpy(&source, c.clone + i, sizeof source);
        if (c.obey_source_selection) {
            const F reduced = __builtin_convertvector(mul_small(I(255 - (source >> 24)), w), F) * inverse_255();
            w = round_even<I>(reduced);
            a = w >> 7;
        }
    }
    if constexpr (layer) {
        if (!any_lane(a)) return false;
    }
    const U target = is_clone(K) ? source : U{} + s.cur_color;
    U out;
    I painted;
    if constexpr (!layer) {
        U top = px >> 24;
        if constexpr (is_clone(K)) {
            if (c.copy_source_selection) {
                const U st = source >> 24;
                top = st < top ? st : top;
            }
        }
        if constexpr (is_clone(K)) {
            out = paint_plain_lanes_no_noise(px, target, w, top);
        } else {
            out = paint_plain_lanes(px, target, w, r, top);
        }
        // A lane without coverage has weight 0, and a blend by weight 0
        // keeps its channels (every rounding lies below 32768): only a clone
        // that copies its source's selection changes such a lane (its top
        // byte), so the 4-lane groups pick their lanes only for that one.
        // The 8-lane groups keep the pick: without it a cloning stroke of
        // radius 10 measured slower with them, though it paints the same.
        if (G == 8 || (is_clone(K) && c.copy_source_selection)) {
            painted = I(m != 0);
        } else {
            painted = I{} - 1;
        }
    } else {
        out = paint_layer_lanes<I, U, F>(px, target, w, a, r);
        painted = a != 0;
    }
    result = painted ? out : px;
    return true;
}

template <int G, kernel_kind K, class S>
ORVELLA_INLINE void paint_group(const span_context& c, const group_state& s, int i, const int32_t* tokens) {
    typename lanes<G>::u32 result;
    if (painted_group<G, K, S>(c, s, i, tokens, result)) std::memcpy(c.dst + i, &result, sizeof result);
}

// The span's last whole group and the group ending at its end, which share
// pixels: both are read before either is written (the end group first, then
// the whole group over the pixels they share, so that each pixel is painted
// from its own values alone), and no read waits on a write to the same
// pixels still on its way to the cache. The end group's shared lanes need no
// mask: the whole group writes them again, or covers none of them, and a
// lane without coverage keeps its pixel on the paths whose groups are exact
// (painted_group). `tokens` are the whole group's.
template <int G, kernel_kind K, class S>
ORVELLA_INLINE void paint_last_groups(const span_context& c, const group_state& s, int whole, int count,
                                      const dither_row* dither, const int32_t* tokens) {
    typename lanes<G>::u32 end{}, last{};
    const int32_t* end_tokens = dither != nullptr ? dither->after(tokens, count - whole) : nullptr;
    const bool paint_end = painted_group<G, K, S, true>(c, s, count - G, end_tokens, end);
    const bool paint_last = painted_group<G, K, S, true>(c, s, whole - G, tokens, last);
    if (paint_end) std::memcpy(c.dst + count - G, &end, sizeof end);
    if (paint_last) std::memcpy(c.dst + whole - G, &last, sizeof last);
}

// Whether a span's groups paint exactly as its pixels one by one: not on a
// layer, whose group re-encoding may round otherwise, nor for a clone reduced
// by its source's selection.
template <kernel_kind K>
ORVELLA_INLINE bool groups_exact(const span_context& c) {
    return c.path != span_path::layer && !(is_clone(K) && c.obey_source_selection);
}

// The pixels of one span whose context is made, `count` of them. Where groups
// paint exactly, the pixels after the last whole group are painted as the
// lanes of one more group ending at the span's end, with the whole group it
// overlaps (paint_last_groups). S is the span's span_kind.
template <int G, kernel_kind K, class S>
ORVELLA_INLINE void paint_span_groups(const span_context& c, const group_state& s, int count, bool exact_groups,
                                      const dither_row* dither) {
    const int whole = count - count % G;
    const bool tail_group = exact_groups && whole < count && count > G;
    const int before_tail = tail_group ? whole - G : whole;
    int i = 0;
    // The tokens step along with the groups (no remainder per group).
    const int32_t* tokens = dither != nullptr ? dither->first() : nullptr;
    for (; i < before_tail; i += G) {
        paint_group<G, K, S>(c, s, i, tokens);
        if (dither != nullptr) tokens = dither->after(tokens, G);
    }
    if (tail_group) return paint_last_groups<G, K, S>(c, s, whole, count, dither, tokens);
    for (; i < count; ++i) {
        if constexpr (K == kernel_kind::pen_opacity) pen_opacity_pixel(c, i, *dither);
        if constexpr (K == kernel_kind::clone_pen_opacity) clone_pen_opacity_pixel(c, i);
        if constexpr (K == kernel_kind::grain_pen_opacity) grain_pen_opacity_pixel(c, i);
        if constexpr (K == kernel_kind::grain_clone_opacity) grain_clone_opacity_pixel(c, i);
    }
}

// Opacity too low for the scaled forms paints nothing.
template <kernel_kind K> ORVELLA_INLINE bool paints_nothing(const Brush::brush_state_record& s) {
    return s.opacity_516 == 0 || (is_grain(K) ? s.opacity_257 == 0 : s.opacity_16447 == 0);
}

template <int G, kernel_kind K>
ORVELLA_INLINE void paint_span(Brush::VectorBrushMessage* message,
                               Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0 || paints_nothing<K>(*state)) return;
    const span_context c = make_context(message, state, mode, is_clone(K));
    const group_state s(*state);
    const bool exact_groups = groups_exact<K>(c);
    if constexpr (K == kernel_kind::pen_opacity) {
        const dither_row dither(message, state);
        with_span_kind(c, [&](auto kind) {
            paint_span_groups<G, K, decltype(kind)>(c, s, message->count, exact_groups, &dither);
        });
    } else {
        with_span_kind(c, [&](auto kind) {
            paint_span_groups<G, K, decltype(kind)>(c, s, message->count, exact_groups, nullptr);
        });
    }
}

// The spans of a block one after another, each painted as paint_span
// paints it alone: what every row shares (its draw mode, path and count) is
// taken once, and the dither steps down a document row a row.
template <int G>
ORVELLA_INLINE void paint_rows(Brush::VectorBrushRows* block, Brush::brush_state_record* state) {
    constexpr kernel_kind K = kernel_kind::pen_opacity;
    if (block->rows <= 0) return;
    const Brush::VectorBrushMessage& first = block->first;
    const int mode = span_draw_mode(&first);
    if (mode == 0 || paints_nothing<K>(*state)) return;
    span_context c = make_context(&first, state, mode, false);
    const bool exact_groups = groups_exact<K>(c);
    const group_state s(*state);
    dither_row dither(&first, state);
    // A block's rows lie in a tile that may be out of the cache, and each
    // row's first read would wait on memory only after the row before is
    // painted: every row's first pixel is asked for before the first row is
    // painted, so that their memory comes in together.
    for (int r = 0; r < block->rows; ++r) __builtin_prefetch(c.dst + ptrdiff_t(r) * block->stride);
    with_span_kind(c, [&](auto kind) {
        for (int r = 0; r < block->rows; ++r) {
            if (r > 0) {
                c.dst += block->stride;
                if (c.sel != nullptr) c.sel += block->stride;
                c.mask += block->mask_stride;
                dither.step_down();
            }
            paint_span_groups<G, K, decltype(kind)>(c, s, first.count, exact_groups, &dither);
        }
    });
}

} // namespace

ORVELLA_TARGET_SSE2 ORVELLA_FORM void pen_opacity_SSE(Brush::VectorBrushMessage* m,
                                                      Brush::brush_state_record* s) {
    paint_span<4, kernel_kind::pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void pen_opacity_SSE_rows(Brush::VectorBrushRows* b,
                                                           Brush::brush_state_record* s) {
    paint_rows<4>(b, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void clone_pen_opacity_SSE(Brush::VectorBrushMessage* m,
                                                            Brush::brush_state_record* s) {
    paint_span<4, kernel_kind::clone_pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void grain_pen_opacity_SSE(Brush::VectorBrushMessage* m,
                                                            Brush::brush_state_record* s) {
    paint_span<4, kernel_kind::grain_pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void grain_clone_opacity_SSE(Brush::VectorBrushMessage* m,
                                                              Brush::brush_state_record* s) {
    paint_span<4, kernel_kind::grain_clone_opacity>(m, s);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void pen_opacity_AVX2(Brush::VectorBrushMessage* m,
                                                       Brush::brush_state_record* s) {
    paint_span<8, kernel_kind::pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void pen_opacity_AVX2_rows(Brush::VectorBrushRows* b,
                                                            Brush::brush_state_record* s) {
    paint_rows<8>(b, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void clone_pen_opacity_AVX2(Brush::VectorBrushMessage* m,
                                                             Brush::brush_state_record* s) {
    paint_span<8, kernel_kind::clone_pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void grain_pen_opacity_AVX2(Brush::VectorBrushMessage* m,
                                                             Brush::brush_state_record* s) {
    paint_span<8, kernel_kind::grain_pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void grain_clone_opacity_AVX2(Brush::VectorBrushMessage* m,
                                                               Brush::brush_state_record* s) {
    paint_span<8, kernel_kind::grain_clone_opacity>(m, s);
}

} // namespace Zantiq::Orvella::Brush
