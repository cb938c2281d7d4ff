// Window and picture coordinates: the maps, their whole-pixel rounding, the
// zoom scalings and the raster forms, pinned by tables of cases.
#include <array>
#include <cmath>
#include <limits>

#include "picture/canvas_transforms.h"
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// This is 1.0 in 16.16 fixed point, so one unit is 1/65536 of a pixel. Zooms and matrix terms use
// the same scale.
constexpr int kOne = 0x10000;
// Rounds to the nearest unit, halves away from zero. Fix(2.999) is 196542, which lies 66 units
// below 3.0 and so stays out of reach of the 15-unit bias tested below.
int Fix(double value) { return int(std::lround(value * 65536.0)); }

// Both anchors are given horizontal first: the picture point (px, py) lands on the window point
// (wx, wy). The matrix list must hold exactly four terms, because the copy writes the whole list
// into M[4] and a shorter list would leave terms unset.
Picture::CanvasTransforms Make(double px, double py, double wx, double wy, int zoom,
                      std::initializer_list<int> matrix = {kOne, 0, 0, kOne}) {
    int P[2] = {Fix(px), Fix(py)}, W[2] = {Fix(wx), Fix(wy)};
    int M[4];
    std::copy(matrix.begin(), matrix.end(), M);
    Picture::CanvasTransforms t;
    t.Init(P, W, zoom, M);
    return t;
}

TEST(CanvasTransformsTest, AnchoredIdentityMapsBothWays) {
    Picture::CanvasTransforms t = Make(50, 40, 200, 200, kOne);
    Point picture0 = {0, 0}, window{}, back{};
    // At zoom 1 the offset is the window anchor minus the picture anchor, so the picture's origin
    // lands at 200 - 50 = 150 across and 200 - 40 = 160 down.
    t.picture_point_to_window_point(&picture0, &window);
    EXPECT_EQ(window.h, 150);
    EXPECT_EQ(window.v, 160);
    t.window_point_to_picture_point(&window, &back);
    EXPECT_EQ(back.h, 0);
    EXPECT_EQ(back.v, 0);
}

TEST(CanvasTransformsTest, TermsFollowTheZoomAndTheTransposedMatrix) {
    // The inverse needs no determinant: the matrix is a rotation, whose transpose is its inverse,
    // so only the division by the zoom is left. At zoom 3 that gives 65536 / 3 = 21845.33, stored
    // as 21845.
    struct Case {
        int zoom;
        std::initializer_list<int> m;
        int forward[4], inverse[4];
    };
    const Case cases[] = {
        {kOne, {kOne, 0, 0, kOne}, {kOne, 0, 0, kOne}, {kOne, 0, 0, kOne}},
        {2 * kOne, {kOne, 0, 0, kOne}, {2 * kOne, 0, 0, 2 * kOne}, {kOne / 2, 0, 0, kOne / 2}},
        {3 * kOne, {kOne, 0, 0, kOne}, {3 * kOne, 0, 0, 3 * kOne}, {21845, 0, 0, 21845}},
        // a = m0 s, b = m2 s, c = m1 s, d = m3 s; inverse a = m0/s, b = m1/s, c = m2/s
        {kOne, {0, kOne, -kOne, 0}, {0, -kOne, kOne, 0}, {0, kOne, -kOne, 0}},
        {kOne / 4, {0, kOne, -kOne, 0}, {0, -kOne / 4, kOne / 4, 0}, {0, 4 * kOne, -4 * kOne, 0}},
    };
    for (const Case& c : cases) {
        Picture::CanvasTransforms t = Make(0, 0, 0, 0, c.zoom, c.m);
        const Utility::COffsetAffine2D& f = t.picture_to_window;
        const Utility::COffsetAffine2D& i = t.window_to_picture;
        // The terms are wrapped in std::array so that they compare by value and print on failure;
        // plain arrays would be compared by address.
        EXPECT_EQ((std::array<int, 4>{f.a, f.b, f.c, f.d}),
                  (std::array<int, 4>{c.forward[0], c.forward[1], c.forward[2], c.forward[3]}))
            << c.zoom;
        EXPECT_EQ((std::array<int, 4>{i.a, i.b, i.c, i.d}),
                  (std::array<int, 4>{c.inverse[0], c.inverse[1], c.inverse[2], c.inverse[3]}))
            << c.zoom;
    }
}

TEST(CanvasTransformsTest, WholePixelsTakeABiasOfFifteenUnits) {
    Picture::CanvasTransforms t = Make(0, 0, 0, 0, kOne);
    // The expected pixel is the floor of (fixed + 15) / 65536. At 8 * kOne - 15 the sum just
    // reaches 8.0 and gives pixel 8, while one unit less gives 7. Below zero the floor still
    // holds: -15 reaches 0, but -16 becomes -1 unit and so pixel -1.
    struct Case {
        int fixed;
        int pixel;
    };
    const Case cases[] = {
        {8 * kOne - 16, 7}, {8 * kOne - 15, 8}, {8 * kOne, 8},  {Fix(2.999), 2},
        {-15, 0},           {-16, -1},          {-kOne / 2, -1}, {kOne - 1, 1},
    };
    for (const Case& c : cases) {
        // With zoom 1, no turn and no anchors both maps leave the value alone, so any change in
        // the result comes from the rounding to pixels.
        int in[2] = {c.fixed, c.fixed};
        Point out{};
        t.window_fixed_to_picture_point(in, &out);
        EXPECT_EQ(out.h, c.pixel) << c.fixed;
        EXPECT_EQ(out.v, c.pixel) << c.fixed;
        t.picture_fixed_to_window_point(in, &out);
        EXPECT_EQ(out.h, c.pixel) << c.fixed;
    }
}

TEST(CanvasTransformsTest, MapsTruncateTowardZero) {
    // At zoom 3 the inverse term is 21845/65536: window pixel 3 is picture
    // 65535 units, which the bias still rounds to pixel 1.
    Picture::CanvasTransforms t = Make(0, 0, 0, 0, 3 * kOne);
    // For window pixel -3 the fixed result is -65535. Adding the bias gives -65520, whose floor is
    // pixel -1, so the short inverse term is absorbed on both sides of zero.
    struct Case {
        int window;
        int fixed;
        int pixel;
    };
    for (const Case& c : {Case{3, 65535, 1}, Case{6, 131070, 2}, Case{1, 21845, 0},
                          Case{-3, -65535, -1}}) {
        Point in = {int16_t(c.window), int16_t(c.window)};
        int fixed[2];
        t.window_point_to_picture_fixed(&in, fixed);
        EXPECT_EQ(fixed[0], c.fixed) << c.window;
        Point out{};
        t.window_point_to_picture_point(&in, &out);
        EXPECT_EQ(out.h, c.pixel) << c.window;
    }
    double real[2];
    int p[2] = {kOne / 3, 0};
    // The double form still answers in 16.16 units: a third of a pixel, 21845 units, times zoom 3
    // is 65535.0.
    t.picture_fixed_to_window_real64(p, real);
    EXPECT_DOUBLE_EQ(real[0], 21845.0 * 3); // no truncation in the double form
}

// Off the identity fast path a map truncates each product toward zero before
// adding its offset, in every quadrant: negative coordinates move up toward 0,
// never down. Window to picture at zoom 3 (terms 21845/65536), the same turned
// a quarter, and picture to window turned 45 degrees (terms 46341/65536); one
// anchor in the window shows the offset added after the truncation.
TEST(CanvasTransformsTest, RotatedAndZoomedMapsTruncateTowardZeroInEveryQuadrant) {
    // The inputs are a few raw units rather than pixels, so that the fraction lost in a map is
    // large enough to show. The flag to_picture picks the direction: window to picture when true,
    // picture to window when false.
    struct Case {
        const char* map;
        Picture::CanvasTransforms t;
        bool to_picture;
        int in[2];
        int out[2];
    };
    // At 45 degrees both products have a fraction, and the expected values come from truncating
    // their sum once. For (3, 1) the first result is 3 * 0.7071 - 1 * 0.7071 = 1.41, so 1;
    // truncating 2.12 and 0.71 separately would give 2. The mirrored input (-3, -1) gives -1,
    // where a floor would give -2.
    const int eighth = 46341; // cos 45 degrees in 16.16
    const Case cases[] = {
        {"zoom 3", Make(0, 0, 0, 0, 3 * kOne), true, {4, 7}, {1, 2}},
        {"zoom 3", Make(0, 0, 0, 0, 3 * kOne), true, {-4, 7}, {-1, 2}},
        {"zoom 3", Make(0, 0, 0, 0, 3 * kOne), true, {-4, -7}, {-1, -2}},
        {"zoom 3", Make(0, 0, 0, 0, 3 * kOne), true, {4, -7}, {1, -2}},
        {"zoom 3 quarter turn", Make(0, 0, 0, 0, 3 * kOne, {0, kOne, -kOne, 0}), true, {4, 7}, {-2, 1}},
        {"zoom 3 quarter turn", Make(0, 0, 0, 0, 3 * kOne, {0, kOne, -kOne, 0}), true, {-4, 7}, {-2, -1}},
        {"zoom 3 quarter turn", Make(0, 0, 0, 0, 3 * kOne, {0, kOne, -kOne, 0}), true, {-4, -7}, {2, -1}},
        {"zoom 3 quarter turn", Make(0, 0, 0, 0, 3 * kOne, {0, kOne, -kOne, 0}), true, {4, -7}, {2, 1}},
        {"45 degrees", Make(0, 0, 0, 0, kOne, {eighth, -eighth, eighth, eighth}), false, {3, 1}, {1, 2}},
        {"45 degrees", Make(0, 0, 0, 0, kOne, {eighth, -eighth, eighth, eighth}), false, {-3, 1}, {-2, -1}},
        {"45 degrees", Make(0, 0, 0, 0, kOne, {eighth, -eighth, eighth, eighth}), false, {-3, -1}, {-1, -2}},
        {"45 degrees", Make(0, 0, 0, 0, kOne, {eighth, -eighth, eighth, eighth}), false, {3, -1}, {2, 1}},
        // -2.83 units truncate to -2 before the window anchor of one pixel is added.
        {"45 degrees, anchored", Make(0, 0, 1, 1, kOne, {eighth, -eighth, eighth, eighth}), false, {-3, 1},
         {kOne - 2, kOne - 1}},
    };
    for (const Case& c : cases) {
        // At zoom 3 the input (-4, 7) gives -1.33 and 2.33, so (-1, 2). With the quarter turn the
        // axes swap and one sign flips: (4, 7) gives -7/3 and 4/3, so (-2, 1).
        int in[2] = {c.in[0], c.in[1]}, out[2] = {0, 0};
        if (c.to_picture)
            c.t.window_fixed_to_picture_fixed(in, out);
        else
            c.t.picture_fixed_to_window_fixed(in, out);
        EXPECT_EQ(out[0], c.out[0]) << c.map << " (" << c.in[0] << ", " << c.in[1] << ")";
        EXPECT_EQ(out[1], c.out[1]) << c.map << " (" << c.in[0] << ", " << c.in[1] << ")";
        // The vector forms leave the offsets out and truncate alike.
        if (c.to_picture)
            c.t.window_fixed_to_picture_fixed_vector(in, out);
        else
            c.t.picture_fixed_to_window_fixed_vector(in, out);
        // The offset is subtracted for the picture-to-window cases alone, since !to_picture is 0
        // or 1. In the anchored case dx is kOne, so kOne - 2 becomes -2. The other cases have zero
        // anchors and no offset to remove.
        EXPECT_EQ(out[0], c.out[0] - c.t.picture_to_window.dx * !c.to_picture) << c.map;
    }
}

TEST(CanvasTransformsTest, QuarterTurnRoundTripIsExact) {
    // A quarter turn at zoom 1 has only the terms 0 and plus or minus 65536, so no product loses a
    // fraction. The fractional anchors check that the offsets of the two maps cancel to the unit.
    Picture::CanvasTransforms t = Make(37.25, 11.5, 400, 300, kOne, {0, kOne, -kOne, 0});
    int p[2] = {Fix(1.0), Fix(2.0)}, w[2], back[2];
    for (int y = -5; y <= 5; ++y)
        for (int x = -5; x <= 5; ++x) {
            // The multipliers and the odd additions put varied bits into the low half of the
            // value, so a map that dropped part of a pixel would fail here. The starting values of
            // p are overwritten.
            p[0] = x * 12345 + 7;
            p[1] = y * 54321 - 3;
            t.picture_fixed_to_window_fixed(p, w);
            t.window_fixed_to_picture_fixed(w, back);
            EXPECT_EQ(back[0], p[0]);
            EXPECT_EQ(back[1], p[1]);
        }
    Picture::CanvasTransforms plain = Make(0, 0, 0, 0, kOne, {0, kOne, -kOne, 0});
    int q[2] = {Fix(1.0), Fix(2.0)};
    // With the matrix {0, 1, -1, 0} the new x is the old y and the new y is minus the old x, so
    // (1, 2) becomes (2, -1).
    plain.picture_fixed_to_window_fixed(q, w);
    EXPECT_EQ(w[0], Fix(2.0));
    EXPECT_EQ(w[1], Fix(-1.0));
    plain.picture_fixed_to_window_fixed_vector(q, w); // no offsets either way
    EXPECT_EQ(w[0], Fix(2.0));
}

TEST(CanvasTransformsTest, RectanglesBoundTheirMappedCorners) {
    Picture::CanvasTransforms t = Make(0, 0, 0, 0, kOne);
    // A Rect lists top, left, bottom, right, whereas the corner array holds x, y pairs in the
    // order top left, top right, bottom left, bottom right.
    Rect square = {0, 0, 10, 10}, out{};
    int corners[8];
    t.picture_rect_to_window_rect4(&square, corners);
    EXPECT_EQ((std::array<int, 8>{corners[0], corners[1], corners[2], corners[3], corners[4],
                                  corners[5], corners[6], corners[7]}),
              (std::array<int, 8>{0, 0, 10 * kOne, 0, 0, 10 * kOne, 10 * kOne, 10 * kOne}));
    // The pixel rectangle takes one more pixel on its far edges: 10 maps to 10 and is stored as
    // 11. The four-corner form above has no such margin.
    t.picture_rect_to_window_rect(&square, &out);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.bottom, 11);
    EXPECT_EQ(out.right, 11);

    Picture::CanvasTransforms half = Make(0, 0, 0, 0, kOne / 2);
    Rect window = {10, 20, 30, 40}; // top, left, bottom, right
    // At zoom one half a window coordinate doubles on its way to the picture: 10 and 20 become 20
    // and 40, while the far edges 30 and 40 become 60 + 1 and 80 + 1.
    half.window_rect_to_picture_rect(&window, &out);
    EXPECT_EQ(out.top, 20);
    EXPECT_EQ(out.left, 40);
    EXPECT_EQ(out.bottom, 61);
    EXPECT_EQ(out.right, 81);
}

TEST(CanvasTransformsTest, QuadrilateralHelpers) {
    // The corners are (5, 9), (1, 2), (3, 2) and (0, 9) in no useful order. The helper puts the
    // upper pair first and sorts each pair from left to right.
    int corners[8] = {5, 9, 1, 2, 3, 2, 0, 9};
    int sorted[8];
    Picture::OrientRect4(corners, sorted);
    EXPECT_EQ((std::array<int, 8>{sorted[0], sorted[1], sorted[2], sorted[3], sorted[4], sorted[5],
                                  sorted[6], sorted[7]}),
              (std::array<int, 8>{1, 2, 3, 2, 0, 9, 5, 9}));
    Picture::long_rect bounds{};
    // These bounds are the plain extremes of the corners, with no added pixel: 9 and 5 stay as
    // they are.
    longrect4Bounds(corners, &bounds);
    EXPECT_EQ(bounds.top, 2);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 9);
    EXPECT_EQ(bounds.right, 5);
}

TEST(CanvasTransformsTest, ZeroZoomHasNoInverseButStaysDefined) {
    Picture::CanvasTransforms t = Make(0, 0, 0, 0, 0);
    EXPECT_EQ(t.picture_to_window.a, 0);
    // The inverse term is 1 / 0, an infinity, which is clamped to the largest int32. Converting
    // such a double directly would be undefined in C++, hence the clamping and the zero for NaN
    // checked below.
    EXPECT_EQ(t.window_to_picture.a, std::numeric_limits<int32_t>::max());
    Picture::CanvasTransforms none = Make(0, 0, 0, 0, 0, {0, 0, 0, 0});
    EXPECT_EQ(none.window_to_picture.a, 0); // 0 / 0 comes out 0
    EXPECT_EQ(Picture::trunc_to_int32(std::nan("")), 0);
    EXPECT_EQ(Picture::trunc_to_int32(-1e300), std::numeric_limits<int32_t>::min());
}

// The canvas forms with its view state.
class CanvasViewTest : public PictureTest {
protected:
    // The view puts the middle of a 100 by 80 picture at window point (200, 200). The raster
    // rectangle is 600 wide and 400 high, so the same middle falls on raster point (300, 200). The
    // transforms are derived from these fields, so update_transforms comes last and each change of
    // zoom has to go through here again.
    void SetView(int zoom) {
        doc.width = 100;
        doc.height = 80;
        doc.zoom = zoom;
        doc.picture_centre[0] = 50 * kOne;
        doc.picture_centre[1] = 40 * kOne;
        doc.window_centre[0] = doc.window_centre[1] = 200 * kOne;
        Picture::canvas::rotation_matrix_for(0, doc.rotation_matrix);
        doc.raster_rect = Picture::long_rect{0, 0, 400, 600};
        doc.window_rect = Rect{100, 100, 300, 300};
        doc.update_transforms();
    }
    Picture::canvas doc{false};
};

TEST_F(CanvasViewTest, ZoomScalings) {
    // One window pixel measures kOne / zoom in the picture, and the "at least" form never drops
    // below a whole picture pixel: at zoom 4 it gives 1.0 instead of 0.25. The pair is scaled and
    // rounded to whole pixels, so at zoom one quarter 0.75 and 1.25 both become 1.
    struct Case {
        int zoom;
        short a, b, pairA, pairB;
        int onePixel, atLeastOne;
    };
    const Case cases[] = {
        {2 * kOne, 3, 5, 6, 10, kOne / 2, kOne},
        {kOne / 2, 3, 5, 2, 3, 2 * kOne, 2 * kOne}, // 1.5 and 2.5 round up
        {kOne / 4, 3, 5, 1, 1, 4 * kOne, 4 * kOne},
        {4 * kOne, 3, 5, 12, 20, kOne / 4, kOne},
    };
    for (const Case& c : cases) {
        SetView(c.zoom);
        short a = c.a, b = c.b;
        doc._picture_to_window_pair(&a, &b);
        EXPECT_EQ(a, c.pairA) << c.zoom;
        EXPECT_EQ(b, c.pairB) << c.zoom;
        EXPECT_EQ(doc._one_pixel(), c.onePixel) << c.zoom;
        EXPECT_EQ(doc._at_least_one_pixel(), c.atLeastOne) << c.zoom;
    }
    // Plain scaling keeps the unit of its input and drops the fraction: 2 units divided by 3 give
    // 0.
    SetView(3 * kOne);
    EXPECT_EQ(doc._window_scale(10), 30);
    EXPECT_EQ(doc._window_scale(-1), -3);
    EXPECT_EQ(doc._window_scale(kOne), 3 * kOne);
    EXPECT_EQ(doc._picture_scale(3 * kOne), kOne);
    EXPECT_EQ(doc._picture_scale(2), 0);
}

TEST_F(CanvasViewTest, RasterPointsRoundToTheNearestPixel) {
    // A raster point is (300, 200) plus the zoomed distance from the picture's middle. At zoom 2
    // the origin gives 300 - 2 * 50 = 200 and 200 - 2 * 40 = 120. Rounding here is to the nearest
    // pixel, unlike the 15-unit bias of the window maps.
    struct Case {
        int zoom;
        double x, y;
        int h, v;
    };
    const Case cases[] = {
        {kOne, 0, 0, 250, 160},     {kOne, 0.5, 0, 251, 160}, // halves round up
        {kOne, 0.49, 0, 250, 160},  {2 * kOne, 0, 0, 200, 120},
        {2 * kOne, 100, 80, 400, 280},
    };
    for (const Case& c : cases) {
        SetView(c.zoom);
        int p[2] = {Fix(c.x), Fix(c.y)};
        Picture::long_point r{};
        doc._picture_fixed_to_raster_long(p, &r);
        EXPECT_EQ(r.h, c.h) << c.x;
        EXPECT_EQ(r.v, c.v) << c.y;
    }
    SetView(kOne);
    // The vertical coordinate comes first in this initialiser: v is 160 and h is 250, the raster
    // place of the picture's origin.
    Picture::long_point r = {160, 250};
    int back[2];
    doc._raster_long_to_picture_fixed(&r, back);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 0);
    // This form has 8 fraction bits, 256 units to a pixel. The point 300.25 lies a quarter pixel
    // right of the middle, so the picture value is 50 pixels plus 64 * 256 = 16384 units, which is
    // a quarter in 16.16.
    int r24[2] = {300 * 256 + 64, 200 * 256}, p[2];
    doc._raster_fixed24_to_picture_fixed(r24, p);
    EXPECT_EQ(p[0], 50 * kOne + 64 * 256);
    EXPECT_EQ(p[1], 40 * kOne);
    int there[2];
    doc._picture_fixed_to_raster_fixed24(p, there);
    EXPECT_EQ(there[0], r24[0]);
}

TEST_F(CanvasViewTest, RasterRectanglesOfThePicture) {
    SetView(kOne);
    Picture::long_rect bounds{};
    // A null rectangle stands for the whole picture. The raster bounds are exactly 100 by 80,
    // without the extra far pixel of the screen rectangles.
    doc._raster_bounding_longrect(nullptr, &bounds);
    EXPECT_EQ(bounds.top, 160);
    EXPECT_EQ(bounds.left, 250);
    EXPECT_EQ(bounds.bottom, 240);
    EXPECT_EQ(bounds.right, 350);
    Rect part = {10, 20, 30, 40}; // x 20..40, y 10..30 around the middle (50, 40)
    int corners[8];
    // These corners come out in whole raster pixels, not in 16.16 units: x 20 becomes 300 + (20 -
    // 50) = 270.
    doc._picture_rect_to_raster_longrect4(&part, corners);
    EXPECT_EQ((std::array<int, 8>{corners[0], corners[1], corners[2], corners[3], corners[4],
                                  corners[5], corners[6], corners[7]}),
              (std::array<int, 8>{270, 170, 290, 170, 270, 190, 290, 190}));
}

TEST_F(CanvasViewTest, ScreenBoundingRectangles) {
    SetView(kOne);
    Rect out{};
    Rect inside = {0, 0, 10, 10}; // window (150..161, 160..171)
    // The result is true when the mapped rectangle meets the window rectangle, which spans 100 to
    // 300 both ways. The one tried next maps to about -350 and misses it.
    EXPECT_TRUE(doc._screen_bounding_rect(&inside, &out));
    EXPECT_EQ(out.top, 160);
    EXPECT_EQ(out.left, 150);
    EXPECT_EQ(out.bottom, 171);
    EXPECT_EQ(out.right, 161);
    Rect outside = {-500, -500, -400, -400};
    EXPECT_FALSE(doc._screen_bounding_rect(&outside, &out));
    // Right is 150 + 100 + 1 = 251 and bottom is 160 + 80 + 1 = 241, again with the extra pixel on
    // the far edges.
    doc._screen_bounding_rect_noclip(nullptr, &out); // the whole picture
    EXPECT_EQ(out.left, 150);
    EXPECT_EQ(out.right, 251);
    EXPECT_EQ(out.bottom, 241);
}

TEST_F(CanvasViewTest, SnapWithoutAGridReturnsThePoint) {
    SetView(kOne);
    // The first number is the vertical one, so this is h 160, v 170. Subtracting the origin's
    // window place (150, 160) gives picture point (10, 10), and with no grid the window point is
    // handed back unchanged.
    Point w = {170, 160};
    int fixed[2], copy[2];
    doc.SnapToGrid(&w, fixed, copy);
    EXPECT_EQ(fixed[0], 10 * kOne);
    EXPECT_EQ(fixed[1], 10 * kOne);
    EXPECT_EQ(copy[0], fixed[0]);
    EXPECT_EQ(w.h, 160);
    EXPECT_EQ(w.v, 170);
}

TEST(RotationMatrixTest, RoundsHalvesAwayFromZero) {
    int32_t m[4];
    Picture::canvas::rotation_matrix_for(0, m);
    EXPECT_EQ((std::array<int, 4>{m[0], m[1], m[2], m[3]}),
              (std::array<int, 4>{kOne, 0, 0, kOne}));
    // The angle is in 16.16 radians: 102944 / 65536 = 1.570801, slightly past pi / 2. Its sine
    // falls just short of 1, so truncation would give 65535 where rounding gives kOne. The cosine
    // may be one unit off zero, but both diagonal terms must agree.
    Picture::canvas::rotation_matrix_for(102944, m); // about pi / 2
    EXPECT_EQ(m[1], kOne);
    EXPECT_EQ(m[2], -kOne);
    EXPECT_LE(std::abs(m[0]), 1);
    EXPECT_EQ(m[0], m[3]);
}

} // namespace
