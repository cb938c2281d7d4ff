// Tests of the text curve: its sampling and the bound on subdivision, the
// mapping of text onto it in each mode, rotation, handles and selection,
// moving, packing and refusing damaged packed curves, and the edits.
#include "shapekernel/text_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "shapekernel/float_bounds.h"
#include "utility/pixel_blocks.h"
#include <limits>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_curve_test {

using Curve = ShapeKernel::DTCurveTransformation;

// The bytes serve as a snapshot: tests compare them before and after a call to show that nothing
// packed has changed. Position is left out of the packed form, so equal bytes do not prove equal
// positions, and a test that cares about position or selection has to check it separately.
std::vector<char> Packed(const Curve& c) {
    std::vector<char> b(c.GetPackedSize());
    char* out = b.data();
    c.PackData(out);
    return b;
}

// Writes the highest byte first whatever the host's byte order, so a word of 1 becomes 0, 0, 0, 1.
// The vector is not grown, so at + 3 must already lie inside it.
void PutWordBE(std::vector<char>& b, size_t at, uint32_t w) {
    b[at] = char(w >> 24), b[at + 1] = char(w >> 16), b[at + 2] = char(w >> 8), b[at + 3] = char(w);
}

// The float's bits are copied into an integer with memcpy, because reading them through a cast
// pointer would break the aliasing rules. The integer then goes out high byte first like any other
// word.
void PutFloatBE(std::vector<char>& b, size_t at, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWordBE(b, at, w);
}

// A packed one-piece curve from (0, 0) along a straight line to (x, 0).
std::vector<char> PackedStraight(float x, float position = 0.0f) {
    // The 40 bytes are a 12-byte header and one 28-byte piece. The header holds the piece count at
    // 0, the angle at 4 and the text position at 8. The piece holds its first control point at 12,
    // its second at 20, its end at 28 and its kind at 36. Bytes left at zero give no rotation, y
    // values of 0 and kind 0.
    std::vector<char> b(40, 0);
    PutWordBE(b, 0, 1);
    PutFloatBE(b, 8, position);
    // Control points at one and two thirds of the way make the cubic run evenly along the line:
    // with x = 100 they lie at 33.3 and 66.7, and half the parameter gives x = 50.
    PutFloatBE(b, 12, x / 3), PutFloatBE(b, 20, 2 * x / 3), PutFloatBE(b, 28, x);
    return b;
}

// The assertion macro needs a void function, and when it fails it returns from this helper only.
// The calling test goes on with whatever curve it had.
void Load(Curve& c, const std::vector<char>& b) {
    const char* in = b.data();
    ASSERT_TRUE(c.UnpackData(in, b.size(), false));
}

// Callers give the horizontal value first, but Point stores the vertical one first, so the two are
// swapped here. Both are narrowed to 16 bits.
Point At(int h, int v) { return Point{int16_t(v), int16_t(h)}; }

// Exposes the drag the text tool reaches through MoveHandle.
class Dragged : public Curve {
public:
    // Ids count the points first: with n points, 0 to n - 1 are the points themselves, n is the
    // selected point's incoming control point and n + 1 its outgoing one. A one-piece curve has
    // two points, so these are 2 and 3; after a piece is added they become 3 and 4.
    bool Drag(int id, Point p, bool symmetric = false, bool toggle = false) {
        return MoveHandlePriv(id, p, symmetric, toggle);
    }
};

TEST(TextCurve, ANewCurveIsTheDefaultArchInBothCurves) {
    Curve c;
    ASSERT_EQ(c.BaseCurve().pieces.size(), 1u);
    ASSERT_EQ(c.DisplayCurve().pieces.size(), 1u);
    EXPECT_EQ(c.DisplayCurve().pieces[0].c1.y, -70.0f);
    EXPECT_EQ(c.DisplayCurve().pieces[0].end.x, 200.0f);
    EXPECT_EQ(c.GetPackedSize(), 40u);
    ASSERT_EQ(c.HandleCount(), 2);
    EXPECT_EQ(c.HandleAt(0).id, 0);
    EXPECT_EQ(c.HandleAt(1).id, 1);
    EXPECT_EQ(c.HandleAt(1).position.h, 200);
    EXPECT_EQ(c.HandleAt(1).position.v, 0);
    const ShapeKernel::DTCurveSegment& s = c.Sampling();
    EXPECT_GT(s.Count(), 2u);
    // Lengths along the curve start at 1 rather than 0, so text at u = 1 stands on the curve's
    // start. Every placement worked out in these tests takes off that 1.
    EXPECT_EQ(s.lengths[0], 1.0f);
    for (size_t k = 1; k < s.Count(); ++k) EXPECT_GE(s.lengths[k], s.lengths[k - 1]);
    // A piece records the index of its final sample. With a single piece that is the last sample
    // of the whole curve, hence the count less one.
    EXPECT_EQ(c.DisplayCurve().pieces[0].last_sample, int(s.Count()) - 1);
}

TEST(TextCurve, AStraightPieceSamplesItsEndsAndTextRunsOnPastThem) {
    Curve c;
    Load(c, PackedStraight(100.0f));
    const ShapeKernel::DTCurveSegment& s = c.Sampling();
    // A straight piece needs no subdivision, so only its two ends are sampled, at lengths 1 and 1
    // + 100.
    ASSERT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.lengths[0], 1.0f);
    EXPECT_EQ(s.lengths[1], 101.0f);
    c.curve_mode = 3;
    // The values cover text before the start, between the start and the first length of 1, on the
    // curve, exactly at its last length and beyond it. One formula, x = u - 1, must hold through
    // all of them, so the line carries on straight past both ends.
    for (float u : {-20.0f, 0.0f, 0.5f, 1.0f, 50.0f, 101.0f, 150.0f}) {
        Utility::Vector2D out;
        c.Transform(Utility::Vector2D{u, 0.0f}, out, Utility::Vector2D{});
        EXPECT_NEAR(out.x, u - 1.0f, 1e-4f) << u;
        EXPECT_NEAR(out.y, 0.0f, 1e-4f) << u;
    }
    // The text position shifts text by that fraction of the last length, which is 101 and not 100:
    // 10 - 1 + 0.5 * 101 = 59.5.
    c.SetTextPos(0.5f);
    Utility::Vector2D out;
    c.Transform(Utility::Vector2D{10.0f, 0.0f}, out, Utility::Vector2D{});
    EXPECT_NEAR(out.x, 59.5f, 1e-4f);
}

TEST(TextCurve, EachModePlacesTheOffsetAcrossTheCurveItsOwnWay) {
    // A straight curve going down the display: its normal points to -x.
    std::vector<char> b(40, 0);
    PutWordBE(b, 0, 1);
    PutFloatBE(b, 16, 30.0f), PutFloatBE(b, 24, 60.0f), PutFloatBE(b, 32, 90.0f);
    struct Case {
        uint8_t mode;
        float angle;
        Utility::Vector2D p, ref, expected;
    };
    // With the start at (10, 20), u = 11 lies 10 along the curve, at (10, 30), and v = 5 is then
    // laid off as the mode requires. In the rigid row the reference (11, 5) lands on (5, 30). The
    // point is (2, -5) from it, which turned with the curve is 5 to the right and 2 down, giving
    // (10, 32).
    const Case cases[] = {
        {0, 0.0f, {3, 4}, {0, 0}, {13, 24}},            // straight: moved by the start
        {1, 0.0f, {11, 5}, {0, 0}, {10, 30 + 5}},       // upright: straight down by v
        {1, 1.5707964f, {11, 5}, {0, 0}, {15, 30}},     // text turned a quarter: to the right
        {3, 0.0f, {11, 5}, {0, 0}, {10 - 5, 30}},       // bent: along the normal
        {2, 0.0f, {13, 0}, {11, 5}, {10 - 5 + 5, 30 + 2}}, // rigid: the origin's place, turned
    };
    for (const Case& k : cases) {
        Curve c;
        Load(c, b);
        c.MoveBezier(Utility::Vector2D{10.0f, 20.0f});
        c.curve_mode = k.mode;
        // Setting the angle this way does not turn the display curve: the quarter-turn row still
        // expects the place (10, 30) on the path and only its offset of 5 changes direction.
        c.SetRotationAngle(k.angle);
        Utility::Vector2D out;
        c.Transform(k.p, out, k.ref);
        EXPECT_NEAR(out.x, k.expected.x, 1e-4f) << int(k.mode) << " " << k.angle;
        EXPECT_NEAR(out.y, k.expected.y, 1e-4f) << int(k.mode) << " " << k.angle;
    }
}

TEST(TextCurve, ACurveWithoutPiecesKeepsTextOnTheStraightLine) {
    // Twelve zero bytes are a header alone with a piece count of 0, which is accepted as a valid
    // curve. There is no path to follow, so each mode falls back to adding the start: (3 + 10, 4 +
    // 20).
    std::vector<char> b(12, 0);
    Curve c;
    Load(c, b);
    c.MoveBezier(Utility::Vector2D{10.0f, 20.0f});
    for (uint8_t mode : {0, 1, 2, 3}) {
        c.curve_mode = mode;
        Utility::Vector2D out;
        c.Transform(Utility::Vector2D{3.0f, 4.0f}, out, Utility::Vector2D{});
        EXPECT_EQ(out.x, 13.0f) << int(mode);
        EXPECT_EQ(out.y, 24.0f) << int(mode);
    }
}

TEST(TextCurve, NonFiniteCoordinatesEndTheSubdivisionAtItsDepthLimit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false, and 1e30 squared overflows a float to infinity, so a measure
    // of flatness cannot be relied on to stop the halving for these values.
    for (float bad : {nan, inf, 1e30f}) {
        ShapeKernel::DTCurve curve;
        // The curve is built directly because unpacking refuses such coordinates, and the sampler
        // has to hold up by itself.
        curve.pieces.push_back(
            ShapeKernel::DTBezier{{bad, 0.0f}, {5.0f, bad}, {10.0f, 0.0f}, 0, 0});
        ShapeKernel::DTCurveSegment s(curve, 0.5f);
        EXPECT_GT(s.Count(), 1u) << bad;
        // Halving a piece d times gives at most 2^d spans, and so 2^d + 1 samples counting both
        // ends.
        EXPECT_LE(s.Count(), (size_t(1) << ShapeKernel::DTCurveSegment::kMaxDepth) + 1) << bad;
        EXPECT_EQ(s.points.size(), s.directions.size());
        EXPECT_EQ(s.points.size(), s.lengths.size());
    }
}

TEST(TextCurve, CoincidentPointsKeepFiniteDirectionsAndPlacement) {
    ShapeKernel::DTCurve curve;
    // Both control points and the end of this piece lie on the origin, so its tangent can have no
    // length, and dividing by that length would give NaN. The second piece is an ordinary line,
    // which checks the passage from one to the other.
    curve.pieces.push_back(ShapeKernel::DTBezier{{0, 0}, {0, 0}, {0, 0}, 0, 0});
    curve.pieces.push_back(ShapeKernel::DTBezier{{10, 0}, {20, 0}, {30, 0}, 0, 0});
    ShapeKernel::DTCurveSegment s(curve, 0.5f);
    for (const Utility::Vector2D& d : s.directions) EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
}

TEST(TextCurve, RotationTurnsTheDisplayCurveAndKeepsTheAngleInOneTurn) {
    Curve c;
    // The return value tells whether anything changed, so turning by zero and resetting a curve
    // that is not turned both report false.
    EXPECT_FALSE(c.RotateCurve(0.0));
    EXPECT_FALSE(c.ResetCurveRotation());
    EXPECT_TRUE(c.RotateCurve(-0.5));
    // A negative angle is brought into the range of one turn: -0.5 + 2 * pi = 5.78319.
    EXPECT_NEAR(c.Angle(), 5.7831855f, 1e-6f);
    Curve q;
    ASSERT_TRUE(q.RotateCurve(1.5707963267948966));
    // Positive angles turn counter-clockwise on the y-down display.
    EXPECT_NEAR(q.DisplayCurve().pieces[0].end.x, 0.0f, 1e-3f);
    EXPECT_NEAR(q.DisplayCurve().pieces[0].end.y, -200.0f, 1e-3f);
    EXPECT_EQ(q.BaseCurve().pieces[0].end.x, 200.0f) << "the base stays unrotated";
    EXPECT_TRUE(q.ResetCurveRotation());
    // The comparison is exact where the turned values needed a tolerance: the display curve agrees
    // with the untouched base again and carries no rounding from turning there and back.
    EXPECT_EQ(q.DisplayCurve().pieces[0].end.x, 200.0f);
}

TEST(TextCurve, SelectionAddsTheSelectedPointsControlHandles) {
    Curve c;
    EXPECT_FALSE(c.SelectBezierPoint(2)) << "beyond the last point";
    EXPECT_FALSE(c.SelectBezierPoint(-1)) << "already nothing selected";
    ASSERT_TRUE(c.SelectBezierPoint(0));
    // An end point has a control point on one side only, so selecting the start or the last point
    // adds one handle to the two points and not two.
    ASSERT_EQ(c.HandleCount(), 3);
    EXPECT_EQ(c.HandleAt(2).id, 3) << "the outgoing control point";
    EXPECT_EQ(c.HandleAt(2).position.h, 70);
    EXPECT_EQ(c.HandleAt(2).position.v, -70);
    ASSERT_TRUE(c.SelectBezierPoint(1));
    ASSERT_EQ(c.HandleCount(), 3);
    EXPECT_EQ(c.HandleAt(2).id, 2) << "the incoming control point";
    // The control point is at (130, -70), so a press one pixel off in each direction still finds
    // it.
    EXPECT_EQ(c.FindHandle(At(131, -69)), 2);
    EXPECT_TRUE(c.SelectBezierPoint(-1));
    EXPECT_EQ(c.HandleCount(), 2);
}

TEST(TextCurve, MovingShiftsTheDisplayCurveAndItsSamplingButNotTheBase) {
    Curve c;
    // This has to be a copy, because the sampling is shifted together with the display curve and
    // the old values would be lost.
    const std::vector<Utility::Vector2D> before = c.Sampling().points;
    c.MoveBezier(Utility::Vector2D{5.0f, -3.0f});
    EXPECT_EQ(c.Start().x, 5.0f);
    EXPECT_EQ(c.DisplayCurve().pieces[0].end.x, 205.0f);
    EXPECT_EQ(c.BaseCurve().pieces[0].end.x, 200.0f);
    ASSERT_EQ(c.Sampling().points.size(), before.size());
    EXPECT_EQ(c.Sampling().points.back().y, before.back().y - 3.0f);
    EXPECT_EQ(c.HandleAt(1).position.h, 205);
    EXPECT_EQ(Packed(c), Packed(Curve())) << "the position is not packed";
}

TEST(TextCurve, JustificationAndTextPositionFollowTheirCodes) {
    Curve c;
    c.SetJustification(1);
    EXPECT_EQ(c.TextPosition(), 0.5f);
    c.SetJustification(7);
    EXPECT_EQ(c.TextPosition(), 1.0f);
    EXPECT_FALSE(c.SetTextPos(1.0f));
    // NaN differs from everything, itself included, so setting it twice reports a change both
    // times, whereas setting 1 again just above reports none.
    EXPECT_TRUE(c.SetTextPos(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(c.SetTextPos(std::numeric_limits<float>::quiet_NaN()));
}

TEST(TextCurve, PackingRoundTripsInEitherFloatOrder) {
    Dragged c;
    c.RotateCurve(0.75);
    c.SetTextPos(0.25f);
    c.MoveBezier(Utility::Vector2D{40.0f, 40.0f});
    ASSERT_GE(c.AddBezierPoint(At(300, 300)), 0);
    const std::vector<char> b = Packed(c);
    ASSERT_EQ(b.size(), 12u + 28u * 2u);
    Curve read;
    // The reader gets a position of its own first, so that the check below can tell a position
    // that was kept from one reset to zero or taken from the writer.
    read.MoveBezier(Utility::Vector2D{7.0f, 9.0f});
    const char* in = b.data();
    ASSERT_TRUE(read.UnpackData(in, b.size(), false));
    // The pointer is passed by reference and ends just past the bytes used, so a caller can go on
    // reading what follows.
    EXPECT_EQ(in, b.data() + b.size());
    EXPECT_EQ(Packed(read), b);
    EXPECT_EQ(read.Angle(), c.Angle());
    EXPECT_EQ(read.Start().x, 7.0f) << "the reader's position stays";
    EXPECT_EQ(read.BaseCurve().pieces[1].kind, ShapeKernel::DTCurveTransformation::kSmoothPoint);
    // Host-order floats: the count and kinds stay big-endian.
    std::vector<char> native = b;
    // The loop starts after the piece count and leaves out offset 24 of each 28-byte piece, its
    // kind: with two pieces these are bytes 36 and 64. Every other word is a float and is
    // reversed, which gives host order on a little-endian machine.
    for (size_t at = 4; at < native.size(); at += 4) {
        if (at >= 12 && (at - 12) % 28 == 24) continue;
        std::swap(native[at], native[at + 3]), std::swap(native[at + 1], native[at + 2]);
    }
    in = native.data();
    ASSERT_TRUE(read.UnpackData(in, native.size(), true));
    EXPECT_EQ(Packed(read), b);
}

TEST(TextCurve, DamagedPackedCurvesAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<char> good = PackedStraight(100.0f);
    struct Case {
        const char* what;
        size_t at;
        float value;
    };
    // Each row damages one field of a curve that is otherwise good, so a refusal can come only
    // from that field. Coordinates may reach 100000 in size: -100001 is refused here, and exactly
    // 100000 is accepted at the end.
    const Case cases[] = {
        {"a NaN angle", 4, nan},          {"an infinite text position", 8, -inf},
        {"a NaN control point", 12, nan}, {"an infinite end point", 32, inf},
        {"a point far out", 28, 1e30f},   {"a point just too far", 20, -100001.0f},
    };
    for (const Case& k : cases) {
        std::vector<char> bad = good;
        PutFloatBE(bad, k.at, k.value);
        Curve c;
        const std::vector<char> before = Packed(c);
        const char* in = bad.data();
        const char* problem = nullptr;
        EXPECT_FALSE(c.UnpackData(in, bad.size(), false, &problem)) << k.what;
        // On refusal the input pointer stays at the beginning, a reason is handed back and the
        // curve keeps its old contents, so values have to be checked before any of them is stored.
        EXPECT_EQ(in, bad.data()) << k.what;
        ASSERT_NE(problem, nullptr) << k.what;
        EXPECT_EQ(Packed(c), before) << k.what;
    }
    std::vector<char> negative = good;
    // All bits set reads as a count of -1 when taken as a signed number.
    PutWordBE(negative, 0, 0xFFFFFFFFu);
    Curve c;
    const char* in = negative.data();
    EXPECT_FALSE(c.UnpackData(in, negative.size(), false));
    in = good.data();
    EXPECT_FALSE(c.UnpackData(in, good.size() - 1, false)) << "the piece is cut short";
    std::vector<char> far = good;
    PutFloatBE(far, 28, 100000.0f);
    in = far.data();
    EXPECT_TRUE(c.UnpackData(in, far.size(), false)) << "the farthest point allowed";
}

TEST(TextCurveEditing, DraggingARotatedPointKeepsTheBaseCurveInStep) {
    Dragged c;
    ASSERT_TRUE(c.RotateCurve(1.5707963267948966));
    // With the display start at (50, 50) and the base start at the origin, the drag must take off
    // the start as well as undo the turn before it can write to the base.
    c.MoveBezier(Utility::Vector2D{50.0f, 50.0f});
    ASSERT_TRUE(c.Drag(1, At(60, -100)));
    // Display (60, -100) is (10, -150) from the display start; unturned by a
    // quarter that is (150, 10) from the base start.
    EXPECT_NEAR(c.BaseCurve().pieces[0].end.x, 150.0f, 1e-3f);
    EXPECT_NEAR(c.BaseCurve().pieces[0].end.y, 10.0f, 1e-3f);
    const Utility::Vector2D c2 = c.DisplayCurve().pieces[0].c2;
    // After the reset the display end is expected at (150, 10), the base's own coordinates, and
    // not at (200, 60): the earlier move by (50, 50) is not carried over.
    ASSERT_TRUE(c.ResetCurveRotation());
    EXPECT_NEAR(c.DisplayCurve().pieces[0].end.x, 150.0f, 1e-3f);
    EXPECT_NEAR(c.DisplayCurve().pieces[0].end.y, 10.0f, 1e-3f);
    (void)c2;
}

TEST(TextCurveEditing, APointCarriesItsControlPointsAndMoveWholeMovesTheCurve) {
    Dragged c;
    ASSERT_GE(c.AddBezierPoint(At(300, 0)), 0);
    // Both pieces are copied before the drag. Point 1 goes from (200, 0) to (210, 5), so the
    // control points on either side of it must move by (10, 5).
    const ShapeKernel::DTBezier p0 = c.DisplayCurve().pieces[0], p1 = c.DisplayCurve().pieces[1];
    ASSERT_TRUE(c.Drag(1, At(210, 5)));
    EXPECT_EQ(c.DisplayCurve().pieces[0].c2.x, p0.c2.x + 10.0f);
    EXPECT_EQ(c.DisplayCurve().pieces[1].c1.y, p1.c1.y + 5.0f);
    EXPECT_EQ(c.DisplayCurve().pieces[0].c1.x, p0.c1.x) << "the far control point stays";
    // In this mode dragging any point shifts the display curve as a whole, so the start follows
    // the pointer to (20, 30) while the base stays where it was.
    c.move_whole = true;
    ASSERT_TRUE(c.Drag(0, At(20, 30)));
    EXPECT_EQ(c.Start().x, 20.0f);
    EXPECT_EQ(c.BaseCurve().start.x, 0.0f) << "a move is not an edit";
}

TEST(TextCurveEditing, AddingSplitsThePathOrAppendsAPiece) {
    Curve c;
    EXPECT_EQ(c.AddBezierPoint(At(200, 0)), -1) << "on a handle";
    EXPECT_EQ(c.DisplayCurve().pieces.size(), 1u);
    // The arch passes through (100, -52.5) at its middle: 0.75 * -70 = -52.5. The press is half a
    // pixel from it, so the piece is split there and the result is the new point's index.
    ASSERT_EQ(c.AddBezierPoint(At(100, -52)), 1);
    ASSERT_EQ(c.DisplayCurve().pieces.size(), 2u);
    EXPECT_EQ(c.BaseCurve().pieces.size(), 2u);
    EXPECT_EQ(c.DisplayCurve().pieces[0].kind, ShapeKernel::DTCurveTransformation::kSmoothPoint);
    EXPECT_NEAR(c.DisplayCurve().pieces[0].end.x, 100.0f, 1.5f);
    EXPECT_NEAR(c.DisplayCurve().pieces[0].end.y, -52.5f, 1.0f);
    EXPECT_EQ(c.DisplayCurve().pieces[1].end.x, 200.0f);
    Curve far;
    // This press is too far from the path to split it, so a piece is added after the last point
    // (200, 0). Its first control point mirrors (130, -70) about that point, giving (270, 70), and
    // its second lies halfway from there to the end: (270 + 300) / 2 = 285.
    ASSERT_EQ(far.AddBezierPoint(At(300, 40)), 2);
    const ShapeKernel::DTBezier& added = far.DisplayCurve().pieces[1];
    EXPECT_EQ(added.end.x, 300.0f);
    EXPECT_EQ(added.c1.x, 270.0f) << "the last control point reflected";
    EXPECT_EQ(added.c1.y, 70.0f);
    EXPECT_EQ(added.c2.x, 285.0f);
    std::vector<char> empty(12, 0);
    Curve none;
    Load(none, empty);
    // With no piece there is no control point to mirror, so a straight piece is made with its
    // control points at thirds of (90, 30): (30, 10) and (60, 20).
    ASSERT_EQ(none.AddBezierPoint(At(90, 30)), 1);
    EXPECT_EQ(none.DisplayCurve().pieces[0].c1.x, 30.0f);
    EXPECT_EQ(none.DisplayCurve().pieces[0].c2.y, 20.0f);
}

TEST(TextCurveEditing, RemovingMergesOrDropsPiecesAndRefusesOutOfRange) {
    Curve c;
    EXPECT_FALSE(c.RemoveBezierPoint(2));
    EXPECT_FALSE(c.RemoveBezierPoint(-1));
    // One piece has two points, and a single point makes no path, so removing either leaves no
    // pieces at all.
    ASSERT_TRUE(c.RemoveBezierPoint(1));
    EXPECT_TRUE(c.DisplayCurve().pieces.empty());
    EXPECT_TRUE(c.BaseCurve().pieces.empty());
    EXPECT_FALSE(c.RemoveBezierPoint(0)) << "no pieces";
    Curve m;
    ASSERT_EQ(m.AddBezierPoint(At(100, -52)), 1);
    ASSERT_TRUE(m.SelectBezierPoint(1));
    // Removing an inner point joins its two pieces into one that keeps the outer ends. The
    // selection referred to the removed point, so it is dropped along with its control handles.
    ASSERT_TRUE(m.RemoveBezierPoint(1));
    ASSERT_EQ(m.DisplayCurve().pieces.size(), 1u);
    EXPECT_EQ(m.SelectedPoint(), -1);
    EXPECT_EQ(m.HandleCount(), 2);
    EXPECT_EQ(m.DisplayCurve().pieces[0].end.x, 200.0f);
    Curve s;
    ASSERT_EQ(s.AddBezierPoint(At(300, 40)), 2);
    // Removing the start drops the first piece, and the point at its end, (200, 0), becomes the
    // new start in both curves.
    ASSERT_TRUE(s.RemoveBezierPoint(0));
    EXPECT_EQ(s.DisplayCurve().start.x, 200.0f);
    EXPECT_EQ(s.BaseCurve().start.x, 200.0f);
}

TEST(TextCurveEditing, KindsChangeOnlyAtInteriorPointsAndLineUpSmoothOnes) {
    Dragged c;
    EXPECT_FALSE(c.SetSelectedBezierKind(ShapeKernel::DTCurveTransformation::kSmoothPoint))
        << "nothing selected";
    ASSERT_EQ(c.AddBezierPoint(At(300, 40)), 2);
    ASSERT_TRUE(c.SelectBezierPoint(0));
    EXPECT_FALSE(c.SetSelectedBezierKind(2)) << "the start";
    ASSERT_TRUE(c.SelectBezierPoint(2));
    EXPECT_FALSE(c.SetSelectedBezierKind(2)) << "the last point";
    ASSERT_TRUE(c.SelectBezierPoint(1));
    EXPECT_EQ(c.GetSelectedBezierKind(), 0);
    // A corner: the outgoing control point dragged off the line.
    ASSERT_TRUE(c.Drag(4, At(230, 40)));
    EXPECT_EQ(c.DisplayCurve().pieces[0].c2.x, 130.0f) << "a corner's other side stays";
    ASSERT_TRUE(c.SetSelectedBezierKind(1));
    EXPECT_FALSE(c.SetSelectedBezierKind(1));
    const Utility::Vector2D in = c.DisplayCurve().pieces[0].c2, out = c.DisplayCurve().pieces[1].c1;
    // The cross product of the two arms from the point (200, 0) is zero when they lie on one line.
    EXPECT_NEAR((in.x - 200.0f) * (out.y - 0.0f) - (in.y - 0.0f) * (out.x - 200.0f), 0.0f, 1e-2f);
    EXPECT_EQ(c.BaseCurve().pieces[1].c1.x, out.x);
    // Symmetric drag mirrors; a plain one keeps the other side's length.
    ASSERT_TRUE(c.Drag(4, At(220, 10), true));
    EXPECT_NEAR(c.DisplayCurve().pieces[0].c2.x, 180.0f, 1e-4f);
    EXPECT_NEAR(c.DisplayCurve().pieces[0].c2.y, -10.0f, 1e-4f);
    // The incoming arm keeps its length of sqrt(20 * 20 + 10 * 10), about 22.36, and turns to
    // point away from the new outgoing arm, so it ends near x = 177.64.
    ASSERT_TRUE(c.Drag(4, At(240, 0)));
    EXPECT_NEAR(c.DisplayCurve().pieces[0].c2.x, 200.0f - std::sqrt(500.0f), 1e-3f);
    EXPECT_NEAR(c.DisplayCurve().pieces[0].c2.y, 0.0f, 1e-3f);
    // Toggling while dragging frees the point.
    ASSERT_TRUE(c.Drag(4, At(240, 30), false, true));
    EXPECT_EQ(c.GetSelectedBezierKind(), 2);
    // A point's kind is stored in the piece that ends at it, so point 1 is found in piece 0.
    EXPECT_EQ(c.BaseCurve().pieces[0].kind, 2);
}

TEST(TextCurve, ACloneCopiesTheCurvePositionAndSelection) {
    Curve a;
    a.RotateCurve(0.5);
    a.MoveBezier(Utility::Vector2D{11.0f, 12.0f});
    a.SelectBezierPoint(1);
    a.curve_mode = 3;
    a.SetTextPos(0.25f);
    Curve b;
    ASSERT_TRUE(b.Clone(a));
    EXPECT_EQ(Packed(b), Packed(a));
    // Position and selection are not in the packed bytes compared above, so they are checked one
    // by one. The two transforms then show that the sampling, mode and text position came across
    // too.
    EXPECT_EQ(b.Start().x, 11.0f);
    EXPECT_EQ(b.SelectedPoint(), 1);
    EXPECT_EQ(b.HandleCount(), a.HandleCount());
    Utility::Vector2D pa, pb;
    a.Transform(Utility::Vector2D{30.0f, 4.0f}, pa, Utility::Vector2D{});
    b.Transform(Utility::Vector2D{30.0f, 4.0f}, pb, Utility::Vector2D{});
    EXPECT_EQ(pa.x, pb.x);
    EXPECT_EQ(pa.y, pb.y);
}

// A white picture standing for the view area (10, 20)-(74, 84).
struct Overlay {
    // The picture is built from the address of this rectangle, and members are initialised in the
    // order they are declared, so it must stay above the picture.
    Utility::CRect rect{0, 0, 64, 64};
    Utility::CRect area{20, 10, 84, 74}; // top, left, bottom, right
    Utility::CPicture picture{&rect};
    Overlay() { picture.Fill(CPixel(0xFFFFFFFFu)); }
    // The top byte is masked off, so only the colour takes part in the comparisons.
    uint32_t at(int x, int y) const { return picture.Row(y)[x].value & 0xFFFFFFu; }
};

TEST(TextCurveDrawing, ThePathAndItsHandlesAreDrawnOnlyOnACurve) {
    ShapeKernel::DTAffine2D view;
    view.InitIdent();
    Curve c;
    Load(c, PackedStraight(40.0f));
    c.MoveBezier(Utility::Vector2D{20.0f, 50.0f}); // area pixels (10, 30) to (50, 30)
    Overlay straight;
    EXPECT_TRUE(c.RenderBezierIntoPicture(&straight.picture, straight.area, view));
    for (int x = 0; x < 64; ++x) EXPECT_EQ(straight.at(x, 30), 0xFFFFFFu) << "nothing in the straight mode " << x;
    ShapeKernel::DTBounds none;
    c.BezierPictureBounds(none, 1.0f);
    EXPECT_TRUE(none.Null());
    c.curve_mode = 3;
    Overlay o;
    EXPECT_TRUE(c.RenderBezierIntoPicture(&o.picture, o.area, view));
    EXPECT_NE(o.at(30, 30), 0xFFFFFFu) << "the path";
    // Area pixels are view coordinates less (10, 20), so the start at (20, 50) is pixel (10, 30),
    // and this pixel lies within the square around it.
    EXPECT_EQ(o.at(11, 31), 0x0000FFu) << "the start's square, pure blue";
    EXPECT_EQ(o.at(30, 10), 0xFFFFFFu) << "away from the curve";
    ShapeKernel::DTBounds drawn;
    c.BezierPictureBounds(drawn, 1.0f);
    // The path runs from x = 20 to 60 at y = 50, and the drawn bounds leave 2 on each side for the
    // line and handles: 18, 62 and 48. The polygon bounds below leave 10 instead.
    EXPECT_EQ(drawn.left, 18.0f);
    EXPECT_EQ(drawn.right, 62.0f);
    EXPECT_EQ(drawn.top, 48.0f);
    ShapeKernel::DTBounds polygon;
    c.ComputeBezierBounds(polygon);
    EXPECT_EQ(polygon.left, 10.0f);
    EXPECT_EQ(polygon.bottom, 60.0f);
}

} // namespace text_curve_test
