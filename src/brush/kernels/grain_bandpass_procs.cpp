// The grain bandpass kernels in scalar form: paint (the paint colour, or
// the clone source) through a band of the paper grain. No dither: every
// blend rounds with 0x4000.
#include "brush/kernels/grain_bandpass_pixel.h"
#include "brush/kernels/span_procs.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::span_kernels;

namespace Zantiq::Orvella::Brush {

void grain_bandpass_opacity(Brush::VectorBrushMessage* message, Brush::brush_state_record* state) {
    paint_span_pixels<false>(message, state, grain_bandpass_opacity_pixel);
}

void grain_clone_bandpass_opacity(Brush::VectorBrushMessage* message,
                                  Brush::brush_state_record* state) {
    paint_span_pixels<true>(message, state, grain_clone_bandpass_opacity_pixel);
}

} // namespace Zantiq::Orvella::Brush
