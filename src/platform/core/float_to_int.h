// Truncating conversions from floating values to 32-bit integers that never
// have undefined behaviour: one where NaN and values outside the 32-bit range
// give 0x80000000, the result the x86 truncating conversion produces, and one
// that holds values to the range's ends.
#pragma once

#include <cstdint>

inline int32_t TruncateToInt32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN;
}

// Truncation toward zero held to the 32-bit range: at least 2^31 - 1 gives
// INT32_MAX, at most -2^31 INT32_MIN, NaN 0.
inline int32_t SaturateToInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
