// The opacity ramp of the pictures' gradient overlays: the position and opacity of each
// row or column step, advanced by repeated addition, and the 12-bit weight they give.
#pragma once

namespace gradation_detail {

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

} // namespace gradation_detail
