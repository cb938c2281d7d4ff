// Closed-form roots of linear, quadratic, cubic and quartic equations (the
// cubic by Cardano and the trigonometric form, the quartic through its
// resolvent cubic), reported as separate real and imaginary parts.
#include "utility/equation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
// The three-real-root branch of the cubic uses a shorter constant.
constexpr double kSqrt3Short = 1.7320508;

// Principal square root of a real value: purely imaginary when negative.
void real_sqrt(double w, double* re, double* im) {
    // The zero half is stored as exactly 0.0, which solve_quartic relies on when it counts real
    // roots by comparing imaginary parts with 0.0.
    if (w < 0.0) {
        *re = 0.0;
        *im = std::sqrt(-w);
    } else {
        *re = std::sqrt(w);
        *im = 0.0;
    }
}

} // namespace

int solve_linear(double a, double b, double* x) {
    if (a == 0.0) return 0;
    *x = -b / a;
    return 1;
}

// The imaginary outputs are written only for a complex pair; with real roots they keep what the
// caller had in them.
int solve_quadratic(double a, double b, double c, double* re1, double* re2, double* im1, double* im2) {
    if (a == 0.0) return -1;
    if (c == 0.0) {
        *re1 = 0.0;
        *re2 = -b / a;
        return 2;
    }
    // A zero discriminant falls through to the real branch, so a double root is written twice and
    // still returns 2.
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) {
        const double root = std::sqrt(-disc);
        *re1 = *re2 = -b / (2.0 * a);
        *im1 = root / (2.0 * a);
        *im2 = -root / (2.0 * a);
        return 0;
    }
    const double root = std::sqrt(disc);
    *re1 = (root - b) / (2.0 * a);
    *re2 = -(b + root) / (2.0 * a);
    return 2;
}

// The logarithm needs a positive argument, so the root is taken of the magnitude and the sign put
// back: -8 gives exp(log(8) / 3) = 2, then -2.
double cube_root(double v) {
    if (v == 0.0) return 0.0;
    const double r = std::exp(std::log(std::fabs(v)) / 3.0);
    return v < 0.0 ? -r : r;
}

// Divides by a, removes the square term and lets the sign of delta choose between Cardano's
// formula, the trigonometric form and the repeated root. im2 and im3 are written only when there
// is a complex pair.
int solve_cubic(double a, double b, double c, double d, double* re1, double* re2, double* re3, double* im2,
                double* im3) {
    if (a == 0.0) return -1;

    if (d == 0.0) {
        // x = 0 and the roots of a*x^2 + b*x + c: one real root more than the
        // quadratic has.
        *re1 = 0.0;
        return solve_quadratic(a, b, c, re2, re3, im2, im3) + 1;
    }

    // Depressed cubic y^3 + p*y + q with x = y - m.
    const double b1 = b / a, c1 = c / a, d1 = d / a;
    const double m = b1 / 3.0;
    const double p = c1 - b1 * b1 / 3.0;
    const double q = 2.0 * m * m * m - b1 * c1 / 3.0 + d1;
    const double h = q / 2.0;
    const double p3 = p / 3.0;
    const double delta = p3 * p3 * p3 + h * h;

    // One real root. For x^3 - 8: p = 0, h = -4, delta = 16 and root = 4, so u = 2 and w = 0,
    // which gives 2 and the pair -1 +/- 1.732i. Since root is positive, u exceeds w and im2 gets
    // the positive half.
    if (delta > 0.0) {
        const double root = std::sqrt(delta);
        const double u = cube_root(root - h);
        const double w = cube_root(-(h + root));
        *re1 = u + w - m;
        *re2 = *re3 = -(m + (u + w) / 2.0);
        *im2 = (u - w) / 2.0 * kSqrt3;
        *im3 = -*im2;
        return 1;
    }
    // delta can be negative only if p3 is, so -p3 has a real square root here, and the same
    // condition mathematically keeps the acos argument between -1 and 1.
    if (delta < 0.0) {
        const double v = std::sqrt(-p3);
        const double phi = std::acos(-q / (2.0 * (-p3) * v)) / 3.0;
        const double A = v * std::cos(phi);
        // With x^3 - 6x^2 + 11x - 6, m = -2, p = -1 and q = 0, so phi is pi/6 and A and S are both
        // about 0.5; the roots come out as 3, 1 and 2, not in sorted order.
        const double S = v * std::sin(phi) * kSqrt3Short;
        *re1 = 2.0 * A - m;
        *re2 = -(A + m + S);
        *re3 = S - (A + m);
        return 3;
    }
    // delta is 0: the depressed roots are 2w, -w and -w. x^3 - 3x + 2 has h = 1 and w = -1, giving
    // -2 and 1 twice. A triple root also ends here, with w = 0.
    const double w = cube_root(-h);
    *re1 = 2.0 * w - m;
    *re2 = *re3 = -(m + w);
    return 2;
}

// Handles a zero constant term through the cubic, a zero q as a quadratic in z^2, and the rest
// through the resolvent cubic, whose square roots are combined into the four roots. F is
// subtracted last in each case to return from z to x.
int solve_quartic(double a, double b, double c, double d, double e, double* re1, double* re2, double* re3,
                  double* re4, double* im1, double* im2, double* im3, double* im4) {
    if (a == 0.0) return -1;

    if (e == 0.0) {
        // x = 0 and the roots of the cubic a*x^3 + b*x^2 + c*x + d.
        *re1 = 0.0;
        *im1 = 0.0;
        const int n = solve_cubic(a, b, c, d, re2, re3, re4, im3, im4);
        if (n == -1) return -1;
        // The cubic's 1 means one real root beside x = 0; its 2 and 3 both mean that all its roots
        // are real, a repeated one being counted each time.
        return n == 1 ? 2 : 4;
    }

    // Depressed quartic z^4 + p*z^2 + q*z + r with x = z - F.
    const double b1 = b / a, c1 = c / a, d1 = d / a, e1 = e / a;
    const double F = b1 / 4.0;
    double p, q, r;
    if (b1 == 0.0) {
        p = c1;
        q = d1;
        r = e1;
    } else {
        const double b2 = b1 * b1;
        p = c1 - 3.0 * b2 / 8.0;
        q = b2 * b1 / 8.0 - b1 * c1 / 2.0 + d1;
        r = e1 - b1 * d1 / 4.0 + b2 * c1 / 16.0 - 3.0 * b2 * b2 / 256.0;
    }

    // Later branches divide by q to read a sign, so 0 has to be dealt with here. For roots 1, 2, 3
    // and 4, F = -2.5, p = -2.5, q = 0 and r = 0.5625; then tmin = 0.25 and tmax = 2.25, so z is
    // +/-0.5 and +/-1.5.
    if (q == 0.0) {
        // Biquadratic: t^2 + p*t + r = 0 with t = z^2.
        double tmin, tmax;
        if (r == 0.0) {
            tmin = std::min(-p, 0.0);
            tmax = std::max(-p, 0.0);
        } else {
            const double disc = p * p - 4.0 * r;
            // The two values of t are conjugates, -p/2 +/- i*ti. ti is not 0, so complex_sqrt gets
            // an argument within its domain, and each square root and its negative give two of the
            // roots.
            if (disc < 0.0) {
                const double ti = std::sqrt(-disc) / 2.0;
                double s1re, s1im, s2re, s2im;
                complex_sqrt(-p / 2.0, ti, &s1re, &s1im);
                complex_sqrt(-p / 2.0, -ti, &s2re, &s2im);
                *re1 = s1re - F;
                *im1 = s1im;
                *re2 = -(s1re + F);
                *im2 = -s1im;
                *re3 = s2re - F;
                *im3 = s2im;
                *re4 = -(F + s2re);
                *im4 = -s2im;
                return 0;
            }
            const double root = std::sqrt(disc);
            tmin = -(p + root) / 2.0;
            tmax = (root - p) / 2.0;
        }
        // tmin is not above tmax, so testing tmax first settles whether both are negative; the
        // next test then finds only tmin negative.
        if (tmax < 0.0) {
            *re1 = *re2 = *re3 = *re4 = -F;
            *im1 = std::sqrt(-tmin);
            *im2 = -std::sqrt(-tmin);
            *im3 = std::sqrt(-tmax);
            *im4 = -std::sqrt(-tmax);
            return 0;
        }
        if (tmin < 0.0) {
            *re1 = std::sqrt(tmax) - F;
            *re2 = -(F + std::sqrt(tmax));
            *im1 = *im2 = 0.0;
            *re3 = *re4 = -F;
            *im3 = std::sqrt(-tmin);
            *im4 = -std::sqrt(-tmin);
            return 2;
        }
        *re1 = std::sqrt(tmin) - F;
        *re2 = -(std::sqrt(tmin) + F);
        *re3 = std::sqrt(tmax) - F;
        *re4 = -(F + std::sqrt(tmax));
        *im1 = *im2 = *im3 = *im4 = 0.0;
        return 4;
    }

    // Resolvent cubic w^3 + 2p*w^2 + (p^2 - 4r)*w - q^2 = 0; its roots are the
    // squares of the pairwise sums of the depressed roots.
    double w1 = 0.0, w2 = 0.0, w3 = 0.0, w2i = 0.0, w3i = 0.0;
    const int nres = solve_cubic(1.0, 2.0 * p, p * p - 4.0 * r, -(q * q), &w1, &w2, &w3, &w2i, &w3i);

    // The resolvent's roots multiply to q^2, and the complex pair contributes a positive factor,
    // so w1 is positive and g is real.
    if (nres == 1) {
        const double g = std::sqrt(w1);
        double sigma, tau;
        complex_sqrt(w2, w2i, &sigma, &tau);
        const double h = g / 2.0;
        // Square roots leave their signs open, but the product of the three pairwise sums must
        // equal -q. If g times the squared modulus already has the opposite sign to q, the roots
        // are h +/- sigma and -h +/- i*tau; otherwise all are negated.
        if (g * (sigma * sigma + tau * tau) / q < 0.0) {
            *re1 = sigma + h - F;
            *re2 = h - sigma - F;
            *re3 = *re4 = -(h + F);
        } else {
            *re1 = -(h - sigma + F);
            *re2 = -(sigma + h + F);
            *re3 = *re4 = h - F;
        }
        *im1 = *im2 = 0.0;
        *im3 = tau;
        *im4 = -tau;
        return 2;
    }

    // The three resolvent roots are real, but two may be negative, so each square root is kept as
    // a real and an imaginary part: u + iv, beta + i*alpha and eps + i*delta.
    double u, v, beta, alpha, eps, delta;
    real_sqrt(w1, &u, &v);
    real_sqrt(w2, &beta, &alpha);
    real_sqrt(w3, &eps, &delta);
    const double L = (eps + u + beta) / 2.0;
    const double M = (eps + beta - u) / 2.0;
    const double N = (beta - u - eps) / 2.0;
    const double O = (eps - u - beta) / 2.0;
    // The numerator is the real part of the product of those three square roots. It must have the
    // opposite sign to q; if not, the else branch uses the negated set of roots.
    if (((u * beta - v * alpha) * eps - (beta * v + u * alpha) * delta) / q < 0.0) {
        *re1 = L - F;
        *im1 = (alpha + delta + v) / 2.0;
        *re2 = -(M + F);
        *im2 = (v - alpha - delta) / 2.0;
        *re3 = N - F;
        *im3 = (alpha - delta - v) / 2.0;
        *re4 = O - F;
        *im4 = (delta - v - alpha) / 2.0;
    } else {
        *re1 = M - F;
        *im1 = (alpha + delta - v) / 2.0;
        *re2 = -(L + F);
        *im2 = -(v + alpha + delta) / 2.0;
        *re3 = -(O + F);
        *im3 = (alpha - delta + v) / 2.0;
        *re4 = -(F + N);
        *im4 = (delta + v - alpha) / 2.0;
    }

    // Count the real roots and move them to the front.
    double* re[4] = {re1, re2, re3, re4};
    double* im[4] = {im1, im2, im3, im4};
    int count = 0;
    // The test is exact. If w2 and w3 are the same negative value, alpha and delta are equal and
    // cancel to 0.0, so a double real root is still counted.
    for (double* i : im)
        if (*i == 0.0) ++count;
    if (count == 0) return 0;
    // Slot k takes the first later real root, which inherits slot k's
    // imaginary part.
    for (int k = 0; k < 2; ++k) {
        if (*im[k] != 0.0) {
            for (int j = k + 1; j < 4; ++j) {
                if (*im[j] == 0.0) {
                    std::swap(*re[k], *re[j]);
                    *im[j] = *im[k];
                    *im[k] = 0.0;
                    break;
                }
            }
        }
        // Once slots 0 to k hold all the real roots, the rest are complex and can stay where they
        // are.
        if (count == k + 1) return count;
    }
    if (*im3 != 0.0) {
        std::swap(*re3, *re4);
        *im4 = *im3;
        *im3 = 0.0;
    }
    return count;
}

// Halves the angle and takes the root of the modulus. atan2 stays within -pi to pi, so the half
// angle gives a real part that is not negative. A zero argument would divide 0 by 0 and give NaN.
void complex_sqrt(double re, double im, double* outRe, double* outIm) {
    const double m = std::sqrt(re * re + im * im);
    const double theta = std::atan2(im / m, re / m);
    const double root = std::sqrt(m);
    *outRe = root * std::cos(theta / 2.0);
    *outIm = root * std::sin(theta / 2.0);
}

// The factors are passed by value, so re and im may point at the caller's variables that supplied
// them.
void complex_multiply(double a, double b, double c, double d, double* re, double* im) {
    *re = a * c - b * d;
    *im = c * b + a * d;
}
