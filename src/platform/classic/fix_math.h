// The classic fixed-point maths routines the older layer calls: multiply and
// divide in 16.16, the arctangent as a 16.16 angle in radians and the sine and
// cosine of a 16.16 angle as 2.30 fractions.
#pragma once

#include "platform/classic/mac_types.h"

constexpr Fixed fixed1 = 0x10000;
constexpr Fract fract1 = 0x40000000;

// 16.16 product, rounded to nearest; saturates on overflow.
Fixed FixMul(Fixed a, Fixed b);
// 16.16 quotient, rounded to nearest; division by zero saturates by sign.
Fixed FixDiv(Fixed a, Fixed b);
// a / b as 16.16 for two integers, rounded to nearest.
Fixed FixRatio(int16_t numer, int16_t denom);
// Arctangent of y / x as a 16.16 angle in radians (-pi..pi); (0, 0) gives 0.
Fixed FixATan2(int32_t x, int32_t y);
// Cosine and sine of a 16.16 angle in radians, as 2.30 fractions.
Fract FracCos(Fixed angle);
Fract FracSin(Fixed angle);
