#include "resample/shear.h"
#include "utility/color_mix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr unsigned int kClear = 0xFF000000u;

std::vector<unsigned int> Shear(const std::vector<unsigned int>& src, int dst_count, double offset,
                                bool wet = false) {
    std::vector<unsigned int> dst(size_t(dst_count), 0x12345678u);
    skew(src.data(), short(src.size()), short(dst_count), offset, dst.data(), kClear, wet);
    return dst;
}

TEST(Shear, WholeOffsetsMoveWordsAndFillTheRest) {
    const std::vector<unsigned int> src = {1, 2, 3};
    EXPECT_EQ(Shear(src, 5, 1.0), (std::vector<unsigned int>{kClear, 1, 2, 3, kClear}));
    EXPECT_EQ(Shear(src, 5, -2.0), (std::vector<unsigned int>{3, kClear, kClear, kClear, kClear}));
    EXPECT_EQ(Shear(src, 2, 1.0), (std::vector<unsigned int>{kClear, 1}));
    EXPECT_EQ(Shear(src, 3, 9.0), (std::vector<unsigned int>(3, kClear)));
    EXPECT_EQ(Shear(src, 3, std::numeric_limits<double>::quiet_NaN()), (std::vector<unsigned int>(3, kClear)));
}

TEST(Shear, FractionalOffsetsBlendInsideAndOnlyTransparencyAtTheEdges) {
    // Opaque red then opaque blue, half a pixel on.
    const auto dst = Shear({0x00FF0000u, 0x000000FFu}, 5, 1.5);
    EXPECT_EQ(dst[0], kClear);
    EXPECT_EQ(dst[1], 0x7FFF0000u); // red, half covered: 255 + floor(-127.00003)
    EXPECT_EQ(dst[2], 0x007F007Fu); // red and blue blended
    EXPECT_EQ(dst[3], 0x7F0000FFu); // blue, half covered
    EXPECT_EQ(dst[4], kClear);
    // Wet words without paint blend as clear white.
    const auto wet = Shear({0x00000000u, 0x00000000u, 0x00FFFFFFu}, 4, 0.5, true);
    EXPECT_EQ(wet[1], 0xFFFFFFFFu);
}

// Every inner word of a long line is the mix of its two source words, byte
// by byte as mix_colors_mask mixes them, at fractions across the pixel.
TEST(Shear, InnerWordsMixTheirTwoSourceWordsAtEveryFraction) {
    std::vector<unsigned int> src(301);
    uint32_t h = 12345u;
    for (unsigned int& w : src) {
        h = h * 1664525u + 1013904223u;
        w = h ^ (h >> 16);
    }
    for (double fraction : {0.001, 0.25, 0.5, 0.73, 0.999}) {
        const double offset = 3 + fraction;
        const auto dst = Shear(src, 310, offset);
        const auto w = static_cast<unsigned short>((1.0 - (offset - 3)) * 65536.0);
        for (int p = 4; p < 3 + int(src.size()); ++p)
            ASSERT_EQ(dst[size_t(p)],
                      Utility::mix_colors_mask(src[size_t(p - 4)], src[size_t(p - 3)], w))
                << "at " << p << ", fraction " << fraction;
    }
}

TEST(Shear, DepthLinesBlendLinearlyAndKeepTheirEdges) {
    const std::vector<unsigned int> src = {100, 200, 0xFFFFFF00u}; // the last is -256
    std::vector<unsigned int> dst(5, 7);
    skew_depth(src.data(), 3, 5, 1.25, dst.data(), 0);
    EXPECT_EQ(dst[0], 0u);
    EXPECT_EQ(dst[1], 100u);
    EXPECT_EQ(dst[2], 175u); // 200 + (100 - 200) * 0.25
    EXPECT_EQ(int32_t(dst[3]), -142); // -256 + (200 + 256) * 0.25, truncated
    EXPECT_EQ(int32_t(dst[4]), -256);
}

} // namespace
