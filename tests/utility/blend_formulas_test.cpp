// The shared per-channel blend formulas: the two multiply roundings, the neutral values of the
// two-sided rules, and the HSB recombinations.
#include "utility/blend_formulas.h"

#include <gtest/gtest.h>

namespace {

using namespace blend_formula;

TEST(BlendFormulas, MultiplyRoundingsDifferOnlyAsNamed) {
    EXPECT_EQ(multiply<ProductRounding::shift_by_256>(255, 255), 254);
    EXPECT_EQ(multiply<ProductRounding::nearest_255>(255, 255), 255);
    EXPECT_EQ(multiply<ProductRounding::nearest_255>(128, 255), 128);
    EXPECT_EQ(multiply<ProductRounding::shift_by_256>(128, 255), 127);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(multiply<ProductRounding::nearest_255>(v, 0), 0);
        EXPECT_EQ(multiply<ProductRounding::nearest_255>(v, 255), v);
    }
}

TEST(BlendFormulas, NeutralValuesLeaveTheOtherChannel) {
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(overlay(128, v), v);    // d = 128 gives s
        EXPECT_EQ(hard_light(v, 128), v); // s = 128 gives d
        EXPECT_EQ(soft_light(v, 128), v);
        EXPECT_EQ(screen(v, 0), v);
        EXPECT_EQ(screen(v, 255), 255);
        EXPECT_EQ(darken(v, 255), v);
        EXPECT_EQ(lighten(v, 0), v);
    }
}

TEST(BlendFormulas, EveryResultIsAChannelValue) {
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s)
            for (int r : {screen(d, s), overlay(d, s), hard_light(d, s), soft_light(d, s),
                          multiply<ProductRounding::shift_by_256>(d, s),
                          multiply<ProductRounding::nearest_255>(d, s)})
                ASSERT_TRUE(r >= 0 && r <= 255) << d << " " << s;
}

TEST(BlendFormulas, HsbRecombinationsTakeTheNamedBytesFromTheSource) {
    const uint32_t hd = 0x11223344u, hs = 0xAABBCCDDu;
    EXPECT_EQ(hsb_recombine<kHueBytes>(hd, hs), 0xAA223300u);
    EXPECT_EQ(hsb_recombine<kSaturationBytes>(hd, hs), 0x11BB3300u);
    EXPECT_EQ(hsb_recombine<kColorBytes>(hd, hs), 0xAABB3300u);
    EXPECT_EQ(hsb_recombine<kLuminosityBytes>(hd, hs), 0x1122CC00u);
}

} // namespace
