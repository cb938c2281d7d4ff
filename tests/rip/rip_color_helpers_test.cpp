// Tests of the raster store's pixel colour helpers: the 16-bit mix, the HSB and HLS words, the
// subtractive mix on the host's tables and the premultiplied form.
#include "combine_test_support.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using combine_test::TestMixTables;

TEST(RipColorHelpers, MixColorsEnds) {
    const uint32_t p = 0x40C86432, x = 0x80326496;
    EXPECT_EQ(RIP::RIP_mix_colors(p, x, 0xFFFF), 0x00326496u);
    EXPECT_EQ(RIP::RIP_mix_colors(p, x, 0), 0x00C86432u);
    EXPECT_EQ(RIP::RIP_mix_colors(p, x, 1), 0x00C86432u);
    // An exact half step rounds down (0x3FFF and an arithmetic shift).
    EXPECT_EQ(RIP::RIP_mix_colors(0x00000000, 0x00FFFFFF, 0x8000), 0x007F7F7Fu);
    EXPECT_EQ(RIP::RIP_mix_colors(0x00FFFFFF, 0x00000000, 0x8000), 0x007F7F7Fu);
}

TEST(RipColorHelpers, HsbAndHlsWords) {
    EXPECT_EQ(RIP::RIP_rgb2hsb(0x12FF0000), 0x55FFFF12u);
    EXPECT_EQ(RIP::RIP_rgb2hsb(0x0000FF00), 0xABFFFF00u);
    EXPECT_EQ(RIP::RIP_rgb2hsb(0x000000FF), 0x00FFFF00u);
    EXPECT_EQ(RIP::RIP_rgb2hsb(0x7F808080), 0x0000807Fu);
    EXPECT_EQ(RIP::RIP_hsb2rgb(RIP::RIP_rgb2hsb(0x00FFFF00)), 0x00FFFB00u); // not an exact inverse
    EXPECT_EQ(RIP::RIP_rgb2hsv(0x00FF0000), 0x55FF8000u);
    EXPECT_EQ(RIP::RIP_hsv2rgb(0x55FF8034u), 0x34FF0101u);
}

TEST(RipColorHelpers, ColorMixOnHostTables) {
    TestMixTables tables;
    short* saved_a = RIP::HostInfoStorage::absorption_table;
    unsigned char* saved_d = RIP::HostInfoStorage::density_table;
    RIP::HostInfoStorage::absorption_table = tables.absorption;
    RIP::HostInfoStorage::density_table = tables.density;
    // absorption 0xC8 -> 47, 0x32 -> 656 (x 0x8000 >> 16 = 328): density[375] = 255 - 154.
    EXPECT_EQ(RIP::RIP_colormix1(0xFFC8C8C8, 0x00323232, 0x8000), 0x00656565u);
    EXPECT_EQ(RIP::RIP_colormix1(0x00FFFFFF, 0x00000000, 0), 0x00FFFFFFu);
    RIP::HostInfoStorage::absorption_table = saved_a;
    RIP::HostInfoStorage::density_table = saved_d;
}

TEST(RipColorHelpers, PremultipliedForm) {
    float a, r, g, b;
    RIP::RIP_premultiply_alpha(0xFF000000, a, r, g, b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(r + g + b, 0.0f);
    RIP::RIP_premultiply_alpha(0x00FF8000, a, r, g, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(RIP::RIP_unpremultiply_alpha(a, r, g, b), 0x00FF8000u);
    RIP::RIP_ApplyOpacity(0.5f, a, r, g, b);
    EXPECT_EQ(RIP::RIP_unpremultiply_alpha(a, r, g, b), 0x7FFF8000u);
    EXPECT_EQ(RIP::RIP_unpremultiply_alpha(0.0f, 1.0f, 1.0f, 1.0f), 0xFF000000u);
    EXPECT_EQ(RIP::ClampChannel(-0.5f), 0.0f);
    EXPECT_EQ(RIP::ClampChannel(1.5f), 1.0f);
    // A colour above its alpha is limited to a byte and never reaches the top byte.
    EXPECT_EQ(RIP::RIP_unpremultiply_alpha(0.5f, 1.0f, 0.25f, -1.0f), 0x7FFF8000u);
}

} // namespace
