// Mosaic tile outlines: area and orientation, the crossing rule of the point
// test, moves and scales, widening and insetting, subtraction in each of its
// cases, refusal of unusable outlines, and failures when memory runs out.
#include "imaging_fixture.h"

#include "imaging/tile_outline.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Outlines are built from whole-pixel corners, run through the tile outline functions, and checked
// as corner lists, doubled areas, bounds or point tests. Coordinates are 16.16 fixed point, so
// this constant is one pixel and 10 * kPx is 655360. Results that need memory come from a pool,
// which a test can tell to refuse, so refusals and failures are checked the same way as successes.
constexpr int32_t kPx = 65536;

// An outline through the given pixel points (16.16 when `fixed`), with bounds.
Im::TileOutline OutlineOf(const std::vector<Im::TilePoint>& pts, bool fixed = false) {
    Im::TileOutline o;
    // The count leaves out the closing point added below, so a square has a count of 4 and five
    // stored points.
    o.count = int16_t(pts.size());
    for (Im::TilePoint p : pts) o.points.push_back(fixed ? p : Im::TilePoint{p.x * kPx, p.y * kPx});
    // The list ends with a repeat of its first point, so the last edge needs no wrap-around. An
    // empty outline still gets one default point, which keeps the stored size at count + 1.
    o.points.push_back(o.points.empty() ? Im::TilePoint{} : o.points.front());
    Im::tile_boundary_bounds(o);
    return o;
}

// Clockwise on the screen (direction 0), from (x0, y0) to (x1, y1).
Im::TileOutline SquareOf(int x0, int y0, int x1, int y1) { return OutlineOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// Skips the closing point and divides toward zero, so fractions of a pixel vanish: a coordinate of
// -1 (1/65536 pixel) reads as 0. Tests that care about such small values compare the 16.16 points
// directly.
std::vector<Im::TilePoint> PixelPoints(const Im::TileOutline& o) {
    std::vector<Im::TilePoint> out;
    for (int i = 0; i < o.count; ++i) out.push_back({o.points[size_t(i)].x / kPx, o.points[size_t(i)].y / kPx});
    return out;
}

using TileOutlineTest = ImagingTest;

TEST_F(TileOutlineTest, EmptyOutlineHasNoAreaDirectionOneAndContainsNothing) {
    Im::TileOutline empty = OutlineOf({});
    EXPECT_EQ(Im::tile_boundary_area(empty), 0);
    // With no points there is no turn to measure, and 1 is the answer callers get. A direction of
    // 1 therefore does not prove that an outline encloses anything.
    EXPECT_EQ(Im::tile_boundary_direction(empty), 1);
    EXPECT_FALSE(Im::pt_in_tile_boundary({0, 0}, empty));
}

TEST_F(TileOutlineTest, AreaIsTwiceTheEnclosedAreaAndSaturates) {
    struct Case {
        int w, h;
        int32_t clockwise, anticlockwise;
    } cases[] = {
        {10, 10, 200 * kPx, 200 * kPx},         // summed in integers
        {120, 100, 24000 * kPx, 24000 * kPx},   // still within 128 pixels
        {130, 100, 26000 * kPx - 1, 26000 * kPx}, // wider: the double rounded by adding a half
        {200, 200, 0x7FFF0000, 0x7FFF0000},     // past 32767 square pixels
    };
    // Only the 130-wide case depends on direction. A clockwise sum is negative, and -N + 0.5 cut
    // toward zero gives -(N - 1), while the reversed N + 0.5 gives N. The 200 x 200 square doubles
    // to 80000 pixels, too many for 16.16, so both directions stop at 0x7FFF0000.
    for (const Case& c : cases) {
        // The square starts at (3, 5) rather than the origin, so the result also shows that the
        // area does not depend on position.
        Im::TileOutline o = SquareOf(3, 5, 3 + c.w, 5 + c.h);
        EXPECT_EQ(Im::tile_boundary_area(o), c.clockwise) << c.w << "x" << c.h;
        Im::reverse_tile_boundary(o);
        EXPECT_EQ(Im::tile_boundary_area(o), c.anticlockwise) << c.w << "x" << c.h << " reversed";
    }
}

TEST_F(TileOutlineTest, OrientReversesOnlyWhenTheDirectionDiffers) {
    Im::TileOutline o = SquareOf(0, 0, 10, 10);
    EXPECT_EQ(Im::tile_boundary_direction(o), 0);
    // The sum is signed and in whole square pixels: twice the area of 100, negative because the
    // square runs clockwise on the screen.
    EXPECT_DOUBLE_EQ(Im::tile_boundary_orientation_sum(o), -200.0);
    EXPECT_TRUE(Im::orient_tile_boundary(o, 0));
    EXPECT_EQ(PixelPoints(o), (std::vector<Im::TilePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(Im::orient_tile_boundary(o, 1));
    // Reversal keeps the first point in place and turns the order of the others, so the closing
    // point still matches the start.
    EXPECT_EQ(PixelPoints(o), (std::vector<Im::TilePoint>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(o.points.back(), o.points.front());
    EXPECT_EQ(Im::tile_boundary_direction(o), 1);
    // Directions other than 0 and 1 are refused rather than treated as one of the two.
    EXPECT_FALSE(Im::orient_tile_boundary(o, 2));
}

TEST_F(TileOutlineTest, PointTestCountsTheLowerEndsAndTheLeftSides) {
    const Im::TileOutline square = SquareOf(0, 0, 10, 10);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {5, 5, true},   {5, 0, false}, // level with the upper ends: not inside
        {5, 10, true},                 // level with the lower ends, left of the right side
        {0, 5, true},   {10, 5, false}, {-1, 5, false}, {11, 5, false}, {5, 11, false},
    };
    // Together the cases make the square half open: x from 0 up to but not including 10, y from
    // just past 0 up to and including 10. Two squares sharing a side therefore never both claim a
    // point on it.
    for (const Case& c : cases)
        EXPECT_EQ(Im::pt_in_tile_boundary({c.x * kPx, c.y * kPx}, square), c.inside) << c.x << "," << c.y;
    // A slanted edge: the point just left of it is in, just right is out.
    const Im::TileOutline slant = OutlineOf({{0, 0}, {10, 10}, {0, 10}});
    // At y = 5 the slanted edge stands at x = 5, so 4 and 6 fall one pixel to either side of it.
    EXPECT_TRUE(Im::pt_in_tile_boundary({4 * kPx, 5 * kPx}, slant));
    EXPECT_FALSE(Im::pt_in_tile_boundary({6 * kPx, 5 * kPx}, slant));
}

TEST_F(TileOutlineTest, CopyTranslateAndScale) {
    Im::TileOutlinePool pool;
    // These are raw 16.16 units, not pixels. The odd values make halving inexact, which exposes
    // the rounding: -3 becomes -1, 5 becomes 2 and 7 becomes 3.
    Im::TileOutline o = OutlineOf({{-3, -3}, {5, -3}, {5, 7}}, true);
    Im::TileOutlinePtr copy = Im::copy_tile_boundary(pool, o);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->points, o.points);
    EXPECT_EQ(copy->left, o.left);

    // A factor of kPx is 1.0 and must leave each point exactly as it was.
    EXPECT_TRUE(Im::scale_tile_boundary(*copy, kPx, kPx));
    EXPECT_EQ(copy->points, o.points);
    EXPECT_TRUE(Im::scale_tile_boundary(*copy, kPx / 2, kPx / 2));
    EXPECT_EQ(PixelPoints(*copy), PixelPoints(OutlineOf({{-1, -1}, {2, -1}, {2, 3}}, true)));
    EXPECT_EQ(copy->points[0], (Im::TilePoint{-1, -1})); // toward zero
    EXPECT_EQ(copy->points[2], (Im::TilePoint{2, 3}));
    EXPECT_EQ(copy->right, 2);

    EXPECT_TRUE(Im::translate_tile_boundary(*copy, 10, -20));
    // Index 3 is the closing point, which has to move along with the first: (-1, -1) becomes (9,
    // -21).
    EXPECT_EQ(copy->points[3], (Im::TilePoint{9, -21}));
    EXPECT_EQ(copy->top, -21);
    // A move past the usable range is refused and changes nothing.
    const std::vector<Im::TilePoint> before = copy->points;
    // The points already lie right of zero, so adding the whole limit takes them past it.
    EXPECT_FALSE(Im::translate_tile_boundary(*copy, Im::kTileCoordinateLimit, 0));
    EXPECT_EQ(copy->points, before);
    Im::TileOutline big = SquareOf(0, 0, 10, 10);
    const std::vector<Im::TilePoint> big_before = big.points;
    // The factor is almost 32768, which would put a 10-pixel side far outside the 16.16 range. The
    // refusal has to come before any point is changed.
    EXPECT_FALSE(Im::scale_tile_boundary(big, 0x7FFFFFFF, kPx));
    EXPECT_EQ(big.points, big_before);
}

TEST_F(TileOutlineTest, WideningMitresRightAnglesAndSquaresSharpCorners) {
    Im::TileOutlinePool pool;
    Im::TileOutline square = SquareOf(0, 0, 10, 10);
    Im::TileOutlinePtr wide = Im::widen_tile_boundary(pool, square, kPx);
    ASSERT_NE(wide, nullptr);
    // Each side moves out by one pixel and the right angles stay single points, so the count and
    // the starting corner are unchanged.
    EXPECT_EQ(PixelPoints(*wide), (std::vector<Im::TilePoint>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
    EXPECT_EQ(wide->points[0], (Im::TilePoint{-kPx, -kPx}));

    // Two corners of this triangle turn by more than 90 degrees.
    Im::TileOutline sharp = OutlineOf({{0, 0}, {20, 0}, {0, 4}});
    ASSERT_EQ(Im::tile_boundary_direction(sharp), 0);
    Im::TileOutlinePtr grown = Im::widen_tile_boundary(pool, sharp, kPx);
    ASSERT_NE(grown, nullptr);
    // The corner at (20, 0) turns by about 169 degrees and the one at (0, 4) by about 101, so each
    // is squared off with two points. The right angle keeps one, giving 1 + 2 + 2 = 5.
    EXPECT_EQ(grown->count, 5);
    Im::tile_boundary_bounds(*grown);
    for (int i = 0; i < sharp.count; ++i) EXPECT_TRUE(Im::pt_in_tile_boundary(sharp.points[size_t(i)], *grown)) << i;

    // Every edge shorter than 1/256 pixel: nothing is left.
    Im::TileOutline tiny = OutlineOf({{0, 0}, {200, 0}, {200, 200}, {0, 200}}, true);
    Im::TileOutlinePtr none = Im::widen_tile_boundary(pool, tiny, kPx);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    // Widening drops short edges from the outline passed in, so the caller's own outline is
    // emptied too. The result is an outline with a count of 0, not null, because null stands for
    // failure.
    EXPECT_EQ(tiny.count, 0);
}

TEST_F(TileOutlineTest, InsettingShrinksAndRefusesTooLargeDistances) {
    Im::TileOutlinePool pool;
    Im::TileOutline square = SquareOf(0, 0, 10, 10);
    Im::TileOutlinePtr in = Im::inset_tile_boundary(pool, square, kPx);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(PixelPoints(*in), (std::vector<Im::TilePoint>{{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
    // The returned outline already carries its bounds; they are read here without being computed
    // again.
    EXPECT_EQ(in->left, kPx);
    EXPECT_EQ(in->bottom, 9 * kPx);

    Im::TileOutline triangle = OutlineOf({{0, 0}, {10, 0}, {0, 10}});
    ASSERT_EQ(Im::tile_boundary_direction(triangle), 0);
    // The inradius is (10 + 10 - 14.14) / 2, about 2.93 pixels, so a distance of 1 fits.
    EXPECT_NE(Im::inset_tile_boundary(pool, triangle, kPx), nullptr);
    EXPECT_EQ(Im::inset_tile_boundary(pool, triangle, 5 * kPx), nullptr); // past the inradius of 2.93
}

TEST_F(TileOutlineTest, TrimmingCutsTheLoopOffACrossedOutline) {
    Im::TileOutlinePool pool;
    // A square whose last corner is pulled across its first edge, making a
    // small loop below the top edge's crossing.
    Im::TileOutline crossed = OutlineOf({{0, 0}, {10, 0}, {10, 10}, {4, 10}, {6, -2}, {0, -2}});
    auto copy = Im::copy_tile_boundary(pool, crossed);
    const int32_t reference[4] = {0, 0, 10 * kPx, 10 * kPx};
    // The trim takes ownership of the outline it is given, so a copy goes in and the original
    // stays available for comparing counts.
    Im::TileOutlinePtr trimmed = Im::trim_self_intersections(pool, std::move(copy), reference);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_LT(trimmed->count, crossed.count);
    Im::TileOutlinePtr again = Im::copy_tile_boundary(pool, *trimmed);
    ASSERT_NE(again, nullptr);
    Im::TileOutlinePtr stable = Im::trim_self_intersections(pool, std::move(again), reference);
    ASSERT_NE(stable, nullptr);
    // Trimming an outline that has already been trimmed must change nothing.
    EXPECT_EQ(stable->points, trimmed->points);
}

TEST_F(TileOutlineTest, SubtractionCases) {
    Im::TileOutlinePool pool;
    const Im::TileOutline a = SquareOf(0, 0, 10, 10);
    // Areas are doubled, as above: the crossing case leaves 100 - 25 = 75 square pixels, listed as
    // 150. The inside case returns the whole outer square first and the hole as a second piece, so
    // its first area stays 200 rather than 192.
    struct Case {
        const char* name;
        Im::TileOutline b;
        size_t pieces;
        bool crossed;
        int32_t first_area;
    } cases[] = {
        {"apart", SquareOf(20, 20, 30, 30), 1, false, 200 * kPx},
        {"enclosing", SquareOf(-5, -5, 15, 15), 0, false, 0},
        {"inside", SquareOf(2, 2, 4, 4), 2, false, 200 * kPx},
        {"crossing", SquareOf(5, 5, 15, 15), 1, true, 150 * kPx},
    };
    for (Case& c : cases) {
        // Both outlines go in with direction 1, while the pieces are expected back with direction
        // 0.
        Im::orient_tile_boundary(c.b, 1);
        const std::vector<Im::TilePoint> order = c.b.points;
        Im::TileOutline a1 = a;
        Im::orient_tile_boundary(a1, 1);
        Im::TileOutlineList pieces;
        // Starts as the opposite of the expected value, so the check passes only if the call sets
        // it.
        bool crossed = !c.crossed;
        // Success with no pieces is a valid result, as when b covers a completely; only false
        // means failure.
        ASSERT_TRUE(Im::tile_subtract(pool, a1, c.b, pieces, crossed)) << c.name;
        EXPECT_EQ(crossed, c.crossed) << c.name;
        ASSERT_EQ(pieces.size(), c.pieces) << c.name;
        EXPECT_EQ(c.b.points, order) << c.name;
        for (const Im::TileOutlinePtr& p : pieces) {
            EXPECT_GT(p->count, 2) << c.name;
            EXPECT_EQ(Im::tile_boundary_direction(*p), 0) << c.name;
        }
        if (!pieces.empty()) EXPECT_EQ(Im::tile_boundary_area(*pieces[0]), c.first_area) << c.name;
    }
}

TEST_F(TileOutlineTest, CrossingSubtractionLeavesTheNotchedSquare) {
    Im::TileOutlinePool pool;
    Im::TileOutline a = SquareOf(0, 0, 10, 10), b = SquareOf(5, 5, 15, 15);
    Im::orient_tile_boundary(a, 1);
    Im::orient_tile_boundary(b, 1);
    Im::TileOutlineList pieces;
    bool crossed = false;
    ASSERT_TRUE(Im::tile_subtract(pool, a, b, pieces, crossed));
    ASSERT_EQ(pieces.size(), 1u);
    const Im::TileOutline& p = *pieces[0];
    // The corners left are (0, 0), (10, 0), (10, 5), (5, 5), (5, 10) and (0, 10).
    EXPECT_EQ(p.count, 6);
    EXPECT_TRUE(Im::pt_in_tile_boundary({2 * kPx, 2 * kPx}, p));
    EXPECT_TRUE(Im::pt_in_tile_boundary({8 * kPx, 2 * kPx}, p));
    EXPECT_FALSE(Im::pt_in_tile_boundary({8 * kPx, 8 * kPx}, p));
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.bottom, 10 * kPx);
}

TEST_F(TileOutlineTest, FailedAllocationsStopAndReport) {
    const Im::TileOutline a = SquareOf(0, 0, 10, 10);
    struct Case {
        const char* name;
        Im::TileOutline b;
        int allowed;
    } cases[] = {
        {"copy of the outline left whole", SquareOf(20, 20, 30, 30), 0},
        {"copy of the hole", SquareOf(2, 2, 4, 4), 1},
        {"traced piece", SquareOf(5, 5, 15, 15), 0},
    };
    for (Case& c : cases) {
        Im::TileOutlinePool pool;
        // The number is how many allocations succeed before the pool refuses. With 1, the outer
        // square is copied and the hole's copy fails, so the piece already made must be dropped
        // again.
        pool.refuse_after(c.allowed);
        Im::TileOutline a1 = a;
        Im::orient_tile_boundary(a1, 1);
        Im::orient_tile_boundary(c.b, 1);
        const std::vector<Im::TilePoint> order = c.b.points;
        Im::TileOutlineList pieces;
        bool crossed = true;
        // Cleared for each case, so that the count below shows exactly one alert per failure.
        alerts.shown.clear();
        EXPECT_FALSE(Im::tile_subtract(pool, a1, c.b, pieces, crossed)) << c.name;
        // Even the overlapping squares, which report a crossing on success, must report none on
        // failure.
        EXPECT_FALSE(crossed) << c.name;
        EXPECT_TRUE(pieces.empty()) << c.name;
        EXPECT_EQ(alerts.shown.size(), 1u) << c.name;
        EXPECT_EQ(c.b.points, order) << c.name;
    }

    // A piece of a crossed outline that cannot be had: nothing is returned.
    Im::TileOutlinePool pool;
    // Built without the pool, so that the first allocation refused is one made by the trim itself.
    Im::TileOutlinePtr crossed = std::make_unique<Im::TileOutline>(
        OutlineOf({{0, 0}, {10, 0}, {10, 10}, {4, 10}, {6, -2}, {0, -2}}));
    // The refusal stays in force for the rest of the test, covering widening, insetting and
    // copying as well.
    pool.refuse_after(0);
    const int32_t reference[4] = {0, 0, 10 * kPx, 10 * kPx};
    EXPECT_EQ(Im::trim_self_intersections(pool, std::move(crossed), reference), nullptr);
    // Nor from widening or insetting, whose results are allocated.
    Im::TileOutline square = SquareOf(0, 0, 10, 10);
    EXPECT_EQ(Im::widen_tile_boundary(pool, square, kPx), nullptr);
    EXPECT_EQ(Im::inset_tile_boundary(pool, square, kPx), nullptr);
    EXPECT_EQ(Im::copy_tile_boundary(pool, square), nullptr);
}

TEST_F(TileOutlineTest, UnusableOutlinesAreRefused) {
    Im::TileOutlinePool pool;
    const Im::TileOutline good = SquareOf(0, 0, 10, 10);
    Im::TileOutline short_points = good;
    // Removing the closing point leaves four points for a count of 4, one fewer than an outline
    // must hold.
    short_points.points.pop_back();
    Im::TileOutline negative = good;
    negative.count = -1;
    Im::TileOutline far = good;
    // One coordinate a single unit past the limit is enough to make the whole outline unusable.
    far.points[1].x = Im::kTileCoordinateLimit + 1;
    for (Im::TileOutline* bad : {&short_points, &negative, &far}) {
        Im::TileOutline o = *bad;
        EXPECT_FALSE(Im::tile_outline_usable(o));
        EXPECT_FALSE(Im::tile_boundary_bounds(o));
        EXPECT_FALSE(Im::reverse_tile_boundary(o));
        EXPECT_FALSE(Im::orient_tile_boundary(o, 1));
        EXPECT_FALSE(Im::pt_in_tile_boundary({5 * kPx, 5 * kPx}, o));
        // A refused outline reports the same area as an empty one, so 0 alone does not tell them
        // apart.
        EXPECT_EQ(Im::tile_boundary_area(o), 0);
        EXPECT_EQ(Im::copy_tile_boundary(pool, o), nullptr);
        EXPECT_EQ(Im::widen_tile_boundary(pool, o, kPx), nullptr);
        EXPECT_EQ(Im::inset_tile_boundary(pool, o, kPx), nullptr);
        Im::TileOutline g = good;
        Im::TileOutlineList pieces;
        bool crossed = true;
        // The unusable outline is tried on each side of the subtraction, and the good one must
        // come through both calls unchanged.
        EXPECT_FALSE(Im::tile_subtract(pool, g, o, pieces, crossed));
        EXPECT_FALSE(Im::tile_subtract(pool, o, g, pieces, crossed));
        EXPECT_FALSE(crossed);
        EXPECT_EQ(g.points, good.points);
    }
    // The maximum itself is allowed, as the last check shows; one more point, or a negative count,
    // gives null.
    EXPECT_EQ(pool.allocate(Im::kTileOutlineMaxPoints + 1), nullptr);
    EXPECT_EQ(pool.allocate(-1), nullptr);
    ASSERT_NE(pool.allocate(Im::kTileOutlineMaxPoints), nullptr);
}

} // namespace
} // namespace imaging_test
