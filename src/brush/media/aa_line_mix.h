// The line's cover mix of a colour into opaque pixels, four pixels at a time.
//
// The anti-aliased line collects the pixels a segment covers in a tile and
// mixes them in groups of four: each pixel moves toward its own colour by its
// own weight, exactly as NewBrushMix does for the cover mode on a target
// without transparency (the selection mode of the brush state scales the
// weight by the pixel's top byte). The scalar form is that mix pixel by
// pixel; the SSE2 form does four at once and gives the same bits. The form is
// chosen at run time from simd::active_level().
#pragma once

#include <cstdint>

#include "utility/simd_level.h"

namespace Zantiq::Orvella::Brush {

// One group: four pixels (distinct), with their colours and weights (16.16,
// 0..65536). `span_mode` is the brush state's selection mode (1 none, 2
// inside, 3 outside).
struct aal_mix_quad {
    uint32_t* pixel[4];
    uint32_t colour[4];
    int32_t weight[4];
};

void aal_cover_mix4_scalar(const aal_mix_quad& q, int span_mode);
// Present on every build; without SSE2 it is the scalar form.
void aal_cover_mix4_sse2(const aal_mix_quad& q, int span_mode);
// The form the current level chooses.
void aal_cover_mix4(const aal_mix_quad& q, int span_mode, Zantiq::Orvella::Utility::simd::Level level);

} // namespace Zantiq::Orvella::Brush
