// Relaxing path selections: corners rounded within the radius while straight
// sides stay straight, short segments only smoothed, holes relaxed with
// their outline, repeated passes, and outlines whose samples fall on one
// another.
#include "masks/frisket_relax.h"

#include "frisket_fixture.h"

#include <cmath>
#include <vector>

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;
using masks_test::outline;
using masks_test::PathsTest;
using masks_test::square;
using masks_test::with_holes;

using FrisketRelax = PathsTest;

double px(int32_t v) {
    return v / 65536.0;
}

std::vector<frisket_point> Points(const frisket* f) {
    const frisket_point* p = f->point_array();
    return p ? std::vector<frisket_point>(p, p + f->point_count + 1) : std::vector<frisket_point>{};
}

// Distance of a point from the border of the square (0, 0) - (100, 100).
double FromBorder(const frisket_point& p) {
    const double x = px(p.x), y = px(p.y);
    const double inside = std::min(std::min(x, 100 - x), std::min(y, 100 - y));
    if (x >= 0 && x <= 100 && y >= 0 && y <= 100) return inside;
    return std::hypot(std::max({0.0, -x, x - 100}), std::max({0.0, -y, y - 100}));
}

TEST_F(FrisketRelax, CornersRoundWhileTheSidesStayStraight) {
    frisket* f = square(0, 0, 100);
    EXPECT_EQ(Masks::relax_frisket(f), 0);
    const std::vector<frisket_point> p = Points(f);
    ASSERT_GT(p.size(), 8u);
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
    for (const frisket_point& q : p) {
        const double x = px(q.x), y = px(q.y);
        // Every point stays near the square; the corners themselves are cut.
        EXPECT_LT(FromBorder(q), 6.0) << x << ", " << y;
        for (const double cx : {0.0, 100.0})
            for (const double cy : {0.0, 100.0}) EXPECT_GT(std::hypot(x - cx, y - cy), 1.0) << x << ", " << y;
        // Beyond the radius of every corner a point lies on its side.
        if (std::min(x, 100 - x) > 10.5 || std::min(y, 100 - y) > 10.5) EXPECT_LT(FromBorder(q), 1.0 / 16) << x << ", " << y;
    }
    // The straight middles need no samples: the relaxed square is a few
    // points per rounded corner.
    EXPECT_LT(f->point_count, 4 * 12);
    EXPECT_NEAR(px(f->bounds[0]), 0, 1.0 / 16);
    EXPECT_NEAR(px(f->bounds[3]), 100, 1.0 / 16);
    freefrisket(f);
}

TEST_F(FrisketRelax, ShortSegmentsAreOnlySmoothed) {
    // A jagged circle: 120 sides of about 2.1 pixels (under a quarter of the
    // radius), the corners alternately 40 and 39 pixels from the centre.
    constexpr int kSides = 120;
    const auto radius = [](const frisket_point& q) { return std::hypot(px(q.x) - 50, px(q.y) - 50); };
    frisket* f = new frisket;
    f->point_count = kSides;
    f->points = NewHandle(Size((kSides + 1) * sizeof(frisket_point)));
    for (int i = 0; i <= kSides; ++i) {
        const double a = 2 * M_PI * (i % kSides) / kSides, r = i % 2 ? 39 : 40;
        f->point_array()[i] = frisket_point{fx(50 + r * std::cos(a)), fx(50 + r * std::sin(a))};
    }
    Masks::relax_frisket(f);
    EXPECT_LE(f->point_count, kSides) << "no point is added";
    EXPECT_GT(f->point_count, kSides / 4);
    // The teeth are smoothed away; the circle stays where it was, a little smaller.
    const std::vector<frisket_point> p = Points(f);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_LT(std::fabs(radius(p[i]) - radius(p[i - 1])), 0.5) << i << " (a tooth was 1 pixel)";
        EXPECT_GT(radius(p[i]), 35.0) << i;
        EXPECT_LT(radius(p[i]), 40.0) << i;
    }
    freefrisket(f);
}

TEST_F(FrisketRelax, HolesRelaxWithTheOutlineAndEmptyRecordsStay) {
    frisket* empty = new frisket;
    EXPECT_EQ(Masks::relax_frisket(empty), 0);
    EXPECT_EQ(empty->point_count, 0);
    EXPECT_EQ(empty->points, nullptr);
    freefrisket(empty);

    frisket* f = with_holes(square(0, 0, 100), {square(30, 30, 40)});
    Masks::relax_frisket(f);
    const frisket* hole = first_frisket(&f->subpaths);
    ASSERT_NE(hole, nullptr);
    for (const frisket_point& q : Points(hole))
        EXPECT_GT(std::hypot(px(q.x) - 30, px(q.y) - 30), 1.0) << "the hole's corner is rounded too";
    freefrisket(f);
}

TEST_F(FrisketRelax, ASecondPassSmoothsFurther) {
    frisket* f = square(0, 0, 60);
    Masks::relax_frisket(f);
    const auto nearest_corner = [](const frisket* r) {
        double best = 1e9;
        for (const frisket_point& q : Points(r)) best = std::min(best, std::hypot(px(q.x), px(q.y)));
        return best;
    };
    const double once = nearest_corner(f);
    Masks::relax_frisket(f);
    EXPECT_GT(nearest_corner(f), once + 0.1);
    // No two neighbours closer than half a pixel in both directions.
    const std::vector<frisket_point> p = Points(f);
    for (size_t i = 1; i + 1 < p.size(); ++i)
        EXPECT_FALSE(std::abs(p[i].x - p[i - 1].x) < 32768 && std::abs(p[i].y - p[i - 1].y) < 32768) << i;
    freefrisket(f);
}

// Samples that land on one another: the filter's line through the last two
// kept points has no direction when the new point is the second-last one.
TEST_F(FrisketRelax, SamplesOnTopOfEachOtherKeepTheirNeighbour) {
    // Out to (10, 0) and back: with a radius of one unit every sample stays
    // where it is, so the way back lands exactly on the start.
    const frisket_point there_and_back[3] = {{0, 0}, {fx(10), 0}, {0, 0}};
    const std::vector<frisket_point> relaxed = Masks::relax_outline(there_and_back, 2, 1);
    ASSERT_EQ(relaxed.size(), 4u);
    EXPECT_EQ(relaxed[1].x, fx(10)) << "the far point stays";
    EXPECT_EQ(relaxed[2].x, 0);
    EXPECT_EQ(relaxed[3].x, relaxed[0].x);

    // The same shapes at the full radius, and an outline of one repeated point.
    frisket* spike = outline({{0, 0}, {10, 0}, {10, 0}, {0, 0}});
    frisket* dot = outline({{5, 5}, {5, 5}, {5, 5}});
    for (frisket* f : {spike, dot}) {
        Masks::relax_frisket(f);
        ASSERT_TRUE(f->has_points());
        EXPECT_EQ(f->point_array()[0].x, f->point_array()[f->point_count].x);
        freefrisket(f);
    }
}

} // namespace
