// The opacity kernels in scalar form: pen_opacity (toward the paint colour,
// rounded with the pixels' dither tokens; also over a block of rows),
// clone_pen_opacity (toward the
// clone source), and the hard-edged flat_overwrite and clone_flat_overwrite,
// whose coverage byte only decides whether a pixel is painted.
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

void pen_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const span_context c = make_context(message, state, mode, false);
    const dither_row dither(message, state);
    for (int i = 0; i < message->count; ++i) pen_opacity_pixel(c, i, dither);
}

void pen_opacity_rows(Brush::VectorBrushRows* block, Brush::brush_state_record* state) {
    for (int r = 0; r < block->rows; ++r) {
        Brush::VectorBrushMessage m = block_span(*block, r);
        pen_opacity(&m, state);
    }
}

void clone_pen_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<true>(message, state, clone_pen_opacity_pixel);
}

void flat_overwrite(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<false>(message, state, [](const span_context& c, int i) {
        if (c.mask[i] == 0) return;
        const Brush::brush_state_record& s = *c.state;
        const uint32_t x = c.mode == 1 ? s.opacity_u16 : s.opacity_257 * pixel_selection(c, i);
        const pixel_weight k{int32_t(x >> 1), int32_t(x >> 8)};
        if (c.path == span_path::layer && k.a == 0) return;
        paint_pixel(c, i, s.cur_color, k, 0x4000, c.dst[i] >> 24);
    });
}

void clone_flat_overwrite(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    // Copying the source's selection keeps draw mode 1 off the layer path;
    // modes 2 and 3 still take it on a transparent layer.
    span_context c = make_context(message, state, mode, true);
    if (mode != 1) c.path = choose_path(message, mode, state->transparent_target != 0);
    const Brush::brush_state_record& s = *state;
    for (int i = 0; i < message->count; ++i) {
        if (c.mask[i] == 0) continue;
        const uint32_t source = c.clone[i];
        if (c.obey_source_selection && (source >> 24) >= 128) continue;
        pixel_weight k;
        if (mode == 1) {
            k = {int32_t(s.opacity_u16 >> 1), int32_t(s.opacity_u16 >> 8)};
        } else {
            const uint32_t n = pixel_selection(c, i) * s.opacity_16447 + 64;
            k = {int32_t(n >> 7), int32_t(n >> 14)};
        }
        if (c.path == span_path::layer && k.a == 0) continue;
        paint_pixel(c, i, source, k, 0x4000, clone_plain_top(c, c.dst[i], source));
    }
}

} // namespace Zantiq::Orvella::Brush
