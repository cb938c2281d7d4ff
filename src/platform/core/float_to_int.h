// Truncating conversion from floating values to 32-bit integers that never has
// undefined behaviour: NaN and values outside the 32-bit range give 0x80000000,
// the result the x86 truncating conversion produces.
#pragma once

#include <cstdint>

inline int32_t TruncateToInt32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN;
}
