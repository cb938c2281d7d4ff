// The grain opacity kernels in scalar form: the paper grain byte of each
// pixel weighs the paint. grain_pen_opacity and grain_clone_opacity weigh it
// with the coverage and the grain strength, grain_flat_opacity takes the
// grain byte alone as the weight of a hard dab, and
// grain_threshold_overwrite paints outright where the dab outweighs the
// grain. None dithers: every blend rounds with 0x4000.
#include "brush/kernels/span_pixel.h"
#include "brush/kernels/span_procs.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

void grain_pen_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<false>(message, state, grain_pen_opacity_pixel);
}

void grain_clone_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<true>(message, state, grain_clone_opacity_pixel);
}

void grain_flat_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<false>(message, state, [](const span_context& c, int i) {
        if (c.mask[i] == 0) return;
        const Brush::brush_state_record& s = *c.state;
        const uint32_t p = c.grain[i];
        const int32_t w = c.mode == 1 ? int32_t((p * s.opacity_16447 + 64) >> 7)
                                      : int32_t((p * pixel_selection(c, i) * s.opacity_516 + 512) >> 10);
        const pixel_weight k{w, w >> 7};
        if (c.path == span_path::layer && k.a == 0) return;
        paint_pixel(c, i, s.cur_color, k, 0x4000, c.dst[i] >> 24);
    });
}

void grain_threshold_overwrite(Brush::VectorBrushMessage* message,
                               Brush::brush_state_record* state) {
    paint_span_pixels<false>(message, state, [](const span_context& c, int i) {
        const Brush::brush_state_record& s = *c.state;
        const uint32_t color = s.cur_color & 0xFFFFFF;
        const uint32_t m = c.mask[i];
        if (m == 0) return;
        uint32_t threshold;
        if (c.mode == 1) {
            threshold = (m * s.grain_u16) >> 13;
        } else {
            const uint32_t sel = pixel_selection(c, i);
            if (sel == 0) return;
            threshold = (m * sel * s.grain_257) >> 13;
        }
        if (c.grain[i] > threshold) return;
        // A layer pixel becomes opaque paint; elsewhere the top byte stays.
        c.dst[i] = c.path == span_path::layer ? color : (c.dst[i] & 0xFF000000u) | color;
    });
}

} // namespace Zantiq::Orvella::Brush
