// Tests of the pixel words and their integer HSB, HLS, 12-bit HLS and grey conversions.
#include "utility/composite.h"
#include "utility/pixel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(PixelWord, ByteLayout) {
    CPixel p = Utility::make_pixel(0x80, 0x11, 0x22, 0x33);
    EXPECT_EQ(p.value, 0x80112233u);
    EXPECT_EQ(p.mask(), 0x80u);
    EXPECT_EQ(p.red(), 0x11u);
    EXPECT_EQ(p.green(), 0x22u);
    EXPECT_EQ(p.blue(), 0x33u);
    // In memory (little-endian) the bytes run blue, green, red, mask.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[3], 0x80);
}

struct HsbCase {
    uint32_t pixel, hsb, back;
};

TEST(PixelConversion, HsbPairTable) {
    const HsbCase cases[] = {
        {0x00FFFFFF, 0x0000FF00, 0x00FFFFFF}, // white: hue 0, saturation 0
        {0x7BFFFFFF, 0x0000FF7B, 0x7BFFFFFF}, // mask byte travels to the low byte and back
        {0x00FF0000, 0x55FFFF00, 0x00FF0000}, // pure red: hue 85
        {0x0000FF00, 0xABFFFF00, 0x0000FF00}, // pure green: hue 171
        {0x000000FF, 0x00FFFF00, 0x000000FF}, // pure blue: hue 0
        {0x000064C8, 0xEBFFC800, 0x00005DC8}, // raw hue -21 wraps to 235
        {0x12345678, 0xEB907812, 0x12355478}, {0xAB102030, 0xEBAA30AB, 0xAB101F30},
        {0x00808080, 0x00008000, 0x00808080}, // grey
    };
    for (const HsbCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        EXPECT_EQ(Utility::rgb2hsb(c.pixel), c.hsb);
        EXPECT_EQ(Utility::hsb2rgb(c.hsb), c.back);
        // The pixel-word copies used by the composite methods give the same results.
        EXPECT_EQ(Utility::rgb2hsb(CPixel(c.pixel)).value, c.hsb);
        EXPECT_EQ(Utility::hsb2rgb(CPixel(c.hsb)).value, c.back);
    }
}

TEST(PixelConversion, HsbPairAgreesWithPixelCopies) {
    for (uint32_t p = 0; p < 0x1000000u; p += 97) {
        uint32_t word = p | ((p * 7) << 24);
        uint32_t hsb_word = (p << 8) | (p >> 16); // hues, saturations and brightnesses
        ASSERT_EQ(Utility::rgb2hsb(CPixel(word)).value, Utility::rgb2hsb(word));
        ASSERT_EQ(Utility::hsb2rgb(CPixel(hsb_word)).value, Utility::hsb2rgb(hsb_word));
        // Falling ramps anchor at 170 and 255, so no channel exceeds the brightness.
        uint32_t back = Utility::hsb2rgb(hsb_word), v = (hsb_word >> 8) & 0xFF;
        ASSERT_LE(std::max({back >> 16 & 0xFF, back >> 8 & 0xFF, back & 0xFF}), v);
        // A colour's own HSB word never comes back brighter than the colour.
        uint32_t round = Utility::hsb2rgb(Utility::rgb2hsb(word));
        ASSERT_EQ(std::max({round >> 16 & 0xFF, round >> 8 & 0xFF, round & 0xFF}),
                  std::max({word >> 16 & 0xFF, word >> 8 & 0xFF, word & 0xFF}));
        ASSERT_EQ(round >> 24, word >> 24);
    }
}

struct HlsCase {
    uint32_t pixel, hls, back;
};

TEST(PixelConversion, HlsPairTable) {
    const HlsCase cases[] = {
        {0x00FFFFFF, 0x0000FF00, 0x00FFFFFF}, // white: lightness 255, saturation 0
        {0x00000000, 0x00000000, 0x00000000},
        {0x00FF0000, 0x55FF8000, 0x00FF0101}, // pure red: not an exact inverse
        {0x0000FF00, 0xAAFF8000, 0x0001FF01}, // pure green: hue 170
        {0x000000FF, 0x00FF8000, 0x000101FF},
        {0x00FFFFFE, 0x8080FF00, 0x00FFFFFE}, // 511 - sum divisor (2): saturation 128
        {0xAB102030, 0xEB8020AB, 0xAB102030}, // mask byte there and back
        {0xC0804020, 0x639950C0, 0xC07F3F21},
        {0x0033CC99, 0xC7998000, 0x0034CC9B},
    };
    for (const HlsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        EXPECT_EQ(Utility::rgb2hsv(c.pixel), c.hls);
        EXPECT_EQ(Utility::hsv2rgb(c.hls), c.back);
    }
}

TEST(PixelConversion, HlsSaturationNeverExceeds255) {
    for (uint32_t p = 0; p < 0x1000000u; p += 0x000A0B07) {
        uint32_t hls = Utility::rgb2hsv(p);
        ASSERT_LE((hls >> 16) & 0xFF, 255u);
        ASSERT_EQ((hls >> 8) & 0xFF, (std::max({p >> 16, (p >> 8) & 0xFF, p & 0xFF}) +
                                      std::min({p >> 16, (p >> 8) & 0xFF, p & 0xFF}) + 1) >>
                                         1);
    }
}

struct Hls12Case {
    uint32_t pixel;
    short hue, saturation, lightness;
    uint32_t back;
};

TEST(PixelConversion, TwelveBitHlsTable) {
    const Hls12Case cases[] = {
        {0x00FFFFFF, 0, 0, 4095, 0x00FFFFFF},       {0x00000000, 0, 0, 0, 0x00000000},
        {0x00FF0000, 1365, 4095, 2048, 0x00FF0000}, {0x0000FF00, 2731, 4095, 2048, 0x0000FF00},
        {0x000000FF, 0, 4095, 2048, 0x000000FF},    {0x000064C8, 3755, 4095, 1606, 0x000063C8},
        {0xAB102030, 3755, 2048, 514, 0x00102030}, // the triple carries no mask byte
        {0x00FFFFFE, 2047, 4095, 4087, 0x00FFFFFE}, {0x00804020, 1592, 2457, 1285, 0x00804020},
    };
    for (const Hls12Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        short hls[3] = {-1, -1, -1};
        Utility::rgb2hsv2(c.pixel, hls);
        EXPECT_EQ(hls[0], c.hue);
        EXPECT_EQ(hls[1], c.saturation);
        EXPECT_EQ(hls[2], c.lightness);
        EXPECT_EQ(Utility::hsv2rgb2(hls), c.back);
    }
}

TEST(PixelConversion, GreyTruncates) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00FFFFFF, 0x00FFFFFF}, {0x7F010101, 0x00000000}, // 0.999... truncates
        {0x00808080, 0x007F7F7F}, {0x00FF0000, 0x004C4C4C},
        {0x0000FF00, 0x00959595}, {0x000000FF, 0x001D1D1D},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(Utility::rgb2gray(in), out) << std::hex << in;
}

} // namespace
