/*
 * Checks the plane mappings that carry points between quads: affine, bilinear and perspective,
 * plus the wrapping forms that repeat a source quad as tiles. Quad maps go in two steps, from the
 * destination quad back to the unit square and from there out to the source quad, so the tests
 * check the steps first and then the composed forms against them. Matrices act on row vectors,
 * with the translation in the last row. Degenerate input has its own expectations: a defined
 * fallback or return code, or at least finite numbers.
 */
#include "brush/engine/warp_lib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads just the first two elements, so three-element homogeneous vectors can be passed as well.
// The tolerance is absolute and applies to x and y separately.
void expect_point(const double* p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
}

} // namespace

TEST(WarpAffine, ThreePointPairsAndTheirInverse) {
    double m[3][3];
    // Scale by 2, rotate a quarter turn, move by (5, -3).
    find_affine_map(0, 0, 1, 0, 0, 1, 5, -3, 5, -1, 3, -3, m);
    // The last column must be 0, 0, 1, or a point's third component would not stay 1 through the
    // product. The map is x' = 5 - 2y, y' = -3 + 2x, which takes (2, 3) to (-1, 1).
    EXPECT_DOUBLE_EQ(m[0][2], 0.0);
    EXPECT_DOUBLE_EQ(m[1][2], 0.0);
    EXPECT_DOUBLE_EQ(m[2][2], 1.0);
    double in[3] = {2, 3, 1}, out[3];
    vec_mul3(out, in, m);
    expect_point(out, 5 - 6, -3 + 4);
    double inv[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    invert_affine_mat(m, inv);
    double back[3];
    vec_mul3(back, out, inv);
    expect_point(back, 2, 3);
    double product[3][3];
    mat_mul3(product, m, inv);
    // Compares the 2x2 linear part; the translation row is covered by the round trip of (2, 3)
    // above.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-12);
}

TEST(WarpAffine, DegenerateInputsGiveDefinedResults) {
    // A singular matrix is copied unchanged.
    double singular[3][3] = {{1, 2, 0}, {2, 4, 0}, {7, 8, 1}}, out[3][3];
    // The determinant is 1*4 - 2*2 = 0. All nine elements of the output are compared, so the
    // fallback has to fill the whole matrix, translation row included.
    invert_affine_mat(singular, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out[i][j], singular[i][j]);
    // Collinear points: the first pair's offset, finite everywhere.
    double m[3][3];
    // The pair (0, 0) to (10, 20) leaves a pure shift, so (4, 5) lands on (14, 25). The other two
    // pairs are not honoured: (1, 1) goes to (11, 21), not (30, 40).
    find_affine_map(0, 0, 1, 1, 2, 2, 10, 20, 30, 40, 50, 60, m);
    double in[3] = {4, 5, 1}, p[3];
    vec_mul3(p, in, m);
    expect_point(p, 14, 25);
    double pts[3][3] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}}, q[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    mat_find_affine_map(pts, q, m);
    for (auto& row : m)
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(WarpLxf, SixTermTransformAndShortClamping) {
    double t[6] = {1.0, 0.0, 0.0, 1.0, 40000.7, -3.7};
    EXPECT_EQ(lxf_x_short(0, 0, t), 32767);
    // Truncation is toward zero: -3.7 gives -3, where rounding down would give -4.
    EXPECT_EQ(lxf_y_short(0, 0, t), -3);
    t[4] = -40000;
    EXPECT_EQ(lxf_x_short(0, 0, t), -32768);
    double half[6] = {0.5, 0.25, -1.0, 2.0, 1.0, -2.0};
    // Coordinates are 16.16 fixed point while the translation terms are in whole units. For the
    // point (2, 1), x = 0.5*2 - 1*1 + 1 = 1 and y = 0.25*2 + 2*1 - 2 = 0.5, that is 0x10000 and
    // 0x8000.
    EXPECT_EQ(lxf_x(0x20000, 0x10000, half), 0x10000 - 0x10000 + 0x10000);
    EXPECT_EQ(lxf_y(0x20000, 0x10000, half), 0x8000 + 0x20000 - 0x20000);
}

TEST(WarpBilinear, RectangleTakesTheLinearBranchAndRoundTrips) {
    double quad[8] = {10, 20, 50, 20, 50, 80, 10, 80}, coef[8];
    setup_bilinear_quad_mapping(quad, coef);
    double c[2] = {50, 80}, uv[2];
    map_bilinear_quad_to_square(c, uv, coef, is_bilinear_ccw(quad));
    expect_point(uv, 1, 1);
    double skew[8] = {0, 0, 10, 1, 12, 9, -1, 11};
    // Here x = 10u - v + 3uv and y = u + 11v - 3uv. The uv terms make the inverse quadratic,
    // unlike the rectangle's, and the orientation flag is taken from the same quad as the
    // coefficients.
    setup_bilinear_quad_mapping(skew, coef);
    const int flag = is_bilinear_ccw(skew);
    for (double u : {0.0, 0.3, 0.9})
        for (double v : {0.1, 0.5, 1.0}) {
            double p[2] = {u, v}, xy[2], back[2];
            map_bilinear_square_to_quad(p, xy, coef);
            map_bilinear_quad_to_square(xy, back, coef, flag);
            expect_point(back, u, v, 1e-9);
        }
}

TEST(WarpBilinear, VanishingDenominatorGivesAFiniteAnswer) {
    // a1 + a3*v is zero where the quad's top edge collapses in x (A and B share
    // x): u comes from the y equation instead of a division by zero.
    double quad[8] = {0, 0, 0, 4, 8, 8, 4, 0}, coef[8];
    setup_bilinear_quad_mapping(quad, coef);
    for (double x : {0.0, 1.0, 3.0})
        for (double y : {0.0, 2.0, 5.0}) {
            double in[2] = {x, y}, out[2];
            // Both flag values are tried whatever the quad's orientation, and the answer need only
            // be finite; where it lands is not checked here.
            map_bilinear_quad_to_square(in, out, coef, 0);
            EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << x << "," << y;
            map_bilinear_quad_to_square(in, out, coef, 1);
            EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << x << "," << y;
        }
    // The midpoint of edge AB lies where the x equation has no u: it is still
    // found at (0.5, 0).
    double mid[2] = {0, 2}, uv[2];
    // For this quad x = 4v + 4uv and y = 4u + 4uv. With x = 0, v = 0 satisfies the first equation
    // for any u, and y = 2 then gives u = 0.5.
    map_bilinear_quad_to_square(mid, uv, coef, 0);
    double back[2];
    map_bilinear_square_to_quad(uv, back, coef);
    expect_point(back, 0, 2, 1e-9);
}

TEST(WarpPerspective, ParallelogramIsAffineAndCollinearCornersGiveIdentity) {
    double quad[8] = {1, 2, 5, 3, 7, 8, 3, 7}, m[9];
    setup_perspective_square_to_quad_mapping(quad, m);
    // Opposite corners have equal sums, (1+7, 2+8) = (5+3, 3+7), so the perspective terms vanish.
    // Three corners then fix the map, and it must match the affine one built from the first,
    // second and fourth.
    EXPECT_NEAR(m[2], 0.0, 1e-12);
    EXPECT_NEAR(m[5], 0.0, 1e-12);
    EXPECT_NEAR(m[8], 1.0, 1e-12);
    double affine[3][3];
    find_affine_map(0, 0, 1, 0, 0, 1, 1, 2, 5, 3, 3, 7, affine);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(m[3 * i + j], affine[i][j], 1e-12);
    double line[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    setup_perspective_square_to_quad_mapping(line, m);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], identity[i]);
}

TEST(WarpQuadMaps, CornersMapToCornersAndSingleFormsEqualTwoStepForms) {
    double dest[8] = {0, 0, 100, 10, 90, 120, -5, 100};
    double src[8] = {200, 200, 260, 190, 250, 260, 210, 255};
    double from_p[9], to_p[9], from_b[8], to_b[8];
    setup_perspective_quad_to_square_mapping(dest, from_p);
    setup_perspective_square_to_quad_mapping(src, to_p);
    setup_bilinear_quad_mapping(dest, from_b);
    setup_bilinear_quad_mapping(src, to_b);
    const int flag = is_bilinear_ccw(dest);
    for (int k = 0; k < 4; ++k) {
        double p[2], b[2];
        perspective_quad_map(from_p, to_p, dest + 2 * k, p);
        expect_point(p, src[2 * k], src[2 * k + 1], 1e-7);
        // Corners go through the forms without wrapping, since a square coordinate of 1 would wrap
        // to 0 and come out at another corner.
        bilinear_quad_map(from_b, to_b, dest + 2 * k, b, flag);
        expect_point(b, src[2 * k], src[2 * k + 1], 1e-7);
    }
    double in[2] = {37.5, 61.25}, a[2], b[2];
    perspective_quad_map(from_p, to_p, in, a);
    single_perspective_quad_map(dest, src, in, b);
    expect_point(b, a[0], a[1], 1e-12);
    // The single form is compared with the wrapping two-step form, so both sides reduce the square
    // coordinates in the same way.
    bilinear_quad_wrap_map(from_b, to_b, in, a, flag);
    single_bilinear_quad_wrap_map(dest, src, in, b, flag);
    expect_point(b, a[0], a[1], 1e-12);
}

TEST(WarpQuadMaps, WrapFormsTileTheSource) {
    // Destination quad = the unit square scaled by 10: square coordinates are
    // the point / 10, so whole tiles apart map to one source point.
    double dest[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    double src[8] = {100, 100, 140, 100, 140, 140, 100, 140};
    struct Case {
        double x, y, same_x, same_y;
    };
    // Negative coordinates must wrap upwards: -16 / 10 = -1.6 becomes 0.4, not -0.6. All three
    // cases reduce to (0.3, 0.4), which is (112, 116) in the source.
    const Case cases[] = {{13, 4, 3, 4}, {3, -16, 3, 4}, {-7, 24, 3, 4}};
    for (const Case& c : cases) {
        double in[2] = {c.x, c.y}, ref[2] = {c.same_x, c.same_y}, a[2], b[2];
        single_perspective_quad_wrap_map(dest, src, in, a);
        single_perspective_quad_wrap_map(dest, src, ref, b);
        expect_point(a, b[0], b[1], 1e-7);
        single_bilinear_quad_wrap_map(dest, src, in, a, is_bilinear_ccw(dest));
        single_bilinear_quad_wrap_map(dest, src, ref, b, is_bilinear_ccw(dest));
        expect_point(a, b[0], b[1], 1e-7);
    }
    // On a tile boundary: square coordinate 0, never 1.
    double edge[2] = {10, 20}, out[2];
    // The square coordinates 1 and 2 both reduce to 0, giving the source's first corner (100, 100)
    // and not the opposite one at (140, 140).
    single_perspective_quad_wrap_map(dest, src, edge, out);
    expect_point(out, 100, 100, 1e-7);
}

TEST(WarpProjective, VanishingWLeavesThePoint) {
    double m[9] = {1, 0, 1, 0, 1, 0, 0, 0, 0}; // W = x
    double in[2] = {0, 5}, out[2];
    // W is 0 at x = 0, so there is no division and the point stays (0, 5). At (2, 6) W is 2, and
    // dividing gives (1, 3).
    map_3x3_norm(in, out, m);
    expect_point(out, 0, 5);
    double in2[2] = {2, 6};
    map_3x3_norm(in2, out, m);
    expect_point(out, 1, 3);
}

TEST(WarpOrientationAndCentroid, SignsAndDegenerateCases) {
    double ccw[8] = {0, 0, 1, 0, 1, 1, 0, 1}, cw[8] = {0, 0, 0, 1, 1, 1, 1, 0}, flat[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_NE(is_bilinear_ccw(ccw), is_bilinear_ccw(cw));
    EXPECT_FALSE(is_bilinear_ccw(flat));
    double cx = -1, cy = -1, area = 0;
    EXPECT_EQ(poly_centroid(ccw, 4, &cx, &cy, &area), 0);
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_DOUBLE_EQ(cx, 0.5);
    EXPECT_DOUBLE_EQ(cy, 0.5);
    EXPECT_EQ(poly_centroid(cw, 4, &cx, &cy, &area), 0);
    // The area carries the winding's sign, so the reversed square gives -1, yet its centroid stays
    // at 0.5.
    EXPECT_DOUBLE_EQ(area, -1.0);
    EXPECT_DOUBLE_EQ(cx, 0.5);
    // The marker value 42 shows that a zero area, return code 2, leaves cx unwritten although area
    // is still set to 0. Two points are too few for a polygon and return 1.
    cx = 42;
    EXPECT_EQ(poly_centroid(flat, 4, &cx, &cy, &area), 2);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(cx, 42);
    EXPECT_EQ(poly_centroid(ccw, 2, &cx, &cy, &area), 1);
}
