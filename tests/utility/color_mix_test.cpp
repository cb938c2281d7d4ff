// Tests of the linear, alpha-aware, SSE2 run and subtractive colour mixes.
#include "utility/color_mix.h"
#include "utility/umbral_mix_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr uint32_t kA = 0x40C86432; // mask 0x40, red 200, green 100, blue 50
constexpr uint32_t kB = 0x10326496; // mask 0x10, red 50, green 100, blue 150

TEST(ColorMix, MixColorsEndsAndRounding) {
    EXPECT_EQ(Utility::mix_colors(kA, kB, 0), kA & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors(kA, kB, 65535), kB & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors(0x00000000, 0x00FFFFFF, 65535), 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors(0x00FFFFFF, 0x00000000, 65535), 0x00000000u);
    EXPECT_EQ(Utility::mix_colors(kA, kB, 0x8000), 0x007D6464u);
    EXPECT_EQ(Utility::mix_colors_mask(kA, kB, 0x8000), 0x287D6464u);
    // Rounding constant 0x3FFF: an exact half step rounds down (mix, with 0x4000, goes up).
    EXPECT_EQ(Utility::mix_colors(0x00000000, 0x00FFFFFF, 0x8000), 0x007F7F7Fu);
    EXPECT_EQ(Utility::mix_colors_mask(0x00000000, 0xFFFFFFFF, 0x8000), 0x7F7F7F7Fu);
    EXPECT_EQ(Utility::mix(0x00000000, 0x00FFFFFF, 0x8000).value, 0x00808080u);
    EXPECT_EQ(Utility::mix_colors_mask(kA, kB, 65535), kB);
    EXPECT_EQ(Utility::mix_colors_mask(kA, kB, 0), kA);
}

TEST(ColorMix, MixColorsFloatWeights) {
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, 0.5f), 0x007D6464u); // t = 16384
    EXPECT_EQ(Utility::mix_colors_float(0x00000000, 0x00FFFFFF, 0.5f), 0x007F7F7Fu);
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, 1.0f), kB & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, 7.0f), kB & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, 0.0f), kA & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, 0.9999999f), kB & 0x00FFFFFFu);
    // Outside the 0.0-1.0 contract the channels still stay within their bytes.
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, -1.0f), kA & 0x00FFFFFFu);
    EXPECT_EQ(Utility::mix_colors_float(kA, kB, NAN), kA & 0x00FFFFFFu);
}

struct AlphaCase {
    uint32_t a, b;
    float x;
    uint32_t expected;
};

TEST(ColorMix, MixColorsFloatAlphaTable) {
    const AlphaCase cases[] = {
        {0x20102030, 0xFF00FF00, 1.0f, 0x20102030},      // b fully transparent
        {0x20102030, 0x00F0E0D0, 0.000001f, 0x20102030}, // weight below 0.00001
        {0xFF123456, 0x00000000, 1.0f, 0x00000000},      // over nothing: b's colour, opaque
        {0xFF123456, 0x80ABCDEF, 0.5f, 0xC0ABCDEF},      {0x00FFFFFF, 0x00000000, 0.5f, 0x007F7F7F},
        {0x80FF0000, 0x400000FF, 0.75f, 0x384700B8},     {0x20102030, 0xC0F0E0D0, 0.3f, 0x1E23303D},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b << " " << c.x);
        EXPECT_EQ(Utility::mix_colors_float_alpha(c.a, c.b, c.x), c.expected);
    }
}

TEST(ColorMix, Sse2RunsMatchSinglePixelMix) {
    std::mt19937 gen(7);
    std::vector<uint32_t> src(64), dst(64), want(64);
    for (float x : {0.0f, 0.001f, 0.25f, 0.5f, 0.7071f, 0.99999f, 0.9999999f, 1.0f, 3.0f}) {
        for (int offset = 0; offset < 4; ++offset) {
            for (int count : {0, 1, 3, 4, 5, 17, 60}) {
                for (auto& v : src)
                    v = gen();
                for (auto& v : dst)
                    v = gen();
                std::vector<uint32_t> run = dst, run_const = dst;
                uint32_t color = gen();
                Utility::mix_colors_float_SSE2(run.data() + offset, src.data() + offset, x, count);
                Utility::mix_colors_float_const_SSE2(run_const.data() + offset, color, x, count);
                for (int i = 0; i < 64; ++i) {
                    bool in = i >= offset && i < offset + count;
                    ASSERT_EQ(run[i], in ? Utility::mix_colors_float(dst[i], src[i], x) : dst[i])
                        << "x=" << x << " offset=" << offset << " count=" << count << " i=" << i;
                    ASSERT_EQ(run_const[i],
                              in ? Utility::mix_colors_float(dst[i], color, x) : dst[i])
                        << "x=" << x << " offset=" << offset << " count=" << count << " i=" << i;
                }
            }
        }
    }
}

TEST(ColorMix, RemoveColor) {
    EXPECT_EQ(Utility::remove_color(kA, kA, 0x8000), kA & 0x00FFFFFFu);
    EXPECT_EQ(Utility::remove_color(kA, kA, 65535), kA & 0x00FFFFFFu);
    // Away from (50, 100, 150) by half: 200 -> 275 clamps at 255, 100 stays, 50 -> 0.
    EXPECT_EQ(Utility::remove_color(kA, kB, 0x8000), 0x00FF6400u);
    // No rounding constant: 100 away from 150 by half is 75, away from 50 is 125.
    EXPECT_EQ(Utility::remove_color(0x00646464, 0x00963296, 0x8000), 0x004B7D4Bu);
    EXPECT_EQ(Utility::remove_color(0x00C80000, 0x00000000, 65535), 0x00FF0000u);
}

TEST(ColorMix, CoverageMix) {
    EXPECT_EQ(Utility::mix(kA, kB, 0x10000).value, kB); // b whole, mask byte included
    EXPECT_EQ(Utility::mix(kA, kB, 0x7FFFFFFF).value, kB);
    EXPECT_EQ(Utility::mix(kA, kB, 0xFFFF).value, 0x40326496u); // b's colour, a's mask byte
    EXPECT_EQ(Utility::mix(kA, kB, -5).value, kA);
    EXPECT_EQ(Utility::mix(kA, kB, 0).value, kA);
    EXPECT_EQ(Utility::mix(kA, kB, 0x8000).value, 0x407D6464u);   // rounding constant 0x4000
    EXPECT_EQ(Utility::mix(0x00000000, 0x00FFFFFF, 1).value, 0u); // t = 0
    EXPECT_EQ(Utility::mix(0x00000000, 0x00FFFFFF, 0x101).value, 0x00010101u);
}

TEST(ColorMix, CoverageMixFloat) {
    EXPECT_EQ(Utility::mix_float(kA, kB, 1.0f).value, kB);
    EXPECT_EQ(Utility::mix_float(kA, kB, 0.0f).value, kA);
    EXPECT_EQ(Utility::mix_float(kA, kB, -0.5f).value, kA);
    EXPECT_EQ(Utility::mix_float(kA, kB, 0.5f).value, 0x407D6464u);
    // Just below 1.0 the weight rounds to 32768: b's colour, but still a's mask byte.
    EXPECT_EQ(Utility::mix_float(kA, kB, 0.9999999f).value, 0x40326496u);
}

TEST(ColorMix, Mix16) {
    const Utility::Pixel16 a = 0x8000 | (31 << 10) | (10 << 5) | 0; // present, red 31, green 10
    const Utility::Pixel16 b = 0x0000 | (0 << 10) | (20 << 5) | 31; // absent, green 20, blue 31
    EXPECT_EQ(Utility::mix16(a, b, 0x10000), b);
    EXPECT_EQ(Utility::mix16(a, b, 0), a);
    EXPECT_EQ(Utility::mix16(a, b, -1), a);
    // Half-way: red 31 -> 16 (15.5 rounds up), green 15, blue 16 (15.5 rounds up); a's flag.
    EXPECT_EQ(Utility::mix16(a, b, 0x8000), Utility::Pixel16(0x8000 | (16 << 10) | (15 << 5) | 16));
    EXPECT_EQ(Utility::mix16(a, b, 0xFFFF), Utility::Pixel16(0x8000 | (0 << 10) | (20 << 5) | 31));
    EXPECT_EQ(Utility::mix16(b, a, 0xFFFF) & 0x8000, 0);
}

// Fixture that restores the framework's real tables after each test.
class SubtractiveMix : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Utility::load_colormix_tables()); }
    void TearDown() override {
        Umbral::clearMixTableOverride();
        Utility::load_colormix_tables();
    }
    static uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
};

TEST_F(SubtractiveMix, LoadStoresBothPointersInTheRecord) {
    EXPECT_EQ(Utility::BSR.atab, Umbral::getAbsorptionTable());
    EXPECT_EQ(Utility::BSR.dtab, Umbral::getDensityTable());

    short absorption[256] = {};
    Umbral::overrideMixTables(absorption, nullptr);
    EXPECT_FALSE(Utility::load_colormix_tables());
    EXPECT_EQ(Utility::BSR.atab, absorption); // both fields written even on failure
    EXPECT_EQ(Utility::BSR.dtab, nullptr);

    unsigned char density[4] = {};
    Umbral::overrideMixTables(nullptr, density);
    EXPECT_FALSE(Utility::load_colormix_tables());
    EXPECT_EQ(Utility::BSR.atab, nullptr);
    EXPECT_EQ(Utility::BSR.dtab, density);
}

// A mix straight after a load into an empty record finds the tables.
TEST_F(SubtractiveMix, LoadFillsTheRecordTheMixesRead) {
    Utility::BSR.atab = nullptr;
    Utility::BSR.dtab = nullptr;
    const bool loaded = Utility::load_colormix_tables();
    const short* atab = Utility::BSR.atab;
    const unsigned int black = loaded ? Utility::colormix1(0x00000000, 0x00000000, 65535) : 1u;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(atab, Umbral::getAbsorptionTable());
    EXPECT_EQ(black, 0u);
}

TEST_F(SubtractiveMix, TablesArePhysicalAndCoverEveryReachableIndex) {
    const short* atab = Utility::BSR.atab;
    EXPECT_EQ(atab[255], 0); // white absorbs nothing
    for (int v = 0; v < 255; ++v)
        ASSERT_GT(atab[v], atab[v + 1]) << v; // darker absorbs more
    // Largest indices the two mixes can form, with a = b = black and w = 65535.
    size_t max1 = size_t(atab[0] + ((atab[0] * 65535) >> 16));
    size_t max3 = size_t(atab[0] + ((atab[0] * 65535) >> 13));
    EXPECT_LT(max1, Umbral::getDensityTableSize());
    EXPECT_LT(max3, Umbral::getDensityTableSize());
    EXPECT_EQ(Utility::BSR.dtab[Umbral::getDensityTableSize() - 1], 0);
    // Density is the inverse of absorption, and never rises as absorption grows.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(Utility::BSR.dtab[atab[v]], v) << v;
    for (size_t x = 1; x < Umbral::getDensityTableSize(); ++x)
        ASSERT_LE(Utility::BSR.dtab[x], Utility::BSR.dtab[x - 1]) << x;
    // The darkest mix still reads inside the table.
    EXPECT_EQ(Utility::colormix3(0x00000000, 0x00000000, 65535), 0u);
    EXPECT_EQ(Utility::colormix1(0x00000000, 0x00000000, 65535), 0u);
}

TEST_F(SubtractiveMix, MixesBehaveLikePigment) {
    std::mt19937 gen(3);
    for (int n = 0; n < 2000; ++n) {
        uint32_t c = gen() & 0x00FFFFFFu, d = gen() & 0x00FFFFFFu;
        unsigned short w = (unsigned short)gen();
        ASSERT_EQ(Utility::colormix1(c, d, 0), c);             // no weight, no change
        ASSERT_EQ(Utility::colormix3(0x00FFFFFF, c, 8192), c); // white plus full c is c
        uint32_t tinted = Utility::colormix1(0x00FFFFFF, c, 65535);
        uint32_t self = Utility::colormix1(c, c, w);
        uint32_t both = Utility::colormix1(c, d, w);
        for (int shift = 0; shift <= 16; shift += 8) {
            ASSERT_LE(std::abs(int(channel(tinted, shift)) - int(channel(c, shift))), 1);
            ASSERT_LE(channel(self, shift), channel(c, shift)); // more of itself only darkens
            ASSERT_LE(channel(both, shift), channel(c, shift)); // adding pigment darkens
        }
        // Higher concentration through colormix3 is never lighter than colormix1.
        uint32_t strong = Utility::colormix3(c, d, w);
        for (int shift = 0; shift <= 16; shift += 8)
            ASSERT_LE(channel(strong, shift), channel(both, shift));
    }
    EXPECT_EQ(Utility::colormix1(0x00FFFFFF, 0x00FFFFFF, 65535), 0x00FFFFFFu);
    EXPECT_EQ(Utility::colormix1(0x00000000, 0x00FFFFFF, 65535), 0x00000000u);
    EXPECT_EQ(Utility::colormix1(0x7F123456, 0x00FFFFFF, 0) >> 24, 0u); // mask byte 0
}

TEST_F(SubtractiveMix, ComplementaryColoursDarkenBelowTheLinearMix) {
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {0x00FF0000, 0x0000FFFF}, {0x000000FF, 0x00FFFF00}, {0x00E0C020, 0x002040E0}};
    for (auto [a, b] : pairs) {
        uint32_t pigment = Utility::colormix1(a, b, 0x8000);
        uint32_t linear = Utility::mix_colors(a, b, 0x8000);
        int sum_pigment = 0, sum_linear = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            sum_pigment += int(channel(pigment, shift));
            sum_linear += int(channel(linear, shift));
        }
        EXPECT_LT(sum_pigment, sum_linear) << std::hex << a << " " << b;
    }
    // Pure complements leave almost nothing: each channel is absorbed by one of the pair.
    EXPECT_LE(Utility::colormix1(0x00FF0000, 0x0000FFFF, 0x8000), 0x00100000u);
}

} // namespace
