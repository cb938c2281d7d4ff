// The maps of cloning: affine maps solved from three point pairs, and the
// bilinear and perspective maps between a quad and the unit square, with
// their wrapping forms that tile the plane with the source quad.
#pragma once

// Solves the affine map taking each destination point (x then y, three
// points) to its source point: (x, y, 1) times `m` (row by row) gives
// (source x, source y, 1). The first row holds the x coefficients, the
// second the y coefficients, the third the constants, each divided by the
// determinant of the destination points; answers false, `m` untouched, when
// they lie on one line (no affine map exists).
bool find_affine_map(const double dst[6], const double src[6], double m[9]);

// A 16.16 point through the affine (a, b, c, d, e, f): truncation of
// x·a + y·c + e·65536 (and of x·b + y·d + f·65536).
int lxf_x(int x, int y, const double* m);
int lxf_y(int x, int y, const double* m);
// A whole-pixel point: a·h + c·v + e (b, d, f) clamped to −32768..32767
// and truncated toward zero.
short lxf_x_short(short h, short v, const double* m);
short lxf_y_short(short h, short v, const double* m);

// Quads are four corners, x then y of each: corner 0 lies at (0, 0) of the
// unit square, 1 at (1, 0), 2 at (1, 1), 3 at (0, 1).
// Bilinear: eight coefficients, four for x then four for y, of
// P(s, t) = A + (B − A)·s + (D − A)·t + (C − D − B + A)·s·t.
void setup_bilinear_quad_mapping(const double quad[8], double coef[8]);
// 1 when half the cross product of the diagonals is negative, else 0.
int is_bilinear_ccw(const double quad[8]);
// From a point of quad 1 to the matching point of quad 2 through the unit
// square; `ccw` chooses the root of the inverse. False, `out` untouched, when
// the point has no square coordinates. The wrap form takes the square
// coordinates' fractional parts first.
bool bilinear_quad_map(const double coef1[8], const double coef2[8], const double in[2], double out[2],
                       int ccw);
bool bilinear_quad_wrap_map(const double coef1[8], const double coef2[8], const double in[2],
                            double out[2], int ccw);

// Perspective: 3 x 3 matrices, (x, y, 1) times the matrix (row by row),
// divided by the third coordinate. A degenerate quad (determinant within
// 1e-7) gives the identity.
void setup_perspective_square_to_quad_mapping(const double quad[8], double m[9]);
void setup_perspective_quad_to_square_mapping(const double quad[8], double m[9]);
// Through coef1 to the square and coef2 to the other quad; a homogeneous
// divisor within 1e-7 leaves the coordinates undivided.
void perspective_quad_map(const double coef1[9], const double coef2[9], const double in[2], double out[2]);
void perspective_quad_wrap_map(const double coef1[9], const double coef2[9], const double in[2],
                               double out[2]);
