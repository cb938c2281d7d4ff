// One pixel of the grain bandpass kernels: paint goes on where the dab's
// threshold T (grain strength times coverage, times the selection factor in
// draw modes 2 and 3) rises above the pixel's grain level L (grain byte / 8),
// ramping up by 8 coverage steps per level over a band 32 levels wide and
// full beyond it. Shared by the scalar forms and the pixels after the last
// whole group of the vector forms.
#pragma once

#include <algorithm>

#include "brush/kernels/span_pixel.h"

namespace Zantiq::Orvella::Brush::span_kernels {

// The band factor b (0 when the pixel is at or above the threshold) for
// mask byte m of pixel i.
inline int32_t bandpass_factor(const span_context& c, int i, uint32_t m) {
    const brush_state_record& s = *c.state;
    const uint32_t threshold =
        c.mode == 1 ? (m * s.grain_u16) >> 16 : (m * pixel_selection(c, i) * s.grain_257) >> 16;
    const int32_t d = int32_t(threshold) - int32_t(c.grain[i] >> 3);
    return d >= 1 ? std::min(8 * d, 255) : 0;
}

// The weight of band factor b: w = b * opacity_257 / 2, coverage w >> 7.
inline pixel_weight bandpass_weight(const span_context& c, int32_t b) {
    const int32_t w = (b * int32_t(c.state->opacity_257)) >> 1;
    return {w, w >> 7};
}

// One pixel of grain_bandpass_opacity.
inline void grain_bandpass_opacity_pixel(const span_context& c, int i) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const int32_t b = bandpass_factor(c, i, m);
    if (b == 0) return;
    const pixel_weight k = bandpass_weight(c, b);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, c.state->cur_color, k, 0x4000, c.dst[i] >> 24);
}

// One pixel of grain_clone_bandpass_opacity.
inline void grain_clone_bandpass_opacity_pixel(const span_context& c, int i) {
    const uint32_t m = c.mask[i];
    if (m == 0) return;
    const int32_t b = bandpass_factor(c, i, m);
    if (b == 0) return;
    const uint32_t source = c.clone[i];
    pixel_weight k = bandpass_weight(c, b);
    if (c.obey_source_selection) k = obey_source(k, source);
    if (c.path == span_path::layer && k.a == 0) return;
    paint_pixel(c, i, source, k, 0x4000, clone_plain_top(c, c.dst[i], source));
}

} // namespace Zantiq::Orvella::Brush::span_kernels
