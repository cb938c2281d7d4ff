// The stroke outline: the edges of caps and joins for straight segments, the
// pen's angular step, the coverage of a stroked square with miter and bevel
// corners against exact areas, and contours whose own open flag or cap differs
// from the top-level shape's still making closed loops.
#include "shapekernel/shape_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "scan_fixture.h"
#include "shape_fixture.h"
#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace outline_tests {

constexpr int kOne = 0x10000;
Utility::CFixedPoint2 At(double x, double y) { return Utility::CFixedPoint2(int(std::lround(x * kOne)), int(std::lround(y * kOne))); }

struct RecordedEdge {
    Utility::CFixedPoint2 a, b;
    bool operator==(const RecordedEdge& o) const { return a == o.a && b == o.b; }
};

// Keeps every edge it is given, in order.
class EdgeRecorder : public ShapeKernel::CScanConverterBase {
public:
    bool StartRender(bool, int, int) override { return true; }
    bool AddEdge(int x0, int y0, int x1, int y1) override {
        edges.push_back({Utility::CFixedPoint2(x0, y0), Utility::CFixedPoint2(x1, y1)});
        return true;
    }
    bool AddEdge(float, float, float, float) override { return false; }
    bool Render(void*, ShapeKernel::ScanProc) override { return false; }
    ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
    std::vector<RecordedEdge> edges;
};

std::unique_ptr<ShapeKernel::CShape> Path(const std::vector<Utility::CFixedPoint2>& pts, bool closed,
                                          double width, uint8_t cap, uint8_t join,
                                          double miterLimit = 4.0) {
    auto s = shape_tests::LinePath(pts, closed);
    s->fStrokeWidth = int(std::lround(width * kOne));
    s->fMiterLimit = int(std::lround(miterLimit * kOne));
    s->fStyle = uint8_t(cap | (join << 4));
    return s;
}

// The coverage of the shape's stroke outline in a width x height grid at the
// picture's origin.
scan_tests::CoverageGrid StrokeCoverage(ShapeKernel::CShape* shape, int width, int height) {
    scan_tests::CoverageGrid grid(width, height);
    ShapeKernel::CScanConverter sc;
    std::vector<scan_tests::RenderedRow> rows;
    EXPECT_TRUE(sc.StartRender(true, width, height));
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, height, width);
    ShapeKernel::COutline outline(&sc, ShapeKernel::SharedBezierEvaluator(), shape, &identity,
                                  &clip);
    outline.GenerateSegments();
    EXPECT_TRUE(sc.Render(&rows, scan_tests::CollectRow));
    grid.take(rows);
    return grid;
}

std::vector<RecordedEdge> Outline(ShapeKernel::CShape* shape,
                                  Utility::CAffine2D affine = Utility::CAffine2D(),
                                  Utility::CRect clip = Utility::CRect(0, 0, 64, 64),
                                  ShapeKernel::COutline* keep = nullptr) {
    EdgeRecorder recorder;
    ShapeKernel::COutline outline(&recorder, ShapeKernel::SharedBezierEvaluator(), shape, &affine,
                                  &clip);
    outline.GenerateSegments();
    if (keep) *keep = outline;
    return recorder.edges;
}

// Every vertex is left as often as it is reached: the edges make closed loops.
bool ClosedLoops(const std::vector<RecordedEdge>& edges) {
    std::map<std::pair<int, int>, int> balance;
    for (const RecordedEdge& e : edges) {
        ++balance[{e.a.x, e.a.y}];
        --balance[{e.b.x, e.b.y}];
    }
    for (const auto& [point, count] : balance)
        if (count != 0) return false;
    return true;
}

TEST(StrokeOutline, AStraightSegmentWithEachCap) {
    // (10, 10) to (20, 10), width 4: n = (0, -2).
    struct Case {
        uint8_t cap;
        std::vector<RecordedEdge> edges;
    } cases[] = {
        {ShapeKernel::kCapButt,
         {{At(10, 12), At(10, 8)}, {At(10, 8), At(20, 8)}, {At(20, 8), At(20, 12)}, {At(20, 12), At(10, 12)}}},
        {ShapeKernel::kCapSquare,
         {{At(8, 12), At(8, 8)}, {At(8, 8), At(22, 8)}, {At(22, 8), At(22, 12)}, {At(22, 12), At(8, 12)}}},
    };
    for (const Case& c : cases) {
        auto s = Path({At(10, 10), At(20, 10)}, false, 4, c.cap, ShapeKernel::kJoinMiter);
        EXPECT_EQ(Outline(s.get()), c.edges) << int(c.cap);
    }
}

TEST(StrokeOutline, EdgesAreInDestinationPixelsRelativeToTheClip) {
    // The transform doubles the path, the width stays 4 destination pixels,
    // and the clip's corner (5, 3) is the origin.
    auto s = Path({At(5, 5), At(10, 5)}, false, 4, ShapeKernel::kCapButt, ShapeKernel::kJoinMiter);
    Utility::CAffine2D twice;
    twice.Init(2 * kOne, 0, 0, 2 * kOne, 0, 0);
    const std::vector<RecordedEdge> expected = {
        {At(5, 9), At(5, 5)}, {At(5, 5), At(15, 5)}, {At(15, 5), At(15, 9)}, {At(15, 9), At(5, 9)}};
    EXPECT_EQ(Outline(s.get(), twice, Utility::CRect(3, 5, 60, 60)), expected);
}

TEST(StrokeOutline, RoundCapsGetArcsOfThePensStep) {
    // Width 4: hw = 2, eight steps a turn, so a half turn has k = 4 steps and
    // three points between its ends; every arc point lies hw from its end.
    auto s =
        Path({At(10, 10), At(20, 10)}, false, 4, ShapeKernel::kCapRound, ShapeKernel::kJoinMiter);
    const std::vector<RecordedEdge> edges = Outline(s.get());
    EXPECT_TRUE(ClosedLoops(edges));
    // Two sides, and k = 4 edges around each end.
    EXPECT_EQ(edges.size(), 2u + 4u + 4u);
    int aroundStart = 0, aroundEnd = 0;
    for (const RecordedEdge& e : edges) {
        const double ds = std::hypot(e.a.x / 65536.0 - 10, e.a.y / 65536.0 - 10);
        const double de = std::hypot(e.a.x / 65536.0 - 20, e.a.y / 65536.0 - 10);
        EXPECT_TRUE(std::fabs(ds - 2) < 1e-4 || std::fabs(de - 2) < 1e-4);
        if (e.a.x < 10 * kOne) ++aroundStart;
        if (e.a.x > 20 * kOne) ++aroundEnd;
    }
    EXPECT_EQ(aroundStart, 3);
    EXPECT_EQ(aroundEnd, 3);
}

TEST(StrokeOutline, ThePensStepFollowsTheWidth) {
    struct Case {
        double width;
        int steps;
    } cases[] = {{6, 10}, {0.5, 8}, {0, 8}, {1000, 100}, {2, 8}, {40, 28}};
    for (const Case& c : cases) {
        auto s = Path({At(1, 1), At(2, 1)}, false, c.width, ShapeKernel::kCapButt,
                      ShapeKernel::kJoinMiter);
        ShapeKernel::COutline kept(nullptr, nullptr, s.get(), nullptr, nullptr);
        Outline(s.get(), Utility::CAffine2D(), Utility::CRect(0, 0, 64, 64), &kept);
        EXPECT_NEAR(kept.AngleStep(), 2 * M_PI / c.steps, 1e-12) << c.width;
        EXPECT_DOUBLE_EQ(kept.HalfWidth(), std::trunc(c.width * kOne / 2) / kOne) << c.width;
    }
}

TEST(StrokeOutline, JoinsOfARightAngle) {
    // (10, 10) to (40, 10) to (40, 40), width 20: hw = 10, N = 19, so a round
    // quarter turn takes k = trunc(19 / 4 + 0.5) = 5 steps. The inner side
    // always gets one point; the outer one gets 1 (miter tip), 2 (bevel) or
    // k + 1 (arc).
    const auto count = [](uint8_t join, double limit) {
        auto s = Path({At(10, 10), At(40, 10), At(40, 40)}, false, 20, ShapeKernel::kCapButt, join,
                      limit);
        const std::vector<RecordedEdge> edges = Outline(s.get());
        EXPECT_TRUE(ClosedLoops(edges));
        return int(edges.size());
    };
    const int miter = count(ShapeKernel::kJoinMiter, 1.5);
    EXPECT_EQ(count(ShapeKernel::kJoinMiter, 1.4), miter + 1); // cut to a bevel
    EXPECT_EQ(count(ShapeKernel::kJoinBevel, 4), miter + 1);
    EXPECT_EQ(count(ShapeKernel::kJoinRound, 4), miter + 5);
    // The miter tip: the outer offset lines meet at (50, 0), the inner ones at (30, 20).
    auto s = Path({At(10, 10), At(40, 10), At(40, 40)}, false, 20, ShapeKernel::kCapButt,
                  ShapeKernel::kJoinMiter, 1.5);
    bool tip = false, inner = false;
    for (const RecordedEdge& e : Outline(s.get())) {
        tip = tip || e.a == At(50, 0);
        inner = inner || e.a == At(30, 20);
    }
    EXPECT_TRUE(tip);
    EXPECT_TRUE(inner);
}

TEST(StrokeOutline, SharpCornersBetweenShortSegmentsLayNoInkBeyondThem) {
    // A spike: out to (28, 11) and back, 1 pixel apart at its base. The
    // inner offset lines meet far behind the base; the stroke must stay
    // within a half width of the path, whichever way the spike turns, under
    // every join.
    for (bool turnLeft : {false, true}) {
        for (uint8_t join :
             {ShapeKernel::kJoinMiter, ShapeKernel::kJoinBevel, ShapeKernel::kJoinRound}) {
            const double end = turnLeft ? 10.5 : 11.5;
            auto s = Path({At(12, turnLeft ? 11.5 : 10.5), At(28, 11), At(12, end)}, false, 2,
                          ShapeKernel::kCapButt, join, 1.0);
            const scan_tests::CoverageGrid grid = StrokeCoverage(s.get(), 40, 24);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 10; ++x) EXPECT_EQ(grid.at(x, y), 0) << x << "," << y << " join " << int(join);
            EXPECT_GT(grid.at(20, 11), 0x8000);
        }
    }
}

TEST(StrokeOutline, CollinearSegmentsAddOnePointASide) {
    auto once =
        Path({At(10, 10), At(30, 10)}, false, 4, ShapeKernel::kCapButt, ShapeKernel::kJoinMiter);
    auto split = Path({At(10, 10), At(20, 10), At(30, 10)}, false, 4, ShapeKernel::kCapButt,
                      ShapeKernel::kJoinMiter);
    const std::vector<RecordedEdge> a = Outline(once.get()), b = Outline(split.get());
    EXPECT_EQ(b.size(), a.size() + 2);
    EXPECT_TRUE(ClosedLoops(b));
}

TEST(StrokeOutline, DegenerateContoursEmitNothing) {
    auto samePoints = Path({At(5, 5), At(5, 5), At(5, 5)}, false, 4, ShapeKernel::kCapRound,
                           ShapeKernel::kJoinRound);
    auto closedSame = Path({At(5, 5), At(5, 5), At(5, 5)}, true, 4, ShapeKernel::kCapRound,
                           ShapeKernel::kJoinRound);
    auto single = Path({At(5, 5)}, false, 4, ShapeKernel::kCapSquare, ShapeKernel::kJoinMiter);
    EXPECT_TRUE(Outline(samePoints.get()).empty());
    EXPECT_TRUE(Outline(closedSame.get()).empty());
    EXPECT_TRUE(Outline(single.get()).empty());
}

// Coverage of the stroke of the square (10, 10)-(30, 30), width 4, against
// the exact area of the outer figure less the inner square.
void ExpectSquareStroke(double miterLimit, const std::vector<scan_tests::Pt>& outer) {
    auto s = Path({At(10, 10), At(30, 10), At(30, 30), At(10, 30)}, true, 4, ShapeKernel::kCapButt,
                  ShapeKernel::kJoinMiter, miterLimit);
    const scan_tests::CoverageGrid grid = StrokeCoverage(s.get(), 40, 40);
    const std::vector<scan_tests::Pt> inner = {{12, 12}, {28, 12}, {28, 28}, {12, 28}};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double area = scan_tests::PixelArea(outer, x, y) - scan_tests::PixelArea(inner, x, y);
            EXPECT_NEAR(grid.at(x, y) / 65536.0, area, 1.0 / 256) << x << "," << y << " limit " << miterLimit;
        }
}

TEST(StrokeOutline, AClosedSquareHasMiterTipsUpToItsLimit) {
    ExpectSquareStroke(1.5, {{8, 8}, {32, 8}, {32, 32}, {8, 32}});
    // sqrt(2) rounded to 16.16 is exactly the tip's ratio: the tip stays.
    ExpectSquareStroke(92682.0 / kOne, {{8, 8}, {32, 8}, {32, 32}, {8, 32}});
    ExpectSquareStroke(1.4, {{10, 8}, {30, 8}, {32, 10}, {32, 30}, {30, 32}, {10, 32}, {8, 30}, {8, 10}});
}

TEST(StrokeOutline, ChildrenTakeTheTopLevelShapesOpenFlagAndCap) {
    // A child whose open flag or cap differs from its parent's is outlined as
    // if it had the parent's: the same edges as the child made to match, and
    // always closed loops.
    const std::vector<Utility::CFixedPoint2> parentPts = {At(2, 2), At(60, 2), At(60, 60), At(2, 60)};
    const std::vector<Utility::CFixedPoint2> childPts = {At(10, 10), At(30, 12), At(28, 30), At(12, 26)};
    struct Case {
        bool parentClosed, childClosed;
        uint8_t parentCap, childCap;
    } cases[] = {
        {true, false, ShapeKernel::kCapButt, ShapeKernel::kCapButt},
        {true, false, ShapeKernel::kCapRound, ShapeKernel::kCapSquare},
        {false, true, ShapeKernel::kCapButt, ShapeKernel::kCapRound},
        {false, true, ShapeKernel::kCapSquare, ShapeKernel::kCapButt},
        {false, false, ShapeKernel::kCapRound, ShapeKernel::kCapButt},
        {true, true, ShapeKernel::kCapButt, ShapeKernel::kCapRound},
    };
    for (const Case& c : cases) {
        auto parent = Path(parentPts, c.parentClosed, 3, c.parentCap, ShapeKernel::kJoinBevel);
        parent->AppendChild(
            Path(childPts, c.childClosed, 3, c.childCap, ShapeKernel::kJoinRound).release());
        const std::vector<RecordedEdge> mixed = Outline(parent.get());
        EXPECT_TRUE(ClosedLoops(mixed)) << c.parentClosed << c.childClosed << int(c.parentCap) << int(c.childCap);

        auto matching = Path(parentPts, c.parentClosed, 3, c.parentCap, ShapeKernel::kJoinBevel);
        // An open child of a closed shape is closed by a straight segment, and a
        // closed child of an open shape runs back to its start.
        std::vector<Utility::CFixedPoint2> pts = childPts;
        if (!c.parentClosed && c.childClosed) pts.push_back(childPts[0]);
        matching->AppendChild(
            Path(pts, c.parentClosed, 3, c.parentCap, ShapeKernel::kJoinBevel).release());
        EXPECT_EQ(mixed, Outline(matching.get()))
            << c.parentClosed << c.childClosed << int(c.parentCap) << int(c.childCap);
    }
}

TEST(StrokeOutline, CurvesAndHugeWidthsStayClosedAndFinite) {
    auto s = std::make_unique<ShapeKernel::CShape>();
    s->AddStart();
    s->AddMoveTo(At(10, 40));
    s->AddCurveTo(At(10, 0), At(50, 0), At(50, 40));
    s->AddCurveTo(At(50, 60), At(30, 60), At(10, 40));
    s->AddEnd();
    for (double width : {1.0, 7.5, 30000.0}) {
        for (uint8_t join :
             {ShapeKernel::kJoinMiter, ShapeKernel::kJoinRound, ShapeKernel::kJoinBevel}) {
            s->fStrokeWidth = int(width * kOne);
            s->fStyle = uint8_t(join << 4);
            const std::vector<RecordedEdge> edges = Outline(s.get());
            EXPECT_GT(edges.size(), 20u);
            EXPECT_TRUE(ClosedLoops(edges)) << width << " " << int(join);
        }
    }
    // A negative width outlines without a number for the pen's step.
    s->fStrokeWidth = -4 * kOne;
    EXPECT_TRUE(ClosedLoops(Outline(s.get())));
}

} // namespace outline_tests
