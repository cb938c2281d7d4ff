// Fixed-point steps the per-dab dynamics share: products formed in double
// and truncated, settings rounded to 16.16 the classic way (add 0.5 and
// truncate). Conversions saturate at the 32-bit range, so extreme settings
// give a clamped value rather than an undefined one.
#pragma once

#include <cstdint>
#include <limits>

namespace Zantiq::Orvella::Brush::dynamics_math {

constexpr int32_t kFixedOne = 0x10000;

// Truncation toward zero, saturated at the int32 range; NaN gives 0.
inline int32_t trunc_sat(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A setting as 16.16: x * 65536 + 0.5, truncated.
inline int32_t setting_fixed(double x) { return trunc_sat(x * 65536.0 + 0.5); }

// 16.16 product, truncated.
inline int32_t fixed_product(int32_t a, int32_t b) {
    return trunc_sat(double(a) * double(b) / 65536.0);
}

} // namespace Zantiq::Orvella::Brush::dynamics_math
