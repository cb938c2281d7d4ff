// Plane mappings in double precision for transformed cloning: affine maps
// through three point pairs, bilinear and perspective maps between
// quadrilaterals (optionally tiling the source), the six-term transform, 3x3
// matrix helpers and a polygon centroid. Matrices are row-major and apply to
// row vectors: X = x*m00 + y*m10 + m20, Y = x*m01 + y*m11 + m21,
// W = x*m02 + y*m12 + m22.
#pragma once

namespace Zantiq::Orvella::Brush {

using mat3 = double (*)[3];

void mat_mul3(double (*c)[3], double (*a)[3], double (*b)[3]);
void vec_mul3(double* out, const double* in, const double (*m)[3]);
void show_mat3(double (*m)[3]);
// Inverse of the affine part (a singular matrix is copied unchanged); the
// third column of `out` is left as it was.
void invert_affine_mat(double (*m)[3], double (*out)[3]);
// out = p^-1 x q, p holding rows (xi, yi, 1). Collinear rows give the
// translation taking the first point of p to the first of q.
void mat_find_affine_map(double (*p)[3], double (*q)[3], double (*out)[3]);
// The affine matrix taking (xi, yi) to (si, ti); collinear points give the
// translation taking (x0, y0) to (s0, t0).
void find_affine_map(double x0, double y0, double x1, double y1, double x2, double y2, double s0, double t0,
                     double s1, double t1, double s2, double t2, double (*out)[3]);

// The six-term transform (a, b, c, d, e, f): x' = a*x + c*y + e,
// y' = b*x + d*y + f. The plain forms take and give 16.16 values with e, f in
// pixels; the short forms work in whole pixels and clamp to 16 bits.
int lxf_x(int x, int y, const double* t);
int lxf_y(int x, int y, const double* t);
short lxf_x_short(short x, short y, const double* t);
short lxf_y_short(short x, short y, const double* t);

// Quads are (xa, ya, xb, yb, xc, yc, xd, yd); A is the unit square's (0, 0),
// B (1, 0), C (1, 1), D (0, 1). Bilinear coefficients are a0..a3, b0..b3.
void setup_bilinear_quad_mapping(const double* quad, double* coef);
void map_bilinear_square_to_quad(const double* uv, double* out, const double* coef);
// The inverse; `flag` picks the root (the destination quad's orientation).
void map_bilinear_quad_to_square(const double* xy, double* out, const double* coef, int flag);
void setup_perspective_square_to_quad_mapping(const double* quad, double* m);
void setup_perspective_quad_to_square_mapping(const double* quad, double* m);
void map_3x3_norm(const double* in, double* out, const double* m);

void bilinear_quad_map(const double* from, const double* to, const double* in, double* out, int flag);
void perspective_quad_map(const double* from, const double* to, const double* in, double* out);
void bilinear_quad_wrap_map(const double* from, const double* to, const double* in, double* out, int flag);
void perspective_quad_wrap_map(const double* from, const double* to, const double* in, double* out);
void single_bilinear_quad_map(const double* from_quad, const double* to_quad, const double* in, double* out, int flag);
void single_perspective_quad_map(const double* from_quad, const double* to_quad, const double* in, double* out);
void single_bilinear_quad_wrap_map(const double* from_quad, const double* to_quad, const double* in, double* out, int flag);
void single_perspective_quad_wrap_map(const double* from_quad, const double* to_quad, const double* in, double* out);

bool is_bilinear_ccw(const double* quad);
// Signed area and centroid of a closed polygon of n points (x, y pairs).
// Returns 1 (nothing written) for fewer than 3 points, 2 (area only) for a
// zero area, else 0.
int poly_centroid(const double* points, int n, double* cx, double* cy, double* area);

} // namespace Zantiq::Orvella::Brush
