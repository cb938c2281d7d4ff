// Closed-form solvers for polynomial equations of degree one to four in double
// precision, with the two complex-number helpers they use. Each solver writes
// the real and imaginary parts of its roots to separate outputs and returns
// the number of real roots, or -1 when the leading coefficient is 0.
#pragma once

namespace Zantiq::Orvella::Utility {

// a*x + b = 0: 0 when a = 0 (x untouched), else 1.
int solve_linear(double a, double b, double* x);

// a*x^2 + b*x + c = 0: 2 real roots, 0 for a complex pair, -1 when a = 0.
int solve_quadratic(double a, double b, double c, double* re1, double* re2, double* im1, double* im2);

// Real cube root (0 for 0).
double cube_root(double v);

// a*x^3 + b*x^2 + c*x + d = 0. re1 is always real; re2 + i*im2 and re3 + i*im3
// are the others. Returns 1 (one real root and a complex pair), 2 (a repeated
// root), 3 (three real roots) or -1 when a = 0.
int solve_cubic(double a, double b, double c, double d, double* re1, double* re2, double* re3, double* im2,
                double* im3);

// a*x^4 + b*x^3 + c*x^2 + d*x + e = 0. Real roots come first; returns their
// number (0 to 4) or -1 when a = 0.
int solve_quartic(double a, double b, double c, double d, double e, double* re1, double* re2, double* re3,
                  double* re4, double* im1, double* im2, double* im3, double* im4);

// Principal square root of re + i*im (the argument 0 is outside the domain).
void complex_sqrt(double re, double im, double* outRe, double* outIm);

// (a + i*b) * (c + i*d).
void complex_multiply(double a, double b, double c, double d, double* re, double* im);

} // namespace Zantiq::Orvella::Utility
