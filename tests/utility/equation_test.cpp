// Tests of the polynomial solvers: the documented root orders and counts,
// degenerate leading and constant coefficients, and quartic roots checked by
// substitution.
#include "utility/equation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr double kUntouched = 12345.0;

TEST(Equation, Linear) {
    double x = kUntouched;
    EXPECT_EQ(Utility::solve_linear(0, 5, &x), 0);
    EXPECT_EQ(x, kUntouched);
    EXPECT_EQ(Utility::solve_linear(2, 4, &x), 1);
    EXPECT_EQ(x, -2.0);
}

TEST(Equation, Quadratic) {
    double r1 = kUntouched, r2 = kUntouched, i1 = kUntouched, i2 = kUntouched;
    EXPECT_EQ(Utility::solve_quadratic(0, 1, 2, &r1, &r2, &i1, &i2), -1);
    EXPECT_EQ(r1, kUntouched);

    EXPECT_EQ(Utility::solve_quadratic(1, -3, 2, &r1, &r2, &i1, &i2), 2);
    EXPECT_EQ(r1, 2.0);
    EXPECT_EQ(r2, 1.0);
    EXPECT_EQ(i1, kUntouched);  // real roots leave the imaginary outputs alone

    EXPECT_EQ(Utility::solve_quadratic(1, 0, 1, &r1, &r2, &i1, &i2), 0);
    EXPECT_EQ(r1, 0.0);
    EXPECT_EQ(r2, 0.0);
    EXPECT_EQ(i1, 1.0);
    EXPECT_EQ(i2, -1.0);

    EXPECT_EQ(Utility::solve_quadratic(1, 2, 0, &r1, &r2, &i1, &i2), 2);
    EXPECT_EQ(r1, 0.0);
    EXPECT_EQ(r2, -2.0);

    EXPECT_EQ(Utility::solve_quadratic(1, -2, 1, &r1, &r2, &i1, &i2), 2); // double root
    EXPECT_EQ(r1, 1.0);
    EXPECT_EQ(r2, 1.0);

    // Negative leading coefficient: the order follows the formula, not the size.
    EXPECT_EQ(Utility::solve_quadratic(-1, 3, -2, &r1, &r2, &i1, &i2), 2);
    EXPECT_EQ(r1, 1.0);
    EXPECT_EQ(r2, 2.0);
}

TEST(Equation, CubeRoot) {
    EXPECT_EQ(Utility::cube_root(0.0), 0.0);
    EXPECT_NEAR(Utility::cube_root(27.0), 3.0, 1e-14);
    EXPECT_NEAR(Utility::cube_root(-8.0), -2.0, 1e-14);
    EXPECT_NEAR(Utility::cube_root(1e-30), 1e-10, 1e-24);
}

struct Cubic {
    double re1, re2, re3, im2, im3;
    int n;
};

Cubic SolveCubic(double a, double b, double c, double d) {
    Cubic r{kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, 0};
    r.n = Utility::solve_cubic(a, b, c, d, &r.re1, &r.re2, &r.re3, &r.im2, &r.im3);
    return r;
}

TEST(Equation, CubicThreeRealRoots) {
    const Cubic r = SolveCubic(1, -6, 11, -6);
    EXPECT_EQ(r.n, 3);
    EXPECT_NEAR(r.re1, 3.0, 1e-12);
    EXPECT_NEAR(r.re2, 1.0, 1e-8);
    EXPECT_NEAR(r.re3, 2.0, 1e-8);
    // The short sqrt(3) constant leaves a visible error in the other two roots.
    EXPECT_NE(r.re2, 1.0);
}

TEST(Equation, CubicOneRealRoot) {
    const Cubic r = SolveCubic(1, 0, 0, -8);
    EXPECT_EQ(r.n, 1);
    EXPECT_NEAR(r.re1, 2.0, 1e-14);
    EXPECT_NEAR(r.re2, -1.0, 1e-14);
    EXPECT_NEAR(r.re3, -1.0, 1e-14);
    EXPECT_NEAR(r.im2, std::sqrt(3.0), 1e-14);
    EXPECT_EQ(r.im3, -r.im2);
}

TEST(Equation, CubicRepeatedRoots) {
    const Cubic triple = SolveCubic(1, -3, 3, -1);
    EXPECT_EQ(triple.n, 2);
    EXPECT_EQ(triple.re1, 1.0);
    EXPECT_EQ(triple.re2, 1.0);
    EXPECT_EQ(triple.re3, 1.0);
    // (x - 1)^2 (x + 2) = x^3 - 3x + 2: delta is exactly 0.
    const Cubic dbl = SolveCubic(1, 0, -3, 2);
    EXPECT_EQ(dbl.n, 2);
    EXPECT_NEAR(dbl.re1, -2.0, 1e-14);
    EXPECT_NEAR(dbl.re2, 1.0, 1e-14);
    EXPECT_EQ(dbl.re3, dbl.re2);
}

TEST(Equation, CubicZeroConstantAndLeading) {
    Cubic r = SolveCubic(2, -3, 0, 0);
    EXPECT_EQ(r.n, 3);
    EXPECT_EQ(r.re1, 0.0);
    EXPECT_EQ(r.re2, 0.0);
    EXPECT_EQ(r.re3, 1.5);

    r = SolveCubic(1, -3, 2, 0);  // x (x - 1)(x - 2)
    EXPECT_EQ(r.n, 3);
    EXPECT_EQ(r.re1, 0.0);
    EXPECT_EQ(r.re2, 2.0);
    EXPECT_EQ(r.re3, 1.0);

    r = SolveCubic(1, 0, 4, 0);  // x (x^2 + 4)
    EXPECT_EQ(r.n, 1);
    EXPECT_EQ(r.re1, 0.0);
    EXPECT_EQ(r.re2, 0.0);
    EXPECT_EQ(r.im2, 2.0);
    EXPECT_EQ(r.im3, -2.0);

    r = SolveCubic(0, 1, 2, 3);
    EXPECT_EQ(r.n, -1);
    EXPECT_EQ(r.re1, kUntouched);
}

struct Quartic {
    double re[4], im[4];
    int n;
};

Quartic SolveQuartic(double a, double b, double c, double d, double e) {
    Quartic q;
    std::fill(q.re, q.re + 4, kUntouched);
    std::fill(q.im, q.im + 4, kUntouched);
    q.n = Utility::solve_quartic(a, b, c, d, e, &q.re[0], &q.re[1], &q.re[2], &q.re[3], &q.im[0],
                                 &q.im[1], &q.im[2], &q.im[3]);
    return q;
}

// Every reported root satisfies the equation, the first n are real and the
// rest are not.
void ExpectRoots(const Quartic& q, const double (&coef)[5], int n) {
    ASSERT_EQ(q.n, n);
    for (int k = 0; k < 4; ++k) {
        const std::complex<double> x(q.re[k], q.im[k]);
        std::complex<double> v = 0;
        for (double c : coef) v = v * x + c;
        EXPECT_LT(std::abs(v), 1e-6) << "root " << k << " = " << x;
        if (k < n)
            EXPECT_EQ(q.im[k], 0.0) << "root " << k;
        else
            EXPECT_NE(q.im[k], 0.0) << "root " << k;
    }
}

TEST(Equation, QuarticBiquadratic) {
    const Quartic q = SolveQuartic(1, 0, -5, 0, 4);
    EXPECT_EQ(q.n, 4);
    const double expected[4] = {1.0, -1.0, 2.0, -2.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q.re[k], expected[k]);
        EXPECT_EQ(q.im[k], 0.0);
    }
    ExpectRoots(SolveQuartic(1, 0, 0, 0, 1), {1, 0, 0, 0, 1}, 0);   // complex pair of t
    ExpectRoots(SolveQuartic(1, 0, 5, 0, 4), {1, 0, 5, 0, 4}, 0);   // both t negative
    ExpectRoots(SolveQuartic(1, 0, -3, 0, -4), {1, 0, -3, 0, -4}, 2);  // one t negative
    ExpectRoots(SolveQuartic(1, -4, 6, -4, 2), {1, -4, 6, -4, 2}, 0);  // (x-1)^4 + 1, shifted
}

TEST(Equation, QuarticZeroConstant) {
    const Quartic zero = SolveQuartic(1, 0, 0, 0, 0);
    EXPECT_EQ(zero.n, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(zero.re[k], 0.0);
    EXPECT_EQ(zero.im[0], 0.0);
    EXPECT_EQ(zero.im[1], kUntouched);  // never written on this path

    const Quartic pair = SolveQuartic(1, 0, 0, 8, 0);  // x (x^3 + 8)
    EXPECT_EQ(pair.n, 2);
    EXPECT_EQ(pair.re[0], 0.0);
    EXPECT_NEAR(pair.re[1], -2.0, 1e-14);
    EXPECT_NEAR(pair.im[2], std::sqrt(3.0), 1e-14);
    EXPECT_EQ(SolveQuartic(0, 1, 1, 1, 1).n, -1);
}

TEST(Equation, QuarticGeneral) {
    // Four real roots: (x-1)(x-2)(x-3)(x-4).
    ExpectRoots(SolveQuartic(1, -10, 35, -50, 24), {1, -10, 35, -50, 24}, 4);
    // Two real, one complex pair: (x^2+1)(x-1)(x-2); resolvent has one real root.
    ExpectRoots(SolveQuartic(1, -3, 3, -3, 2), {1, -3, 3, -3, 2}, 2);
    // Two complex pairs: (x^2+1)(x^2+2x+5).
    ExpectRoots(SolveQuartic(1, 2, 6, 2, 5), {1, 2, 6, 2, 5}, 0);
    // Scaled and with negative leading coefficient: -2 (x+1)(x-3)(x^2+x+1).
    ExpectRoots(SolveQuartic(-2, 2, 6, 8, 6), {-2, 2, 6, 8, 6}, 2);
    // (x^2+4)(x-5)(x+0.5).
    ExpectRoots(SolveQuartic(1, -4.5, 1.5, -18, -10), {1, -4.5, 1.5, -18, -10}, 2);
    // Roots -2, -2, 2 +- i*sqrt(5): the resolvent has the repeated root -5, the
    // real roots come out in the third and fourth places and are moved to the front.
    const Quartic moved = SolveQuartic(1, 0, -3, 20, 36);
    ExpectRoots(moved, {1, 0, -3, 20, 36}, 2);
    EXPECT_NEAR(moved.re[0], -2.0, 1e-12);
    EXPECT_NEAR(moved.re[1], -2.0, 1e-12);
    EXPECT_NEAR(moved.re[2], 2.0, 1e-12);
    EXPECT_NEAR(moved.im[2], std::sqrt(5.0), 1e-12);
    EXPECT_EQ(moved.im[3], -moved.im[2]);
}

TEST(Equation, ComplexHelpers) {
    double re, im;
    Utility::complex_sqrt(-4, 0, &re, &im);
    EXPECT_NEAR(re, 0.0, 1e-15);
    EXPECT_EQ(im, 2.0);
    Utility::complex_sqrt(3, 4, &re, &im);
    EXPECT_NEAR(re, 2.0, 1e-15);
    EXPECT_NEAR(im, 1.0, 1e-15);
    Utility::complex_sqrt(0, -2, &re, &im); // principal root has a non-negative real part
    EXPECT_NEAR(re, 1.0, 1e-15);
    EXPECT_NEAR(im, -1.0, 1e-15);

    Utility::complex_multiply(1, 2, 3, 4, &re, &im);
    EXPECT_EQ(re, -5.0);
    EXPECT_EQ(im, 10.0);
}

} // namespace
