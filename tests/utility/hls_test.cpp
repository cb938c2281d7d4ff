// Tests of the picture modules' floating-point HLS pair and their 32-bit and 16-bit mixes.
#include "utility/hls.h"

#include <gtest/gtest.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

struct FloatHlsCase {
    uint32_t pixel, hls, back;
};

TEST(PictureHls, RoundTripTable) {
    const FloatHlsCase cases[] = {
        {0x00FF0000, 0x55FF8000, 0x00FF0103}, // lightness 128 is slightly above one half
        {0x0000FF00, 0xABFF8000, 0x0001FF03},
        {0x000000FF, 0x00FF8000, 0x000101FF},
        {0x00FF00FF, 0x2BFF8000, 0x00FF01FD}, // magenta: red tested first, hue 43
        {0x00FFFFFF, 0x0000FF00, 0x00FFFFFF},
        {0x00000000, 0x00000000, 0x00000000},
        {0x00808080, 0x00008000, 0x00808080},
        {0x7F102030, 0xEB80207F, 0x7F102030}, // -1/6 turn wraps to 235; mask byte kept
        {0x00804020, 0x64995000, 0x00804120}, // green comes back one step higher
        {0x0033CC99, 0xC7998000, 0x0034CC99},
        {0xC0FFFF00, 0x80FF80C0, 0xC0FFFF01},
    };
    for (const FloatHlsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        EXPECT_EQ(Utility::RGBToHSV(c.pixel).value, c.hls);
        EXPECT_EQ(Utility::hsv2rgb(CPixel(c.hls)).value, c.back);
    }
}

TEST(PictureHls, GreysHaveNoHueOrSaturation) {
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t hls = Utility::RGBToHSV(v * 0x010101u).value;
        ASSERT_EQ(hls & 0xFFFF0000u, 0u) << v;
        ASSERT_EQ(Utility::hsv2rgb(CPixel(hls)).value, v * 0x010101u) << v;
    }
}

TEST(PictureHls, DiffersFromTheIntegerPair) {
    // Same word in, the integer pair gives blue 1 where the floating pair gives 3.
    EXPECT_EQ(Utility::hsv2rgb(0x55FF8000u), 0x00FF0101u);
    EXPECT_EQ(Utility::hsv2rgb(CPixel(0x55FF8000u)).value, 0x00FF0103u);
}

TEST(PictureHls, MixColors) {
    const CPixel a = 0x40C86432, b = 0x10326496;
    EXPECT_EQ(Utility::mix_colors(a, b, 0).value, 0x00C86432u);
    EXPECT_EQ(Utility::mix_colors(CPixel(0x00000000), CPixel(0x00FFFFFF), 65535).value, 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors(CPixel(0x00000000), CPixel(0x00FFFFFF), 32768).value, 0x00808080u);
    EXPECT_EQ(Utility::mix_colors(a, b, 32768).value, 0x007D6464u); // rounds with 16384
    EXPECT_EQ(Utility::mix_colors(b, a, 65535).value, 0x00C86432u);
}

TEST(PictureHls, MixColors16) {
    const Utility::Pixel16 a = 0x8000 | (31 << 10) | (10 << 5) | 0;
    const Utility::Pixel16 b = 0x8000 | (0 << 10) | (20 << 5) | 31;
    EXPECT_EQ(Utility::mix_colors16(a, b, 0), Utility::Pixel16(a & 0x7FFF));
    EXPECT_EQ(Utility::mix_colors16(a, b, 32768), Utility::Pixel16((16 << 10) | (15 << 5) | 16));
    EXPECT_EQ(Utility::mix_colors16(a, b, 65535), Utility::Pixel16(b & 0x7FFF));
    for (unsigned w = 0; w < 65536; w += 4099)
        EXPECT_EQ(Utility::mix_colors16(a, b, w) & 0x8000, 0);
}

} // namespace
