// Freehand points cleaned and fitted into Bezier records, and the closest
// point of a straight piece that stroke snapping uses.
#include "shapes/quick_curve.h"
#include "shapes/snap_to_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using Shapes::control_point;
using Shapes::save_point;

// The result has one element more than there are samples, so callers pass the count themselves: 11
// samples give 12 elements and a count of 11.
std::vector<save_point> Samples(const std::vector<std::pair<double, double>>& xy) {
    std::vector<save_point> out(xy.size() + 1);
    for (size_t i = 0; i < xy.size(); ++i) {
        out[i].x = xy[i].first;
        out[i].y = xy[i].second;
    }
    return out;
}

// Every 16.16 value fits a double exactly, so the conversion adds no error of its own.
double Px(int32_t v) { return v / 65536.0; }

TEST(QuickCurveCleaning, CoincidentAndCollinearPointsGoTheirMarksPassOn) {
    struct Case {
        const char* what;
        // Coordinates are laid out flat as x, y pairs, so this holds twice as many entries as the
        // marks.
        std::vector<int32_t> xy;
        std::vector<uint8_t> marks;
        int kept;
        std::vector<uint8_t> marksAfter;
    };
    // 0x1000 is 1/16 pixel and still counts as coincident, while 0x1001 does not. The first case
    // is 1/16 off on both axes, about 0.088 in a straight line, and merges all the same, so the
    // axes are compared separately. In the third case the removed middle point hands its mark to
    // the next survivor, so the mark stays at index 1.
    const std::vector<Case> cases = {
        {"within 1/16 pixel: the later survives with the mark", {0, 0, 0x1000, 0x1000, 0x50000, 0x20000}, {1, 0, 0}, 2,
         {1, 0}},
        {"just over 1/16 pixel stays", {0, 0, 0x1001, 0, 0x50000, 0x30000}, {0, 0, 0}, 3, {0, 0, 0}},
        {"the middle of a straight run goes", {0, 0, 0x10000, 0x10000, 0x20000, 0x20000, 0x30000, 0}, {0, 1, 0, 0}, 3,
         {0, 1, 0}},
        {"a bend stays", {0, 0, 0x10000, 0, 0x10000, 0x10000}, {0, 0, 0}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The cleaning compacts its arrays in place, so it works on copies of the constant table.
        std::vector<int32_t> xy = c.xy;
        std::vector<uint8_t> marks = c.marks;
        std::vector<int32_t> pressures(marks.size(), 0x10000);
        const int n = Shapes::remove_coincident_points(xy.data(), pressures.data(), marks.data(), int(marks.size()));
        ASSERT_EQ(n, c.kept) << c.what;
        // Only the first n entries count after the cleaning; what follows them is left over.
        EXPECT_EQ(std::vector<uint8_t>(marks.begin(), marks.begin() + n), c.marksAfter) << c.what;
    }
}

TEST(QuickCurveFitting, AStraightDragIsOneSegmentWithHandlesOnTheChord) {
    std::vector<save_point> p;
    {
        std::vector<std::pair<double, double>> xy;
        // Eleven evenly spaced samples from (10, 20) to (110, 70), all on one line.
        for (int i = 0; i <= 10; ++i) xy.push_back({10.0 + 10 * i, 20.0 + 5 * i});
        p = Samples(xy);
    }
    const std::vector<control_point> r = Shapes::fit_quick_curve(p, 11, false);
    ASSERT_EQ(r.size(), 3u) << "one segment, the end anchor and the closing copy";
    EXPECT_EQ(r[0].flags, 0x00010000u);
    EXPECT_EQ(r[1].flags, 0u);
    EXPECT_DOUBLE_EQ(Px(r[1].point.x), 110.0);
    // No segment leaves the end anchor, so its wing rests on the anchor itself.
    EXPECT_EQ(r[1].wing, r[1].point);
    // The expression is the cross product with the chord's direction (10, 5), which is zero for
    // points on the chord. For the end point it gives 100 * 5 - 50 * 10 = 0.
    for (const Utility::CFixedPoint2& h : {r[0].wing, r[0].handle})
        EXPECT_NEAR((Px(h.x) - 10) * 5 - (Px(h.y) - 20) * 10, 0.0, 0.01) << "on the chord";
    EXPECT_EQ(std::memcmp(&r[2], &r[0], sizeof r[0]), 0);
}

TEST(QuickCurveFitting, ArcsSplitAndCurveAndLoopsClose) {
    // A half circle: split where it turns back, every piece a curve whose
    // half-way point lies near the circle.
    std::vector<std::pair<double, double>> xy;
    // Sixty-one samples around the centre (100, 100) with radius 80, from (180, 100) over the top
    // at (100, 20) to (20, 100).
    for (int i = 0; i <= 60; ++i) {
        const double a = M_PI * i / 60;
        xy.push_back({100 + 80 * std::cos(a), 100 - 80 * std::sin(a)});
    }
    std::vector<save_point> p = Samples(xy);
    std::vector<control_point> r = Shapes::fit_quick_curve(p, 61, false);
    // At least two segments, plus the end anchor and the closing copy.
    ASSERT_GE(r.size(), 4u);
    // Stops before the last two records, since neither the end anchor nor the closing copy starts
    // a segment.
    for (size_t i = 0; i + 2 < r.size(); ++i) {
        ASSERT_EQ(r[i].flags, 0x00010000u) << i;
        // The Bezier formula at t = 0.5, where the four points weigh 1, 3, 3 and 1 eighths.
        const double mx = (Px(r[i].point.x) + 3 * Px(r[i].wing.x) + 3 * Px(r[i].handle.x) + Px(r[i + 1].point.x)) / 8;
        const double my = (Px(r[i].point.y) + 3 * Px(r[i].wing.y) + 3 * Px(r[i].handle.y) + Px(r[i + 1].point.y)) / 8;
        EXPECT_NEAR(std::hypot(mx - 100, my - 100), 80.0, 1.0) << i;
    }
    // The whole circle, closed: no end anchor, the last segment back to the first.
    xy.clear();
    // The last sample stops one step, 4.5 degrees, short of the first; the closed flag makes the
    // fit join them.
    for (int i = 0; i < 80; ++i) {
        const double a = 2 * M_PI * i / 80;
        xy.push_back({100 + 80 * std::cos(a), 100 - 80 * std::sin(a)});
    }
    p = Samples(xy);
    r = Shapes::fit_quick_curve(p, 80, true);
    ASSERT_GE(r.size(), 3u);
    // Skips only the closing copy, so a flat end anchor among the other records would fail here.
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_EQ(r[i].flags, 0x00010000u) << i;
    // Line-marked samples become straight segments.
    p = Samples({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    // A mark belongs to the piece that arrives at its sample. Marking samples 1 to 3 makes three
    // straight pieces, and sample 0 needs none.
    p[1].line_mark = p[2].line_mark = p[3].line_mark = 1;
    r = Shapes::fit_quick_curve(p, 4, false);
    // Three segments, the end anchor and the closing copy.
    ASSERT_EQ(r.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[size_t(i)].flags, 0x00110000u) << i;
    EXPECT_TRUE(Shapes::fit_quick_curve(p, 1, false).empty()) << "one sample fits nothing";
}

TEST(SnapToShapeGeometry, ClosestPointOfAPieceIsClampedToIt) {
    const auto fx = [](double v) { return int32_t(v * 65536); };
    struct Case {
        double ax, ay, bx, by, px, py, x, y;
    };
    // In the diagonal case (100, 0) projects halfway along the piece: 100 * 100 / (100 * 100 + 100
    // * 100) = 0.5, which gives (50, 50). The last case has no length, so there is nothing to
    // divide by and its single point is the answer.
    for (const Case& c : std::vector<Case>{{0, 0, 100, 0, 40, 12, 40, 0},    // horizontal
                                           {0, 0, 100, 0, -30, 5, 0, 0},     // beyond its start
                                           {0, 0, 0, 100, 7, 60, 0, 60},     // vertical
                                           {0, 0, 100, 100, 100, 0, 50, 50}, // diagonal
                                           {10, 10, 10, 10, 40, 40, 10, 10}}) {
        const Utility::CFixedPoint2 r = Shapes::closest_point_on_piece(Utility::CFixedPoint2(fx(c.ax), fx(c.ay)),
                                                              Utility::CFixedPoint2(fx(c.bx), fx(c.by)),
                                                              Utility::CFixedPoint2(fx(c.px), fx(c.py)));
        // The tolerance allows about six steps of 1/65536 for fixed point rounding.
        EXPECT_NEAR(Px(r.x), c.x, 1e-4) << c.px << "," << c.py;
        EXPECT_NEAR(Px(r.y), c.y, 1e-4) << c.px << "," << c.py;
    }
}

} // namespace
