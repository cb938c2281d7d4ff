// The colour points of a control-point gradient: their stored form, which
// counts and blocks are refused, the colour at places along the points
// (straight and bent segments, the three blends, the ends) and the fractions
// the colour orders sample.
#include "content/types/gradient_points.h"

#include "utility/color_mix.h"
#include "utility/pixel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace gradient_points_test {
namespace {

using namespace Zantiq::Orvella::Content;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

GradientPointRow Row(std::vector<GradientPoint> points, GradientSegment segment) {
    GradientPointRow row;
    row.count = int16_t(points.size());
    for (size_t i = 0; i < points.size(); ++i) row.points[i] = points[i];
    for (size_t i = 0; i + 1 < points.size(); ++i) row.segments[i] = segment;
    return row;
}

constexpr GradientSegment kStraightRgb{kGradientSegmentLinear, kGradientBlendRgb, kGradientSegmentSpare};
constexpr GradientSegment kCurvedRgb{0, kGradientBlendRgb, kGradientSegmentSpare};

uint32_t Hls(short hue) {
    short hls[3] = {hue, 4095, 2048};
    return Utility::hsv2rgb2(hls);
}

short HueOf(uint32_t colour) {
    short hls[3];
    Utility::rgb2hsv2(colour, hls);
    return hls[0];
}

TEST(GradientPoints, TheStoredFormReadsBackByteForByteAndRefusesWhatTheTableCannotHold) {
    GradientPointRow row = Row({{1, 0, 0, 0x102030, 0x8000}, {0, 0, 0x6000, 0x405060, -3}, {0, 0, 0x10000, 0x708090, 7}},
                               {kGradientSegmentSelected, kGradientBlendHueDown, 0x8000});
    const std::vector<unsigned char> bytes = WriteGradientPoints(row);
    ASSERT_EQ(bytes.size(), GradientPointBytes(3));
    ASSERT_EQ(bytes.size(), 64u);
    GradientPointRow read;
    ASSERT_TRUE(ReadGradientPoints(bytes.data(), bytes.size(), 3, read));
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(read.points[1].location, 0x6000);
    EXPECT_EQ(read.points[1].slope, -3);
    EXPECT_EQ(read.segments[1].blend, kGradientBlendHueDown);
    EXPECT_EQ(WriteGradientPoints(read), bytes);

    // Counts outside 2 .. 24 and blocks shorter than the count asks for.
    std::vector<unsigned char> big(GradientPointBytes(25), 0);
    struct Case {
        const unsigned char* data;
        size_t size;
        int samples;
    } const refused[] = {
        {bytes.data(), bytes.size(), 1}, {bytes.data(), bytes.size(), 0}, {bytes.data(), bytes.size(), -1},
        {big.data(), big.size(), 25},    {bytes.data(), bytes.size() - 1, 3}, {bytes.data(), bytes.size(), 4},
        {nullptr, 0, 3},
    };
    for (const Case& c : refused) {
        GradientPointRow kept = read;
        EXPECT_FALSE(ReadGradientPoints(c.data, c.size, c.samples, kept)) << c.samples << " " << c.size;
        EXPECT_EQ(WriteGradientPoints(kept), bytes);
    }
    EXPECT_TRUE(ReadGradientPoints(big.data(), GradientPointBytes(24), 24, read));
}

TEST(GradientPoints, StraightSegmentsMixByPlaceAndThePointsGiveTheirOwnColours) {
    const GradientPointRow two = Row({{0, 0, 0, kBlack, 0}, {0, 0, 0x10000, kWhite, 0}}, kStraightRgb);
    EXPECT_EQ(SampleGradientPoints(two, 0), kBlack);
    EXPECT_EQ(SampleGradientPoints(two, -5), kBlack);
    EXPECT_EQ(SampleGradientPoints(two, 0x10000), kWhite);
    EXPECT_EQ(SampleGradientPoints(two, 0x8000), 0x7F7F7Fu);

    // An interior point and beyond the last; a stored colour's top byte stays.
    const GradientPointRow three =
        Row({{0, 0, 0x1000, 0x11223344, 0}, {0, 0, 0x8000, 0x00FF0000, 0}, {0, 0, 0xC000, 0x000000FF, 0}}, kStraightRgb);
    EXPECT_EQ(SampleGradientPoints(three, 0x0800), 0x11223344u);
    EXPECT_EQ(SampleGradientPoints(three, 0x8000), 0x00FF0000u);
    EXPECT_EQ(SampleGradientPoints(three, 0xC000), 0x000000FFu);
    EXPECT_EQ(SampleGradientPoints(three, 0x10000), 0x000000FFu);
    // A quarter of the second segment (span 0x4000): weight 16384.
    EXPECT_EQ(SampleGradientPoints(three, 0x9000),
              Utility::mix_colors(0x00FF0000, 0x000000FF, 16384));
}

// A walk through the points gives what a fresh search gives at every
// fraction, rising, falling back and rising again, over points in order,
// points sharing a location and points out of order.
TEST(GradientPoints, AWalkAlongTheFractionsGivesTheColoursOfAFreshSearch) {
    const GradientPointRow rows[] = {
        Row({{0, 0, 0, kBlack, 0}, {0, 0, 0x3000, 0xFF0000, 0}, {0, 0, 0x9000, 0x00FF00, 0}, {0, 0, 0x10000, kWhite, 0}},
            kStraightRgb),
        Row({{0, 0, 0x1000, kBlack, 0}, {0, 0, 0x6000, 0xFF0000, 0}, {0, 0, 0x6000, 0x0000FF, 0}, {0, 0, 0xE000, kWhite, 0}},
            kCurvedRgb),
        Row({{0, 0, 0x8000, kBlack, 0}, {0, 0, 0x2000, 0xFF0000, 0}, {0, 0, 0xC000, 0x00FF00, 0}, {0, 0, 0x4000, kWhite, 0}},
            kStraightRgb),
    };
    std::vector<int32_t> fractions;
    for (int32_t u = -64; u <= 0x10040; u += 97) fractions.push_back(u);
    for (int32_t u = 0x10000; u >= 0; u -= 1031) fractions.push_back(u);
    for (int32_t u = 0x5F00; u <= 0x6100; ++u) fractions.push_back(u);
    for (size_t r = 0; r < std::size(rows); ++r) {
        GradientPointWalk walk;
        for (int32_t u : fractions)
            ASSERT_EQ(SampleGradientPoints(rows[r], u, walk), SampleGradientPoints(rows[r], u)) << r << " at " << u;
    }
}

TEST(GradientPoints, CurvedSegmentsBendTheWeightByTheSlopes) {
    // Both slopes 0: the smooth step, 3t^2 - 2t^3 in the three truncated steps.
    const GradientPointRow flat = Row({{0, 0, 0, kBlack, 0}, {0, 0, 0x10000, kWhite, 0}}, kCurvedRgb);
    EXPECT_EQ(SampleGradientPoints(flat, 0x4000), Utility::mix_colors(kBlack, kWhite, 10240));
    EXPECT_EQ(SampleGradientPoints(flat, 0x8000), Utility::mix_colors(kBlack, kWhite, 32768));
    // Slopes of 1 at both ends make the curve a straight line again.
    const GradientPointRow unit = Row({{0, 0, 0, kBlack, 0x10000}, {0, 0, 0x10000, kWhite, 0x10000}}, kCurvedRgb);
    EXPECT_EQ(SampleGradientPoints(unit, 0x4000), Utility::mix_colors(kBlack, kWhite, 16384));
    // Steep negative slopes bend the weight below 0 near the start: held at
    // the first colour rather than wrapped to a weight near the end.
    const GradientPointRow steep =
        Row({{0, 0, 0, kBlack, -0x40000}, {0, 0, 0x10000, kWhite, -0x40000}}, kCurvedRgb);
    EXPECT_EQ(SampleGradientPoints(steep, 6554), kBlack);
    // Huge slopes neither overflow nor leave the two colours.
    const GradientPointRow huge =
        Row({{0, 0, 0, kBlack, INT32_MAX}, {0, 0, 0x10000, kWhite, INT32_MIN}}, kCurvedRgb);
    for (int32_t u : {1, 0x3000, 0x8000, 0xFFFF}) {
        const uint32_t c = SampleGradientPoints(huge, u);
        EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF) << u;
    }
}

TEST(GradientPoints, HueBlendsTurnUpOrDownAroundTheColourCircle) {
    const uint32_t from = Hls(4000), to = Hls(100);
    ASSERT_NEAR(HueOf(from), 4000, 8);
    ASSERT_NEAR(HueOf(to), 100, 8);
    const short a = HueOf(from), b = HueOf(to);
    struct Case {
        int16_t blend;
        int expectedHue; // halfway, worked out from the two stored hues
    } const cases[] = {
        {kGradientBlendHueUp, (a + (b + 4096 - a) / 2) & 4095}, // up through 4095: near 2
        {kGradientBlendHueDown, a + (b - a) / 2},               // the long way down: near 2050
    };
    for (const Case& c : cases) {
        const GradientPointRow row =
            Row({{0, 0, 0, from, 0}, {0, 0, 0x10000, to, 0}}, {kGradientSegmentLinear, c.blend, kGradientSegmentSpare});
        EXPECT_NEAR(HueOf(SampleGradientPoints(row, 0x8000)), c.expectedHue, 8) << c.blend;
        EXPECT_EQ(SampleGradientPoints(row, 0), from);
    }
    // A blend this program never writes mixes red, green and blue.
    const GradientPointRow odd =
        Row({{0, 0, 0, kBlack, 0}, {0, 0, 0x10000, kWhite, 0}}, {kGradientSegmentLinear, 9, kGradientSegmentSpare});
    EXPECT_EQ(SampleGradientPoints(odd, 0x8000), 0x7F7F7Fu);
}

TEST(GradientPoints, EachColourOrderSamplesItsFraction) {
    struct Case {
        int16_t order;
        int32_t u, sampled;
    } const cases[] = {
        {0, 0x4000, 0x4000},   {1, 0x4000, 0x8000},   {1, 0x8000, 0x10000}, {1, 0xC000, 0x8000},
        {1, 0x10000, 0},       {2, 0x7FFF, 0xFFFE},   {2, 0x8000, 0},       {2, 0x10000, 0x10000},
        {3, 0, 0xFFFF},        {3, 0x10000, -1},      {4, 0, 0xFFFF},       {4, 0x8000, -1},
        {5, 0x10000, -1},      {5, 0x8000, 0xFFFF},   {9, 0x1234, 0x1234},  {-1, 0x1234, 0x1234},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderedGradientFraction(c.order, c.u), c.sampled) << c.order << " " << c.u;
    // Reversal's -1 samples the start.
    const GradientPointRow two = Row({{0, 0, 0, 0x123456, 0}, {0, 0, 0x10000, kWhite, 0}}, kStraightRgb);
    EXPECT_EQ(SampleGradientPoints(two, OrderedGradientFraction(5, 0x10000)), 0x123456u);
}

} // namespace
} // namespace gradient_points_test
