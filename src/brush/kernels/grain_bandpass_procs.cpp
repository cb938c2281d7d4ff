// The grain bandpass kernels in scalar form: paint (the paint colour, or
// the clone source) through a band of the paper grain. No dither: every
// blend rounds with 0x4000.
#include "brush/kernels/grain_bandpass_pixel.h"
#include "brush/kernels/span_procs.h"

using namespace Zantiq::Orvella::BrushEngine::span_kernels;

void grain_bandpass_opacity(VectorBrushMessage* message, brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const span_context c = make_context(message, state, mode, false);
    for (int i = 0; i < message->count; ++i) grain_bandpass_opacity_pixel(c, i);
}

void grain_clone_bandpass_opacity(VectorBrushMessage* message, brush_state_record* state) {
    const int mode = span_draw_mode(message);
    if (mode == 0) return;
    const span_context c = make_context(message, state, mode, true);
    for (int i = 0; i < message->count; ++i) grain_clone_bandpass_opacity_pixel(c, i);
}
