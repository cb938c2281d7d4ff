// Path selections' Bezier paths: the fitting of polygons (circle, rectangle,
// degenerate input), the polygon rebuilt from the curves, the point test,
// and path selections turned into shapes with their holes.
#include "masks/frisket_curves.h"

#include <cmath>

#include "frisket_fixture.h"
#include "masks/frisket_bezier.h"
#include "masks/frisket_ops.h"
#include "masks/paths_to_shapes.h"
#include "masks/shape_stroke_selection.h"
#include "shapes/shape_create.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;

// Builds small polygons whose curves can be worked out by hand, fits curves to them and compares
// the resulting control records with plain geometry in 16.16 fixed point. The fitting call comes
// first in the curve tests, because the rebuilt polygon, the curve bounds and the point test all
// work from the control records it leaves. The last tests carry path selections over to shapes and
// stroked shapes back to path selections. Each test frees its own outermost records, and whatever
// was appended to a record goes with it.
constexpr double kFullHalfTurn = 3.14159265358979323846;

// A regular polygon of n points on a circle, the first at its top, turning
// clockwise on the screen.
frisket* Circle(int n, double cx, double cy, double r) {
    frisket* f = new frisket;
    f->point_count = int16_t(n);
    // One slot more than point_count, for the closing point that the count leaves out.
    f->points = NewHandle(Size((n + 1) * sizeof(frisket_point)));
    for (int k = 0; k <= n; ++k) {
        // The remainder brings k = n back to angle 0, so the closing point equals the first bit
        // for bit instead of differing by the rounding of sin(2 pi). With n = 64, k = 16 is a
        // quarter turn: centre (200, 200) and radius 100 give (300, 200).
        const double a = 2 * kFullHalfTurn * (k % n) / n;
        f->point_array()[k] = frisket_point{fx(cx + r * std::sin(a)), fx(cy - r * std::cos(a))};
    }
    frisket_bounds(f);
    return f;
}

// Distance in pixels between two fixed-point positions. The subtraction is done in 32-bit
// integers, so the points must lie less than 32768 pixels apart on each axis.
double Length(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return std::hypot((x1 - x0) / 65536.0, (y1 - y0) / 65536.0);
}

class FrisketCurves : public masks_test::PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        Masks::install_frisket_curves();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so that no curve interface stays registered for
        // the next test.
        FrisketBezier::set(nullptr);
        PathsTest::TearDown();
    }
};

TEST_F(FrisketCurves, ACircleBecomesFourQuarterArcs) {
    frisket* f = Circle(64, 200, 200, 100);
    Masks::frisket_to_bezier(f, false);
    ASSERT_EQ(f->control_count, 4);
    EXPECT_EQ(f->flags & (FRI_BEZIER_CLOSED | FRI_SELECTED | FRI_CONTROL_POINTS),
              FRI_BEZIER_CLOSED | FRI_SELECTED | FRI_CONTROL_POINTS);
    const frisket_control_point* c = f->control_array();
    // Knots at the top, right, bottom and left points, in the polygon's order.
    const double knots[4][2] = {{200, 100}, {300, 200}, {200, 300}, {100, 200}};
    // The usual handle length for a circular arc: 4/3 of the tangent of a quarter of its angle,
    // times the radius. For a 90 degree arc that is 4/3 * tan(22.5 degrees) * 100, about 55.23
    // pixels.
    const double handle = 4.0 / 3.0 * std::tan(kFullHalfTurn / 8) * 100;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c[i].x / 65536.0, knots[i][0], 1e-3);
        EXPECT_NEAR(c[i].y / 65536.0, knots[i][1], 1e-3);
        // The remainder makes the fourth segment end at the first knot, as the path is closed.
        const frisket_control_point& next = c[(i + 1) % 4];
        EXPECT_EQ(c[i].fl, Masks::kFrisketSegment);
        EXPECT_NEAR(Length(c[i].x, c[i].y, c[i].c1x, c[i].c1y), handle, 0.5);
        // A segment's second handle is stored in the record of its starting knot but belongs to
        // its end, so it is measured from the next knot.
        EXPECT_NEAR(Length(next.x, next.y, c[i].c2x, c[i].c2y), handle, 0.5);
    }
    // The polygon rebuilt from the arcs stays on the circle.
    ASSERT_TRUE(Masks::bezier_to_frisket(f));
    EXPECT_EQ(f->flags & FRI_CONTROL_POINTS, 0);
    // More than 16 points for four arcs shows that each arc was split up and not just joined knot
    // to knot.
    ASSERT_GT(f->point_count, 16);
    // Runs up to and including point_count, so the closing point is checked as well.
    for (int k = 0; k <= f->point_count; ++k) {
        const frisket_point& p = f->point_array()[k];
        EXPECT_NEAR(std::hypot(p.x / 65536.0 - 200, p.y / 65536.0 - 200), 100, 0.2) << k;
    }
    EXPECT_EQ(f->point_array()[0].x, f->point_array()[f->point_count].x);
    freefrisket(f);
}

TEST_F(FrisketCurves, PolygonsAreCleanedAndCornersStayStraight) {
    // A rectangle with a duplicate corner and a collinear point on one edge:
    // four straight segments through the corners.
    frisket* r = masks_test::outline({{10, 10}, {10.01, 10.01}, {110, 10}, {110, 30}, {110, 60}, {10, 60}});
    // Six points go in and four remain: the first two are only about 0.014 pixel apart and count
    // as one, and (110, 30) lies on the straight edge from (110, 10) to (110, 60).
    Masks::frisket_to_bezier(r, false);
    EXPECT_EQ(r->point_count, 4);
    ASSERT_EQ(r->control_count, 4);
    // Of the two near-identical points the later one, 10.01, is expected to survive.
    const double corners[4][2] = {{10.01, 10.01}, {110, 10}, {110, 60}, {10, 60}};
    for (int i = 0; i < 4; ++i) {
        const frisket_control_point& c = r->control_array()[i];
        const frisket_control_point& next = r->control_array()[(i + 1) % 4];
        EXPECT_NEAR(c.x / 65536.0, corners[i][0], 1e-4);
        EXPECT_NEAR(c.y / 65536.0, corners[i][1], 1e-4);
        EXPECT_EQ(c.c1x, c.x) << "a line's first wing lies on its anchor";
        EXPECT_EQ(c.c2x, next.x);
        EXPECT_EQ(c.c2y, next.y);
    }
    int32_t b[4] = {};
    ASSERT_TRUE(Masks::bezier_frisket_bounds(r, b));
    // The left bound is 10 and not 10.01, because the corner (10, 60) still reaches that far.
    EXPECT_EQ(b[0], fx(10));
    EXPECT_EQ(b[3], fx(60));
    freefrisket(r);

    // Points all within 1/16 pixel shrink to one point and get no curve.
    frisket* dot = masks_test::outline({{5, 5}, {5.03, 5.02}, {5.05, 5.0}});
    // The points are at most about 0.054 pixel from each other, under the limit of 0.0625.
    Masks::frisket_to_bezier(dot, false);
    EXPECT_EQ(dot->point_count, 1);
    EXPECT_EQ(dot->control_count, 0);
    // Without control records there is nothing to rebuild from, which is reported as false.
    EXPECT_FALSE(Masks::bezier_to_frisket(dot));
    freefrisket(dot);
    // A null record must be accepted; the test passes if the call simply returns.
    Masks::frisket_to_bezier(nullptr, false);
}

TEST_F(FrisketCurves, PointTestCountsParityAndHoles) {
    frisket* ring = masks_test::with_holes(masks_test::square(0, 0, 100), {masks_test::square(25, 25, 50)});
    Masks::frisket_to_bezier(ring, false);
    ASSERT_TRUE(ring->has_controls());
    // The queue links sit inside the records, and frisket::of gets from a link to the record
    // holding it.
    frisket* hole = frisket::of(ring->subpaths.next);
    ASSERT_TRUE(hole->has_controls()) << "sub-paths are fitted too";
    const struct {
        double x, y;
        bool inside;
    } points[] = {{10, 10, true}, {50, 50, false}, {150, 50, false}, {90, 50, true}, {-1, 50, false}};
    // The hole spans 25 to 75 on both axes. (50, 50) lies within both outlines, an even number,
    // and so is outside; (90, 50) is past the hole but within the outer square, and so is inside.
    for (const auto& p : points) {
        const int32_t at[2] = {fx(p.x), fx(p.y)};
        EXPECT_EQ(Masks::point_inside_bezier(ring, at), p.inside) << p.x << "," << p.y;
    }
    // Through the registered interface, a group holds what any member holds.
    frisket* g = masks_test::group({ring});
    const int32_t in[2] = {fx(10), fx(10)};
    EXPECT_TRUE(FrisketBezier::get().point_inside_bezier(g, in));
    EXPECT_TRUE(FrisketBezier::get().can_rebuild());
    // Frees the ring and its hole too, since the group holds them.
    freefrisket(g);
}

TEST_F(FrisketCurves, ARingBecomesOneShapeWithOneMember) {
    Picture::canvas* c = Canvas();
    frisket* ring = masks_test::with_holes(masks_test::square(0, 0, 100), {masks_test::square(25, 25, 50)});
    Picture::shape* s = Masks::frisket_to_shape(ring, c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c->shape_counter, 1) << "the hole takes no name number";
    EXPECT_EQ(s->point_count, 4);
    EXPECT_EQ(s->shape_kind, Shapes::kShapePath);
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    // Index 4 is one past point_count: the stored points carry a closing record that the count
    // leaves out.
    EXPECT_EQ(p[4].point.x, p[0].point.x) << "the closing record repeats the first";
    int members = 0;
    // The queue is circular, so the walk ends on coming back to its head and an empty queue gives
    // no members.
    for (Utility::queue* q = s->children.next; q != &s->children; q = q->next)
        ++members;
    EXPECT_EQ(members, 1);
    // Inequalities, because the stored bounds need only enclose the outline and may be larger.
    EXPECT_LE(Shapes::stored_bounds(*s).min_x, 0);
    EXPECT_GE(Shapes::stored_bounds(*s).max_x, fx(100));
    s->Dispose();
    freefrisket(ring);

    // A hole outside its outline is dropped; a record without a polygon
    // makes nothing.
    frisket* apart = masks_test::with_holes(masks_test::square(0, 0, 10), {masks_test::square(50, 50, 10)});
    Picture::shape* lone = Masks::frisket_to_shape(apart, c);
    ASSERT_NE(lone, nullptr);
    EXPECT_TRUE(emptyqueue(&lone->children));
    lone->Dispose();
    freefrisket(apart);
    frisket* empty = new frisket;
    EXPECT_EQ(Masks::frisket_to_shape(empty, c), nullptr);
    freefrisket(empty);
}

} // namespace

namespace {

// A closed straight shape through the corners, stroked 4 pixels wide.
Picture::shape* StrokedSquare(double left, double top, double size) {
    Picture::shape* s = Shapes::make_shape(nullptr, nullptr, Shapes::kShapePath, 4, -1);
    const double xs[4] = {left, left + size, left + size, left}, ys[4] = {top, top, top + size, top + size};
    auto* p = reinterpret_cast<Shapes::control_point*>(*s->points);
    // All anchors are set before the second loop, which reads the following corner's anchor for
    // each handle.
    for (int i = 0; i < 4; ++i) p[i].point = Utility::CFixedPoint2(fx(xs[i]), fx(ys[i]));
    for (int i = 0; i < 4; ++i) {
        p[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
        p[i].wing = p[i].point;
        // With the wing on its own anchor and the handle on the next one, the cubic segment is a
        // straight line.
        p[i].handle = p[(i + 1) % 4].point;
    }
    // Copied only after the loop, so the closing record also has the first one's flags, wing and
    // handle.
    p[4] = p[0];
    s->flags = (s->flags & ~Shapes::kShapePathOpen) | Shapes::kShapePathStroked;
    s->stroke_width = 4 * 65536;
    Shapes::shape_bounds(s);
    return s;
}

TEST_F(FrisketCurves, TheStrokeSelectionOfACompoundShapeKeepsEverySubPath) {
    Picture::shape* outer = StrokedSquare(0, 0, 100);
    Picture::shape* member = StrokedSquare(30, 30, 40);
    // The outer shape now holds the member, so disposing of the outer one is enough.
    append_cruiser(&outer->children, member);
    frisket* g = Masks::shape_stroke_to_frisket(outer);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->group);
    EXPECT_EQ(masks_test::records(&g->subpaths).size(), 2u) << "the shape's ring and the member's";
    // On either stroke, inside; between the strokes and in the middle, out.
    const struct {
        double x, y;
        bool inside;
    } points[] = {{1, 50, true}, {30.5, 50, true}, {15, 50, false}, {50, 50, false}};
    // The first two points are 1 and 0.5 pixel from an edge, within a stroke 4 pixels wide. x = 15
    // is 15 pixels from the edges at 0 and 30, and the middle is 20 from the member's nearest
    // edge.
    for (const auto& p : points) {
        const int32_t at[2] = {fx(p.x), fx(p.y)};
        EXPECT_EQ(pt_in_frisket_queue(at, &g->subpaths) != nullptr, p.inside) << p.x;
    }
    freefrisket(g);
    outer->Dispose();
    EXPECT_EQ(Masks::shape_stroke_to_frisket(nullptr), nullptr);
}

} // namespace
