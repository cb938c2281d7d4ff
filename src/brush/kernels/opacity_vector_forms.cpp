// The SSE (4 pixels) and AVX2 (8 pixels) forms of pen_opacity,
// clone_pen_opacity, grain_pen_opacity and grain_clone_opacity. One group
// routine, written on GCC vector types of 4 or 8 lanes, serves all of them;
// the AVX2 forms are compiled for AVX2 per function, so the program still
// runs on processors without it (the method table only installs them where
// simd::detected_level() allows). Groups start at the span's first pixel
// with no alignment step; the pixels after the last whole group are painted
// by the scalar forms' own per-pixel steps.
#include <cstring>

#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"
#include "utility/simd_forms.h"

using namespace span_kernels;

// The group helpers take and return 8-lane vectors; they are always inlined
// into forms compiled for AVX2, so no call passes one between functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

template <int G>
struct lanes {
    typedef int32_t i32 __attribute__((vector_size(G * 4)));
    typedef uint32_t u32 __attribute__((vector_size(G * 4)));
    typedef float f32 __attribute__((vector_size(G * 4)));
};

enum class kernel_kind { pen_opacity, clone_pen_opacity, grain_pen_opacity, grain_clone_opacity };

constexpr bool is_clone(kernel_kind k) {
    return k == kernel_kind::clone_pen_opacity || k == kernel_kind::grain_clone_opacity;
}
constexpr bool is_grain(kernel_kind k) {
    return k == kernel_kind::grain_pen_opacity || k == kernel_kind::grain_clone_opacity;
}

template <class V>
ORVELLA_INLINE bool any_lane(V v) {
    bool any = false;
    for (int l = 0; l < int(sizeof(V) / sizeof(v[0])); ++l) any |= v[l] != 0;
    return any;
}

template <class U, int G>
ORVELLA_INLINE U widen_bytes(const uint8_t* p) {
    U v;
    for (int l = 0; l < G; ++l) v[l] = p[l];
    return v;
}

// Rounds non-negative values below 2^22 to the nearest integer, ties to
// even (the default rounding of the addition does it).
template <class I, class F>
ORVELLA_INLINE I round_even(F v) {
    return __builtin_convertvector((v + 12582912.0f) - 12582912.0f, I);
}

// The float nearest to 1/255.
inline float inverse_255() {
    const uint32_t bits = 0x3B808081u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// a * b for a in -32768..32767 and b in 0..32767: one multiply-add of
// 16-bit halves (b's high half is 0), cheaper than a 32-bit multiply, which
// SSE2 does not have.
ORVELLA_INLINE lanes<4>::i32 mul_small(lanes<4>::i32 a, lanes<4>::i32 b) {
#if ORVELLA_HAVE_AVX2_FORM
    typedef short halves __attribute__((vector_size(16)));
    return lanes<4>::i32(__builtin_ia32_pmaddwd128(halves(a), halves(b)));
#else
    return a * b;
#endif
}
// AVX2 has the 32-bit multiply (and its builtins could not be inlined
// through the helpers, which carry no target of their own).
ORVELLA_INLINE lanes<8>::i32 mul_small(lanes<8>::i32 a, lanes<8>::i32 b) {
    return a * b;
}

// x * k for x in 0..65535 and k in 0..16383: the halved x times 2k, plus k
// where x is odd.
ORVELLA_INLINE lanes<4>::i32 mul_split(lanes<4>::i32 x, int32_t k) {
    using I = lanes<4>::i32;
    return mul_small(x >> 1, I{} + 2 * k) + ((x & 1) == 1 ? I{} + k : I{});
}
ORVELLA_INLINE lanes<8>::i32 mul_split(lanes<8>::i32 x, int32_t k) {
    return x * k;
}

// q * g for q in 0..255 and g in 0..0x10000: g split at bit 15.
ORVELLA_INLINE lanes<4>::i32 mul_strength(lanes<4>::i32 q, int32_t g) {
    using I = lanes<4>::i32;
    return mul_small(q, I{} + (g & 0x7FFF)) + (mul_small(q, I{} + (g >> 15)) << 15);
}
ORVELLA_INLINE lanes<8>::i32 mul_strength(lanes<8>::i32 q, int32_t g) {
    return q * g;
}

// The full 32-bit product of two values below 65536: low and high 16 bits
// of the 16-bit multiply.
ORVELLA_INLINE lanes<4>::u32 mul_u16(lanes<4>::u32 a, lanes<4>::u32 b) {
#if ORVELLA_HAVE_AVX2_FORM
    typedef unsigned short halves __attribute__((vector_size(16)));
    typedef short signed_halves __attribute__((vector_size(16)));
    const lanes<4>::u32 low = lanes<4>::u32(halves(a) * halves(b));
    const lanes<4>::u32 high = lanes<4>::u32(__builtin_ia32_pmulhuw128(signed_halves(a), signed_halves(b)));
    return (low & 0xFFFF) | high << 16;
#else
    return a * b;
#endif
}
ORVELLA_INLINE lanes<8>::u32 mul_u16(lanes<8>::u32 a, lanes<8>::u32 b) {
    return a * b;
}

template <class I>
ORVELLA_INLINE I blend_lanes(I x, I c, I w, I r) {
    return x + ((r + mul_small(c - x, w)) >> 15);
}

// The over-white value of channels x at transparencies t (kept = 255 - t).
template <class I>
ORVELLA_INLINE I over_white_lanes(I x, I kept) {
    const I p = mul_small(255 - x, kept);
    return 255 - (((p << 8) + p + 0x8000) >> 16);
}

template <int G, kernel_kind K>
ORVELLA_INLINE void paint_group(const span_context& c, int i, dither_cursor* dither) {
    using I = typename lanes<G>::i32;
    using U = typename lanes<G>::u32;
    using F = typename lanes<G>::f32;
    // A group without coverage is skipped before anything else is read.
    uint64_t raw = 0;
    std::memcpy(&raw, c.mask + i, G);
    if (raw == 0) return;
    const brush_state_record& s = *c.state;
    const bool layer = c.path == span_path::layer;
    const U m = widen_bytes<U, G>(c.mask + i);
    U px;
    std::memcpy(&px, c.dst + i, sizeof px);
    U sf = {};
    if (c.mode != 1) {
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
        if (c.mode == 1) {
            w = (mul_split(mg, s.opacity_516) + 512) >> 10;
            a = w >> 7;
        } else {
            const U product = mul_u16(U(mg), U(mul_small(I(sf), I{} + s.opacity_257)));
            w = I(product >> 17);
            a = I(product >> 24);
        }
    } else if (c.mode == 1) {
        const I n = mul_small(I(m), I{} + s.opacity_16447) + 64;
        w = n >> 7;
        a = n >> 14;
    } else {
        w = (mul_split(mul_small(I(sf), I(m)), s.opacity_516) + 512) >> 10;
        a = w >> 7;
    }
    // In draw mode 1 a layer group that covers nothing takes no tokens.
    if (layer && c.mode == 1 && !any_lane(a)) return;
    I r = I{} + 0x4000;
    if constexpr (K == kernel_kind::pen_opacity) {
        if (const int32_t* tokens = dither->take_group(G)) std::memcpy(&r, tokens, sizeof r);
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
    if (layer && !any_lane(a)) return;
    const U target = is_clone(K) ? source : U{} + s.cur_color;
    const I tr = I(target >> 16 & 255), tg = I(target >> 8 & 255), tb = I(target & 255);
    I R = I(px >> 16 & 255), Gc = I(px >> 8 & 255), B = I(px & 255);
    U out;
    I painted;
    if (!layer) {
        U top = px >> 24;
        if constexpr (is_clone(K)) {
            if (c.copy_source_selection) {
                const U st = source >> 24;
                top = st < top ? st : top;
            }
        }
        R = blend_lanes(R, tr, w, r);
        Gc = blend_lanes(Gc, tg, w, r);
        B = blend_lanes(B, tb, w, r);
        out = top << 24 | U(R) << 16 | U(Gc) << 8 | U(B);
        painted = I(m != 0);
    } else {
        const I t = I(px >> 24);
        const I opaque = t == 0;
        const I kept = 255 - t;
        R = opaque ? R : over_white_lanes(R, kept);
        Gc = opaque ? Gc : over_white_lanes(Gc, kept);
        B = opaque ? B : over_white_lanes(B, kept);
        const I clear = mul_small(255 - a, kept);
        const I shrunk = (255 - a) - (((clear << 8) + clear + 0x8000) >> 16);
        const I after = opaque ? I{} : ((a == 255) | (t == 255)) ? 255 - a : shrunk;
        R = blend_lanes(R, tr, w, r);
        Gc = blend_lanes(Gc, tg, w, r);
        B = blend_lanes(B, tb, w, r);
        // Partly clear pixels: the smallest of the transparency and the
        // channels becomes the transparency, the channels are stretched
        // back by 255 / (255 - t) in single precision.
        const I partly = (after != 0) & (after != 255);
        I n = after;
        n = R < n ? R : n;
        n = Gc < n ? Gc : n;
        n = B < n ? B : n;
        const F k = 255.0f / __builtin_convertvector(partly ? 255 - n : I{} + 1, F);
        const I Rn = round_even<I>(__builtin_convertvector(R - n, F) * k);
        const I Gn = round_even<I>(__builtin_convertvector(Gc - n, F) * k);
        const I Bn = round_even<I>(__builtin_convertvector(B - n, F) * k);
        const I top = partly ? n : after;
        R = partly ? Rn : R;
        Gc = partly ? Gn : Gc;
        B = partly ? Bn : B;
        out = U(top) << 24 | U(R) << 16 | U(Gc) << 8 | U(B);
        painted = a != 0;
    }
    const U result = painted ? out : px;
    std::memcpy(c.dst + i, &result, sizeof result);
}

template <int G, kernel_kind K>
ORVELLA_INLINE void paint_span(VectorBrushMessage* message, brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const brush_state_record& s = *state;
    // Opacity too low for the scaled forms paints nothing.
    if (s.opacity_516 == 0 || (is_grain(K) ? s.opacity_257 == 0 : s.opacity_16447 == 0)) return;
    const span_context c = make_context(message, state, mode, is_clone(K));
    const int count = message->count;
    const int whole = count - count % G;
    if constexpr (K == kernel_kind::pen_opacity) {
        dither_cursor dither;
        int i = 0;
        for (; i < whole; i += G) paint_group<G, K>(c, i, &dither);
        for (; i < count; ++i) pen_opacity_pixel(c, i, dither);
        dither.store();
    } else {
        int i = 0;
        for (; i < whole; i += G) paint_group<G, K>(c, i, nullptr);
        for (; i < count; ++i) {
            if constexpr (K == kernel_kind::clone_pen_opacity) clone_pen_opacity_pixel(c, i);
            if constexpr (K == kernel_kind::grain_pen_opacity) grain_pen_opacity_pixel(c, i);
            if constexpr (K == kernel_kind::grain_clone_opacity) grain_clone_opacity_pixel(c, i);
        }
    }
}

} // namespace

#if ORVELLA_HAVE_AVX2_FORM
#define ORVELLA_TARGET_SSE2 __attribute__((target("sse2")))
#else
#define ORVELLA_TARGET_SSE2
#endif

ORVELLA_TARGET_SSE2 ORVELLA_FORM void pen_opacity_SSE(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<4, kernel_kind::pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void clone_pen_opacity_SSE(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<4, kernel_kind::clone_pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void grain_pen_opacity_SSE(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<4, kernel_kind::grain_pen_opacity>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void grain_clone_opacity_SSE(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<4, kernel_kind::grain_clone_opacity>(m, s);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void pen_opacity_AVX2(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<8, kernel_kind::pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void clone_pen_opacity_AVX2(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<8, kernel_kind::clone_pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void grain_pen_opacity_AVX2(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<8, kernel_kind::grain_pen_opacity>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void grain_clone_opacity_AVX2(VectorBrushMessage* m, brush_state_record* s) {
    paint_span<8, kernel_kind::grain_clone_opacity>(m, s);
}
