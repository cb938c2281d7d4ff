// The opacity ramp of the pictures' gradient overlays: the position and opacity of each
// row or column step, advanced by repeated addition, and the 12-bit weight they give.
#pragma once

#include <cstdint>

#include "utility/rects.h"

namespace Zantiq::Orvella::Utility::gradation_detail {

// The ramp's values at one step, and their increments per step.
struct Ramp {
    double t, p, dt, dp;
};

// Step i of n: directions 0 and 1 run from the full end at the first step down, 2 and 3
// run up to it at the last step.
inline Ramp rampAt(short direction, double start, double end, int i, int n) {
    const double nd = n;
    const double span = end - start;
    if (direction == 0 || direction == 1)
        return {1.0 - i / nd, end - i * span / nd, -1.0 / nd, -(span / nd)};
    return {(i + 1) / nd, start + (i + 1) * span / nd, 1.0 / nd, span / nd};
}

// Weight 4096 x p x f, truncated; limited to 0..4096 (NaN gives 0).
inline int gradationWeight(double p, double f) {
    const double w = 4096.0 * p * f;
    if (!(w > 0.0)) return 0;
    if (w >= 4096.0) return 4096;
    return int(w);
}

// Lays the ramp over a block: steps first..last-1 of n run down the block's
// rows (alongRows) or across its columns, the block starting at step first;
// each step covers `across` pixels, and grade(pixel, weight) changes one.
template <class Block, class Grade>
void overlayRamp(Block& block, bool alongRows, int first, int last, int64_t across, int n,
                 short direction, double start, double end, short curve, Grade&& grade) {
    Ramp ramp = rampAt(direction, start, end, first, n);
    for (int64_t i = first; i < last; ++i) {
        const int w = gradationWeight(ramp.p, Block::InterpolationFunction(curve, ramp.t));
        if (alongRows) {
            auto* p = block.Row(int(i - first));
            for (int64_t x = 0; x < across; ++x) grade(p[x], w);
        } else {
            for (int64_t row = 0; row < across; ++row) grade(block.Row(int(row))[i - first], w);
        }
        ramp.t += ramp.dt;
        ramp.p += ramp.dp;
    }
}

// The gradient over the whole block: its rows (directions 0 and 2) or columns
// are the ramp's steps. Directions outside 0..3 change nothing.
template <class Block, class Grade>
void overlayGradation(Block& block, short direction, double start, double end, short curve,
                      Grade&& grade) {
    if (direction < 0 || direction > 3) return;
    const bool alongRows = direction == 0 || direction == 2;
    const int n = alongRows ? block.height : block.width;
    if (n <= 0) return;
    overlayRamp(block, alongRows, 0, n, alongRows ? block.width : block.height, n, direction,
                start, end, curve, grade);
}

// The part `area` of a gradient laid over `gradient`, for a block that holds
// just that area.
template <class Block, class Grade>
void overlayGradation(Block& block, short direction, double start, double end, short curve,
                      const CRect& area, const CRect& gradient, Grade&& grade) {
    if (block.height <= 0 || direction < 0 || direction > 3) return;
    CRect r = area;
    r -= CVector{gradient.left, gradient.top}; // the area in gradient coordinates
    const bool alongRows = direction == 0 || direction == 2;
    const int64_t extent = alongRows ? int64_t(gradient.bottom) - gradient.top
                                     : int64_t(gradient.right) - gradient.left;
    const int n = int16_t(uint16_t(uint64_t(extent) & 0xFFFF));
    const int first = alongRows ? r.top : r.left;
    const int last = alongRows ? r.bottom : r.right; // exclusive
    const int64_t across = alongRows ? int64_t(r.right) - r.left : int64_t(r.bottom) - r.top;
    overlayRamp(block, alongRows, first, last, across, n, direction, start, end, curve, grade);
}

} // namespace Zantiq::Orvella::Utility::gradation_detail
