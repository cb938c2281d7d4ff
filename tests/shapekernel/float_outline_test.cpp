// The float stroke outline: caps and joins of straight segments as edges and
// as coverage against exact areas, closed contours as rings, the pen's
// angular step, and what happens when the converter leaves edges out or
// cannot store them.
#include "shapekernel/float_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "scan_fixture.h"
#include "shapekernel/float_bezier.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/scan_converter.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace float_outline_tests {

struct FloatEdge {
    Utility::Vector2D a, b;
};

// Keeps every float edge it is given, in order.
class FloatEdgeRecorder : public ShapeKernel::CScanConverterBase {
public:
    bool StartRender(bool, int, int) override { return true; }
    bool AddEdge(int, int, int, int) override { return false; }
    bool AddEdge(float x0, float y0, float x1, float y1) override {
        edges.push_back({{x0, y0}, {x1, y1}});
        return true;
    }
    bool Render(void*, ShapeKernel::ScanProc) override { return false; }
    ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
    std::vector<FloatEdge> edges;
};

// A contour of straight cubic segments through the points.
std::unique_ptr<ShapeKernel::DTShape> Polyline(const std::vector<Utility::Vector2D>& pts, bool closed,
                                               float width, uint8_t cap, uint8_t join,
                                               float miterLimit = 4.0f) {
    auto s = std::make_unique<ShapeKernel::DTShape>();
    std::vector<ShapeKernel::TShapePoint> records;
    for (size_t i = 0; i < pts.size(); ++i) {
        ShapeKernel::TShapePoint r;
        r.flags = ShapeKernel::TShapePoint::kCubicSegment
                  << ShapeKernel::TShapePoint::kSegmentShift;
        r.anchor = pts[i];
        const Utility::Vector2D next = pts[(i + 1) % pts.size()];
        r.c1 = pts[i];
        r.c2 = next;
        records.push_back(r);
    }
    EXPECT_TRUE(s->SetPoints(records.data(), int16_t(records.size()), closed));
    s->stroke_width = width;
    s->miter_limit = miterLimit;
    s->style = uint8_t(cap | (join << 4));
    return s;
}

ShapeKernel::DTAffine2D Identity() {
    ShapeKernel::DTAffine2D m;
    m.InitIdent();
    return m;
}

std::vector<FloatEdge> Outline(ShapeKernel::DTShape* shape, const Utility::CRect& clip = Utility::CRect(0, 0, 64, 64),
                               bool* done = nullptr, ShapeKernel::DTOutline* keep = nullptr) {
    FloatEdgeRecorder recorder;
    ShapeKernel::DTOutline outline(&recorder, ShapeKernel::SharedFloatBezierEvaluator(), shape,
                                   Identity(), clip);
    const bool ok = outline.GenerateSegments();
    if (done) *done = ok;
    if (keep) *keep = outline;
    return recorder.edges;
}

// Every vertex is left as often as it is reached: the edges make closed loops.
bool ClosedLoops(const std::vector<FloatEdge>& edges) {
    std::map<std::pair<float, float>, int> balance;
    for (const FloatEdge& e : edges) {
        ++balance[{e.a.x, e.a.y}];
        --balance[{e.b.x, e.b.y}];
    }
    for (const auto& [point, count] : balance)
        if (count != 0) return false;
    return true;
}

// The covered area of the outline in a width x height grid, in pixels.
scan_tests::CoverageGrid Coverage(ShapeKernel::DTShape* shape, int width, int height,
                                  double* area = nullptr) {
    scan_tests::CoverageGrid grid(width, height);
    ShapeKernel::CScanConverter sc;
    std::vector<scan_tests::RenderedRow> rows;
    EXPECT_TRUE(sc.StartRender(true, width, height));
    ShapeKernel::DTOutline outline(&sc, ShapeKernel::SharedFloatBezierEvaluator(), shape,
                                   Identity(), Utility::CRect(0, 0, height, width));
    EXPECT_TRUE(outline.GenerateSegments());
    sc.Render(&rows, scan_tests::CollectRow);
    grid.take(rows);
    if (area) {
        double sum = 0;
        for (int v : grid.values) sum += std::min(std::max(v, 0), 0x10000) / 65536.0;
        *area = sum;
    }
    return grid;
}

TEST(FloatStrokeOutline, AStraightSegmentWithEachCap) {
    // (10, 20) to (30, 20), width 4: a rectangle 20 x 4, 28 x 4 with square
    // caps, and with round caps two half turns of 6 chords each.
    struct Case {
        uint8_t cap;
        double area;
        double tolerance;
    } cases[] = {{0, 80.0, 1e-3}, {2, 96.0, 1e-3}, {1, 80.0 + 2 * 6.0, 1e-3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cap));
        auto s = Polyline({{10, 20}, {30, 20}}, false, 4.0f, c.cap, 0);
        std::vector<FloatEdge> edges = Outline(s.get());
        EXPECT_TRUE(ClosedLoops(edges));
        double area = 0;
        const scan_tests::CoverageGrid grid = Coverage(s.get(), 48, 48, &area);
        EXPECT_NEAR(area, c.area, c.tolerance);
        EXPECT_EQ(grid.at(20, 19), 0x10000);
        EXPECT_EQ(grid.at(20, 17), 0);
        EXPECT_EQ(grid.at(9, 19), c.cap == 0 ? 0 : 0x10000);
    }
}

TEST(FloatStrokeOutline, RoundCapsHaveTheStepsOfTheirHalfTurn) {
    // Width 4: hw = 2, N = trunc(2 pi / sqrt(0.25)) = 12, a half turn 6 steps
    // (6 chords of the radius 2 hold 6 square pixels),
    // so 5 points between the two sides at each end.
    auto s = Polyline({{10, 20}, {30, 20}}, false, 4.0f, 1, 0);
    ShapeKernel::DTOutline kept(nullptr, nullptr, s.get(), Identity(), Utility::CRect());
    const std::vector<FloatEdge> edges = Outline(s.get(), Utility::CRect(0, 0, 64, 64), nullptr, &kept);
    EXPECT_NEAR(kept.AngleStep(), 2 * M_PI / 12, 1e-12);
    EXPECT_EQ(edges.size(), 2u + 6u + 6u);
    int aroundStart = 0;
    for (const FloatEdge& e : edges) {
        const double ds = std::hypot(e.a.x - 10, e.a.y - 20), de = std::hypot(e.a.x - 30, e.a.y - 20);
        EXPECT_TRUE(std::fabs(ds - 2) < 1e-4 || std::fabs(de - 2) < 1e-4);
        if (e.a.x < 10) ++aroundStart;
    }
    EXPECT_EQ(aroundStart, 5);
}

TEST(FloatStrokeOutline, ThePensAngularStepFollowsTheHalfWidth) {
    struct Case {
        float width;
        int steps;
    } cases[] = {{2.0f, 8}, {0.5f, 8}, {0.0f, 8}, {-3.0f, 8}, {20.0f, 28}, {2000.0f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto s = Polyline({{10, 20}, {30, 20}}, false, c.width, 1, 1);
        ShapeKernel::DTOutline kept(nullptr, nullptr, s.get(), Identity(), Utility::CRect());
        (void)Outline(s.get(), Utility::CRect(0, 0, 64, 64), nullptr, &kept);
        EXPECT_DOUBLE_EQ(kept.HalfWidth(), 0.5 * c.width);
        EXPECT_NEAR(kept.AngleStep(), 2 * M_PI / c.steps, 1e-12);
    }
}

TEST(FloatStrokeOutline, AClosedSquareIsARingAndNotItsInside) {
    for (uint8_t join : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(join));
        auto s = Polyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true, 4.0f, 0, join);
        EXPECT_TRUE(ClosedLoops(Outline(s.get())));
        double area = 0;
        const scan_tests::CoverageGrid grid = Coverage(s.get(), 48, 48, &area);
        EXPECT_EQ(grid.at(20, 20), 0);  // inside
        EXPECT_EQ(grid.at(20, 10), 0x10000);
        EXPECT_EQ(grid.at(30, 20), 0x10000);
        EXPECT_EQ(grid.at(4, 20), 0); // outside
        // Outer 24 x 24 less inner 16 x 16, less the corners a bevel or a round join cuts.
        const double full = 24.0 * 24.0 - 16.0 * 16.0;
        if (join == 0) EXPECT_NEAR(area, full, 1e-3);
        if (join == 2) EXPECT_NEAR(area, full - 4 * 2.0, 1e-3);
        // A round corner is a quarter turn of 3 chords: 3 of the radius squared.
        if (join == 1) EXPECT_NEAR(area, full - 4 * (4.0 - 3.0), 1e-3);
    }
}

TEST(FloatStrokeOutline, ARightAngleMiterIsATipUpToTheLimit) {
    // The ratio of a right angle is sqrt(2): the tip stays at a limit of 1.5
    // and is cut to a bevel at 1.0.
    double tip = 0, cut = 0;
    auto tipped = Polyline({{10, 30}, {10, 10}, {30, 10}}, false, 4.0f, 0, 0, 1.5f);
    auto bevelled = Polyline({{10, 30}, {10, 10}, {30, 10}}, false, 4.0f, 0, 0, 1.0f);
    const scan_tests::CoverageGrid a = Coverage(tipped.get(), 48, 48, &tip);
    const scan_tests::CoverageGrid b = Coverage(bevelled.get(), 48, 48, &cut);
    EXPECT_EQ(a.at(8, 8), 0x10000);
    EXPECT_EQ(b.at(8, 8), 0);
    EXPECT_NEAR(tip - cut, 2.0, 1e-3);
    EXPECT_TRUE(ClosedLoops(Outline(tipped.get())));
    EXPECT_TRUE(ClosedLoops(Outline(bevelled.get())));
}

TEST(FloatStrokeOutline, RepeatedAndCollinearPointsAddNoJoin) {
    auto plain = Polyline({{10, 20}, {30, 20}}, false, 4.0f, 0, 0);
    auto repeated = Polyline({{10, 20}, {10, 20}, {30, 20}, {30, 20}}, false, 4.0f, 0, 0);
    auto collinear = Polyline({{10, 20}, {20, 20}, {30, 20}}, false, 4.0f, 0, 0);
    const size_t edges = Outline(plain.get()).size();
    EXPECT_EQ(Outline(repeated.get()).size(), edges);
    // One more point on each side.
    EXPECT_EQ(Outline(collinear.get()).size(), edges + 2);
    double area = 0;
    Coverage(collinear.get(), 48, 48, &area);
    EXPECT_NEAR(area, 80.0, 1e-3);
}

TEST(FloatStrokeOutline, NothingToStroke) {
    // A single point, a closed contour whose points coincide, an empty shape.
    auto point = Polyline({{10, 20}}, false, 4.0f, 1, 1);
    auto still = Polyline({{10, 20}, {10, 20}, {10, 20}}, true, 4.0f, 0, 0);
    ShapeKernel::DTShape empty;
    for (ShapeKernel::DTShape* s : {point.get(), still.get(), &empty}) {
        bool done = false;
        EXPECT_TRUE(Outline(s, Utility::CRect(0, 0, 64, 64), &done).empty());
        EXPECT_TRUE(done);
    }
}

TEST(FloatStrokeOutline, OnlyTheShapesOwnContourIsOutlined) {
    auto outer = Polyline({{10, 20}, {30, 20}}, false, 4.0f, 0, 0);
    const size_t own = Outline(outer.get()).size();
    outer->AddSubshape(Polyline({{10, 40}, {30, 40}}, false, 4.0f, 0, 0));
    EXPECT_EQ(Outline(outer.get()).size(), own);
}

TEST(FloatStrokeOutline, EdgesAreRelativeToTheClipsCorner) {
    auto s = Polyline({{10, 20}, {30, 20}}, false, 4.0f, 0, 0);
    for (const FloatEdge& e : Outline(s.get(), Utility::CRect(5, 8, 64, 64))) {
        EXPECT_TRUE(e.a.x == 2.0f || e.a.x == 22.0f);
        EXPECT_TRUE(e.a.y == 13.0f || e.a.y == 17.0f);
    }
}

TEST(FloatStrokeOutline, AStrokeReachingPastTheRowsStillCoversWhatLiesInside) {
    // A ring whose top side lies above the area: the edges there are left out
    // by the converter, and the sides and bottom inside the area are covered.
    auto s = Polyline({{10, -20}, {30, -20}, {30, 30}, {10, 30}}, true, 4.0f, 0, 0);
    double area = 0;
    const scan_tests::CoverageGrid grid = Coverage(s.get(), 48, 48, &area);
    EXPECT_EQ(grid.at(30, 20), 0x10000);
    EXPECT_EQ(grid.at(20, 30), 0x10000);
    EXPECT_EQ(grid.at(20, 20), 0);
    EXPECT_NEAR(area, 2 * 4.0 * 32.0 + 16.0 * 4.0, 1e-3);
}

TEST(FloatStrokeOutline, AnEdgeThatCannotBeStoredEndsTheOutline) {
    auto s = Polyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true, 4.0f, 0, 1);
    ShapeKernel::CScanConverter sc;
    sc.SetStorageLimit(1);
    ASSERT_TRUE(sc.StartRender(true, 48, 48));
    ShapeKernel::DTOutline outline(&sc, ShapeKernel::SharedFloatBezierEvaluator(), s.get(),
                                   Identity(), Utility::CRect(0, 0, 48, 48));
    EXPECT_FALSE(outline.GenerateSegments());
    EXPECT_EQ(sc.Status(), ShapeKernel::ScanStatus::kOutOfMemory);
}

TEST(FloatStrokeOutline, NonFiniteCoordinatesEndTheOutline) {
    auto s = Polyline({{10, 10}, {NAN, 10}, {30, 30}}, false, 4.0f, 1, 1);
    ShapeKernel::CScanConverter sc;
    ASSERT_TRUE(sc.StartRender(true, 48, 48));
    ShapeKernel::DTOutline outline(&sc, ShapeKernel::SharedFloatBezierEvaluator(), s.get(),
                                   Identity(), Utility::CRect(0, 0, 48, 48));
    EXPECT_FALSE(outline.GenerateSegments());
}

} // namespace float_outline_tests
