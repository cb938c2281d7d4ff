// Geometry of document shapes: bounds with stroke margins and miter tips,
// the whole-pixel rectangle, wing rectangle, copy, translation, transforms,
// reversal, orientation and the proximity test.
#include "shapes/shape_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "picture/canvas.h"
#include "polygon_fixture.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_paths_cases {

using Shapes::control_point;
// One pixel in 16.16 fixed point. Whole pixel counts up to 32767 can be multiplied by it without
// leaving 32 bits.
constexpr int32_t kOne = 0x10000;

// Builds the test polygons with marks that let a record be recognised after it has moved. The
// shift binds before the mask, so bit 0x200000 takes the lowest bit of i: points 1 and 3 get it,
// points 0 and 2 do not. edit[0] carries the original index plus 100, which the reversal test
// reads back.
Picture::shape* Polygon(std::initializer_list<std::pair<double, double>> corners, bool closed = true) {
    return shape_tests::StraightPolygon(corners, closed, [](control_point& point, int i) {
        point.flags |= uint32_t(i) << 21 & 0x200000;
        point.edit[0] = 100 + i;
    });
}

using shape_tests::Records;

// Every flattened point of the shape's own contour, in picture space.
std::vector<Utility::CFixedPoint2> Outline(Picture::shape* s) {
    std::vector<Utility::CFixedPoint2> points;
    Shapes::shape_procs t;
    // The three walk flags decide what is collected: curves arrive as flattened points, in picture
    // coordinates, and sub-shapes are left out, so callers can compare one contour at a time.
    Shapes::std_shape_procs(&t, Shapes::kWalkFlatten | Shapes::kWalkPictureSpace | Shapes::kWalkShallow);
    t.context = &points;
    // Both callbacks share one lambda, so every reported point lands in the same list in walk
    // order. It captures nothing; the list reaches it through the context pointer set above.
    t.fp = t.np = [](void* c, const Shapes::path_point& p, control_point*) -> int16_t {
        static_cast<std::vector<Utility::CFixedPoint2>*>(c)->push_back(Utility::CFixedPoint2(p.x, p.y));
        return 0;
    };
    Shapes::process_shape(s, &t);
    return points;
}

// Twice the signed area of a straight contour by the same sum orientation uses.
double SignedArea(Picture::shape* s) {
    const std::vector<Utility::CFixedPoint2> p = Outline(s);
    double area = 0;
    // Adds dx * (y1 + y0) for each segment, measured from the first point's y. On a closed contour
    // that shift cancels out, because the dx add up to zero. The square (0,0) (0,20) (20,20)
    // (20,0) gets 20 * 40 = 800 from its one horizontal segment off y = 0, twice its area of 400.
    // An outline of fewer than two points skips the loop and gives 0.
    for (size_t i = 1; i < p.size(); ++i)
        area += double(p[i].x - p[i - 1].x) / kOne * double(p[i].y + p[i - 1].y - 2 * p[0].y) / kOne;
    return area;
}

// The miter tips at the two blunt corners of the triangle (0,0) (20,1) (0,2)
// stroked 2 wide lie on x = -1, this far beyond the edge between them.
const double kLeanTip = 0.05 + std::sqrt(1.0025);

// Each case dresses a polygon with stroke settings, runs shape_bounds and checks three results
// together: the 16.16 bounds, the whole-pixel rectangle, and h and v.
TEST(ShapePaths, BoundsCoverOutlineStrokeCapsAndMiterTips) {
    struct Case {
        const char* what;
        Picture::shape* s;
        uint32_t flags;      // added to the shape's
        int32_t width;       // stroke width
        uint8_t capJoin;
        int32_t miterLimit;
        double minX, minY, maxX, maxY; // pixels, to within 2 raw units (the tips are rounded)
        Rect rect;
    };
    // Rectangles are written top, left, bottom, right and round outward: the negative corners -3.5
    // and -2.25 become left -4 and top -3. Half the stroke width is the margin, so a stroke of 4
    // adds 2 on each side, or 3 with projecting caps on an open path. The sharp corner at (20, 1)
    // has half-angle sine 1 / sqrt(401), so its miter ratio is about 20.02: a limit of 21 admits
    // the tip at x = 40.02, which rounds out to 41, and a limit of 20 drops it, leaving 20 + 1 =
    // 21.
    const Case cases[] = {
        {"no stroke", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0, 4 * kOne, 0x10, kOne, 0, 0, 10, 10,
         {0, 0, 10, 10}},
        {"closed, stroke of 4", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Shapes::kShapePathStroked, 4 * kOne,
         0x10, kOne, -2, -2, 12, 12, {-2, -2, 12, 12}},
        {"open with projecting caps, stroke of 4", Polygon({{0, 0}, {10, 0}, {10, 10}}, false),
         Shapes::kShapePathStroked, 4 * kOne, 0x12, kOne, -3, -3, 13, 13, {-3, -3, 13, 13}},
        {"closed with projecting caps takes no cap margin", Polygon({{0, 0}, {10, 0}, {10, 10}}),
         Shapes::kShapePathStroked, 4 * kOne, 0x12, kOne, -2, -2, 12, 12, {-2, -2, 12, 12}},
        {"fractional corners round out to whole pixels", Polygon({{0.5, 0.25}, {9.25, 0.25}, {9.25, 9.75}}), 0, 0,
         0, kOne, 0.5, 0.25, 9.25, 9.75, {0, 0, 10, 10}},
        {"negative corners", Polygon({{-3.5, -2.25}, {-1, -2.25}, {-1, 4}}), 0, 0, 0, kOne, -3.5, -2.25, -1, 4,
         {-3, -4, 4, -1}},
        {"a sharp miter within the limit reaches past the stroke", Polygon({{0, 0}, {20, 1}, {0, 2}}),
         Shapes::kShapePathStroked, 2 * kOne, 0x00, 21 * kOne, -1, -kLeanTip, 20 + std::sqrt(401.0), 2 + kLeanTip,
         {-2, -1, 4, 41}},
        {"a sharp miter over the limit adds no tip", Polygon({{0, 0}, {20, 1}, {0, 2}}), Shapes::kShapePathStroked,
         2 * kOne, 0x00, 20 * kOne, -1, -kLeanTip, 21, 2 + kLeanTip, {-2, -1, 4, 21}},
        {"square corners: the tips lie on the stroke margin", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         Shapes::kShapePathStroked, 4 * kOne, 0x00, 10 * kOne, -2, -2, 12, 12, {-2, -2, 12, 12}},
        {"a straight run through a corner point adds no tip", Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, false),
         Shapes::kShapePathStroked, 2 * kOne, 0x00, 100 * kOne, -1, -1, 11, 11, {-1, -1, 11, 11}},
        {"a margin past the edge of the plane stays on that edge", Polygon({{0, 32760}, {10, 32760}, {10, 32767}}),
         Shapes::kShapePathStroked, 4 * kOne, 0x10, kOne, -2, 32758, 12, INT32_MAX / double(kOne),
         {32758, -2, INT16_MAX, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's flags are added to those the builder set. In the first case the width is 4
        // but the stroked flag is missing, so the width alone must not widen the bounds.
        c.s->flags |= c.flags;
        c.s->stroke_width = c.width;
        c.s->cap_join = c.capJoin;
        // For these shapes shape_value holds the miter limit, in 16.16 like the stroke width.
        c.s->shape_value = c.miterLimit;
        Shapes::shape_bounds(c.s);
        const Shapes::fixed_bounds b = Shapes::stored_bounds(*c.s);
        EXPECT_NEAR(b.min_x, c.minX * kOne, 2);
        EXPECT_NEAR(b.min_y, c.minY * kOne, 2);
        EXPECT_NEAR(b.max_x, c.maxX * kOne, 2);
        EXPECT_NEAR(b.max_y, c.maxY * kOne, 2);
        EXPECT_EQ(c.s->bounds.top, c.rect.top);
        EXPECT_EQ(c.s->bounds.left, c.rect.left);
        EXPECT_EQ(c.s->bounds.bottom, c.rect.bottom);
        EXPECT_EQ(c.s->bounds.right, c.rect.right);
        // h and v must follow the rectangle's left and top, so shape_bounds has to update them in
        // the same pass.
        EXPECT_EQ(c.s->h, c.rect.left);
        EXPECT_EQ(c.s->v, c.rect.top);
        // The table builds one polygon per case before the loop starts; each is freed once its own
        // checks are done.
        delete c.s;
    }
}

// A corner whose incoming wing is a 65536th of a pixel long and whose
// outgoing one turns almost back has a miter tip within the largest limit but
// thousands of pixels out: it stays on its side, within the plane.
TEST(ShapePaths, AMiterTipPastThirtyTwoBitsIsHeldAtTheEdgeOfThePlane) {
    // The two sides mirror the corner, so that the tip runs off the right edge of the plane once
    // and off the left edge once.
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        Picture::shape* s = Polygon({{200, 100}, {100, 100}, {50, 100}}, false);
        control_point* r = Records(s);
        // A record's handle is the control point that arrives at the next point, so record 0's
        // handle sets the direction in which the path enters corner 1. One raw unit is the
        // shortest length that still gives a direction.
        r[0].handle = Utility::CFixedPoint2(r[1].point.x - side, r[1].point.y);
        // The path leaves one pixel back the way it came and 5 raw units down, an angle of about 5
        // / 65536. With half a stroke of 2 pixels, the tip lies near 2 / (2.5 / 65536), or about
        // 52000 pixels out, well past the 32767 a 16.16 value can hold.
        r[1].wing = Utility::CFixedPoint2(r[1].point.x - side * kOne, r[1].point.y + 5);
        s->flags |= Shapes::kShapePathStroked;
        s->stroke_width = 4 * kOne;
        s->cap_join = 0x00;
        // The largest limit there is, so the tip is not dropped for its length and the clamping
        // itself is exercised.
        s->shape_value = 0x7FFFFFFF;
        Shapes::shape_bounds(s);
        const Shapes::fixed_bounds b = Shapes::stored_bounds(*s);
        EXPECT_FALSE(b.Empty());
        // The tip lies ahead of the incoming wing.
        if (side > 0) {
            EXPECT_EQ(b.max_x, INT32_MAX);
            // The side away from the tip keeps the plain stroke margin: the end point at 50 less
            // 2. In the mirrored case it is the start point at 200 plus 2.
            EXPECT_EQ(b.min_x, 48 * kOne);
            EXPECT_EQ(s->bounds.right, INT16_MAX);
        } else {
            EXPECT_LT(b.min_x, -32000 * kOne);
            EXPECT_EQ(b.max_x, 202 * kOne);
            EXPECT_LT(s->bounds.left, -32000);
        }
        // A tip that wrapped round instead of being held would put one edge on the wrong side of
        // the other.
        EXPECT_LT(s->bounds.left, s->bounds.right);
        delete s;
    }
}

TEST(ShapePaths, BoundsOfOnePointSubShapesAndCurves) {
    // One control point: its point and outgoing wing.
    Picture::shape* one = Polygon({{2, 3}}, false);
    // The lone point is (2, 3) and its wing (5, 1), so each supplies one corner of the expected
    // box in x and the opposite one in y.
    Records(one)[0].wing = Utility::CFixedPoint2(5 * kOne, 1 * kOne);
    Shapes::shape_bounds(one);
    const Shapes::fixed_bounds b1 = Shapes::stored_bounds(*one);
    EXPECT_EQ(b1.min_x, 2 * kOne);
    EXPECT_EQ(b1.min_y, 1 * kOne);
    EXPECT_EQ(b1.max_x, 5 * kOne);
    EXPECT_EQ(b1.max_y, 3 * kOne);
    delete one;

    // A sub-shape beyond the outline widens the parent, and has bounds of its own.
    Picture::shape* outer = Polygon({{0, 0}, {10, 0}, {10, 10}});
    Picture::shape* sub = Polygon({{20, 20}, {30, 20}, {30, 25}});
    // The sub-shape is linked before the bounds are computed; the single call on the parent below
    // must also fill in the sub-shape's own bounds.
    append_cruiser(&outer->children, sub);
    Shapes::shape_bounds(outer);
    EXPECT_EQ(Shapes::stored_bounds(*outer).max_x, 30 * kOne);
    EXPECT_EQ(Shapes::stored_bounds(*outer).max_y, 25 * kOne);
    EXPECT_EQ(Shapes::stored_bounds(*sub).min_x, 20 * kOne);

    // A curve's bounds follow the flattened curve, inside its handles' box.
    Records(outer)[0].wing = Utility::CFixedPoint2(5 * kOne, -8 * kOne);
    // With the wing at (5, -8) and this handle at (10, -8), the segment from (0, 0) to (10, 0) is
    // a curve. Halfway along, its y is 3/8 * -8 twice, or -6, so the flattened top must fall
    // between -4 and -8.
    Records(outer)[0].handle = Utility::CFixedPoint2(10 * kOne, -8 * kOne);
    Shapes::shape_bounds(outer);
    const int32_t top = Shapes::stored_bounds(*outer).min_y;
    EXPECT_LT(top, -4 * kOne);
    EXPECT_GT(top, -8 * kOne);
    Shapes::fixed_bounds hull;
    // bezier_bounds boxes the control points instead of the curve, so it reaches the full -8 that
    // the curve itself never touches.
    Shapes::bezier_bounds(Records(outer)[0], Records(outer)[1], &hull);
    EXPECT_EQ(hull.min_y, -8 * kOne);
    EXPECT_EQ(hull.max_x, 10 * kOne);
    delete outer;
}

// Unlike shape_bounds, this rectangle takes in the control points themselves: the wing at (14, -3)
// sets the right and top edges, and the sub-shape's corner at x = -6 sets the left.
TEST(ShapePaths, WingRectangleHoldsEveryPointAndWingAndDirtiesTheCache) {
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    Records(s)[1].wing = Utility::CFixedPoint2(14 * kOne, -3 * kOne);
    Records(s)[2].handle = Utility::CFixedPoint2(50 * kOne, 50 * kOne); // the open path's last handle is no wing
    Picture::shape* sub = Polygon({{-6, 2}, {0, 2}, {0, 3}});
    append_cruiser(&s->children, sub);
    // Cleared first, so that the check after the call proves the call itself set it.
    s->cache_dirty = false;
    const Shapes::fixed_bounds b = Shapes::shape_wing_rect(s);
    EXPECT_TRUE(s->cache_dirty);
    EXPECT_EQ(b.min_x, -6 * kOne);
    EXPECT_EQ(b.min_y, -3 * kOne);
    EXPECT_EQ(b.max_x, 14 * kOne);
    EXPECT_EQ(b.max_y, 10 * kOne);
    delete s;
}

// Three points occupy four records. On a closed path record 3 repeats record 0; on an open one it
// is spare and must not be touched. The last point's handle differs in the same way: it belongs to
// the closing segment, and without one it has to stay as it was.
TEST(ShapePaths, TranslationMovesPointsWingsAndBounds) {
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}}, closed);
        // Raw units, far from any translated value. On the closed path this also spoils the
        // closing record, so the comparison below passes only if translation writes it afresh from
        // record 0.
        Records(s)[3].point = Utility::CFixedPoint2(77, 77); // an open path's scratch record
        Shapes::shape_bounds(s);
        // A copy, not a pointer, because the translation changes the records in place.
        const control_point before = Records(s)[2];
        Shapes::translate_shape(s, Utility::CFixedVector2(3 * kOne, -kOne));
        const control_point* r = Records(s);
        EXPECT_EQ(r[0].point, Utility::CFixedPoint2(3 * kOne, -kOne));
        EXPECT_EQ(r[1].wing, Utility::CFixedPoint2(13 * kOne, -kOne));
        EXPECT_EQ(r[0].handle, Utility::CFixedPoint2(13 * kOne, -kOne));
        // The stored bounds move with the points without a new shape_bounds call: left 0 + 3 = 3
        // and bottom 10 - 1 = 9.
        EXPECT_EQ(Shapes::stored_bounds(*s).min_x, 3 * kOne);
        EXPECT_EQ(Shapes::stored_bounds(*s).max_y, 9 * kOne);
        if (closed) {
            EXPECT_EQ(std::memcmp(&r[3], &r[0], sizeof(control_point)), 0) << "closing record rewritten";
            EXPECT_EQ(r[2].handle, Utility::CFixedPoint2(3 * kOne, -kOne));
        } else {
            EXPECT_EQ(r[3].point, Utility::CFixedPoint2(77, 77)) << "scratch record left alone";
            EXPECT_EQ(r[2].handle, before.handle) << "the last point's handle is no wing";
        }
        delete s;
    }
}

// The call is made on the group alone, and must reach both shapes in it as well as the sub-shape
// inside the first one.
TEST(ShapePaths, TransformMovesEveryShapeOfAGroupAndRecomputesBounds) {
    auto* group = new Picture::cruiser_group;
    group->kind = Picture::kCruiserGroup;
    Picture::shape* a = Polygon({{0, 0}, {10, 0}, {10, 10}});
    Picture::shape* b = Polygon({{1, 1}, {2, 1}, {2, 2}});
    append_cruiser(&a->children, Polygon({{4, 4}, {5, 4}, {5, 5}}));
    append_cruiser(&group->children, a);
    append_cruiser(&group->children, b);
    // Different factors for x and y show up swapped axes. Point (10, 10) becomes (20, 30), which
    // is also where record 1's handle must go, since it arrives at that point.
    Shapes::transform_shape(
        group, [](void*, Utility::CFixedPoint2& p) { p = Utility::CFixedPoint2(p.x * 2, p.y * 3); }, nullptr);
    EXPECT_EQ(Records(a)[1].point, Utility::CFixedPoint2(20 * kOne, 0));
    EXPECT_EQ(Records(a)[1].handle, Utility::CFixedPoint2(20 * kOne, 30 * kOne));
    EXPECT_EQ(std::memcmp(&Records(a)[3], &Records(a)[0], sizeof(control_point)), 0);
    EXPECT_EQ(Shapes::stored_bounds(*a).max_y, 30 * kOne);
    EXPECT_EQ(a->bounds.right, 20);
    EXPECT_EQ(b->bounds.bottom, 6);
    // The child list links cruisers through a member, so FromLink is needed to get from the link
    // back to its owner. The cast holds because only a shape was appended here.
    Picture::shape* sub = static_cast<Picture::shape*>(Picture::cruiser::FromLink(a->children.next));
    EXPECT_EQ(Records(sub)[0].point, Utility::CFixedPoint2(8 * kOne, 12 * kOne));
    EXPECT_EQ(sub->bounds.right, 10);
    delete a;
    delete b;
    delete group;
}

// The test never saves the outline for undo itself. It only opens an undo step and closes it, so
// transform_shape has to store the old points in between.
TEST(ShapePaths, UndoGivesATransformedShapeItsOutlineBack) {
    auto* c = new Picture::canvas(false);
    c->document_canvas = true;
    Picture::canvas::SetCanvasMainBuffer(c);
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}});
    Shapes::shape_bounds(s);
    // All four records are kept, the closing one included, so undo has to restore that one too.
    std::vector<control_point> before(Records(s), Records(s) + 4);
    // The step must be open before the transform runs, and done_with_undo must close it before
    // undo is called.
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 0, false));
    // Maps (x, y) to (y, 2x): point (10, 0) goes to (0, 20) and the bottom edge from 10 to 20, so
    // neither value can be confused with the original.
    Shapes::transform_shape(
        s, [](void*, Utility::CFixedPoint2& p) { p = Utility::CFixedPoint2(p.y, p.x * 2); }, nullptr);
    Picture::done_with_undo();
    EXPECT_EQ(Records(s)[1].point, Utility::CFixedPoint2(0, 20 * kOne));
    EXPECT_EQ(s->bounds.bottom, 20);
    Picture::undo(false);
    EXPECT_EQ(std::memcmp(before.data(), Records(s), 4 * sizeof(control_point)), 0);
    EXPECT_EQ(s->bounds.bottom, 10);
    Picture::redo();
    EXPECT_EQ(Records(s)[1].point, Utility::CFixedPoint2(0, 20 * kOne));
    // The undo and redo steps go before the shape whose outline they hold.
    c->dispose_undo_redo();
    delete s;
    c->Dispose();
}

// A segment's data sits in the record of its starting point, while corner flags and edit values
// belong to the point. Reversal has to separate the two: points move from index i to 3 - i with
// their own data, and segments change their starting record.
TEST(ShapePaths, ReversalRunsTheOutlineBackwardsAndTwiceRestoresIt) {
    struct Case {
        const char* what;
        bool closed;
    };
    for (const Case& c : {Case{"closed", true}, Case{"open", false}}) {
        SCOPED_TRACE(c.what);
        Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, c.closed);
        Records(s)[1].wing = Utility::CFixedPoint2(14 * kOne, 2 * kOne); // a curved segment
        Records(s)[1].handle = Utility::CFixedPoint2(12 * kOne, 9 * kOne);
        // Record 1 becomes the one point without the corner flag, so its flag can be followed to
        // its new index.
        Records(s)[1].flags &= ~Shapes::kPointCorner;
        if (c.closed) Records(s)[4] = Records(s)[0];
        std::vector<control_point> start(Records(s), Records(s) + 4);
        std::vector<Utility::CFixedPoint2> forward = Outline(s);

        Shapes::reverse_boundary(s);
        std::vector<Utility::CFixedPoint2> backward = Outline(s);
        const control_point* r = Records(s);
        // Four points, so old index 3 comes first and old index 0 last.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].point, start[3 - i].point) << i;
        // The curved segment, once from record 1 to 2, now runs from record 1
        // to 2 of the reversed order with its handles exchanged.
        EXPECT_EQ(r[1].wing, start[1].handle);
        EXPECT_EQ(r[1].handle, start[1].wing);
        if (c.closed) {
            // It starts at the old last point and comes back to it.
            EXPECT_EQ(backward.front(), Utility::CFixedPoint2(0, 10 * kOne));
            EXPECT_EQ(backward.back(), backward.front());
            // The closing segment ran from old point 3 to old point 0. Old point 0 is now record
            // 3, so that record starts it, and its wing is the handle that used to arrive at point
            // 0.
            EXPECT_EQ(r[3].wing, start[3].handle) << "the closing segment reversed";
        } else {
            EXPECT_EQ(backward.front(), forward.back());
            EXPECT_EQ(backward.back(), forward.front());
            // Kind 1 marks a record that starts a segment, straight or curved. The old last point
            // had none and must gain it as the new first one, while the new last one loses it.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].SegmentKind(), 1u) << i;
            EXPECT_EQ(r[3].SegmentKind(), 0u) << "the open path's new last point starts no segment";
        }
        // Old record 1 is now at index 3 - 1 = 2, and its edit value 100 + 1 came along.
        EXPECT_EQ(Records(s)[2].flags & Shapes::kPointCorner, 0u) << "a point keeps its own flags";
        EXPECT_EQ(Records(s)[2].edit[0], 101);

        Shapes::reverse_boundary(s);
        EXPECT_EQ(std::memcmp(start.data(), Records(s), 4 * sizeof(control_point)), 0);
        delete s;
    }
    // With one point there is no order to turn round, so the record must come back byte for byte.
    Picture::shape* single = Polygon({{1, 1}});
    const control_point before = Records(single)[0];
    Shapes::reverse_boundary(single);
    EXPECT_EQ(std::memcmp(&before, Records(single), sizeof(control_point)), 0);
    delete single;
}

TEST(ShapePaths, OrientationAlternatesFromTheOutlineInwards) {
    // Outline and hole both drawn the same way; the hole holds a hole of its own.
    Picture::shape* outer = Polygon({{0, 0}, {0, 20}, {20, 20}, {20, 0}});
    Picture::shape* hole = Polygon({{4, 4}, {4, 16}, {16, 16}, {16, 4}});
    Picture::shape* island = Polygon({{8, 8}, {8, 12}, {12, 12}, {12, 8}});
    append_cruiser(&hole->children, island);
    append_cruiser(&outer->children, hole);
    // All three contours are drawn with a positive signed area. Orientation 1 wants the outline
    // and island at or below zero and the hole above, so the first pass must leave the hole alone;
    // the second and third passes then have to turn every contour.
    for (int16_t orientation : {int16_t(1), int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(orientation);
        EXPECT_EQ(Shapes::orient_shape(outer, orientation), 0);
        EXPECT_EQ(SignedArea(outer) <= 0, orientation == 1);
        EXPECT_EQ(SignedArea(hole) <= 0, orientation == 0);
        EXPECT_EQ(SignedArea(island) <= 0, orientation == 1);
    }
    delete outer;

    // An open path has no inside, so neither orientation may reverse it.
    Picture::shape* open = Polygon({{0, 0}, {0, 20}, {20, 20}}, false);
    const std::vector<Utility::CFixedPoint2> before = Outline(open);
    Shapes::orient_shape(open, 1);
    Shapes::orient_shape(open, 0);
    EXPECT_EQ(Outline(open), before);
    delete open;
}

TEST(ShapePaths, ACopyOwnsItsPointsAndSubShapes) {
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}});
    s->name = TKvoStringUTF8("Star");
    s->stroke_width = 3 * kOne;
    s->fill_color = 0x123456;
    // Set on the source so that its absence from the copy shows it was cleared there.
    s->flags |= Shapes::kShapePointsLocked;
    append_cruiser(&s->children, Polygon({{1, 1}, {2, 1}, {2, 2}}));
    Picture::shape* copy = Shapes::copyshape(s);
    ASSERT_NE(copy, nullptr);
    // points is a handle to the records: the copy needs a handle of its own, with equal contents
    // behind it.
    EXPECT_NE(copy->points, s->points);
    EXPECT_EQ(std::memcmp(*copy->points, *s->points, 4 * sizeof(control_point)), 0);
    EXPECT_EQ(copy->name, s->name);
    EXPECT_EQ(copy->stroke_width, 3 * kOne);
    EXPECT_EQ(copy->fill_color, 0x123456u);
    EXPECT_EQ(copy->flags & Shapes::kShapePointsLocked, 0u) << "the copy is not held by the source's walk";
    EXPECT_TRUE(copy->cache_dirty);
    EXPECT_NE(copy->uid, s->uid);
    // The child list is a ring, and an empty one points back to its own head. The test must stop
    // here in that case, as FromLink on the head would not give a shape.
    ASSERT_NE(copy->children.next, &copy->children);
    Picture::shape* subCopy = static_cast<Picture::shape*>(Picture::cruiser::FromLink(copy->children.next));
    Picture::shape* sub = static_cast<Picture::shape*>(Picture::cruiser::FromLink(s->children.next));
    EXPECT_NE(subCopy, sub);
    // Writing through both copies and then reading the sources would reveal records shared at
    // either level.
    Records(subCopy)[0].point = Utility::CFixedPoint2(99, 99);
    Records(copy)[0].point = Utility::CFixedPoint2(99, 99);
    EXPECT_EQ(Records(sub)[0].point, Utility::CFixedPoint2(kOne, kOne));
    EXPECT_EQ(Records(s)[0].point, Utility::CFixedPoint2(0, 0));
    delete copy;
    delete s;
}

TEST(ShapePaths, DistanceIsEuclideanRounded) {
    struct Case {
        Utility::CFixedPoint2 a, b;
        int32_t distance;
    };
    // Differences of 3 and 4 give exactly 5, and a raw diagonal of 1.41 gives 1. Between opposite
    // corners of the plane each difference already needs more than 32 bits, so the result must be
    // held at INT32_MAX.
    const Case cases[] = {
        {{0, 0}, {3 * kOne, 4 * kOne}, 5 * kOne},
        {{1, 1}, {2, 2}, 1},
        {{0, 0}, {1, 1}, 1},
        {{-kOne, 0}, {kOne, 0}, 2 * kOne},
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(Shapes::GetDistance(c.a, c.b), c.distance);
}

// The proximity test takes its zoom from the current canvas, so each case needs one installed
// before it asks.
class ShapeProximity : public ::testing::Test {
protected:
    void SetUp() override {
        view = new Picture::canvas(false);
        Picture::canvas::SetCanvasMainBuffer(view);
    }
    void TearDown() override { view->Dispose(); }
    Picture::canvas* view = nullptr;
};

TEST_F(ShapeProximity, TheOutlineIsNearWithinTheScreenDistance) {
    struct Case {
        const char* what;
        bool closed;
        uint32_t flags;
        bool force;
        int32_t zoom;
        double x, y;
        double distance; // pixels on screen
        bool near;
    };
    // The gap in picture pixels times the zoom is compared with the distance. A gap of 1.5 counts
    // as 0.75 at half size, within 1, and as 3 at double size, beyond 2. The point (4.5, 5.2) lies
    // about 0.5 from the diagonal that closes the path but more than 5 from the two drawn edges,
    // so only the closed path is near it.
    const Case cases[] = {
        {"beside an edge", true, 0, false, kOne, 5, -1.5, 2, true},
        {"too far from an edge", true, 0, false, kOne, 5, -1.5, 1, false},
        {"zoomed out the same gap is nearer on screen", true, 0, false, kOne / 2, 5, -1.5, 1, true},
        {"zoomed in it is further", true, 0, false, 2 * kOne, 5, -1.5, 2, false},
        {"by the closing segment of a closed path", true, 0, false, kOne, 4.5, 5.2, 1, true},
        {"an open path has no closing segment", false, 0, false, kOne, 4.5, 5.2, 1, false},
        {"beside a corner", true, 0, false, kOne, 10.5, 10.5, 1, true},
        {"a shape not offered is never near", true, Shapes::kShapeNotNear, false, kOne, 5, -0.5, 2, false},
        {"unless forced", true, Shapes::kShapeNotNear, true, kOne, 5, -0.5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->zoom = c.zoom;
        Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}}, c.closed);
        s->flags |= c.flags;
        // The coordinates in the table are signed pixels; the cast drops whatever is finer than a
        // raw unit.
        const Utility::CFixedPoint2 p(int32_t(c.x * kOne), int32_t(c.y * kOne));
        EXPECT_EQ(Shapes::IsShapeInDistance(s, &p, int32_t(c.distance * kOne), c.force), c.near);
        delete s;
    }
}

TEST_F(ShapeProximity, NothingIsNearWithoutAViewAShapeOrAPoint) {
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}});
    // The point lies right on the top edge. The first check finds it near, so each refusal after
    // it comes from the one thing taken away.
    const Utility::CFixedPoint2 p(5 * kOne, 0);
    EXPECT_TRUE(Shapes::IsShapeInDistance(s, &p, kOne, false));
    EXPECT_FALSE(Shapes::IsShapeInDistance(s, nullptr, kOne, false));
    EXPECT_FALSE(Shapes::IsShapeInDistance(nullptr, &p, kOne, false));
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_FALSE(Shapes::IsShapeInDistance(s, &p, kOne, false));
    // The view is made current again, leaving the state SetUp established for the fixture's
    // TearDown.
    Picture::canvas::SetCanvasMainBuffer(view);
    delete s;
}

} // namespace shape_paths_cases
