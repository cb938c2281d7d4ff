// The kernel's shapes: building and closing contours, the ready-made
// rectangle and oval, bounds with stroke and miter tips, orientation and
// area, the point-in-shape test through holes and islands, transforms,
// translation and copies of trees, and the walk's stop protocol.
#include "shapekernel/shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shape_fixture.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

// Coordinates are 16.16 fixed point, so 0x10000 is 1.0 and a bound of 3 * kOne means three whole
// units.
constexpr int kOne = 0x10000;
// The conversion truncates toward zero. Whole coordinates stay exact, which lets the tests compare
// points with EXPECT_EQ instead of a tolerance.
Utility::CFixedPoint2 ShapeAt(double x, double y) { return Utility::CFixedPoint2(int(x * kOne), int(y * kOne)); }

std::unique_ptr<ShapeKernel::CShape> Polygon(const std::vector<Utility::CFixedPoint2>& pts,
                                             bool close = true) {
    return shape_tests::LinePath(pts, close);
}

// The caller receives a raw pointer and has to give it an owner, either a unique_ptr or a parent
// through AppendChild. The corners run left-top, right-top, right-bottom, left-bottom, the same
// direction as the square that reports orientation 0 below.
ShapeKernel::CShape* Square(double l, double t, double r, double b) {
    return Polygon({ShapeAt(l, t), ShapeAt(r, t), ShapeAt(r, b), ShapeAt(l, b)}).release();
}

TEST(Shape, ALineClosedIntoATwoPointContour) {
    const Utility::CFixedPoint2 p = ShapeAt(1, 2), q = ShapeAt(5, 3);
    auto s = Polygon({p, q});
    ASSERT_EQ(s->fCount, 2);
    EXPECT_TRUE(s->IsClosed());
    // A straight side is stored as a curve with its control points on its ends: c1 on the
    // segment's own anchor and c2 on the next one. The side from p to q therefore has c1 = p and
    // c2 = q, and the closing side back has c1 = q and c2 = p.
    const ShapeKernel::TControlPoint* r = s->fPoints;
    EXPECT_TRUE(r[0].StartsSegment());
    EXPECT_EQ(r[0].c1, p);
    EXPECT_EQ(r[0].c2, q);
    EXPECT_TRUE(r[1].StartsSegment());
    EXPECT_EQ(r[1].anchor, q);
    EXPECT_EQ(r[1].c1, q);
    EXPECT_EQ(r[1].c2, p);
    // A closed contour keeps one record past fCount that repeats the first, so index 2 is valid
    // here although fCount is 2.
    EXPECT_EQ(r[2].anchor, r[0].anchor);
    EXPECT_EQ(r[2].c2, r[0].c2);
    EXPECT_EQ(s->fBounds.left, p.x);
    EXPECT_EQ(s->fBounds.top, p.y);
    EXPECT_EQ(s->fBounds.right, q.x);
    EXPECT_EQ(s->fBounds.bottom, q.y);
}

TEST(Shape, ClosingOnTheFirstAnchorDropsTheDuplicate) {
    auto s = Polygon({ShapeAt(0, 0), ShapeAt(4, 0), ShapeAt(2, 3), ShapeAt(0, 0)});
    // Four points go in, but the last equals the first, so three records remain. The capacity of 4
    // is those three plus the closing record at index fCount, and the third side ends on the first
    // anchor.
    EXPECT_EQ(s->fCount, 3);
    EXPECT_EQ(s->fCapacity, 4);
    EXPECT_EQ(s->fPoints[2].c2, ShapeAt(0, 0));
}

TEST(Shape, AddStartBeginsAFreshNonzeroContour) {
    ShapeKernel::CShape s;
    // Flags are set beforehand so that the zero check after AddStart proves they were cleared and
    // were not simply zero from the start.
    s.fFlags |= ShapeKernel::kShapeEvenOdd | ShapeKernel::kShapeStroked;
    s.AddStart();
    EXPECT_EQ(s.fFlags, 0u);
    // No AddMoveTo comes first, so the opening AddLineTo has to supply the start point: 100 calls
    // give 100 records. The i % 7 keeps neighbouring points distinct.
    for (int i = 0; i < 100; ++i) s.AddLineTo(ShapeAt(i, i % 7));
    EXPECT_EQ(s.fCount, 100);
    // A second contour on the same shape starts over (the old array is released).
    s.AddStart();
    EXPECT_EQ(s.fCount, 0);
    s.AddMoveTo(ShapeAt(1, 1));
    s.AddLineTo(ShapeAt(2, 1));
    s.AddEnd();
    EXPECT_EQ(s.fCount, 2);
}

TEST(Shape, BuildingStopsWhenThePointArrayCannotGrow) {
    ShapeKernel::CShape s;
    s.AddStart();
    s.AddMoveTo(ShapeAt(0, 0));
    // The count is 16 bits wide and ends at 32767, so 40000 points must hit the limit. The loop
    // bound merely ends the test if failure is never reported. The 100-wide grid keeps y below
    // 400, well inside the fixed-point range.
    for (int i = 0; i < 40000 && !s.BuildFailed(); ++i) s.AddLineTo(ShapeAt(i % 100, i / 100));
    EXPECT_TRUE(s.BuildFailed());
    EXPECT_LE(int(s.fCount), int(s.fCapacity));
    // Once building has failed, further points are dropped and the records already stored keep
    // their count.
    const int16_t kept = s.fCount;
    s.AddLineTo(ShapeAt(1, 1));
    EXPECT_EQ(s.fCount, kept);
}

TEST(Shape, OrientationAndAreaOfASquare) {
    auto cw = Polygon({ShapeAt(0, 0), ShapeAt(1, 0), ShapeAt(1, 1), ShapeAt(0, 1)});
    auto ccw = Polygon({ShapeAt(0, 0), ShapeAt(0, 1), ShapeAt(1, 1), ShapeAt(1, 0)});
    EXPECT_EQ(cw->BoundaryOrientation(), 0);
    EXPECT_EQ(ccw->BoundaryOrientation(), 1);
    // Area is in square units as a float, not in fixed point, and is positive for both directions.
    // Direction has to be read from BoundaryOrientation.
    EXPECT_FLOAT_EQ(cw->Area(), 1.0f);
    EXPECT_FLOAT_EQ(ccw->Area(), 1.0f);
    ccw->ReverseBoundary();
    EXPECT_EQ(ccw->BoundaryOrientation(), 0);
    // Reversal must also rewrite the closing record, because the first anchor changes and the two
    // have to stay equal.
    EXPECT_EQ(ccw->fPoints[ccw->fCount].anchor, ccw->fPoints[0].anchor);
}

TEST(Shape, ReversingTwiceGivesTheSameRecords) {
    ShapeKernel::CShape s;
    s.AddStart();
    s.AddMoveTo(ShapeAt(0, 0));
    s.AddCurveTo(ShapeAt(1, -1), ShapeAt(3, -1), ShapeAt(4, 0));
    s.AddCurveTo(ShapeAt(5, 2), ShapeAt(2, 5), ShapeAt(0, 4));
    s.AddEnd();
    // The + 1 takes in the closing record, so the comparison loop below runs to i <= fCount.
    std::vector<ShapeKernel::TControlPoint> before(s.fPoints, s.fPoints + s.fCount + 1);
    s.ReverseBoundary();
    // One reversal must really move the start. Otherwise a ReverseBoundary that did nothing would
    // pass the round trip.
    EXPECT_NE(s.fPoints[0].anchor, before[0].anchor);
    s.ReverseBoundary();
    for (int i = 0; i <= s.fCount; ++i) {
        EXPECT_EQ(s.fPoints[i].anchor, before[i].anchor) << i;
        EXPECT_EQ(s.fPoints[i].c1, before[i].c1) << i;
        EXPECT_EQ(s.fPoints[i].c2, before[i].c2) << i;
    }
}

TEST(Shape, OvalOrderAndOrientation) {
    const Utility::CBounds b(0, 0, 6 * kOne, 20 * kOne); // top, left, bottom, right
    ShapeKernel::CShape closed;
    // A new shape starts with the open flag set, and UpdateOval reads that flag to choose the
    // direction, so it must be cleared before the call.
    closed.fFlags &= ~ShapeKernel::kShapeOpen;
    closed.UpdateOval(&b);
    EXPECT_EQ(closed.BoundaryOrientation(), 0);
    EXPECT_EQ(closed.fPoints[0].anchor, ShapeAt(0, 3)); // the left point after orienting
    ShapeKernel::CShape open;
    open.UpdateOval(&b);
    EXPECT_EQ(open.BoundaryOrientation(), 1);
    // The box is 20 wide and 6 high, so the open oval runs bottom (10, 6), right (20, 3), top,
    // left. Reversing that order gives the closed oval above, which starts at the left point (0,
    // 3).
    EXPECT_EQ(open.fPoints[0].anchor, ShapeAt(10, 6));
    EXPECT_EQ(open.fPoints[1].anchor, ShapeAt(20, 3));
    EXPECT_EQ(open.fBounds.left, 0);
    EXPECT_EQ(open.fBounds.right, 20 * kOne);
}

TEST(Shape, StrokedBoundsGrowByHalfTheWidthAndTheSquareCap) {
    struct Case {
        uint8_t cap;
        double grow;
    } cases[] = {{ShapeKernel::kCapSquare, 3.0},
                 {ShapeKernel::kCapRound, 2.0},
                 {ShapeKernel::kCapButt, 2.0}};
    for (const Case& c : cases) {
        auto s = Polygon({ShapeAt(0, 0), ShapeAt(10, 5)}, false);
        s->fFlags |= ShapeKernel::kShapeStroked;
        s->fStrokeWidth = 4 * kOne;
        // The cap sits in the low four bits and the join in the bits above them. The round join
        // keeps miter tips out of these bounds.
        s->fStyle = uint8_t(c.cap | (ShapeKernel::kJoinRound << 4));
        s->ComputeBounds();
        // With width 4, round and butt caps grow the box by the half-width of 2, so left is -2 and
        // bottom is 5 + 2 = 7. The square cap grows it by 3, giving -3 and 8.
        EXPECT_EQ(s->fBounds.left, int(-c.grow * kOne));
        EXPECT_EQ(s->fBounds.bottom, int((5 + c.grow) * kOne));
    }
}

TEST(Shape, MiterTipsOfAStrokedSquare) {
    auto s = Polygon({ShapeAt(0, 0), ShapeAt(10, 0), ShapeAt(10, 10), ShapeAt(0, 10)});
    s->fFlags |= ShapeKernel::kShapeStroked;
    s->fStrokeWidth = 2 * kOne;
    // A right angle has a miter ratio of about 1.41, which is under the limit of 2. Its tip lies
    // one half-width out on both axes, so the 0 to 10 square reaches from -1 to 11.
    s->fMiterLimit = 2 * kOne;
    s->ComputeBounds();
    EXPECT_EQ(s->fBounds.left, -kOne);
    EXPECT_EQ(s->fBounds.top, -kOne);
    EXPECT_EQ(s->fBounds.right, 11 * kOne);
    EXPECT_EQ(s->fBounds.bottom, 11 * kOne);
    // Beyond the limit no tip counts: the bounds are the half-width inset.
    s->fMiterLimit = kOne;
    // The wider stroke moves the expected edges to -2 and 12, so bounds left over from the first
    // call can't pass.
    s->fStrokeWidth = 4 * kOne;
    s->ComputeBounds();
    EXPECT_EQ(s->fBounds.left, -2 * kOne);
    EXPECT_EQ(s->fBounds.right, 12 * kOne);
}

TEST(Shape, PointsInHolesAndIslands) {
    std::unique_ptr<ShapeKernel::CShape> body(Square(0, 0, 30, 30));
    ShapeKernel::CShape* hole = Square(5, 5, 25, 25);
    ShapeKernel::CShape* island = Square(10, 10, 20, 20);
    hole->AppendChild(island);
    body->AppendChild(hole);
    // The three squares are all drawn in the same direction, so Orient has to alternate them by
    // depth: body 0, hole 1, island 0. At (7, 7) the windings then cancel, 1 - 1 = 0, and at (15,
    // 15) they leave 1 - 1 + 1 = 1.
    body->Orient(0);
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {{2, 2, true}, {7, 7, false}, {15, 15, true}, {40, 15, false}, {-1, 15, false}};
    for (const Case& c : cases) EXPECT_EQ(body->PtInside(ShapeAt(c.x, c.y)), c.inside) << c.x << "," << c.y;
    for (const ShapeKernel::CShape* s : {body.get(), hole}) EXPECT_TRUE(s->IsClosed());
    EXPECT_EQ(hole->BoundaryOrientation(), 1);
    EXPECT_EQ(island->BoundaryOrientation(), 0);
    std::unique_ptr<ShapeKernel::CShape> onIsland(Square(12, 12, 18, 18)),
        inHole(Square(6, 6, 8, 8));
    // Inside is asked about the whole tree. The square at 12 to 18 lies on the island, while the
    // one at 6 to 8 is within the body's outline but in its hole.
    EXPECT_TRUE(onIsland->Inside(body.get()));
    EXPECT_FALSE(inHole->Inside(body.get()));
}

TEST(Shape, InsideTestsOfATriangleAndOfOverlappingContours) {
    auto tri = Polygon({ShapeAt(0, 0), ShapeAt(10, 0), ShapeAt(0, 10)});
    EXPECT_TRUE(tri->PtInside(ShapeAt(2, 2)));
    // The point (8, 8) is within the triangle's bounding box but past the slanted side, where x +
    // y = 10, so a bounds check alone would get it wrong.
    EXPECT_FALSE(tri->PtInside(ShapeAt(8, 8)));
    // Even-odd: two overlapping squares in one tree leave their overlap outside.
    std::unique_ptr<ShapeKernel::CShape> a(Square(0, 0, 10, 10));
    // The flag is set on the root alone and governs the child's contour too. At (7, 5) both
    // squares count, which makes 2, even and so outside. Nonzero counting would call it inside, as
    // both run the same way.
    a->fFlags |= ShapeKernel::kShapeEvenOdd;
    ShapeKernel::CShape* b = Square(5, 0, 15, 10);
    a->AppendChild(b);
    EXPECT_TRUE(a->PtInside(ShapeAt(2, 5)));
    EXPECT_FALSE(a->PtInside(ShapeAt(7, 5)));
}

TEST(Shape, TranslateMovesEveryContourAndItsBounds) {
    std::unique_ptr<ShapeKernel::CShape> body(Square(0, 0, 10, 10));
    ShapeKernel::CShape* child = Square(2, 2, 4, 4);
    body->AppendChild(child);
    // Bounds are computed before the move, so the checks below see Translate carry them along: the
    // child's bottom goes from 4 to 3.
    body->ComputeBounds();
    body->Translate(Utility::CFixedVector2(3 * kOne, -kOne));
    EXPECT_EQ(body->fPoints[0].anchor, ShapeAt(3, -1));
    // The closing record has to move with the others, or the contour would end away from its
    // start.
    EXPECT_EQ(body->fPoints[body->fCount].anchor, ShapeAt(3, -1));
    EXPECT_EQ(child->fPoints[0].anchor, ShapeAt(5, 1));
    EXPECT_EQ(body->fBounds.left, 3 * kOne);
    EXPECT_EQ(child->fBounds.left, 5 * kOne);
    EXPECT_EQ(child->fBounds.bottom, 3 * kOne);
    // An empty shape moves nothing and keeps empty bounds.
    ShapeKernel::CShape empty;
    empty.Translate(Utility::CFixedVector2(kOne, kOne));
    EXPECT_TRUE(empty.fBounds.IsEmpty());
}

TEST(Shape, TransformMapsEveryPointAndRecomputesBounds) {
    std::unique_ptr<ShapeKernel::CShape> s(Square(1, 1, 3, 2));
    s->Transform(nullptr, [](void*, Utility::CFixedPoint2& p) { p = Utility::CFixedPoint2(p.x * 2, p.y * 3); });
    EXPECT_EQ(s->fBounds.left, 2 * kOne);
    EXPECT_EQ(s->fBounds.bottom, 6 * kOne);
    // The closing record must be mapped exactly once. Skipped or mapped twice, it would no longer
    // equal the first anchor, which goes from (1, 1) to (2, 3).
    EXPECT_EQ(s->fPoints[s->fCount].anchor, s->fPoints[0].anchor);
}

TEST(Shape, CopyingATreeCopiesEveryChildInOrder) {
    std::unique_ptr<ShapeKernel::CShape> body(Square(0, 0, 30, 30));
    body->fStyle = 0x21;
    body->fFillColour = 0x00FF8040;
    // The children start at x = 1, 9 and 17, so a copy that changed their order would show in the
    // anchor comparison.
    for (int i = 0; i < 3; ++i) body->AppendChild(Square(i * 8 + 1, 1, i * 8 + 6, 6));
    std::unique_ptr<ShapeKernel::CShape> copy(body->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fStyle, 0x21);
    EXPECT_EQ(uint32_t(copy->fFillColour), 0x00FF8040u);
    std::vector<ShapeKernel::CShape*> a, b;
    body->ForEachChild([&](ShapeKernel::CShape* c) { a.push_back(c); });
    copy->ForEachChild([&](ShapeKernel::CShape* c) { b.push_back(c); });
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Different pointers with equal anchors show that the children were duplicated, not shared
        // between the two trees.
        EXPECT_NE(a[i], b[i]);
        EXPECT_EQ(a[i]->fPoints[0].anchor, b[i]->fPoints[0].anchor);
        EXPECT_EQ(b[i]->fPoints[b[i]->fCount].anchor, b[i]->fPoints[0].anchor);
    }
}

TEST(Shape, TheWalkStopsAtTheFirstAnswerAndSaysWhere) {
    std::unique_ptr<ShapeKernel::CShape> body(Square(0, 0, 30, 30));
    ShapeKernel::CShape* child = Square(5, 5, 10, 10);
    body->AppendChild(child);
    struct Hit {
        Utility::CFixedPoint2 target;
    } hit{ShapeAt(10, 5)};
    ShapeKernel::TShapeProcs procs;
    // The standard procs are filled in first and the one callback replaced afterwards. The other
    // order would risk overwriting the callback.
    StandardShapeProcs(&procs, ShapeKernel::kWalkStop | ShapeKernel::kWalkControlPoints);
    procs.fCPProc = [](void* c, ShapeKernel::TControlPoint*, Utility::CFixedPoint2*, Utility::CFixedPoint2* anchor,
                       Utility::CFixedPoint2*) -> int16_t {
        return *anchor == static_cast<Hit*>(c)->target ? 7 : 0;
    };
    // The callback's 7 comes back as 1: the walk reports that it stopped, not the value that
    // stopped it. The body has no corner at (10, 5), so the stop is at the child's second record,
    // index 1.
    EXPECT_EQ(body->Process(&procs, &hit), 1);
    EXPECT_EQ(procs.stopShape, child);
    EXPECT_EQ(procs.stopIndex, 1);
    // Inverted: a stop in the root's own contour answers 0 and completion 1;
    // a child's completion (1) is a stop for its parent, which then answers 0,
    // and a stop inside a child becomes 0 there and the parent completes.
    procs.flags |= ShapeKernel::kWalkInvert;
    EXPECT_EQ(body->Process(&procs, &hit), 1);
    // (30, 0) is a corner of the body itself, so the stop happens in the root and the inverted
    // answer is 0.
    hit.target = ShapeAt(30, 0);
    EXPECT_EQ(body->Process(&procs, &hit), 0);
    // No corner matches, so the child completes with 1, which its parent takes as a stop and turns
    // into 0.
    hit.target = ShapeAt(99, 99);
    EXPECT_EQ(body->Process(&procs, &hit), 0);
    // This shape only: the child is not visited.
    hit.target = ShapeAt(10, 5);
    procs.flags =
        ShapeKernel::kWalkStop | ShapeKernel::kWalkControlPoints | ShapeKernel::kWalkThisShapeOnly;
    // The flags were assigned afresh, without the invert bit, so 0 means that the walk ended
    // without a stop.
    EXPECT_EQ(body->Process(&procs, &hit), 0);
}

TEST(Shape, OpenContoursAreClosedForTheInsideTest) {
    auto open = Polygon({ShapeAt(0, 0), ShapeAt(10, 0), ShapeAt(10, 10), ShapeAt(0, 10)}, false);
    EXPECT_TRUE(open->PtInside(ShapeAt(5, 5)));
    EXPECT_FALSE(open->PtInside(ShapeAt(15, 5)));
    // Orienting leaves an open contour as it was.
    const Utility::CFixedPoint2 first = open->fPoints[0].anchor;
    // This square runs in orientation 0, so asking for 1 would reverse it and move its first
    // anchor if it were closed.
    open->Orient(1);
    EXPECT_EQ(open->fPoints[0].anchor, first);
}

} // namespace
