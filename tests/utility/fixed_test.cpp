// Tests of the fixed-point scalar arithmetic: platform rounding, clamping,
// isqrt, quick_length, the fast square roots and the "true" conversions.
#include "utility/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(FixedRatio, RoundsToNearestWithTiesToEven) {
    EXPECT_EQ(Utility::ZFixRatio(1, 3), 21845);
    EXPECT_EQ(Utility::ZFixRatio(1, 2), 0x8000);
    EXPECT_EQ(Utility::ZFixRatio(-1, 3), -21845);
    EXPECT_EQ(Utility::ZFixRatio(2, 3), 43691);
    EXPECT_EQ(Utility::ZFixDiv(1, 131072), 0);  // 0.5 ulp -> even 0
    EXPECT_EQ(Utility::ZFixDiv(3, 131072), 2);  // 1.5 ulp -> even 2
    EXPECT_EQ(Utility::ZFixDiv(5, 131072), 2);  // 2.5 ulp -> even 2
    EXPECT_EQ(Utility::ZFixDiv(-3, 131072), -2);
    EXPECT_EQ(Utility::ZFixDiv(0x30000, 0x20000), 0x18000);
}

TEST(FixedRatio, OutOfRangeWrapsInsteadOfFailing) {
    // 40000.0 does not fit 16.16: the low word of the rounded value is kept.
    EXPECT_EQ(Utility::ZFixDiv(40000, 1), static_cast<int32_t>(40000u << 16));
    // A zero divisor gives an infinite quotient whose low word is 0.
    EXPECT_EQ(Utility::ZFixDiv(5, 0), 0);
    EXPECT_EQ(Utility::ZFixDiv(0, 0), 0);
}

TEST(FixedFraction, MulDivSqrt) {
    const int one = 0x40000000, half = 0x20000000;
    EXPECT_EQ(Utility::ZFracMul(half, half), 0x10000000);
    EXPECT_EQ(Utility::ZFracMul(-half, half), -0x10000000);
    EXPECT_EQ(Utility::ZFracMul(3, 0x15555555), 0);  // truncated toward zero
    EXPECT_EQ(Utility::ZFracDiv(1, 2), half);
    EXPECT_EQ(Utility::ZFracDiv(1, 3), 357913941);   // truncated
    EXPECT_EQ(Utility::ZFracDiv(-1, 3), -357913941); // toward zero
    EXPECT_EQ(Utility::ZFracSqrt(one), one);
    EXPECT_EQ(Utility::ZFracSqrt(0x10000000), half);          // sqrt(0.25)
    EXPECT_EQ(Utility::ZFracSqrt(int32_t(0x80000000u)), 1518500249); // sqrt(2.0), arg read as unsigned
    EXPECT_EQ(Utility::ZFracSqrt(0), 0);
}

TEST(FixedPowerExpLog, ClampsAndSpecialCases) {
    EXPECT_EQ(Utility::FixedPower(20, 0x10000), 0);
    EXPECT_EQ(Utility::FixedPower(-0x10000, 0x8000), 0);
    EXPECT_EQ(Utility::FixedPower(21, 0), 0x10000);
    EXPECT_EQ(Utility::FixedPower(0x20000, 0x20000), 0x40000);
    EXPECT_EQ(Utility::FixedPower(0x40000, 0x8000), 0x20000);  // sqrt(4)
    EXPECT_EQ(Utility::FixedPower(0x20000, 0x100000), 0x7FFFFFFF);
    EXPECT_EQ(Utility::FixLog(0), int32_t(0x80000000));
    EXPECT_EQ(Utility::FixLog(-5), int32_t(0x80000000));
    EXPECT_EQ(Utility::FixLog(0x10000), 0);
    EXPECT_EQ(Utility::FixExp(0), 0x10000);
    EXPECT_EQ(Utility::FixExp(0x10000), 178145);            // e = 2.71828 -> 178145.3
    EXPECT_EQ(Utility::FixExp(11 << 16), 0x7FFFFFFF);       // e^11 > 32768
    EXPECT_EQ(Utility::FixExp(-0x7FFFFFFF), 0);             // tiny
    // Negative results truncate x * 65536 + 0.5 toward zero.
    // ln 0.5 * 65536 + 0.5 = -45425.59, truncated toward zero (not rounded).
    EXPECT_EQ(Utility::FixLog(0x8000), -45425);
    EXPECT_EQ(Utility::FixExp(-0x7FFFFFFF - 1), 0);
}

TEST(FixedVectorLength, SmallComponentAndRatioPath) {
    EXPECT_EQ(Utility::FixedVectorLength(3, 4), 4);  // smaller component below 8
    EXPECT_EQ(Utility::FixedVectorLength(0, -5), 5);
    EXPECT_EQ(Utility::FixedVectorLength(196608, 262144), 327680);
    EXPECT_EQ(Utility::FixedVectorLength(-262144, 196608), 327680);
    // Equal components: 1 + r^2 reaches 2.0 and is read as unsigned.
    EXPECT_EQ(Utility::FixedVectorLength(0x10000, 0x10000), 92681);
    // The most negative component has a magnitude of 2^31, kept as its low word.
    EXPECT_EQ(Utility::FixedVectorLength(INT32_MIN, 0), INT32_MIN);
}

// The ratio path starts at a smaller component of 8: below it the length is
// the larger component; from it on the length is hi x sqrt(1 + r^2),
// truncated, whatever the signs.
TEST(FixedVectorLength, SmallVectorsAroundTheRatioPath) {
    struct Case {
        int dx, dy;
        int length;
    };
    const Case cases[] = {
        {7, 7, 7},     {8, 8, 11},    {-8, 8, 11},  {8, -8, 11},  {-8, -8, 11}, {7, 100, 100},
        {8, 100, 100}, {8, 15, 17},   {15, 8, 17},  {9, 12, 15},  {12, -9, 15}, {8, 9, 12},
        {20, 21, 29},  {-21, 20, 29}, {0, 8, 8},    {8, 0, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(Utility::FixedVectorLength(c.dx, c.dy), c.length) << c.dx << ", " << c.dy;
}

TEST(FixedIsqrt, TableEstimateAndNewtonStep) {
    struct Case { int x; int root; };
    const Case cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {15, 4},
                          {16, 4}, {100, 10}, {1000, 31}, {65535, 256}, {65536, 256},
                          {12345678, 3513}, {1073725438, 32767}};
    for (const Case& c : cases) EXPECT_EQ(Utility::isqrt(c.x), c.root) << "x = " << c.x;
    // The first argument outside the range gives 32768, cut to 16 bits.
    EXPECT_EQ(Utility::isqrt(1073725439), -32768);
    EXPECT_NO_FATAL_FAILURE(Utility::isqrt(INT32_MAX));
}

TEST(FixedIsqrt, StaysWithinAboutOneOfTheRoot) {
    for (int64_t x = 1; x < 1073725439; x = x * 9 / 8 + 7) {
        const double err = Utility::isqrt(int(x)) - std::sqrt(double(x));
        ASSERT_LE(std::fabs(err), 1.06) << "x = " << x;
    }
}

TEST(FixedQuickLength, AxisDiagonalAndAccuracy) {
    EXPECT_EQ(Utility::quick_length(0, 0), 0);
    EXPECT_EQ(Utility::quick_length(5, 0), 5 * 65536);
    EXPECT_EQ(Utility::quick_length(0, -5), 5 * 65536);
    EXPECT_EQ(Utility::quick_length(-32767, 0), 32767 * 65536);
    EXPECT_NEAR(Utility::quick_length(3, 4), 327680, 655);
    EXPECT_NEAR(Utility::quick_length(-4, 3), 327680, 655);
    for (int mx = 1; mx <= 23170; mx = mx * 3 / 2 + 1) {
        for (int mn = 0; mn <= mx; mn += mx / 7 + 1) {
            const double truth = std::hypot(double(mx), double(mn)) * 65536.0;
            ASSERT_NEAR(Utility::quick_length(short(mn), short(mx)), truth, truth * 1e-3 + 1)
                << mx << ", " << mn;
        }
    }
}

// Exact results of the two tables: with a larger component of 4096 the
// smaller one is the slope's index into the angle table, so these read the
// angle entries 0, 1, 1024, 2048, 3000, 4095 and 4096 and the 1/cos entries
// they lead to; the others are lengths the painting code asks for.
TEST(FixedQuickLength, ExactValuesOfTheTables) {
    struct Case {
        short dx, dy;
        int length;
    };
    const Case cases[] = {
        {4096, 0, 268435456},      {4096, 1, 268435456},    {4096, 1024, 276692992}, {4096, 2048, 300118016},
        {4096, 3000, 332718080},   {4096, 4095, 379547648}, {4096, 4096, 379625472}, {1, 1, 92682},
        {3, 4, 327652},            {-7, 24, 1638288},       {100, 37, 6987400},      {-5, -12, 851892},
        {23170, 23170, 2147441940}, {255, 1, 16711680},
    };
    for (const Case& c : cases) {
        const int got = Utility::quick_length(c.dx, c.dy);
        EXPECT_EQ(got, c.length) << c.dx << ", " << c.dy;
        // Within a thousandth of the length.
        const double truth = std::hypot(double(c.dx), double(c.dy)) * 65536.0;
        EXPECT_NEAR(got, truth, 1e-3 * truth) << c.dx << ", " << c.dy;
    }
    // Every angle entry, and the 1/cos entry it leads to, through one sum:
    // the smaller component i of (4096, i) reads angle entry i.
    int64_t sum = 0;
    for (int i = 0; i <= 4096; ++i) sum += Utility::quick_length(4096, short(i));
    EXPECT_EQ(sum, 1262290468864);
}

TEST(FixedQuickLength, MostNegativeComponentDoesNotIndexBeforeTheTable) {
    // |-32768| is taken in 32 bits: the result (32768.0 and more) is outside
    // the range and wraps, but no table is read out of bounds.
    EXPECT_EQ(Utility::quick_length(-32768, 5), INT32_MIN);
    EXPECT_EQ(Utility::quick_length(5, -32768), INT32_MIN);
    EXPECT_NO_FATAL_FAILURE(Utility::quick_length(-32768, -32768));
}

TEST(FixedFastSqrt, MatchesLibrarySquareRoot) {
    EXPECT_EQ(Utility::sqrt_(0.0), 0.0);
    EXPECT_EQ(Utility::sqrt_(1e-39), 0.0);
    EXPECT_EQ(Utility::sqrt_(-4.0), 0.0);
    for (double x : {1e-30, 1e-5, 0.25, 1.0, 2.0, 3.0, 10.0, 12345.678, 1e12, 4.5e18, 1e30}) {
        const double root = std::sqrt(x);
        EXPECT_NEAR(Utility::sqrt_(x), root, root * 1e-14) << x;
    }
    // The reciprocal forms start in single precision, which covers the
    // squared lengths of 16.16 vectors (1 .. 2^63) with room to spare.
    for (double x : {1e-12, 1e-5, 0.25, 1.0, 2.0, 3.0, 10.0, 12345.678, 1e12, 9.2e18}) {
        const double inv = 1.0 / std::sqrt(x);
        EXPECT_NEAR(Utility::sqrtinv_(x, 123.0, 0.5f, 3.0f), inv, inv * 1e-14) << x;
        EXPECT_NEAR(Utility::fsqrtrecip(x, 0.5f, 3.0f), inv, inv * 2e-7) << x;
    }
}

TEST(FixedTrueConversions, SixteenBit) {
    struct Case { double v; int floor, ceiling, round; };
    const Case cases[] = {
        {-0.5, -1, 0, -1}, {0.1, 0, 1, 0},    {-2.5, -3, -2, -3}, {2.5, 2, 3, 3},
        {-3.0, -3, -3, -3}, {7.0, 7, 7, 7},   {0.0, 0, 0, 0},     {-0.49, -1, 0, 0},
        {32766.5, 32766, 32767, 32767},       {-32767.5, -32768, -32767, -32768},
    };
    for (const Case& c : cases) {
        const float f = float(c.v);
        EXPECT_EQ(Utility::truefloor(f), c.floor) << c.v;
        EXPECT_EQ(Utility::trueceiling(f), c.ceiling) << c.v;
        EXPECT_EQ(Utility::trueround(f), c.round) << c.v;
        EXPECT_EQ(Utility::truefloor(c.v), c.floor) << c.v;
        EXPECT_EQ(Utility::trueceiling(c.v), c.ceiling) << c.v;
        EXPECT_EQ(Utility::trueround(c.v), c.round) << c.v;
    }
    // Outside the 16-bit range the value wraps; nothing fails.
    EXPECT_EQ(Utility::truefloor(40000.0f), -25536);
    EXPECT_NO_FATAL_FAILURE(Utility::truefloor(1e30));
    EXPECT_NO_FATAL_FAILURE(Utility::trueround(std::nan("")));
}

TEST(FixedTrueConversions, ThirtyTwoBitAndMyround) {
    struct Case { float v; int floor, ceiling, round; };
    const Case cases[] = {
        {2.5f, 2, 3, 3},   {3.5f, 3, 4, 4},   {-2.5f, -3, -2, -3}, {-0.25f, -1, 0, 0},
        {0.75f, 0, 1, 1},  {5.0f, 5, 5, 5},   {1e9f, 1000000000, 1000000000, 1000000000},
        {-100000.5f, -100001, -100000, -100001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::truefloor32(c.v), c.floor) << c.v;
        EXPECT_EQ(Utility::trueceiling32(c.v), c.ceiling) << c.v;
        EXPECT_EQ(Utility::trueround32(c.v), c.round) << c.v;
        EXPECT_EQ(Utility::myround(c.v), c.round) << c.v;
    }
    // The double sum 1 - 2^-25 rounds to 1.0f before truncation.
    EXPECT_EQ(Utility::myround(0.49999997f), 1);
    EXPECT_EQ(Utility::myround(-0.49999997f), -1);
    // Beyond the 32-bit range: defined results, no failure.
    EXPECT_EQ(Utility::trueround32(3e9f), INT32_MIN);
    EXPECT_NO_FATAL_FAILURE(Utility::truefloor32(3e9f));
    EXPECT_NO_FATAL_FAILURE(Utility::trueceiling32(-3e9f));
}

TEST(FixedRounding, RoundToFixedTiesToEven) {
    EXPECT_EQ(Utility::RoundToFixed(1.0), 0x10000);
    EXPECT_EQ(Utility::RoundToFixed(0.5 / 65536), 0);
    EXPECT_EQ(Utility::RoundToFixed(1.5 / 65536), 2);
    EXPECT_EQ(Utility::RoundToFixed(-1.5 / 65536), -2);
    EXPECT_EQ(Utility::RoundToFixed(-1.0), -0x10000);
}

} // namespace
