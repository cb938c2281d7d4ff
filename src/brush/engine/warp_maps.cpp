/*
 * Maps points between planes so that a cloned pixel can be traced back to its source. Two
 * corner-based families go through the unit square: a setup function turns each quad into
 * coefficients once, then the map functions take a point into the square with coef1 and out to the
 * other quad with coef2. The wrap forms reduce the square coordinates to their fractions between
 * those two steps, which repeats the second quad's content. Affine maps are solved from point
 * pairs or applied in fixed point or whole pixels. No state is kept between calls.
 */
#include "brush/engine/warp_maps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTiny = 1e-7;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double frac(double v) { return v - std::floor(v); }

bool bilinear_square(const double c[8], const double in[2], int ccw, double& s, double& t) {
    // P = A + E·s + F·t + G·s·t, solved for t by the quadratic that the
    // cross products give, then for s.
    const double ex = c[1], fx = c[2], gx = c[3], ey = c[5], fy = c[6], gy = c[7];
    const double hx = in[0] - c[0], hy = in[1] - c[4];
    const double k2 = cross(gx, gy, fx, fy);
    const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    const double k0 = cross(hx, hy, ex, ey);
    // Without a quadratic term, as for a parallelogram where G is zero, the equation is linear.
    // For a square of side 10 at the origin and the point (5, 2), k1 = 100 and k0 = -20, so t =
    // 0.2 and then s = 0.5.
    if (std::fabs(k2) < kTiny) {
        if (std::fabs(k1) < kTiny) return false;
        t = -k0 / k1;
    } else {
        const double w = k1 * k1 - 4.0 * k0 * k2;
        if (w < 0.0) return false;
        const double root = std::sqrt(w);
        // The root fixes the sign of k1 + 2·k2·t, which is the Jacobian of the map at the point.
        // So ccw must be the orientation of the quad behind coef1; the other value picks the
        // solution on the folded side.
        t = ccw ? (-k1 - root) / (2.0 * k2) : (-k1 + root) / (2.0 * k2);
    }
    const double dx = ex + gx * t, dy = ey + gy * t;
    // Both components give the same s, so the larger divisor is used to limit rounding error.
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (std::fabs(dx) < kTiny) return false;
        s = (hx - fx * t) / dx;
    } else {
        s = (hy - fy * t) / dy;
    }
    return true;
}

void bilinear_point(const double c[8], double s, double t, double out[2]) {
    out[0] = c[0] + c[1] * s + c[2] * t + c[3] * s * t;
    out[1] = c[4] + c[5] * s + c[6] * t + c[7] * s * t;
}

void project(const double m[9], double x, double y, double& ox, double& oy) {
    const double X = x * m[0] + y * m[3] + m[6];
    const double Y = x * m[1] + y * m[4] + m[7];
    const double W = x * m[2] + y * m[5] + m[8];
    if (std::fabs(W) < kTiny) {
        ox = X;
        oy = Y;
    } else {
        ox = X / W;
        oy = Y / W;
    }
}

void identity(double m[9]) {
    std::fill(m, m + 9, 0.0);
    m[0] = m[4] = m[8] = 1.0;
}

} // namespace

bool find_affine_map(const double dst[6], const double src[6], double m[9]) {
    const double x0 = dst[0], y0 = dst[1], x1 = dst[2], y1 = dst[3], x2 = dst[4], y2 = dst[5];
    const double det = x0 * (y1 - y2) - y0 * (x1 - x2) + (x1 * y2 - x2 * y1);
    // Tested before any write, so a refused call leaves m as it was.
    if (det == 0.0 || !std::isfinite(det)) return false;
    // Cramer's rule for u = a·x + c·y + e, once per source coordinate.
    for (int k = 0; k < 2; ++k) {
        const double u0 = src[k], u1 = src[2 + k], u2 = src[4 + k];
        const double a = (u0 * (y1 - y2) - y0 * (u1 - u2) + (u1 * y2 - u2 * y1)) / det;
        const double c = (x0 * (u1 - u2) - u0 * (x1 - x2) + (x1 * u2 - x2 * u1)) / det;
        const double e = (x0 * (y1 * u2 - y2 * u1) - y0 * (x1 * u2 - x2 * u1) + u0 * (x1 * y2 - x2 * y1)) / det;
        // Source coordinate k fills column k, as project reads it.
        m[k] = a;
        m[3 + k] = c;
        m[6 + k] = e;
    }
    m[2] = m[5] = 0.0;
    m[8] = 1.0;
    return true;
}

// The six terms are packed in pairs, with the translation at m[4] and m[5], so a nine-element
// matrix from find_affine_map can't be passed as it is. The result must fit 16.16, since nothing
// is clamped here.
int lxf_x(int x, int y, const double* m) {
    return int(std::trunc(double(x) * m[0] + double(y) * m[2] + m[4] * 65536.0));
}

int lxf_y(int x, int y, const double* m) {
    return int(std::trunc(double(x) * m[1] + double(y) * m[3] + m[5] * 65536.0));
}

namespace {

short clamp_short(double v) {
    // NaN passes through std::clamp, and converting it to short is undefined, so it becomes 0
    // first.
    if (!(v == v)) return 0;
    return short(std::trunc(std::clamp(v, -32768.0, 32767.0)));
}

} // namespace

short lxf_x_short(short h, short v, const double* m) { return clamp_short(m[0] * h + m[2] * v + m[4]); }

short lxf_y_short(short h, short v, const double* m) { return clamp_short(m[1] * h + m[3] * v + m[5]); }

void setup_bilinear_quad_mapping(const double q[8], double c[8]) {
    for (int k = 0; k < 2; ++k) {
        const double A = q[k], B = q[2 + k], C = q[4 + k], D = q[6 + k];
        c[4 * k + 0] = A;
        c[4 * k + 1] = B - A;
        c[4 * k + 2] = D - A;
        // Zero for a parallelogram. With x corners 0, 10, 12, 0 it is 2, so s = t = 1 gives 0 + 10
        // + 0 + 2 = 12.
        c[4 * k + 3] = C - D - B + A;
    }
}

int is_bilinear_ccw(const double q[8]) {
    // Half the cross product of the diagonals is the signed area: corners (0, 0), (10, 0), (10,
    // 10), (0, 10) give 100, hence 0. A zero area also answers 0.
    const double half = 0.5 * cross(q[4] - q[0], q[5] - q[1], q[6] - q[2], q[7] - q[3]);
    return half < 0.0 ? 1 : 0;
}

bool bilinear_quad_map(const double coef1[8], const double coef2[8], const double in[2], double out[2],
                       int ccw) {
    double s = 0, t = 0;
    if (!bilinear_square(coef1, in, ccw, s, t)) return false;
    bilinear_point(coef2, s, t, out);
    return true;
}

bool bilinear_quad_wrap_map(const double coef1[8], const double coef2[8], const double in[2],
                            double out[2], int ccw) {
    double s = 0, t = 0;
    if (!bilinear_square(coef1, in, ccw, s, t)) return false;
    // A coordinate of exactly 1 becomes 0, so the far edge lands on the near edge of the next
    // tile.
    bilinear_point(coef2, frac(s), frac(t), out);
    return true;
}

void setup_perspective_square_to_quad_mapping(const double q[8], double m[9]) {
    const double x0 = q[0], y0 = q[1], x1 = q[2], y1 = q[3], x2 = q[4], y2 = q[5], x3 = q[6], y3 = q[7];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    // Both sums vanish for a parallelogram; g and h then stay 0 and the map is affine.
    if (std::fabs(sx) >= kTiny || std::fabs(sy) >= kTiny) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(det) <= kTiny) {
            identity(m);
            return;
        }
        // Corners 0, 1 and 3 hold for any g and h. These two solve g·dx1 + h·dx2 = sx, and the
        // same in y, so that (1, 1) lands on corner 2.
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
    }
    // Rows: the u terms, the v terms, the constants.
    m[0] = x1 - x0 + g * x1;
    m[1] = y1 - y0 + g * y1;
    m[2] = g;
    m[3] = x3 - x0 + h * x3;
    m[4] = y3 - y0 + h * y3;
    m[5] = h;
    m[6] = x0;
    m[7] = y0;
    m[8] = 1.0;
}

void setup_perspective_quad_to_square_mapping(const double q[8], double m[9]) {
    double f[9];
    setup_perspective_square_to_quad_mapping(q, f);
    // The adjoint inverts a projective matrix up to a scale.
    const double a = f[0], b = f[1], c = f[2], d = f[3], e = f[4], ff = f[5], g = f[6], h = f[7], i = f[8];
    const double det = a * (e * i - ff * h) - b * (d * i - ff * g) + c * (d * h - e * g);
    if (std::fabs(det) <= kTiny) {
        identity(m);
        return;
    }
    // The scale left in m cancels when project divides by W. A square of side 10 at the origin
    // gives m[0] = 10 and m[8] = 100, so x = 5 maps to 50 / 100 = 0.5.
    m[0] = e * i - ff * h;
    m[1] = c * h - b * i;
    m[2] = b * ff - c * e;
    m[3] = ff * g - d * i;
    m[4] = a * i - c * g;
    m[5] = c * d - a * ff;
    m[6] = d * h - e * g;
    m[7] = b * g - a * h;
    m[8] = a * e - b * d;
}

void perspective_quad_map(const double coef1[9], const double coef2[9], const double in[2], double out[2]) {
    double s = 0, t = 0;
    // coef1 must come from the quad-to-square setup and coef2 from the square-to-quad one.
    project(coef1, in[0], in[1], s, t);
    project(coef2, s, t, out[0], out[1]);
}

void perspective_quad_wrap_map(const double coef1[9], const double coef2[9], const double in[2],
                               double out[2]) {
    double s = 0, t = 0;
    project(coef1, in[0], in[1], s, t);
    // The fractions are taken after the division by W, because only then are s and t square
    // coordinates.
    project(coef2, frac(s), frac(t), out[0], out[1]);
}
