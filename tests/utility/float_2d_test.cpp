// The float vector's closeness and normalisation, the float colour's pixel
// conversions and the float rectangle's growth, overlap, emptiness and 16-bit
// conversions.
#include "utility/float_2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Utility = Zantiq::Orvella::Utility;

namespace float_2d_cases {

TEST(Float2D, ClosenessIsPerAxisWithinTheTolerance) {
    const Utility::Vector2D origin{0.0f, 0.0f};
    EXPECT_TRUE(origin.IsCloseTo(Utility::Vector2D{1e-5f, -1e-5f})) << "the tolerance itself is close";
    // The next float above the tolerance must already fail, which together with the check before
    // it fixes the comparison as inclusive.
    EXPECT_FALSE(origin.IsCloseTo(Utility::Vector2D{std::nextafter(1e-5f, 1.0f), 0.0f}));
    EXPECT_FALSE(origin.IsCloseTo(Utility::Vector2D{0.0f, std::nextafter(-1e-5f, -1.0f)}));
    EXPECT_TRUE(origin.IsCloseTo(Utility::Vector2D{0.9e-5f, 0.9e-5f})) << "a diagonal past 1e-5 in length is close";
}

TEST(Float2D, NormalizeGivesUnitLengthAndLeavesTheZeroVector) {
    Utility::Vector2D v{3.0f, -4.0f};
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);
    // Dividing by a zero length would produce NaN, so the zero vector has to come back unchanged.
    Utility::Vector2D zero;
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(Float2D, ColoursConvertToAndFromPixelWords) {
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Each byte is divided by 255,
    // so 0x10 becomes 16 / 255.
    const Utility::TColorRGB c(0xFF102030u);
    EXPECT_FLOAT_EQ(c.red, 16.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.green, 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.blue, 48.0f / 255.0f);
    EXPECT_EQ(c.ConvertToPixel(), 0x00102030u) << "the mask byte is dropped both ways";

    struct Case {
        Utility::TColorRGB colour;
        uint32_t pixel;
    };
    // Channels are clamped to 0..1, multiplied by 255 and truncated: 0.999 * 255 = 254.7 gives
    // 0xFE. NaN must end as 0.
    const Case cases[] = {
        {{1.2f, -0.3f, 0.5f}, 0x00FF007Fu}, // clamped, clamped, 127.5 truncated
        {{0.999f, 0.0f, 1.0f}, 0x00FE00FFu},
        {{NAN, 0.0f, 0.0f}, 0x00000000u},
    };
    for (const Case& k : cases) EXPECT_EQ(k.colour.ConvertToPixel(), k.pixel);
}

TEST(Float2D, ExtentsGrowOverlapAndConvert) {
    // A default rectangle is empty, and its first point must set all four edges. If the initial
    // edges took part as a real area, the box would stretch beyond that point.
    Utility::TExtents2D grown;
    EXPECT_TRUE(grown.IsEmpty());
    grown.EnLarge(Utility::Vector2D{3.0f, 4.0f});
    EXPECT_FALSE(grown.IsEmpty());
    EXPECT_EQ(grown.left, 3.0f);
    EXPECT_EQ(grown.right, 3.0f);
    EXPECT_EQ(grown.top, 4.0f);
    EXPECT_EQ(grown.bottom, 4.0f);

    const Utility::TExtents2D box(0, 0, 10, 10);
    EXPECT_TRUE(box.Overlap(Utility::TExtents2D(10, 10, 20, 20))) << "touching corners overlap";
    // A gap of half a unit on the horizontal axis is enough to separate the boxes, although their
    // vertical ranges coincide.
    EXPECT_FALSE(box.Overlap(Utility::TExtents2D(10.5f, 0, 20, 10)));
    EXPECT_TRUE(Utility::TExtents2D(5, 0, 4, 100).IsEmpty());
    EXPECT_FALSE(Utility::TExtents2D(0, 10, 5, 0).IsEmpty()) << "only the horizontal pair decides";

    Rect r{};
    // Edges truncate toward zero, so -0.5 becomes 0 and -3.7 becomes -3; flooring would give -1
    // and -4.
    Utility::TExtents2D(-0.5f, 10.9f, 99.99f, -3.7f).GetRect(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 99);
    EXPECT_EQ(r.bottom, -3);
    Utility::TExtents2D(1e9f, -1e9f, 0, 0).GetRect(r);
    EXPECT_EQ(r.left, 32767) << "beyond 16 bits an edge stops at the limit";
    EXPECT_EQ(r.top, -32768);

    // This Rect lists top before left, while TExtents2D takes left first. Four distinct values
    // expose any swapped edge.
    const Rect classic{10, 20, 30, 40}; // top, left, bottom, right
    Utility::TExtents2D from;
    from.FromRect(classic);
    EXPECT_EQ(from.left, 20.0f);
    EXPECT_EQ(from.top, 10.0f);
    Utility::Vector2D centre;
    // The centre is the mean of opposite edges: (20 + 40) / 2 = 30 across and (10 + 30) / 2 = 20
    // down.
    from.GetCenter(centre);
    EXPECT_EQ(centre.x, 30.0f);
    EXPECT_EQ(centre.y, 20.0f);
}

} // namespace float_2d_cases
