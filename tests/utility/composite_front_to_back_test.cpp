// Tests of the front-to-back kernels that lay a back layer behind an accumulated row.
#include "utility/composite.h"

#include <gtest/gtest.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr uint32_t kBack = 0x10326496; // 50, 100, 150

struct BehindCase {
    uint32_t d;
    int coverage;
    uint32_t expected;
};

TEST(FrontToBack, LayBehindTable) {
    const BehindCase cases[] = {
        {0xFFC86432, 255, 0x00326496}, // empty pixel, full cover: the back pixel, opaque
        {0xFFC86432, 100, 0x9B326496}, // empty pixel: back colour, mask 155
        {0x00C86432, 255, 0x00C86432}, // opaque pixel never changes
        {0x80C86432, 128, 0x3F956454}, // L = 192, e = 22186, mask 63
        {0x80C86432, 255, 0x007D6464}, // e = 32896 = 257 x 128, mask 0
        {0x80C86432, 100, 0x4D9D644F}, {0x80C86432, 1, 0x7FC76433}, {0x80C86432, 64, 0x5FA96447},
    };
    for (const BehindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.d << " a=" << std::dec << c.coverage);
        // Through the 8-bit mask kernel at full opacity, a = mask.
        CPixel d8 = c.d, s8 = kBack;
        unsigned char m = (unsigned char)c.coverage;
        Utility::f2b_composite_scan8(0x10000, &d8, &s8, &m, 1);
        EXPECT_EQ(d8.value, c.expected);
        // Through the source's own mask byte, a = 255 - mask byte.
        CPixel d32 = c.d, s32 = (kBack & 0x00FFFFFFu) | (uint32_t(255 - c.coverage) << 24);
        Utility::f2b_composite_scan32(0x10000, &d32, &s32, 1);
        EXPECT_EQ(d32.value, c.expected);
        // Flat colour through an 8-bit mask.
        CPixel df = c.d;
        Utility::f2b_composite_flat_color8(0x10000, &df, kBack, &m, 1);
        EXPECT_EQ(df.value, c.expected);
    }
}

TEST(FrontToBack, FlatColourCoversEveryPixel) {
    CPixel row[3] = {0x80C86432u, 0xFFC86432u, 0x00C86432u};
    Utility::f2b_composite_flat_color(0x10000, row, kBack, 3);
    EXPECT_EQ(row[0].value, 0x007D6464u); // a = 255 at full opacity
    EXPECT_EQ(row[1].value, 0x00326496u);
    EXPECT_EQ(row[2].value, 0x00C86432u);
    // At opacity 0x8000, a = (0x8000 x 255) >> 16 = 127.
    CPixel half[2] = {0x80C86432u, 0xFFC86432u};
    Utility::f2b_composite_flat_color(0x8000, half, 0x00FF8020u, 2);
    EXPECT_EQ(half[0].value, 0x40DA6D2Cu);
    EXPECT_EQ(half[1].value, 0x80FF8020u);
}

TEST(FrontToBack, OpacityScalesCoverage) {
    // scan8 at half opacity halves the mask (255 gives 127).
    CPixel d = 0xFFC86432u, s = kBack;
    unsigned char m = 255;
    Utility::f2b_composite_scan8(0x8000, &d, &s, &m, 1);
    EXPECT_EQ(d.value, 0x80326496u);
    // scan32: source mask byte 0x40 at opacity 0xC000 gives a = (191 x 0xC000) >> 16 = 143.
    CPixel d32 = 0x80C86432u, s32 = 0x40326496u;
    Utility::f2b_composite_scan32(0xC000, &d32, &s32, 1);
    EXPECT_EQ(d32.value, 0x38926456u);
    // flat_color8 limits a to 255 even for an opacity above 1.0.
    CPixel df = 0x80C86432u;
    Utility::f2b_composite_flat_color8(0x20000, &df, kBack, &m, 1);
    EXPECT_EQ(df.value, 0x007D6464u);
    // So do the other kernels: above 1.0 they lay the source as at full
    // opacity, over a clear pixel and over a half-covered one.
    for (const uint32_t under : {0xFFC86432u, 0x80C86432u}) {
        CPixel at_full = under, above = under;
        Utility::f2b_composite_scan8(0x10000, &at_full, &s, &m, 1);
        Utility::f2b_composite_scan8(0x20000, &above, &s, &m, 1);
        EXPECT_EQ(above.value, at_full.value) << std::hex << under;
        // kBack's coverage (239) at twice the opacity is held at 255.
        CPixel at_full32 = under, above32 = under, covering = kBack & 0x00FFFFFFu;
        Utility::f2b_composite_scan32(0x10000, &at_full32, &covering, 1);
        Utility::f2b_composite_scan32(0x20000, &above32, &s, 1);
        EXPECT_EQ(above32.value, at_full32.value) << std::hex << under;
        CPixel flat_full = under, flat_above = under;
        Utility::f2b_composite_flat_color(0x10000, &flat_full, kBack, 1);
        Utility::f2b_composite_flat_color(0x20000, &flat_above, kBack, 1);
        EXPECT_EQ(flat_above.value, flat_full.value) << std::hex << under;
    }
}

TEST(FrontToBack, SkippedPixels) {
    // Zero mask, a fully transparent source and empty calls leave the row alone.
    CPixel d = 0xFFC86432u, s = kBack;
    unsigned char zero = 0;
    Utility::f2b_composite_scan8(0x10000, &d, &s, &zero, 1);
    EXPECT_EQ(d.value, 0xFFC86432u);
    Utility::f2b_composite_flat_color8(0x10000, &d, kBack, &zero, 1);
    EXPECT_EQ(d.value, 0xFFC86432u);
    CPixel clear = 0xFF326496u;
    Utility::f2b_composite_scan32(0x10000, &d, &clear, 1);
    EXPECT_EQ(d.value, 0xFFC86432u);
    unsigned char full = 255;
    Utility::f2b_composite_scan8(0, &d, &s, &full, 1);
    Utility::f2b_composite_scan32(0x10000, &d, &s, 0);
    Utility::f2b_composite_flat_color(0, &d, kBack, 1);
    Utility::f2b_composite_flat_color(0x10000, &d, kBack, -1);
    EXPECT_EQ(d.value, 0xFFC86432u);
}

} // namespace
