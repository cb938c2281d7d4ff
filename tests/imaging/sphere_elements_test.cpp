// The Place Elements layout: how many elements each level count gives, that
// culling keeps children outside their parent, that the projection fills the
// rectangle's middle and sorts farthest first, the dab sizes and shading
// (elements of one depth included), and the big-endian bytes of the token.
#include "imaging/sphere_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sphere_elements_test {

namespace Im = Zantiq::Orvella::Imaging;

constexpr Rect kTarget{0, 0, 300, 400};

std::vector<Im::SphereElement> Layout(const Im::SphereElementSettings& s, int32_t seed = 1234) {
    std::vector<Im::SphereElement> out;
    EXPECT_EQ(Im::lay_out_sphere_elements(s, kTarget, seed, out), Im::SphereLayout::laid_out);
    return out;
}

TEST(SphereElementsTest, EachLevelCountGivesItsElements) {
    struct Case {
        int16_t points, levels, cull;
        size_t least, most;
    };
    const Case cases[] = {
        {12, 1, 1, 12, 12},   // one level: one element a point, nothing to cull
        {12, 2, 0, 144, 144}, // two levels without culling: n^2
        {6, 3, 0, 216, 216},  // three levels: n^3
        {3, 1, 0, 0, 0},      // fewer than four points: none
        {12, 2, 1, 1, 143},   // culled: some of the 144 lie inside the top sphere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points << " points " << c.levels << " levels cull " << c.cull);
        Im::SphereElementSettings s;
        s.points = c.points;
        s.levels = c.levels;
        s.cullInteriors = c.cull;
        s.iterations = 20;
        const std::vector<Im::SphereElement> e = Layout(s);
        EXPECT_GE(e.size(), c.least);
        EXPECT_LE(e.size(), c.most);
    }
}

// The view is a parallel projection: an element's pixel and depth give its
// scene point back (to a pixel's precision), so culling can be seen: with it
// no element of a child sphere lies inside the unit sphere, without it some do.
TEST(SphereElementsTest, CulledChildrenStayOutsideTheirParent) {
    const Rect big{0, 0, 30000, 30000};
    const double scale = 30000.0 / 10.0; // oversizing 10: 3000 pixels a unit
    const double ez[3] = {3 / std::sqrt(29.0), 4 / std::sqrt(29.0), 2 / std::sqrt(29.0)};
    const double ex[3] = {-0.8, 0.6, 0.0};
    const double ey[3] = {ez[1] * ex[2] - ez[2] * ex[1], ez[2] * ex[0] - ez[0] * ex[2], ez[0] * ex[1] - ez[1] * ex[0]};
    const auto radiusOf = [&](const Im::SphereElement& e) {
        const double a = (e.x - 15000) / scale, b = -(e.y - 15000) / scale, c = -double(e.depth);
        double r2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double v = a * ex[i] + b * ey[i] + c * ez[i];
            r2 += v * v;
        }
        return std::sqrt(r2);
    };
    Im::SphereElementSettings s;
    s.points = 20;
    s.levels = 2;
    s.iterations = 50;
    s.oversizing = 10.0f;
    s.radiusFraction = 1.5f;
    for (int16_t cull : {int16_t(1), int16_t(0)}) {
        s.cullInteriors = cull;
        std::vector<Im::SphereElement> e;
        ASSERT_EQ(Im::lay_out_sphere_elements(s, big, 77, e), Im::SphereLayout::laid_out);
        double least = 10;
        for (const Im::SphereElement& one : e) least = std::min(least, radiusOf(one));
        if (cull) {
            EXPECT_LT(e.size(), 400u);
            EXPECT_GT(least, 1.0 - 1e-3) << "every element outside the top sphere";
        } else {
            EXPECT_EQ(e.size(), 400u);
            EXPECT_LT(least, 0.9) << "children reach inside";
        }
    }
}

// The relaxation spreads the points: after it the nearest two of 30 points
// are farther apart than before.
TEST(SphereElementsTest, RelaxationPushesThePointsApart) {
    const auto nearestPair = [](const std::vector<Im::SphereElement>& e) {
        double best = 10;
        for (size_t i = 0; i < e.size(); ++i)
            for (size_t j = i + 1; j < e.size(); ++j) {
                const double dx = e[i].ux - e[j].ux, dy = e[i].uy - e[j].uy, dz = e[i].uz - e[j].uz;
                best = std::min(best, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        return best;
    };
    Im::SphereElementSettings s;
    s.points = 30;
    s.levels = 1;
    s.iterations = 0;
    const double before = nearestPair(Layout(s));
    s.iterations = 200;
    const double after = nearestPair(Layout(s));
    EXPECT_GT(after, before * 1.5);
    EXPECT_GT(after, 0.4) << "30 even points on a unit sphere lie about 0.65 apart";
}

// The unit sphere spans 2 / oversizing of the rectangle about its middle,
// farthest elements first; the same seed lays out the same elements.
TEST(SphereElementsTest, TheProjectionFillsTheMiddleFarthestFirst) {
    Im::SphereElementSettings s;
    s.points = 60;
    s.levels = 1;
    s.oversizing = 2.0f;
    const std::vector<Im::SphereElement> e = Layout(s);
    ASSERT_EQ(e.size(), 60u);
    int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (size_t i = 0; i < e.size(); ++i) {
        minX = std::min<int>(minX, e[i].x);
        maxX = std::max<int>(maxX, e[i].x);
        minY = std::min<int>(minY, e[i].y);
        maxY = std::max<int>(maxY, e[i].y);
        if (i > 0) EXPECT_GE(e[i - 1].depth, e[i].depth) << i;
        // A point of the unit sphere seen from (3, 4, 2) is at most 1 from the
        // origin's depth 0.
        EXPECT_LE(std::fabs(e[i].depth), 1.0f + 1e-5f);
    }
    // The rectangle is 400 wide: the sphere's unit is 200 pixels across x and
    // 150 down y, about the middle (200, 150).
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 400);
    EXPECT_GT(maxX - minX, 300);
    EXPECT_GE(minY, 0);
    EXPECT_LE(maxY, 300);
    EXPECT_GT(maxY - minY, 220);
    EXPECT_EQ(Layout(s), e) << "the same seed, the same layout";
    EXPECT_NE(Layout(s, 99), e) << "another seed, other points";
}

// A layout stopped after its first pass leaves no element.
TEST(SphereElementsTest, AStoppedLayoutLeavesNothing) {
    Im::SphereElementSettings s;
    s.points = 10;
    s.levels = 1;
    std::vector<Im::SphereElement> out{Im::SphereElement{}};
    EXPECT_EQ(Im::lay_out_sphere_elements(s, kTarget, 5, out, [](float) { return true; }),
              Im::SphereLayout::cancelled);
    EXPECT_TRUE(out.empty());
}

TEST(SphereElementsTest, DabsAreSizedByDepthAndLitFromAbove) {
    std::vector<Im::SphereElement> e(3);
    e[0].depth = 2.0f;
    e[1].depth = 1.0f;
    e[2].depth = -2.0f;
    const Im::SphereDepths d = Im::sphere_element_depths(e);
    EXPECT_EQ(d.nearest, -2.0f);
    EXPECT_EQ(d.range, 4.0f);
    EXPECT_EQ(Im::sphere_element_pressure(e[0], d), 0) << "the farthest";
    EXPECT_EQ(Im::sphere_element_pressure(e[1], d), 16384);
    EXPECT_EQ(Im::sphere_element_pressure(e[2], d), 65536) << "the nearest";

    struct Light {
        float uz, ambient;
        int32_t opacity;
    };
    for (const Light& l : {Light{1.0f, 0.7f, 65536}, Light{0.5f, 0.5f, 49152}, Light{-0.8f, 0.7f, 45875},
                           Light{0.0f, 0.25f, 16384}}) {
        Im::SphereElement lit;
        lit.uz = l.uz;
        EXPECT_EQ(Im::sphere_element_opacity(lit, l.ambient), l.opacity) << l.uz << " " << l.ambient;
    }
}

// Elements all at one depth (a single one, or a token's copies) have no
// spread to divide by: each is full size.
TEST(SphereElementsTest, ElementsOfOneDepthAreFullSize) {
    for (size_t count : {size_t(1), size_t(4)}) {
        std::vector<Im::SphereElement> e(count);
        for (Im::SphereElement& one : e) one.depth = 0.75f;
        const Im::SphereDepths d = Im::sphere_element_depths(e);
        EXPECT_EQ(d.range, 0.0f);
        for (const Im::SphereElement& one : e) EXPECT_EQ(Im::sphere_element_pressure(one, d), 65536) << count;
    }
}

TEST(SphereElementsTest, BytesAreBigEndianAndReadBack) {
    Im::SphereElement e;
    e.y = 0x0102;
    e.x = -2;
    e.depth = 1.0f;
    e.ux = -0.5f;
    e.uy = 0.0f;
    e.uz = 0.25f;
    const std::string bytes = Im::sphere_element_bytes({e, e});
    ASSERT_EQ(bytes.size(), 40u);
    const std::string first(bytes, 0, 20);
    EXPECT_EQ(first, std::string("\x01\x02\xFF\xFE\x3F\x80\x00\x00\xBF\x00\x00\x00\x00\x00\x00\x00\x3E\x80\x00\x00", 20));
    EXPECT_EQ(Im::sphere_elements_from_bytes(bytes), (std::vector<Im::SphereElement>{e, e}));
    EXPECT_EQ(Im::sphere_elements_from_bytes(bytes + "xyz").size(), 2u) << "a remainder is no element";
    EXPECT_TRUE(Im::sphere_elements_from_bytes("").empty());
}

TEST(SphereElementsTest, ElementsFromOutsideAreChecked) {
    struct Case {
        float depth, ux, uy, uz;
        bool valid;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {0.5f, 0.6f, 0.0f, -0.8f, true},      {1e6f, 1.0f, 1.0f, 1.0f, true},   {nan, 0, 0, 0, false},
        {2e6f, 0, 0, 0, false},               {0, 1.01f, 0, 0, false},           {0, 0, -1.5f, 0, false},
        {0, 0, 0, INFINITY, false},           {0, 0, nan, 0, false},
    };
    for (const Case& c : cases) {
        Im::SphereElement e;
        e.depth = c.depth;
        e.ux = c.ux;
        e.uy = c.uy;
        e.uz = c.uz;
        EXPECT_EQ(Im::sphere_element_valid(e), c.valid) << c.depth << " " << c.ux << " " << c.uy << " " << c.uz;
    }
}

TEST(SphereElementsTest, SettingsOutsideTheirRangesLayNothingOut) {
    Im::SphereElementSettings s;
    EXPECT_TRUE(Im::sphere_layout_settings_valid(s));
    Im::SphereElementSettings zero = s;
    zero.oversizing = 0.0f; // no pixels per unit to divide by
    Im::SphereElementSettings levels = s;
    levels.levels = 4;
    Im::SphereElementSettings ambient = s;
    ambient.ambient = 2.5f;
    for (const Im::SphereElementSettings& bad : {zero, levels, ambient}) {
        EXPECT_FALSE(Im::sphere_layout_settings_valid(bad));
        std::vector<Im::SphereElement> out;
        EXPECT_EQ(Im::lay_out_sphere_elements(bad, kTarget, 1, out), Im::SphereLayout::laid_out);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace sphere_elements_test
