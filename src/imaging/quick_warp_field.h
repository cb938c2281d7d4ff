// The warp field of Quick Warp: its five shapes (sphere, bump, valley, swirl,
// ripple) as a map from a position in the rectangle to the position whose
// colour it takes, and the pass that warps a rectangle of a picture held in
// memory through it.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/warp_sampler.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

enum class QuickWarpShape : int16_t { sphere = 0, bump = 1, valley = 2, swirl = 3, ripple = 4 };

// A warp's values; `pow_recip` is 1 / power (0 for a power of 0), fixed once
// per run by `quick_warp_field`.
struct QuickWarpField {
    double power = 2.0;
    double angle_factor = 2.0;
    int16_t type = 0;
    double pow_recip = 0.5;
};

QuickWarpField quick_warp_field(double power, double angleFactor, int16_t type);

// The field at the normalised position (u, v) of the rectangle, each in
// [0, 1): the normalised position sampled. A type outside 0..4 changes nothing.
void refl_function(const QuickWarpField& field, double u, double v, double& xOut, double& yOut);

// Warps `rect` of `source` into `out` (its rows of rect's width, one after
// another): every pixel takes the bilinear sample at its warped position;
// `colourOnly` keeps each pixel's own mask byte. The rows are made in pairs
// from the outside in (0, then 1 and height - 1, 2 and height - 2, ...);
// `rowDone(rows finished)` after each row returns true to stop; the answer
// is false when stopped.
bool quick_warp_rect(const WarpSource& source, const Rect& rect, const QuickWarpField& field, bool colourOnly,
                     uint32_t* out, const std::function<bool(int)>& rowDone);

} // namespace Zantiq::Orvella::Imaging
