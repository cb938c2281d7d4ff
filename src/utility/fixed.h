// Scalar arithmetic on 16.16 fixed values and 2.30 fractions: ratios and
// quotients with the platform's rounding, power, exponential and logarithm,
// vector lengths, integer and reciprocal square roots, and the "true" floor,
// ceiling and rounding conversions of floating values.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/core/float_to_int.h"

namespace Zantiq::Orvella::Utility {

// 2^-16: the factor that turns a 16.16 value into its real value.
inline constexpr double kInv65536 = 1.0 / 65536.0;

// Rounds a double to 16.16, nearest with ties to even, the platform way: add
// 1.5 * 2^36 and keep the low word of the sum's bit pattern (wraps when the
// value is outside the 16.16 range).
inline int32_t RoundToFixed(double v) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(v + 103079215104.0)));
}

// Two's-complement wraparound on 32-bit values, where the fixed-point code
// relies on it and a plain signed operation would be undefined.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Integer to 16.16 (a << 16 with the high bits dropped).
inline int32_t WrapToFixed(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 16); }

// a / b as 16.16, rounded to nearest (ties to even).
int ZFixRatio(short a, short b);
// a / b for two values of one scale as 16.16, rounded to nearest (ties to even).
int ZFixDiv(int a, int b);
// 2.30 product, truncated.
int ZFracMul(int a, int b);
// a / b for two values of one scale as 2.30, truncated.
int ZFracDiv(int a, int b);
// 2.30 square root of a 2.30 value read as unsigned, truncated.
int ZFracSqrt(int a);

// base^exponent, e^x and ln x in 16.16, saturated at the 16.16 range.
int FixedPower(int base, int exponent);
int FixExp(int x);
int FixLog(int x);

// Length of (dx, dy) in the units of the arguments.
int FixedVectorLength(int dx, int dy);
// Integer square root from a table estimate and one Newton step (within about 1).
short isqrt(int x);
// 16.16 length of a vector of 16-bit integer components, by angle lookup.
int quick_length(short dx, short dy);
// The tables quick_length looks up, for loops that take many lengths: the
// length of a vector whose larger magnitude is `larger` (above 0) and whose
// smaller one is `smaller` is quick_length_of(tables, larger, smaller * 4096 / larger).
struct QuickLengthTables {
    const uint16_t* atan = nullptr;
    const uint16_t* invcos = nullptr;
};
// False when a table cannot be had (quick_length then answers 0).
bool quick_length_tables(QuickLengthTables& tables);
inline int quick_length_of(const QuickLengthTables& tables, int32_t larger, int32_t ratio) {
    return WrapMul(larger, int32_t(tables.invcos[tables.atan[ratio]]) + 0x10000);
}

// Square root and reciprocal square roots without a library square root.
// Callers pass 0.5 and 3.0 as half and three; the second argument of
// sqrtinv_ is not read. The reciprocal forms start in single precision, so
// they hold for x within about 1e-25 .. 1e25; sqrt_ for x below about 3e38.
double sqrt_(double x);
double sqrtinv_(double x, double unused, float half, float three);
float fsqrtrecip(double x, float half, float three);

// Floor, ceiling and rounding (halves away from zero) to 16-bit integers.
short truefloor(float v);
short trueceiling(float v);
short trueround(float v);
short truefloor(double v);
short trueceiling(double v);
short trueround(double v);
// The same to 32-bit integers.
int truefloor32(float v);
int trueceiling32(float v);
int trueround32(float v);
// Rounds halves away from zero, the sum taken to single precision first.
int myround(float v);

} // namespace Zantiq::Orvella::Utility
