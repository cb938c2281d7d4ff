// Outline direction and point containment of path selections.
#include "masks/frisket_orient.h"

#include "frisket_fixture.h"

namespace {

using masks_test::fx;
using masks_test::group;
using masks_test::outline;
using masks_test::PathsTest;
using masks_test::square;
using masks_test::with_holes;

// Checks the direction of outlines, how it is changed, and which points count as inside. The tests
// read corners back through corners_of and the direction through pts_ort, which is false for the
// outlines square builds. Direction alternates with nesting depth, and containment follows the
// same nesting: a hole takes area away and an island gives it back.
class FrisketOrientTest : public PathsTest {};

std::vector<std::pair<double, double>> corners_of(const frisket* f) {
    std::vector<std::pair<double, double>> out;
    // The bound is inclusive to bring in the closing point; coordinates are 16.16 fixed point,
    // hence the division by 65536.
    for (int i = 0; i <= f->point_count; ++i)
        out.push_back({f->point_array()[i].x / 65536.0, f->point_array()[i].y / 65536.0});
    return out;
}

TEST_F(FrisketOrientTest, TheAreaSumTellsTheDirectionAndOrientingFlipsOnlyWhenNeeded) {
    frisket* f = square(0, 0, 4);
    // The size is twice the area, 2 * 4 * 4 = 32, and the minus sign goes with the direction that
    // orient_frisket treats as clockwise.
    EXPECT_DOUBLE_EQ(frisket_area_sum(f), -32.0);
    EXPECT_FALSE(pts_ort(f));
    const auto before = corners_of(f);
    orient_frisket(f, kFriClockwise);
    EXPECT_EQ(corners_of(f), before);
    orient_frisket(f, kFriCounterClockwise);
    EXPECT_TRUE(pts_ort(f));
    const std::vector<std::pair<double, double>> reversed = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
    EXPECT_EQ(corners_of(f), reversed) << "middle point stays, closing point equals the first";
    EXPECT_EQ(f->flags & FRI_LOCKED, 0);
    lock_frisket(f);
    orient_frisket(f, kFriClockwise);
    EXPECT_NE(f->flags & FRI_LOCKED, 0) << "an outline found locked stays locked";
    freefrisket(f);
}

TEST_F(FrisketOrientTest, HolesAndIslandsAlternateEvenUnderAnOutlineWithoutPoints) {
    frisket* island = square(3, 3, 1);
    frisket* hole = with_holes(square(2, 2, 4), {island});
    frisket* f = with_holes(square(0, 0, 10), {hole});
    // All three start alike, so after the reversal orienting has to turn f and island back and
    // leave hole alone.
    reverse_frisket(f);
    for (frisket* each : {f, hole, island}) EXPECT_TRUE(pts_ort(each)) << "every depth is reversed";
    orient_frisket(f, kFriClockwise);
    EXPECT_FALSE(pts_ort(f));
    EXPECT_TRUE(pts_ort(hole));
    EXPECT_FALSE(pts_ort(island));

    // The outline has no points to turn but still counts as a level, so the square inside is
    // oriented as a hole.
    frisket* bare = with_holes(new frisket, {square(0, 0, 2)});
    orient_frisket(bare, kFriClockwise);
    EXPECT_TRUE(pts_ort(masks_test::records(&bare->subpaths)[0]));
    freefrisket(f);
    freefrisket(bare);
}

TEST_F(FrisketOrientTest, ContainmentCountsHalfOpenEdgesAndExcludesHoles) {
    frisket* sq = square(0, 0, 4);
    frisket* island = square(4, 4, 2);
    frisket* holed = with_holes(square(0, 0, 10), {with_holes(square(2, 2, 6), {island})});
    frisket* no_area = square(0, 0, 4, FRI_NO_AREA);
    frisket* empty_group = group({});
    frisket* grouped = group({square(20, 20, 2), square(0, 0, 4)});
    frisket* triangle = outline({{0, 0}, {8, 0}, {0, 8}});
    struct Case {
        frisket* f;
        double x, y;
        bool inside;
    };
    // For sq, 0 <= x < 4 and 0 < y <= 4 count as inside, so a point on a shared edge belongs to
    // one neighbour. In holed the hole spans 2 to 8 and the island 4 to 6, which puts 3,3 outside
    // and 5,5 inside. The triangle's slanted edge is x + y = 8.
    const Case cases[] = {
        {sq, 0, 2, true},   {sq, 4, 2, false},     {sq, 2, 0, false},      {sq, 2, 4, true},
        {sq, 2, 2, true},   {sq, -1, 2, false},    {holed, 1, 1, true},    {holed, 3, 3, false},
        {holed, 5, 5, true}, {no_area, 2, 2, false}, {empty_group, 2, 2, false}, {grouped, 21, 21, true},
        {grouped, 2, 2, true}, {grouped, 10, 10, false}, {triangle, 2, 2, true}, {triangle, 5, 5, false},
    };
    for (const Case& k : cases) {
        const int point[2] = {fx(k.x), fx(k.y)};
        EXPECT_EQ(pt_in_frisket(point, k.f), k.inside) << k.x << "," << k.y;
    }
    frisket* inner = square(1, 1, 1);
    EXPECT_TRUE(frisket_inside_frisket(inner, sq));
    EXPECT_FALSE(frisket_inside_frisket(sq, inner));
    sq->flags |= FRI_CONTROL_POINTS;
    const int centre[2] = {fx(2), fx(2)};
    EXPECT_FALSE(pt_in_frisket(centre, sq)) << "a polygon waiting for its rebuild is not tested";
    for (frisket* f : {sq, holed, no_area, empty_group, grouped, triangle, inner}) freefrisket(f);
}

} // namespace
