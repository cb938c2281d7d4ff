// The mixer's pixel rules: a pad word over the background, paint over paint,
// and the seeded value noise.
#include "color/mixer/mixer_paint.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Zantiq::Orvella::Color::Mixer;

namespace {

struct PixelCase {
    const char* what;
    uint32_t top, under, expected;
};

} // namespace

TEST(MixerComposite, BareCoveredAndPartlyCoveredPadPoints) {
    const PixelCase cases[] = {
        {"bare pad shows the background", 0x00123456u, 0xFFFFFFFBu, 0xFFFFFFFBu},
        {"full paint shows itself", 0xFF123456u, 0xFFFFFFFBu, 0xFF123456u},
        // Half red over blue: red 255 * 128/256 = 128; blue 255 - 127 = 128.
        {"half paint moves the background halfway", 0x80FF0000u, 0xFF0000FFu, 0xFF800080u},
        // Green 0 over 255 by 254/256: 255 + 254 * (0 - 255 + 1) / 256 = 3 before the mask.
        {"a downward step does not borrow from the top byte", 0xFE000000u, 0xFF00FF00u, 0xFF000200u},
    };
    for (const auto& c : cases) EXPECT_EQ(CompositeOverBackground(c.top, c.under), c.expected) << c.what;
}

TEST(MixerPaintOver, SpecialCasesAndTheGeneralOver) {
    const PixelCase cases[] = {
        {"no paint leaves the word", 0x00FF0000u, 0x400000FFu, 0x400000FFu},
        {"full paint replaces the word", 0xFFFF0000u, 0x400000FFu, 0xFFFF0000u},
        {"paint over bare pad keeps its own coverage", 0x40FF0000u, 0x000000FFu, 0x40FF0000u},
        {"paint over full paint moves its colour", 0x80FF0000u, 0xFF0000FFu, 0xFF800080u},
        // a = b = 128 * 257 = 32896; m = 32896 + (32639 * 32897 >> 16) = 49279;
        // e = 32639 * 32896 >> 16 = 16383; k = 0x01010101 / 49279 = 341;
        // red = 255 * 32896 * 341 >> 24 = 170, blue = 255 * 16383 * 341 >> 24 = 84,
        // coverage 49279 >> 8 = 192.
        {"half over half", 0x80FF0000u, 0x800000FFu, 0xC0AA0054u},
    };
    for (const auto& c : cases) EXPECT_EQ(PaintOver(c.top, c.under), c.expected) << c.what;
}

// For every pair of partial coverages the new coverage is Aq + Aw (1 - Aq)
// and white over white stays (nearly) white: the channel sums never wrap.
TEST(MixerPaintOver, GeneralOverKeepsCoverageAndChannelsInRange) {
    for (uint32_t aq = 1; aq < 255; ++aq) {
        for (uint32_t aw = 1; aw < 255; ++aw) {
            const uint32_t r = PaintOver((aq << 24) | 0xFFFFFFu, (aw << 24) | 0xFFFFFFu);
            const double expected = aq + aw * (1.0 - aq / 255.0);
            ASSERT_NEAR(double(r >> 24), expected, 1.5) << aq << " over " << aw;
            for (int shift = 0; shift <= 16; shift += 8) ASSERT_GE((r >> shift) & 0xFFu, 253u) << aq << " " << aw;
        }
    }
}

TEST(MixerNoise, LatticeValuesFollowTheHashes) {
    // Values worked from the column and row hashes at lattice points.
    EXPECT_EQ(Noise1D(0, 0), 13619u);
    EXPECT_EQ(Noise1D(0, 1 << 16), 40156u);
    EXPECT_EQ(Noise1D(7, 3 << 16), 8032u);
    EXPECT_EQ(Noise2D(0, 5 << 16, 2 << 16), 28668u);
}

TEST(MixerNoise, DeterministicSmoothAndSeeded) {
    uint32_t previous1 = Noise1D(1234, -(40 << 16));
    uint32_t previous2 = Noise2D(1234, -(40 << 16), (77 << 16) + 12345);
    int maxStep1 = 0, maxStep2 = 0, seedDiffers = 0;
    for (int32_t x = -(40 << 16) + 97; x < (40 << 16); x += 97) {
        const uint32_t n1 = Noise1D(1234, x), n2 = Noise2D(1234, x, (77 << 16) + 12345);
        ASSERT_LE(n1, 65535u);
        ASSERT_LE(n2, 65535u);
        ASSERT_EQ(n1, Noise1D(1234, x));
        ASSERT_EQ(n2, Noise2D(1234, x, (77 << 16) + 12345));
        maxStep1 = std::max(maxStep1, std::abs(int(n1) - int(previous1)));
        maxStep2 = std::max(maxStep2, std::abs(int(n2) - int(previous2)));
        previous1 = n1;
        previous2 = n2;
        seedDiffers += Noise1D(1235, x) != n1;
    }
    // 97/65536 of a cell moves a smooth step of at most 1.5 x 65535 per cell by
    // about 145; a wrapped interpolation would jump by tens of thousands.
    EXPECT_LE(maxStep1, 200);
    EXPECT_LE(maxStep2, 200);
    EXPECT_GT(seedDiffers, 1000);
    EXPECT_GT(maxStep1, 0);
}
