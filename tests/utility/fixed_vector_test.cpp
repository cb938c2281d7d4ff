// Tests of the 16.16 points and vectors: scaling with the rounded reciprocal,
// products, lengths, normalisation and the float conversions.
#include "utility/fixed_vector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

::testing::AssertionResult SameVector(const Utility::CFixedVector2& v, int x, int y) {
    // Returning an AssertionResult instead of a bool lets a failed check print the actual pair
    // beside the expected one.
    if (v.x == x && v.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") != (" << x << ", " << y << ")";
}

// Scale factors are 16.16 themselves, so 0x20000 means 2.0 and 0x8000 means 0.5, while small
// literals such as 3 are raw units of 1/65536.
TEST(FixedVector2, ScalingTruncatesAndDividesByRoundedReciprocal) {
    EXPECT_TRUE(SameVector(Utility::CFixedVector2(0x18000, -0x8000) * 0x20000, 0x30000, -0x10000));
    EXPECT_TRUE(SameVector(Utility::CFixedVector2(3, -3) * 0x8000, 1, -1));  // 1.5 and -1.5 truncated
    // The reciprocal of 2.0 is exactly 0x8000, so this division loses nothing: 3.0 becomes 1.5 and
    // -5.0 becomes -2.5. Only divisors with an inexact reciprocal, like 3.0 below, show the
    // rounding.
    Utility::CFixedVector2 v(0x30000, -0x50000);
    v /= 0x20000;
    EXPECT_TRUE(SameVector(v, 0x18000, -0x28000));
    // 1/3.0 is first rounded to 21845, so 3.0 / 3.0 is just under 1.0.
    EXPECT_TRUE(SameVector(Utility::CFixedVector2(0x30000, 0) / 0x30000, 65535, 0));
    // A zero divisor must leave the vector as it was, both in place and in the copying form, so
    // callers get the old value back instead of a trap.
    v = Utility::CFixedVector2(7, -9);
    v /= 0;
    EXPECT_TRUE(SameVector(v, 7, -9));
    EXPECT_TRUE(SameVector(Utility::CFixedVector2(7, -9) / 0, 7, -9));
}

// Sums work on the raw integers with no scaling, which is why plain small numbers are enough here.
TEST(FixedVector2, SumsNegationAndComparison) {
    Utility::CFixedVector2 v(1, 2);
    v += Utility::CFixedVector2(10, 20);
    EXPECT_TRUE(SameVector(v, 11, 22));
    v -= Utility::CFixedVector2(1, 30);
    EXPECT_TRUE(SameVector(v, 10, -8));
    EXPECT_TRUE(SameVector(-v, -10, 8));
    EXPECT_TRUE(SameVector(Utility::CFixedVector2(5, 5) - Utility::CFixedVector2(7, 1), -2, 4));
    EXPECT_TRUE(Utility::CFixedVector2(1, 2) == Utility::CFixedVector2(1, 2));
    EXPECT_TRUE(Utility::CFixedVector2(1, 2) != Utility::CFixedVector2(1, 3));
    // Wraps in two's complement rather than overflowing.
    EXPECT_TRUE(SameVector(-Utility::CFixedVector2(INT32_MIN, 0), INT32_MIN, 0));
    Utility::CFixedVector2 big(INT32_MAX, 0);
    big += Utility::CFixedVector2(1, 0);
    EXPECT_EQ(big.x, INT32_MIN);
}

TEST(FixedVector2, CrossAndDotProducts) {
    // Each term is 200 * 200 = 40000, or 0.61 of a raw unit, and truncates to 0. Adding before
    // truncating would give 80000 / 65536 = 1.22 and a result of 1, so the 0 pins the order of the
    // two steps.
    const Utility::CFixedVector2 raw(200, 200);
    EXPECT_EQ(raw | raw, 0);  // each term truncates to 0 by itself
    EXPECT_EQ(Utility::CFixedVector2(200, 0) & Utility::CFixedVector2(0, 200), 0);
    EXPECT_EQ(Utility::CFixedVector2(65536, 0) & Utility::CFixedVector2(0, 65536), 65536);
    // The cross product is x1 * y2 - y1 * x2, here 1.0 * 4.0 - 2.0 * 3.0 = -2.0. Swapping the
    // operands would flip the sign. The dot product of the same pair is 3.0 + 8.0 = 11.0.
    EXPECT_EQ(Utility::CFixedVector2(0x10000, 0x20000) & Utility::CFixedVector2(0x30000, 0x40000), -0x20000);
    EXPECT_EQ(Utility::CFixedVector2(0x10000, 0x20000) | Utility::CFixedVector2(0x30000, 0x40000), 0xB0000);
    // The cross product is truncated once: 1.25 - 0.5 = 0.75 -> 0 (not 1 - 0).
    EXPECT_EQ(Utility::CFixedVector2(81920, 32768) & Utility::CFixedVector2(1, 1), 0);
}

TEST(FixedVector2, LengthAndLengthSquared) {
    EXPECT_EQ(Utility::CFixedVector2(3 * 65536, 4 * 65536).Length(), 327680);
    EXPECT_EQ(Utility::CFixedVector2(-3 * 65536, 4 * 65536).Length(), 327680);
    EXPECT_EQ(Utility::CFixedVector2(0, 0).Length(), 0);
    // The exact value is 92681.9 raw units, so the expected 92681 shows that a length is
    // truncated, not rounded.
    EXPECT_EQ(Utility::CFixedVector2(0x10000, 0x10000).Length(), 92681);  // sqrt 2 = 1.4142136
    EXPECT_EQ(Utility::CFixedVector2(0x20000, 0x30000).LengthSquared(), 0xD0000);
    // As with the dot product, each square truncates to 0 before the sum, so a short nonzero
    // vector can have a squared length of 0. A zero result here does not prove that the vector is
    // zero.
    EXPECT_EQ(Utility::CFixedVector2(200, 200).LengthSquared(), 0);
    // Lengths beyond 32768.0 leave the range without failing.
    EXPECT_NO_FATAL_FAILURE(Utility::CFixedVector2(INT32_MAX, INT32_MIN).Length());
}

// Normalised components are rounded to nearest, unlike lengths: 0.6 * 65536 = 39321.6 gives 39322
// and -0.8 * 65536 = -52428.8 gives -52429.
TEST(FixedVector2, NormalizeInPlace) {
    struct Case { int x, y, nx, ny; };
    // The raw vector (1, 1) must reach the same 46341 as (1.0, 1.0), so even the shortest diagonal
    // keeps full precision. The zero vector has no direction and stays zero.
    const Case cases[] = {
        {0, -5, 0, -0x10000},          {0, 0, 0, 0},
        {7, 0, 0x10000, 0},            {-7, 0, -0x10000, 0},
        {0x10000, 0x10000, 46341, 46341},
        {3 * 65536, -4 * 65536, 39322, -52429},
        {1, 1, 46341, 46341},
    };
    for (const Case& c : cases) {
        Utility::CFixedVector2 v(c.x, c.y);
        v.Normalize();
        EXPECT_TRUE(SameVector(v, c.nx, c.ny)) << c.x << ", " << c.y;
    }
}

TEST(FixedVector2, NormalizeToOutputReturnsReciprocalLength) {
    // The output starts with nonzero values so that the zero case proves it is really written, not
    // just left alone.
    Utility::CFixedVector2 out(9, 9);
    EXPECT_EQ(Utility::CFixedVector2(0, 0).Normalize(out), 0);
    EXPECT_TRUE(SameVector(out, 0, 0));
    // Length 5.0: 1/5 in 8.24 is 3355443.2.
    EXPECT_EQ(Utility::CFixedVector2(3 * 65536, 4 * 65536).Normalize(out), 3355443);
    EXPECT_TRUE(SameVector(out, 39322, 52429));
    // A length of 1.0 has the reciprocal 1.0, which is 0x1000000 in 8.24. The return value
    // therefore has 8 more fraction bits than the components.
    EXPECT_EQ(Utility::CFixedVector2(0x10000, 0).Normalize(out), 0x1000000);
    EXPECT_TRUE(SameVector(out, 0x10000, 0));
    // The source is const and checked afterwards: this form writes only to the output, while the
    // one without an argument changes the vector itself.
    const Utility::CFixedVector2 v(0x10000, 0x10000);
    v.Normalize(out);
    EXPECT_TRUE(SameVector(out, 46341, 46341));
    EXPECT_TRUE(SameVector(v, 0x10000, 0x10000));
}

TEST(FixedPoint2, ConstructionScalingAndSums) {
    // Integer points are scaled by 65536 on construction, so -2 becomes -131072. The two-integer
    // constructor used below takes raw 16.16 values unscaled.
    const Utility::CFixedPoint2 p(Utility::CPoint{3, -2});
    EXPECT_EQ(p.x, 3 << 16);
    EXPECT_EQ(p.y, -131072);
    Utility::CFixedPoint2 q(0x40000, -0x20000);
    q /= 0x20000;
    EXPECT_EQ(q, Utility::CFixedPoint2(0x20000, -0x10000));
    q /= 0;
    EXPECT_EQ(q, Utility::CFixedPoint2(0x20000, -0x10000));
    EXPECT_EQ(q / 0, q);
    EXPECT_EQ(q * 0x30000, Utility::CFixedPoint2(0x60000, -0x30000));
    q *= 0x8000;
    EXPECT_EQ(q, Utility::CFixedPoint2(0x10000, -0x8000));
    EXPECT_EQ(-q, Utility::CFixedPoint2(-0x10000, 0x8000));
    q += Utility::CFixedVector2(1, 2);
    EXPECT_EQ(q, Utility::CFixedPoint2(0x10001, -0x7FFE));
    EXPECT_TRUE(q != Utility::CFixedPoint2(0, 0));
    const Utility::CFixedVector2 v(10, 20);
    // A vector may stand on either side of a point in a sum, and the result compares as a point
    // both times.
    EXPECT_EQ(Utility::CFixedPoint2(1, 2) + v, Utility::CFixedPoint2(11, 22));
    EXPECT_EQ(v + Utility::CFixedPoint2(1, 2), Utility::CFixedPoint2(11, 22));
    EXPECT_EQ(Utility::CFixedPoint2(1, 2) + Utility::CFixedPoint2(3, 4), Utility::CFixedPoint2(4, 6));
    EXPECT_EQ(Utility::CFixedPoint2(1, 2) - v, Utility::CFixedPoint2(-9, -18));
}

TEST(FixedConversions, ToAndFromVector2D) {
    Utility::Vector2D f;
    // The conversion returns a reference to its output argument, which the address comparison
    // verifies.
    EXPECT_EQ(&FixedVector2toVector2D(Utility::CFixedVector2(0x18000, -0x8000), f), &f);
    EXPECT_EQ(f.x, 1.5f);
    EXPECT_EQ(f.y, -0.5f);
    FixedPoint2toVector2D(Utility::CFixedPoint2(1, -0x30000), f);
    EXPECT_EQ(f.x, 1.0f / 65536.0f);
    EXPECT_EQ(f.y, -3.0f);

    Utility::CFixedPoint2 p;
    // 40000.0 exceeds the largest 16.16 value, just under 32768.0, and is held at the maximum
    // instead of wrapping to a negative number.
    EXPECT_EQ(&Vector2DtoFixedPoint2(Utility::Vector2D{40000.0f, -1.5f}, p), &p);
    EXPECT_EQ(p.x, 0x7FFFFFFF);
    EXPECT_EQ(p.y, -98304);
    Vector2DtoFixedPoint2(Utility::Vector2D{32767.0f, 0.9999f / 65536.0f}, p);
    EXPECT_EQ(p.x, 32767 << 16);
    EXPECT_EQ(p.y, 0);  // truncated
    // Below -32768.0 the value is outside the range: the x86 result, no failure.
    Vector2DtoFixedPoint2(Utility::Vector2D{-40000.0f, -32768.0f}, p);
    // Both components give INT32_MIN for different reasons: -40000.0 is out of range, while
    // -32768.0 * 65536 is exactly that value.
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, INT32_MIN);
}

TEST(Fixed2DVector, ArithmeticWithVectorsAndScalars) {
    const Utility::Fixed2DVector a(0x18000, 0x20000);
    EXPECT_EQ(Utility::Fixed2DVector().x, 0);
    // A single integer fills both components with the same raw value, in construction and in
    // assignment.
    const Utility::Fixed2DVector both(5);
    EXPECT_EQ(both.x, 5);
    EXPECT_EQ(both.y, 5);
    Utility::Fixed2DVector v;
    v = 7;
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.y, 7);
    const Utility::Fixed2DVector n = -a;
    EXPECT_EQ(n.x, -0x18000);
    const Utility::Fixed2DVector s = a + Utility::Fixed2DVector(1, 2);
    EXPECT_EQ(s.x, 0x18001);
    EXPECT_EQ(s.y, 0x20002);
    const Utility::Fixed2DVector d = a - 1;
    EXPECT_EQ(d.x, 0x17FFF);
    EXPECT_EQ(d.y, 0x1FFFF);
    // Products and quotients of two vectors go component by component: 1.5 * 2.0 = 3.0 and 2.0 *
    // 0.5 = 1.0.
    const Utility::Fixed2DVector m = a * Utility::Fixed2DVector(0x20000, 0x8000);
    EXPECT_EQ(m.x, 0x30000);
    EXPECT_EQ(m.y, 0x10000);
    const Utility::Fixed2DVector q = Utility::Fixed2DVector(0x30000, 0x10000) / Utility::Fixed2DVector(0x20000, 0x40000);
    EXPECT_EQ(q.x, 0x18000);
    EXPECT_EQ(q.y, 0x4000);
    // The negative component matters here: an arithmetic right shift would turn -0.5 into -1,
    // whereas truncation toward zero gives 0.
    const Utility::Fixed2DVector h = Utility::Fixed2DVector(1, -1) * 0x8000;  // +-0.5 raw truncated
    EXPECT_EQ(h.x, 0);
    EXPECT_EQ(h.y, 0);
    const Utility::Fixed2DVector t = Utility::Fixed2DVector(1, -1) / 0x30000;  // +-1/3 raw truncated
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    Utility::Fixed2DVector c(0x40000, -0x40000);
    c /= 0x20000;
    EXPECT_EQ(c.x, 0x20000);
    c *= 0x30000;
    EXPECT_EQ(c.x, 0x60000);
    EXPECT_EQ(c.y, -0x60000);
    // These four steps add up to -1 for x and +1 for y, giving 0x5FFFF and -0x5FFFF. A scalar
    // touches both components, a vector each with its own amount.
    c += 1;
    c -= Utility::Fixed2DVector(1, 0);
    c += Utility::Fixed2DVector(0, 1);
    c -= 1;
    EXPECT_EQ(c.x, 0x5FFFF);
    EXPECT_EQ(c.y, -0x5FFFF);
    c *= Utility::Fixed2DVector(0x10000, 0x20000);
    c /= Utility::Fixed2DVector(0x10000, 0x20000);
    EXPECT_EQ(c.x, 0x5FFFF);
    // Division by zero is outside the domain but must not fail.
    EXPECT_NO_FATAL_FAILURE(Utility::Fixed2DVector(1, 1) / 0);
    EXPECT_NO_FATAL_FAILURE(Utility::Fixed2DVector(1, 1) / Utility::Fixed2DVector(0, 0));
}

TEST(Fixed2DVector, FloatingDotLengthAndNormalize) {
    const Utility::Fixed2DVector a(0x10000, 0x20000);
    // Dot products and lengths of this type are doubles in whole units, not 16.16 integers: 1 * 3
    // + 2 * 4 = 11.0.
    EXPECT_DOUBLE_EQ(a.Dot(Utility::Fixed2DVector(0x30000, 0x40000)), 11.0);
    const Utility::Fixed2DVector v(3 * 65536, -4 * 65536);
    EXPECT_DOUBLE_EQ(v.LengthSquared(), 25.0);
    EXPECT_DOUBLE_EQ(v.Length(), 5.0);
    // Normalize returns a new vector here and leaves the const source alone, with components
    // rounded to nearest.
    const Utility::Fixed2DVector u = v.Normalize();
    EXPECT_EQ(u.x, 39322);
    EXPECT_EQ(u.y, -52429);
    const Utility::Fixed2DVector z = Utility::Fixed2DVector(0, 0).Normalize();
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    const Utility::Fixed2DVector e = Utility::Fixed2DVector(196608, 0).Normalize();
    EXPECT_EQ(e.x, 65536);
    EXPECT_EQ(e.y, 0);
}

} // namespace
