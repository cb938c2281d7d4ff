// The SSE (4 pixels) and AVX2 (8 pixels) forms of grain_bandpass_opacity
// and grain_clone_bandpass_opacity. They form the same threshold, band
// factor and weight in every lane and take the same skip decisions as the
// scalar forms; inside whole groups a partly clear layer pixel is
// re-encoded in single precision and the clone reduction by the source's
// selection rounds to nearest (span_lanes.h). The AVX2 forms are compiled
// for AVX2 per function; the pixels after the last whole group take the
// scalar forms' own per-pixel steps.
#include <cstring>

#include "brush/kernels/grain_bandpass_pixel.h"
#include "brush/kernels/span_lanes.h"
#include "brush/kernels/span_procs.h"
#include "utility/simd_forms.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

namespace {

template <int G, bool Clone>
ORVELLA_INLINE void bandpass_group(const span_context& c, int i) {
    using I = typename lanes<G>::i32;
    using U = typename lanes<G>::u32;
    using F = typename lanes<G>::f32;
    uint64_t raw = 0;
    std::memcpy(&raw, c.mask + i, G);
    if (raw == 0) return;
    const Brush::brush_state_record& s = *c.state;
    const U m = widen_bytes<U, G>(c.mask + i);
    U px;
    std::memcpy(&px, c.dst + i, sizeof px);
    U threshold;
    if (c.mode == 1) {
        threshold = mul_u16(m, U{} + s.grain_u16) >> 16;
    } else {
        U k = px >> 24;
        if (c.path != span_path::canvas) {
            U sel;
            std::memcpy(&sel, c.sel + i, sizeof sel);
            k = sel >> 24;
        }
        const U sf = c.mode == 3 ? 255 - k : k;
        threshold = mul_u16(U(mul_small(I(m), I(sf))), U{} + s.grain_257) >> 16;
    }
    const I d = I(threshold) - I(widen_bytes<U, G>(c.grain + i) >> 3);
    const I inside = d >= 1;
    if (!any_lane(inside)) return;
    const I eight = d << 3;
    const I b = inside ? (eight < 255 ? eight : I{} + 255) : I{};
    I w = mul_small(b, I{} + s.opacity_257) >> 1;
    I a = w >> 7;
    U source = {};
    if constexpr (Clone) {
        std::memcpy(&source, c.clone + i, sizeof source);
        if (c.obey_source_selection) {
            const F reduced = __builtin_convertvector(mul_small(I(255 - (source >> 24)), w), F) * inverse_255();
            w = round_even<I>(reduced);
            a = w >> 7;
        }
    }
    const U target = Clone ? source : U{} + s.cur_color;
    U out;
    I painted;
    if (c.path != span_path::layer) {
        U top = px >> 24;
        if constexpr (Clone) {
            if (c.copy_source_selection) {
                const U st = source >> 24;
                top = st < top ? st : top;
            }
        }
        out = paint_plain_lanes(px, target, w, I{} + 0x4000, top);
        painted = inside;
    } else {
        painted = inside & (a != 0);
        if (!any_lane(painted)) return;
        out = paint_layer_lanes<I, U, F>(px, target, w, a, I{} + 0x4000);
    }
    const U result = painted ? out : px;
    std::memcpy(c.dst + i, &result, sizeof result);
}

template <int G, bool Clone>
ORVELLA_INLINE void bandpass_span(Brush::VectorBrushMessage* message,
                                  Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const Brush::brush_state_record& s = *state;
    // No grain strength or no opacity paints nothing.
    if (s.grain_u16 == 0 || s.grain_257 == 0 || s.opacity_257 == 0) return;
    const span_context c = make_context(message, state, mode, Clone);
    const int count = message->count;
    const int whole = count - count % G;
    int i = 0;
    for (; i < whole; i += G) bandpass_group<G, Clone>(c, i);
    for (; i < count; ++i) {
        if constexpr (Clone)
            grain_clone_bandpass_opacity_pixel(c, i);
        else
            grain_bandpass_opacity_pixel(c, i);
    }
}

} // namespace

ORVELLA_TARGET_SSE2 ORVELLA_FORM void grain_bandpass_opacity_SSE(Brush::VectorBrushMessage* m,
                                                                 Brush::brush_state_record* s) {
    bandpass_span<4, false>(m, s);
}
ORVELLA_TARGET_SSE2 ORVELLA_FORM void
grain_clone_bandpass_opacity_SSE(Brush::VectorBrushMessage* m, Brush::brush_state_record* s) {
    bandpass_span<4, true>(m, s);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void grain_bandpass_opacity_AVX2(Brush::VectorBrushMessage* m,
                                                                  Brush::brush_state_record* s) {
    bandpass_span<8, false>(m, s);
}
ORVELLA_TARGET_AVX2 ORVELLA_FORM void
grain_clone_bandpass_opacity_AVX2(Brush::VectorBrushMessage* m, Brush::brush_state_record* s) {
    bandpass_span<8, true>(m, s);
}

} // namespace Zantiq::Orvella::Brush
