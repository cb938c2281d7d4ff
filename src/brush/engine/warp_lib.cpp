// The mappings of the clone warps. Near-zero divisors (magnitude at most
// 1e-7) fall back to a defined result instead of dividing: the identity for a
// degenerate quad, the unmapped point for a vanishing W, and an alternative
// equation for a vanishing inverse-bilinear denominator.
#include "brush/engine/warp_lib.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Zantiq::Orvella::Brush {

namespace {

// Compared with raw values of W, denominators and quad determinants, without scaling by the size
// of the quad.
constexpr double kWarpEpsilon = 1e-7;
// The stricter limit for affine determinants. A uniform scale of 0.001 has determinant 1e-6 and so
// still counts as invertible.
constexpr double kAffineEpsilon = 1e-11;

void set_identity(double* m) {
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
}

// Points are row vectors throughout, so the offset sits in the third row, not the third column.
void set_translation(double (*out)[3], double dx, double dy) {
    set_identity(&out[0][0]);
    out[2][0] = dx;
    out[2][1] = dy;
}

// Square coordinates tiled into [0, 1).
double wrap_unit(double s) {
    // floor rounds downwards, so negative input tiles without mirroring: -0.25 becomes 0.75, and
    // 1.25 becomes 0.25.
    double w = s - std::floor(s);
    if (w < 0.0)
        w += 1.0;
    if (w >= 1.0) // s a hair below an integer: floor rounds it onto the tile edge
        w = 0.0;
    return w;
}

// Projective map of `in` through m with division; false (and out = in) when
// W vanishes.
bool apply_projective(const double* in, double* out, const double* m) {
    // Both coordinates are read before `out` is written, so `in` and `out` may be the same array.
    const double x = in[0], y = in[1];
    const double X = x * m[0] + y * m[3] + m[6];
    const double Y = x * m[1] + y * m[4] + m[7];
    const double W = x * m[2] + y * m[5] + m[8];
    if (std::fabs(W) > kWarpEpsilon) {
        out[0] = X / W;
        out[1] = Y / W;
        return true;
    }
    out[0] = x;
    out[1] = y;
    return false;
}

// The inverse up to a scale factor: transposed cofactors without division by the determinant. That
// is enough for a projective map, since the factor multiplies X, Y and W alike and cancels in the
// division. The local array allows `out` to be `m`.
void adjugate3(const double* m, double* out) {
    double a[9];
    a[0] = m[4] * m[8] - m[5] * m[7];
    a[1] = m[2] * m[7] - m[1] * m[8];
    a[2] = m[1] * m[5] - m[2] * m[4];
    a[3] = m[5] * m[6] - m[3] * m[8];
    a[4] = m[0] * m[8] - m[2] * m[6];
    a[5] = m[2] * m[3] - m[0] * m[5];
    a[6] = m[3] * m[7] - m[4] * m[6];
    a[7] = m[1] * m[6] - m[0] * m[7];
    a[8] = m[0] * m[4] - m[1] * m[3];
    std::memcpy(out, a, sizeof a);
}

void square_to_quad_point(const double* uv, double* out, const double* coef) {
    const double u = uv[0], v = uv[1];
    out[0] = coef[0] + coef[1] * u + coef[2] * v + coef[3] * u * v;
    out[1] = coef[4] + coef[5] * u + coef[6] * v + coef[7] * u * v;
}

// `from` and `to` are coefficient sets, not corners. The point goes through the source quad to
// square coordinates and out through the destination quad; wrapping between the two steps repeats
// the destination tile.
void bilinear_map(const double* from, const double* to, const double* in, double* out, int flag, bool wrap) {
    double uv[2];
    map_bilinear_quad_to_square(in, uv, from, flag);
    if (wrap) {
        uv[0] = wrap_unit(uv[0]);
        uv[1] = wrap_unit(uv[1]);
    }
    square_to_quad_point(uv, out, to);
}

void perspective_map(const double* from, const double* to, const double* in, double* out, bool wrap) {
    double p[2];
    // When W vanishes, p is the input point itself, and the second map takes it as square
    // coordinates.
    apply_projective(in, p, from);
    if (wrap) {
        p[0] = wrap_unit(p[0]);
        p[1] = wrap_unit(p[1]);
    }
    apply_projective(p, out, to);
}

} // namespace

// The product is built in `r`, so `c` may be `a` or `b`. With row vectors, `c` applies `a` first
// and `b` second.
void mat_mul3(double (*c)[3], double (*a)[3], double (*b)[3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(c, r, sizeof r);
}

// The third component is returned undivided, unlike in apply_projective.
void vec_mul3(double* out, const double* in, const double (*m)[3]) {
    double r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j];
    std::memcpy(out, r, sizeof r);
}

void show_mat3(double (*m)[3]) {
    for (int i = 0; i < 3; ++i)
        std::printf("%6.3f %6.3f %6.3f\n", m[i][0], m[i][1], m[i][2]);
}

// Inverts the 2 by 2 part and takes the new offset as minus the old one times that inverse, which
// presumes a third column of 0, 0, 1. In the regular case that column is neither read nor written,
// so `out` keeps its own.
void invert_affine_mat(double (*m)[3], double (*out)[3]) {
    const double D = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // A singular matrix is passed on unchanged, and the caller gets no signal of it.
    if (std::fabs(D) < kAffineEpsilon) {
        if (out != m)
            std::memcpy(out, m, sizeof(double) * 9);
        return;
    }
    const double k = 1.0 / D;
    // Copied first so that `out` may be `m`: out[0][0] is overwritten before the old m[0][0] is
    // used for out[1][1].
    const double m00 = m[0][0], m01 = m[0][1], m10 = m[1][0], m11 = m[1][1], m20 = m[2][0], m21 = m[2][1];
    out[0][0] = m11 * k;
    out[0][1] = -m01 * k;
    out[1][0] = -m10 * k;
    out[1][1] = m00 * k;
    out[2][0] = (m10 * m21 - m11 * m20) * k;
    out[2][1] = (m01 * m20 - m00 * m21) * k;
}

// Finds the matrix that takes three points (x, y) to (s, t). For (0,0), (1,0), (0,1) going to
// (5,7), (7,7), (5,10), det is 1, the s column solves to 2, 0, 5 and the t column to 0, 3, 7, so s
// = 2x + 5 and t = 3y + 7.
void find_affine_map(double x0, double y0, double x1, double y1, double x2, double y2, double s0, double t0,
                     double s1, double t1, double s2, double t2, double (*out)[3]) {
    const double det = x0 * (y1 - y2) + y0 * (x2 - x1) - x2 * y1 + x1 * y2;
    if (std::fabs(det) < kAffineEpsilon) {
        // Collinear points fix no plane map; keep the first pair's offset.
        set_translation(out, s0 - x0, t0 - y0);
        return;
    }
    // Cramer's rule on [xi yi 1] * [c0 c1 c2]^T = target, per output column.
    auto solve = [&](double r0, double r1, double r2, double* c) {
        c[0] = (r0 * (y1 - y2) + y0 * (r2 - r1) - r2 * y1 + r1 * y2) / det;
        c[1] = (x0 * (r1 - r2) + r0 * (x2 - x1) - x2 * r1 + x1 * r2) / det;
        c[2] = (x0 * (y1 * r2 - y2 * r1) + y0 * (x2 * r1 - x1 * r2) + r0 * (x1 * y2 - x2 * y1)) / det;
    };
    double cs[3], ct[3], cw[3];
    solve(s0, s1, s2, cs);
    solve(t0, t1, t2, ct);
    // A target of 1 at all three points solves to 0, 0, 1 apart from rounding, the third column of
    // an affine map.
    solve(1.0, 1.0, 1.0, cw);
    for (int i = 0; i < 3; ++i) {
        out[i][0] = cs[i];
        out[i][1] = ct[i];
        out[i][2] = cw[i];
    }
}

// Each row of `p` and `q` is one point; its third entry is not read.
void mat_find_affine_map(double (*p)[3], double (*q)[3], double (*out)[3]) {
    find_affine_map(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], q[0][0], q[0][1], q[1][0], q[1][1],
                    q[2][0], q[2][1], out);
}

// x and y are 16.16 fixed point but the offset t[4] is in whole pixels, hence its scaling. With x
// = 65536, y = 0, t[0] = 2 and t[4] = 3 the result is 327680, or 5.0. The result must fit an int.
int lxf_x(int x, int y, const double* t) { return static_cast<int>(std::trunc(x * t[0] + y * t[2] + t[4] * 65536.0)); }
int lxf_y(int x, int y, const double* t) { return static_cast<int>(std::trunc(x * t[1] + y * t[3] + t[5] * 65536.0)); }

namespace {
short clamp_short(double g) {
    if (g < -32768.0)
        return -32768;
    if (g > 32767.0)
        return 32767;
    // NaN fails both comparisons above and is caught here, before a cast that would be undefined
    // for it.
    if (std::isnan(g))
        return 0;
    return static_cast<short>(std::trunc(g));
}
} // namespace

// Whole-pixel input, so the offset is not scaled; results out of range stick at the short limits.
short lxf_x_short(short x, short y, const double* t) { return clamp_short(x * t[0] + y * t[2] + t[4]); }
short lxf_y_short(short x, short y, const double* t) { return clamp_short(x * t[1] + y * t[3] + t[5]); }

// The corners a, b, c, d belong to (0,0), (1,0), (1,1), (0,1) of the square. The uv terms coef[3]
// and coef[7] are zero for a parallelogram, which makes the map affine.
void setup_bilinear_quad_mapping(const double* quad, double* coef) {
    const double xa = quad[0], ya = quad[1], xb = quad[2], yb = quad[3];
    const double xc = quad[4], yc = quad[5], xd = quad[6], yd = quad[7];
    coef[0] = xa;
    coef[1] = xb - xa;
    coef[2] = xd - xa;
    coef[3] = xc - xd - xb + xa;
    coef[4] = ya;
    coef[5] = yb - ya;
    coef[6] = yd - ya;
    coef[7] = yc - yd - yb + ya;
}

void map_bilinear_square_to_quad(const double* uv, double* out, const double* coef) { square_to_quad_point(uv, out, coef); }

// Eliminating u from the two bilinear equations leaves A*v*v + B*v + C = 0. For corners (0,0),
// (4,0), (2,2), (0,2) and the point (1.5, 1), A = -4, B = 10, C = -4 and r = 6; flag 0 gives v =
// 0.5 and then u = 0.5, while a set flag gives v = 2, outside the square.
void map_bilinear_quad_to_square(const double* xy, double* out, const double* coef, int flag) {
    const double a0 = coef[0], a1 = coef[1], a2 = coef[2], a3 = coef[3];
    const double b0 = coef[4], b1 = coef[5], b2 = coef[6], b3 = coef[7];
    const double x = xy[0], y = xy[1];
    // dy runs opposite to dx, which is why the y equation below uses -dy.
    const double dx = x - a0, dy = b0 - y;
    const double A = b2 * a3 - b3 * a2;
    const double B = a1 * b2 - b1 * a2 + b3 * dx + dy * a3;
    const double C = b1 * dx + a1 * dy;
    double v;
    if (std::fabs(A) > kWarpEpsilon) {
        // fabs keeps the root real where the discriminant is negative, so such points get a finite
        // v instead of NaN.
        const double r = std::sqrt(std::fabs(B * B - 4.0 * A * C));
        v = flag ? -(B + r) / (2.0 * A) : (r - B) / (2.0 * A);
    } else if (std::fabs(B) > kWarpEpsilon) {
        // With no square term, as for a parallelogram, the equation is linear and the flag has no
        // effect.
        v = -C / B;
    } else {
        out[0] = x;
        out[1] = y;
        return;
    }
    // u from the x equation; where its denominator vanishes, from the y
    // equation (y - b0 = b1*u + b2*v + b3*u*v); 0 when both do.
    const double den_x = a1 + a3 * v;
    const double den_y = b1 + b3 * v;
    double u;
    if (std::fabs(den_x) > kWarpEpsilon)
        u = (dx - a2 * v) / den_x;
    else if (std::fabs(den_y) > kWarpEpsilon)
        u = (-dy - b2 * v) / den_y;
    else
        u = 0.0;
    out[0] = u;
    out[1] = v;
}

// Row-vector matrix from the unit square to the quad, with the corner order of the bilinear setup.
// Corners (0,0), (4,0), (2,2), (0,2) give g = 0 and h = 1; (1,1) then maps to X = 4, Y = 4, W = 2,
// which is corner c at (2,2).
void setup_perspective_square_to_quad_mapping(const double* quad, double* m) {
    const double xa = quad[0], ya = quad[1], xb = quad[2], yb = quad[3];
    const double xc = quad[4], yc = quad[5], xd = quad[6], yd = quad[7];
    const double D = (xb - xc) * (yd - yc) - (xd - xc) * (yb - yc);
    // D vanishes when b, c and d lie on one line.
    if (std::fabs(D) <= kWarpEpsilon) {
        set_identity(m);
        return;
    }
    // Both sums are zero for a parallelogram; g and h are then zero too, and W stays 1.
    const double sx = xa - xb + xc - xd, sy = ya - yb + yc - yd;
    const double g = ((yd - yc) * sx - (xd - xc) * sy) / D;
    const double h = ((xb - xc) * sy - (yb - yc) * sx) / D;
    const double r[9] = {xb - xa + g * xb, yb - ya + g * yb, g, xd - xa + h * xd, yd - ya + h * yd, h, xa, ya, 1.0};
    std::memcpy(m, r, sizeof r);
}

void setup_perspective_quad_to_square_mapping(const double* quad, double* m) {
    double s[9];
    setup_perspective_square_to_quad_mapping(quad, s);
    // For a degenerate quad `s` is the identity, whose adjugate is again the identity.
    adjugate3(s, m);
}

void map_3x3_norm(const double* in, double* out, const double* m) { apply_projective(in, out, m); }

// Expects coefficients prepared by setup_bilinear_quad_mapping, so one setup can serve many
// points.
void bilinear_quad_map(const double* from, const double* to, const double* in, double* out, int flag) {
    bilinear_map(from, to, in, out, flag, false);
}
void bilinear_quad_wrap_map(const double* from, const double* to, const double* in, double* out, int flag) {
    bilinear_map(from, to, in, out, flag, true);
}
// `from` must be a quad-to-square matrix and `to` a square-to-quad one; they are not
// interchangeable.
void perspective_quad_map(const double* from, const double* to, const double* in, double* out) {
    perspective_map(from, to, in, out, false);
}
void perspective_quad_wrap_map(const double* from, const double* to, const double* in, double* out) {
    perspective_map(from, to, in, out, true);
}

namespace {
// Takes corners and redoes both setups on each call, which suits a single point rather than a
// loop.
void single_bilinear(const double* from_quad, const double* to_quad, const double* in, double* out, int flag, bool wrap) {
    double from[8], to[8];
    setup_bilinear_quad_mapping(from_quad, from);
    setup_bilinear_quad_mapping(to_quad, to);
    bilinear_map(from, to, in, out, flag, wrap);
}
void single_perspective(const double* from_quad, const double* to_quad, const double* in, double* out, bool wrap) {
    double from[9], to[9];
    setup_perspective_quad_to_square_mapping(from_quad, from);
    setup_perspective_square_to_quad_mapping(to_quad, to);
    perspective_map(from, to, in, out, wrap);
}
} // namespace

void single_bilinear_quad_map(const double* from_quad, const double* to_quad, const double* in, double* out, int flag) {
    single_bilinear(from_quad, to_quad, in, out, flag, false);
}
void single_bilinear_quad_wrap_map(const double* from_quad, const double* to_quad, const double* in, double* out, int flag) {
    single_bilinear(from_quad, to_quad, in, out, flag, true);
}
void single_perspective_quad_map(const double* from_quad, const double* to_quad, const double* in, double* out) {
    single_perspective(from_quad, to_quad, in, out, false);
}
void single_perspective_quad_wrap_map(const double* from_quad, const double* to_quad, const double* in, double* out) {
    single_perspective(from_quad, to_quad, in, out, true);
}

// k is the cross product of the diagonals, twice the signed area. Corners (0,0), (1,0), (1,1),
// (0,1) give k = 2 and false; the reverse order gives true, and zero area gives false.
bool is_bilinear_ccw(const double* quad) {
    const double k = (quad[4] - quad[0]) * (quad[7] - quad[3]) - (quad[5] - quad[1]) * (quad[6] - quad[2]);
    return k != 0.0 && 0.5 * k < 0.0;
}

// Returns 0 on success, 1 for fewer than three points with no output written, and 2 for zero area
// with only `area` written. The area is signed by the winding; the sign cancels in the centroid.
int poly_centroid(const double* points, int n, double* cx, double* cy, double* area) {
    if (n < 3)
        return 1;
    double a2 = 0.0, sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        // The last point pairs with the first, closing the outline without a repeated point. A
        // square of side 2 from the origin sums to a2 = 8 and sx = 24, so the area is 4 and cx is
        // 1.
        const int j = (i + 1) % n;
        const double xi = points[2 * i], yi = points[2 * i + 1];
        const double xj = points[2 * j], yj = points[2 * j + 1];
        const double c = xi * yj - xj * yi;
        a2 += c;
        sx += (xi + xj) * c;
        sy += (yi + yj) * c;
    }
    *area = 0.5 * a2;
    if (a2 == 0.0)
        return 2;
    *cx = sx / (3.0 * a2);
    *cy = sy / (3.0 * a2);
    return 0;
}

} // namespace Zantiq::Orvella::Brush
