// Fixed-point maths computed in double precision and rounded to the nearest
// representable step, saturating where the result leaves the 32-bit range.
#include "platform/classic/fix_math.h"
#include "platform/core/float_to_int.h"

#include <cmath>
#include <limits>

namespace {

int32_t roundSaturate(double v) { return SaturateToInt32(std::nearbyint(v)); }

} // namespace

Fixed FixMul(Fixed a, Fixed b) { return roundSaturate(double(a) * double(b) / 65536.0); }

Fixed FixDiv(Fixed a, Fixed b) {
    if (b == 0) return a >= 0 ? std::numeric_limits<int32_t>::max()
                              : std::numeric_limits<int32_t>::min();
    return roundSaturate(double(a) / double(b) * 65536.0);
}

Fixed FixRatio(int16_t numer, int16_t denom) { return FixDiv(numer, denom); }

Fixed FixATan2(int32_t x, int32_t y) {
    if (x == 0 && y == 0) return 0;
    return roundSaturate(std::atan2(double(y), double(x)) * 65536.0);
}

Fract FracCos(Fixed angle) { return roundSaturate(std::cos(angle / 65536.0) * 1073741824.0); }
Fract FracSin(Fixed angle) { return roundSaturate(std::sin(angle / 65536.0) * 1073741824.0); }
