// Rounding of doubles to whole numbers for the kernel's conversions to 16.16.
#pragma once

namespace Zantiq::Orvella::ShapeKernel {

// v rounded to the nearest whole number, ties to even, as std::nearbyint does
// in the default rounding mode, without a library call: exact for |v| below
// 2^51; beyond that (and for infinities and NaN) it gives a value at least as
// far out, so a caller's range test refuses it as it would the true one.
inline double NearestEvenWhole(double v) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    if (!(v > -2251799813685248.0 && v < 2251799813685248.0)) return v;
    return (v + kShift) - kShift;
}

} // namespace Zantiq::Orvella::ShapeKernel
