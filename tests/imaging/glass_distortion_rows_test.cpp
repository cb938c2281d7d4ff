// Glass Distortion's arithmetic: the map's heights, the normaliser's row
// measure, the scale held to 32 bits, the displacement of each map kind, the
// softening radii and the running-window filter at its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/glass_distortion_rows.h"

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// The two ends of int32_t, the values at which the tests below expect an oversized scale or
// displacement to be held.
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();

TEST(GlassDistortionRows, HeightsOfTheSources) {
    // The flag works in opposite senses per source: for grain, false gives 255 - 40 = 215 and true
    // keeps 40, while for luminance and difference it is true that turns the height over.
    EXPECT_EQ(Im::glass_grain_height(40, false), 215);
    EXPECT_EQ(Im::glass_grain_height(40, true), 40);
    // (30 R + 59 G + 11 B) / 100, truncated.
    EXPECT_EQ(Im::glass_luminance_height(0x00FF0000u, false), 76);
    EXPECT_EQ(Im::glass_luminance_height(0xFF00AA00u, false), 100);
    // Equal channels of 100 give a luminance of 100, turned over to 255 - 100 = 155.
    EXPECT_EQ(Im::glass_luminance_height(0x00646464u, true), 155);
    // The mean of the channels' differences, the mask byte ignored.
    EXPECT_EQ(Im::glass_difference_height(0x00102030u, 0xFF302010u, false),
              21); // (32 + 0 + 32) / 3
    EXPECT_EQ(Im::glass_difference_height(0x00FFFFFFu, 0x00000000u, true), 0);
}

// The expected scale is amount squared over the normaliser in 16.16 fixed point, with 0.5 added
// and the fraction cut off. A normaliser of 0 or NaN counts as none, an infinite one gives 0, and
// a quotient too large for int32_t is held at the end matching its sign. Cutting goes towards
// zero, so -65536 + 0.5 becomes -65535.
TEST(GlassDistortionRows, TheScaleIsHeldTo32BitsHoweverSmallTheNormaliser) {
    const struct {
        double amount, normaliser;
        int32_t scale;
    } cases[] = {
        {1.0, 0.0, 65536},                              // no normaliser: amount squared
        {0.5, 0.0, 16384},          {2.0, 2.0, 131072}, // 4 / 2
        {3.0, 7.0, 84261},                              // 9 / 7 x 65536 = 84260.57, rounded
        {1.0, std::nan(""), 65536}, {1.0, std::numeric_limits<double>::infinity(), 0},
        {16.0, 1e-7, kMost},                               // a tiny normaliser from a script line
        {16.0, 1e-45, kMost},       {16.0, -1e-7, kLeast}, // and a negative one
        {2.0, -4.0, -65536 + 1},                           // -65536 + 0.5, its integer part
    };
    for (const auto& c : cases)
        EXPECT_EQ(Im::glass_scale(c.amount, c.normaliser), c.scale)
            << c.amount << " / " << c.normaliser;
}

TEST(GlassDistortionRows, RowMeasuresByMap) {
    const std::vector<int16_t> prev = {10, 10, 10, 10};
    // One entry more than the width of 4, because the slope at x takes cur[x] - cur[x + 1]; the
    // last is 10 - 0. The other slope component is prev[x] - cur[x].
    const std::vector<int16_t> cur = {10, 13, 14, 10, 0};
    // Slopes: (-3, 0), (-1, -3), (4, -4), (10, 0).
    const double slope = 3 + std::sqrt(10.0) + std::sqrt(32.0) + 10;
    EXPECT_DOUBLE_EQ(Im::glass_row_measure(Im::GlassMap::kRefraction, cur.data(), prev.data(), 4),
                     slope);
    // A vector map is measured by its plain heights: 10 + 13 + 14 + 10 = 47, the extra entry left
    // out.
    EXPECT_DOUBLE_EQ(Im::glass_row_measure(Im::GlassMap::kVector, cur.data(), prev.data(), 4), 47);
    // An angle map's measure divides each height by 64 and drops the rest, so 63 counts 0, 200
    // counts 3 and 16320 counts 255.
    const std::vector<int16_t> soft = {63, 64, 200, 16320, 0};
    EXPECT_DOUBLE_EQ(Im::glass_row_measure(Im::GlassMap::kAngle, soft.data(), prev.data(), 4),
                     0 + 1 + 3 + 255);
    // A constant map has no slope.
    const std::vector<int16_t> flat(5, 77);
    EXPECT_EQ(Im::glass_row_measure(Im::GlassMap::kRefraction, flat.data(), flat.data(), 4), 0);
}

TEST(GlassDistortionRows, TheDirectionsSteering) {
    // The sine and cosine are 16.16 values, but the table entries are 100 times as large (6553600
    // = 100 x 65536) and are indexed in 256ths of a turn.
    const Im::GlassSteering none = Im::glass_steering(0);
    EXPECT_EQ(none.sine, 0);
    EXPECT_EQ(none.cosine, 65536);
    EXPECT_EQ(none.angleUnit, 0);
    EXPECT_EQ(none.cosines[0], 6553600);
    EXPECT_NEAR(none.sines[64], 6553600, 100);     // a quarter turn
    EXPECT_NEAR(none.cosines[128], -6553600, 100); // half a turn
    EXPECT_EQ(Im::glass_steering(Im::kGlassFullTurn / 4).angleUnit, 64);
    EXPECT_EQ(Im::glass_steering(Im::kGlassFullTurn).angleUnit, 0); // a whole turn is none
    // The unit is cut, not rounded: just short of a full turn stays at 255 instead of wrapping to
    // 0.
    EXPECT_EQ(Im::glass_steering(Im::kGlassFullTurn - 1).angleUnit, 255);
}

TEST(GlassDistortionRows, DisplacementsOfEachMap) {
    const std::vector<int16_t> prev = {0, 10};
    // Again one entry past the width, for the right-hand neighbour. With scale 100, refraction
    // gives dx = (4 - 1) x 100 and (1 - 0) x 100, and dy = (0 - 4) x 100 and (10 - 1) x 100.
    const std::vector<int16_t> cur = {4, 1, 0};
    std::vector<int32_t> dx(2), dy(2);
    const Im::GlassSteering along = Im::glass_steering(0);
    Im::glass_displacements(Im::GlassMap::kRefraction, along, 100, cur.data(), prev.data(), 2,
                            false, dx.data(), dy.data());
    EXPECT_EQ(dx, (std::vector<int32_t>{300, 100}));
    EXPECT_EQ(dy, (std::vector<int32_t>{-400, 900}));
    // A vector map moves each pixel along the direction by height times scale; at direction 0 all
    // of it falls on dx.
    Im::glass_displacements(Im::GlassMap::kVector, along, 100, cur.data(), prev.data(), 2, false,
                            dx.data(), dy.data());
    EXPECT_EQ(dx, (std::vector<int32_t>{400, 100}));
    EXPECT_EQ(dy, (std::vector<int32_t>{0, 0}));
    // An angle map: heights 64 and 0 turn a quarter and none from the direction.
    const std::vector<int16_t> angles = {64, 0, 0};
    // Here the height picks only the angle. The length is the tables' 100 times the scale, and a
    // scale of 65536 is 1.0, so the entries come through unchanged.
    Im::glass_displacements(Im::GlassMap::kAngle, along, 65536, angles.data(), prev.data(), 2,
                            false, dx.data(), dy.data());
    EXPECT_NEAR(dx[0], 0, 100);
    EXPECT_NEAR(dy[0], 6553600, 100);
    EXPECT_EQ(dx[1], 6553600);
    EXPECT_EQ(dy[1], 0);
    // A softened map's heights are 64 times as large: the same angles.
    const std::vector<int16_t> softAngles = {64 * 64, 63, 0};
    // Exact equality is right here, because 64 x 64 and 63 reduce to 64 and 0, the same table
    // indices as the unsoftened heights.
    std::vector<int32_t> sx(2), sy(2);
    Im::glass_displacements(Im::GlassMap::kAngle, along, 65536, softAngles.data(), prev.data(), 2,
                            true, sx.data(), sy.data());
    EXPECT_EQ(sx, dx);
    EXPECT_EQ(sy, dy);
}

TEST(GlassDistortionRows, DisplacementsPastThe32BitRangeAreHeld) {
    const std::vector<int16_t> prev = {0, 255};
    const std::vector<int16_t> cur = {255, 0, 255};
    std::vector<int32_t> dx(2), dy(2);
    for (const auto map :
         {Im::GlassMap::kRefraction, Im::GlassMap::kVector, Im::GlassMap::kAngle}) {
        Im::glass_displacements(map, Im::glass_steering(Im::kGlassFullTurn / 2), kMost, cur.data(),
                                prev.data(), 2, false, dx.data(), dy.data());
        for (int i = 0; i < 2; ++i) {
            // The comparison with kLeast must come before std::abs, whose result for that value
            // does not fit. A product that wrapped would fail all three conditions: 255 x kMost
            // wraps to 2147483393, neither an end nor below 2^24.
            EXPECT_TRUE(dx[size_t(i)] == kMost || dx[size_t(i)] == kLeast ||
                        std::abs(dx[size_t(i)]) < (1 << 24))
                << int(map) << " " << dx[size_t(i)];
        }
    }
    // At direction 0 the signs are known, so the exact end can be checked: differences of 255 and
    // -255 go to opposite ends.
    Im::glass_displacements(Im::GlassMap::kRefraction, Im::glass_steering(0), kMost, cur.data(),
                            prev.data(), 2, false, dx.data(), dy.data());
    EXPECT_EQ(dx, (std::vector<int32_t>{kMost, kLeast}));
    EXPECT_EQ(dy, (std::vector<int32_t>{kLeast, kMost}));
}

TEST(GlassDistortionRows, SofteningRadii) {
    const struct {
        double softness;
        int r, r1, r2;
    } cases[] = {{0, 0, 0, 0}, {0.9, 0, 0, 0}, {1, 1, 1, 0},    {2.5, 2, 2, 0},
                 {3, 3, 2, 2}, {10, 10, 7, 7}, {50, 50, 35, 35}};
    // Softness arrives in 16.16 and r is its whole part. Below 3 a single box of radius r does the
    // work and r2 is 0; from 3 on two equal boxes of roughly 0.7 r are used, so 10 gives 7 and 7.
    for (const auto& c : cases) {
        const Im::GlassSoftenRadii radii = Im::glass_soften_radii(int32_t(c.softness * 65536));
        EXPECT_EQ(radii.r, c.r) << c.softness;
        EXPECT_EQ(radii.r1, c.r1) << c.softness;
        EXPECT_EQ(radii.r2, c.r2) << c.softness;
    }
}

// A stored map of a whole picture, every value `fill`.
struct MapPlane {
    int width, height;
    std::vector<int32_t> values;
    MapPlane(int w, int h, int32_t fill) : width(w), height(h), values(size_t(w * h), fill) {}
    // The plane points into values without owning them, so the MapPlane must outlive its use. The
    // bounds run left, top, right, bottom, and the last member is the row stride.
    Im::GlassMapPlane plane() { return {values.data(), {0, 0, width, height}, width}; }
    int32_t& at(int x, int y) { return values[size_t(y * width + x)]; }
};

TEST(GlassDistortionRows, SofteningSpreadsAPeakIntoABoxAndKeepsAFlatMap) {
    // The peak of 1600 becomes 320 over five columns, then 64 over five rows, so the divisions
    // leave no remainder.
    MapPlane map(20, 20, 0);
    map.at(10, 10) = 25 * 64;
    // Softness 2.5: one box filter of radius 2 across, then down.
    Im::soften_glass_map(map.plane(), {4, 4, 16, 16}, Im::glass_soften_radii(int32_t(2.5 * 65536)),
                         false, nullptr);
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            EXPECT_EQ(map.at(x, y), std::abs(x - 10) <= 2 && std::abs(y - 10) <= 2 ? 64 : 0)
                << x << "," << y;
    MapPlane flat(30, 30, 6400);
    // Two boxes of radius 7 reach past the picture's edge from this rectangle; a flat map must
    // still come out exactly flat, with no rounding drift.
    Im::soften_glass_map(flat.plane(), {5, 5, 25, 25}, Im::glass_soften_radii(10 * 65536), false,
                         nullptr);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x)
            ASSERT_EQ(flat.at(x, y), 6400) << x << "," << y;
    // Below a softness of 1 the windows are of one value.
    MapPlane peak(9, 9, 0);
    peak.at(4, 4) = 999;
    const std::vector<int32_t> before = peak.values;
    Im::soften_glass_map(peak.plane(), {0, 0, 9, 9}, Im::glass_soften_radii(int32_t(0.9 * 65536)),
                         false, nullptr);
    EXPECT_EQ(peak.values, before);
}

TEST(GlassDistortionRows, SofteningRepeatsTheRectanglesBottomAndRightButReadsAboveAndLeft) {
    // 100 inside the rectangle, 1000 around it within the picture.
    MapPlane map(24, 24, 1000);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            map.at(x, y) = 100;
    Im::soften_glass_map(map.plane(), {8, 8, 16, 16}, Im::glass_soften_radii(1 * 65536), false,
                         nullptr);
    // Radius 1: the last row and column see only themselves beyond the edge.
    EXPECT_EQ(map.at(15, 15), 100);
    // The window's third row would be row 16, which holds 1000; row 15 is repeated instead,
    // keeping the mean at 100.
    EXPECT_EQ(map.at(12, 15), 100);
    // The first row and column read the picture above and left of the rectangle.
    EXPECT_EQ(map.at(12, 8), (1000 + 100 + 100) / 3);
    EXPECT_EQ(map.at(8, 12), (1000 + 100 + 100) / 3);
    // The corner is raised by both passes: 400 after the one across, then (1000 + 400 + 400) / 3 =
    // 600 after the one down.
    EXPECT_GT(map.at(8, 8), 400);
    // Nothing right of or below the rectangle is written.
    EXPECT_EQ(map.at(16, 12), 1000);
    EXPECT_EQ(map.at(12, 16), 1000);
}

TEST(GlassDistortionRows, AWrappingWholePictureSoftensAcrossItsEdges) {
    // All rows are alike, so the pass down changes nothing and the results show the pass across
    // alone.
    MapPlane wrapped(10, 6, 0), held(10, 6, 0);
    for (int y = 0; y < 6; ++y)
        wrapped.at(0, y) = held.at(0, y) = 300;
    const Im::GlassSoftenRadii radii = Im::glass_soften_radii(1 * 65536);
    Im::soften_glass_map(wrapped.plane(), {0, 0, 10, 6}, radii, true, nullptr);
    Im::soften_glass_map(held.plane(), {0, 0, 10, 6}, radii, false, nullptr);
    EXPECT_EQ(wrapped.at(9, 3), 100) << "the left column reaches round to the right";
    EXPECT_EQ(wrapped.at(0, 3), 100);
    // Without wrapping, column 9 sees only zeros, while column 0 averages 300, its repeat 300 and
    // 0 to 200.
    EXPECT_EQ(held.at(9, 3), 0);
    EXPECT_EQ(held.at(0, 3), 200) << "the edge repeats";
}

TEST(GlassDistortionRows, ACancelStopsTheFilteringAtItsLine) {
    MapPlane map(8, 8, 0);
    // Both rows carry the same peak, so row 1 would also show 30 beside it if filtering went on.
    map.at(3, 0) = map.at(3, 1) = 90;
    int lines = 0;
    Im::soften_glass_map(map.plane(), {0, 0, 8, 8}, Im::glass_soften_radii(1 * 65536), false,
                         [&lines] { return ++lines == 1; });
    EXPECT_EQ(lines, 1);
    // 90 / 3 = 30 also shows that the pass down never ran, since it would have mixed in the zero
    // below. The callback is asked after a line is done, and not again once it returns true.
    EXPECT_EQ(map.at(2, 0), 30) << "the first line is filtered";
    EXPECT_EQ(map.at(2, 1), 0) << "the second is not";
}

} // namespace
} // namespace imaging_test
