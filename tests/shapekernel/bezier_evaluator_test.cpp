// Flattening cubic segments: straight segments, shallow curves at the
// quarter points, the bound on the output, and inputs (huge coordinates, no
// tolerance) that must still end after the evaluator's depth.
#include "shapekernel/bezier_evaluator.h"

#include <gtest/gtest.h>

#include <climits>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

// Converts to 16.16 fixed point, where 65536 is 1.0: CurveAt(9, 7) is (0x90000, 0x70000). The int
// conversion drops any finer fraction.
Utility::CFixedPoint2 CurveAt(double x, double y) { return Utility::CFixedPoint2(int(x * 65536), int(y * 65536)); }

// `pos` points at positions handed out by the evaluator; the tests do not free it, and read it
// before the next Evaluate.
struct Flattened {
    int16_t n;
    Utility::CFixedPoint2* pos;
};

// Runs Evaluate and then fetches the result. It does not check for failure itself: an evaluator
// that is not ready shows up as a count of 0.
Flattened Flatten(ShapeKernel::CBezierEvaluator& e, Utility::CFixedPoint2 a, Utility::CFixedPoint2 b, Utility::CFixedPoint2 c,
                  Utility::CFixedPoint2 d, int tol) {
    Flattened f;
    e.Evaluate(a, b, c, d, tol);
    e.GetBezier(&f.n, &f.pos);
    return f;
}

TEST(BezierEvaluator, StraightSegmentsGiveTheirTwoEnds) {
    ShapeKernel::CBezierEvaluator e;
    ASSERT_TRUE(e.Init(9));
    const Utility::CFixedPoint2 a = CurveAt(1, 2), d = CurveAt(9, 7);
    // Each pair is the two inner control points. They coincide with one or both ends, so all four
    // points lie on the line from a to d and no position between the ends is needed.
    const Utility::CFixedPoint2 straight[][2] = {{a, d}, {a, a}, {d, d}};
    for (const auto& c : straight) {
        const Flattened f = Flatten(e, a, c[0], c[1], d, 0x10000);
        ASSERT_EQ(f.n, 2);
        EXPECT_EQ(f.pos[0], a);
        EXPECT_EQ(f.pos[1], d);
    }
}

TEST(BezierEvaluator, AShallowCurveGivesTheQuarterPoints) {
    ShapeKernel::CBezierEvaluator e;
    ASSERT_TRUE(e.Init(9));
    // The x values are evenly spaced and the middle of the curve rises only 0xC00, about 0.05, far
    // below the tolerance of 1.0. Five positions are still expected: both ends and the points at
    // 1/4, 1/2 and 3/4. For the middle, x is (3 * 0x40000 + 3 * 0x80000 + 0xC0000) / 8 = 0x60000.
    const Utility::CFixedPoint2 p0(0, 0), p1(0x40000, 0x1000), p2(0x80000, 0x1000), p3(0xC0000, 0);
    const Flattened f = Flatten(e, p0, p1, p2, p3, 0x10000);
    ASSERT_EQ(f.n, 5);
    EXPECT_EQ(f.pos[0], p0);
    EXPECT_EQ(f.pos[4], p3);
    // t = 1/2 by de Casteljau: (p0 + 3 p1 + 3 p2 + p3) / 8.
    EXPECT_EQ(f.pos[2], Utility::CFixedPoint2(0x60000, 0xC00));
    EXPECT_LT(f.pos[1].x, f.pos[2].x);
    EXPECT_LT(f.pos[2].x, f.pos[3].x);
}

TEST(BezierEvaluator, ARealCurveGivesAnEvenNumberOfPositionsAfterItsStart) {
    ShapeKernel::CBezierEvaluator e;
    ASSERT_TRUE(e.Init(9));
    // Ordered from coarse to fine, 1.0 down to 1/65536, because the loop compares each count with
    // the one before it.
    const int tolerances[] = {0x10000, 0x4000, 0x100, 1};
    int previous = 0;
    for (int tol : tolerances) {
        const Flattened f = Flatten(e, CurveAt(0, 0), CurveAt(100, 300), CurveAt(400, -300), CurveAt(500, 0), tol);
        EXPECT_EQ((f.n - 1) % 2, 0);
        // Depth 9 allows at most 2^9 = 512 pieces, hence 512 positions after the start.
        EXPECT_LE(f.n, 513);
        EXPECT_GE(f.n, previous); // a finer tolerance never gives fewer
        previous = f.n;
    }
}

TEST(BezierEvaluator, HugeCoordinatesAndNoToleranceStillEndAtTheDepth) {
    ShapeKernel::CBezierEvaluator e;
    ASSERT_TRUE(e.Init(9));
    // In the first two cases the coordinates differ by up to 2^32 - 1, which does not fit in 32
    // bits. The third is one unit across, so halving soon has nothing left to split.
    const Utility::CFixedPoint2 cases[][4] = {
        {Utility::CFixedPoint2(INT_MIN, INT_MIN), Utility::CFixedPoint2(INT_MAX, INT_MIN), Utility::CFixedPoint2(INT_MIN, INT_MAX),
         Utility::CFixedPoint2(INT_MAX, INT_MAX)},
        {Utility::CFixedPoint2(INT_MAX, 0), Utility::CFixedPoint2(INT_MIN, INT_MAX), Utility::CFixedPoint2(INT_MAX, INT_MIN),
         Utility::CFixedPoint2(INT_MIN, 0)},
        {Utility::CFixedPoint2(0, 0), Utility::CFixedPoint2(1, 0), Utility::CFixedPoint2(0, 1), Utility::CFixedPoint2(1, 1)},
    };
    // None of these is positive, so flatness must not end the subdivision early; the depth alone
    // does, giving all 2^9 + 1 positions.
    const int tolerances[] = {0, -5, INT_MIN};
    for (const auto& c : cases)
        for (int tol : tolerances) {
            const Flattened f = Flatten(e, c[0], c[1], c[2], c[3], tol);
            EXPECT_EQ(f.n, 513);
            // Every position lies within the box of the control points.
            int64_t lx = INT64_MAX, hx = INT64_MIN, ly = INT64_MAX, hy = INT64_MIN;
            // A Bezier curve stays within the hull of its control points, so a position outside
            // this box would reveal a sum that wrapped around.
            for (const auto& p : c) {
                lx = std::min<int64_t>(lx, p.x), hx = std::max<int64_t>(hx, p.x);
                ly = std::min<int64_t>(ly, p.y), hy = std::max<int64_t>(hy, p.y);
            }
            for (int i = 0; i < f.n; ++i) {
                ASSERT_GE(f.pos[i].x, lx);
                ASSERT_LE(f.pos[i].x, hx);
                ASSERT_GE(f.pos[i].y, ly);
                ASSERT_LE(f.pos[i].y, hy);
            }
        }
}

TEST(BezierEvaluator, DepthsOutsideItsRangeAreRefusedAndLeaveNoOutput) {
    ShapeKernel::CBezierEvaluator e;
    EXPECT_FALSE(e.Init(0));
    EXPECT_FALSE(e.Init(ShapeKernel::CBezierEvaluator::kMaxDepth + 1));
    EXPECT_FALSE(e.Ready());
    // With no successful Init, evaluating is still allowed and must report zero positions.
    Flattened f = Flatten(e, CurveAt(0, 0), CurveAt(1, 5), CurveAt(2, -5), CurveAt(3, 0), 1);
    EXPECT_EQ(f.n, 0);
    // Earlier refusals do not spoil the object: a valid depth still makes it usable. The count is
    // an int16_t, so the 2^kMaxDepth + 1 expected below fits only while kMaxDepth is at most 14.
    ASSERT_TRUE(e.Init(ShapeKernel::CBezierEvaluator::kMaxDepth));
    f = Flatten(e, CurveAt(0, 0), CurveAt(1, 5), CurveAt(2, -5), CurveAt(3, 0), 0);
    EXPECT_EQ(f.n, (1 << ShapeKernel::CBezierEvaluator::kMaxDepth) + 1);
}

TEST(BezierEvaluator, TheSharedEvaluatorHasDepthNine) {
    ShapeKernel::CBezierEvaluator* e = ShapeKernel::SharedBezierEvaluator();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Depth(), 9);
    // A second call must return the same object, so all callers share one evaluator.
    EXPECT_EQ(ShapeKernel::SharedBezierEvaluator(), e);
}

} // namespace
