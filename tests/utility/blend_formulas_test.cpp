// The shared per-channel blend formulas: the two multiply roundings, the neutral values of the
// two-sided rules, the HSB recombinations, and difference, z-buffer depth, reverse out and the
// grain weight checked against the forms the compositing paths and dab kernels each wrote
// before they shared them.
#include "utility/blend_formulas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zantiq::Orvella::Utility::blend_formula;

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

// The scan-line kernels' difference: the source channel scaled by a weight of 0x10000 = 1.0.
int OldKernelDifference(int cd, int cs, int w) {
    int v = (cs * w + 0x8000) >> 16;
    int diff = v > cd ? v - cd : cd - v;
    return diff & 0xFF;
}

// The layer methods' difference: the source channel scaled by a weight of 0xFFFF = 1.0.
int OldLayerDifference(uint32_t dc, uint32_t sc, uint32_t w) {
    int v = int((sc * w + 32767u) / 65535u);
    int d = int(dc);
    return v > d ? v - d : d - v;
}

TEST(BlendFormulas, DifferenceMatchesBothPathsFormerForms) {
    // Every channel pair at weights spread over the range, with the ends and their
    // neighbours, in both scalings.
    std::vector<int> weights;
    for (int w = 0; w <= 0x10000; w += 251) weights.push_back(w);
    for (int w : {1, 2, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF, 0x10000}) weights.push_back(w);
    for (int w : weights)
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s) {
                ASSERT_EQ(int(difference(d, scale_channel<WeightScaling::shift_by_65536>(s, w)) & 0xFF),
                          OldKernelDifference(d, s, w))
                    << d << " " << s << " " << w;
                if (w <= 0xFFFF) {
                    ASSERT_EQ(int(difference(d, scale_channel<WeightScaling::nearest_65535>(s, w))),
                              OldLayerDifference(uint32_t(d), uint32_t(s), uint32_t(w)))
                        << d << " " << s << " " << w;
                }
            }
}

TEST(BlendFormulas, DepthAndReverseOutMatchTheirFormerForms) {
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; b += 5)
            {
                ASSERT_EQ(zbuffer_depth(r, g, b), 30 * r + 59 * g + 11 * b);
                ASSERT_EQ(zbuffer_depth(uint32_t(r), uint32_t(g), uint32_t(b)), uint32_t(30 * r + 59 * g + 11 * b));
            }
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(reverse_out(v), 255 - v);
        EXPECT_EQ(reverse_out(uint32_t(v)), 255u - uint32_t(v));
    }
    for (uint32_t word : {0u, 0xFFFFFFFFu, 0x12345678u, 0xFF00FF00u})
        EXPECT_EQ(reverse_out_word(word), ~word);
}

TEST(BlendFormulas, GrainWeightMatchesTheKernelsFormerForms) {
    for (uint32_t grain = 0; grain <= 0x10000; ++grain)
        for (uint32_t paper = 0; paper < 256; paper += (grain % 7 == 0 ? 1 : 17)) {
            const uint32_t loss = (grain * (255u - paper)) >> 16;
            ASSERT_EQ(grain_loss(grain, paper), loss) << grain << " " << paper;
            ASSERT_EQ(grain_weight(grain, paper), 255u - loss) << grain << " " << paper;
        }
    EXPECT_EQ(grain_weight(0x10000, 0), 0u);   // full grain on a pit of the paper
    EXPECT_EQ(grain_weight(0x10000, 255), 255u); // on a peak
    EXPECT_EQ(grain_weight(0, 0), 255u);       // no grain
}

} // namespace
