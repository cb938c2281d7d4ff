// The spot-colour distances: L*a*b* of the extremes, each weighting's term on
// its own (the hue's wrapping round the turn), the limit of the ink, the memo
// that keeps the distances met last, and the preview's blend of an ink pixel
// over the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "imaging/spot_colour_rows.h"

#include <bit>
#include <vector>

namespace spot_colour_rows_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

Im::SpotColourSettings Weights(float distance, float hue, float sat, float lum, uint32_t match) {
    Im::SpotColourSettings s;
    s.distanceWeighting = distance;
    s.hueWeighting = hue;
    s.satWeighting = sat;
    s.lumWeighting = lum;
    s.match = match;
    return s;
}

TEST(SpotColourRows, LabOfTheExtremesAndTheTermsOfEachWeighting) {
    const Im::SpotLab white = Im::spot_lab(0xFFFFFFu), black = Im::spot_lab(0x000000u);
    EXPECT_NEAR(white.L, 100.0f, 0.05f);
    EXPECT_NEAR(white.a, 0.0f, 0.1f);
    EXPECT_NEAR(white.b, 0.0f, 0.1f);
    EXPECT_NEAR(black.L, 0.0f, 1e-4f);
    EXPECT_EQ(Im::spot_lab(0xAB000000u | 0x336699u).L, Im::spot_lab(0x336699u).L) << "the top byte is ignored";

    // Black against white: the distance term is the L*a*b* distance / 100,
    // the lightness term the lightness difference / 100, no hue or chroma.
    struct Case {
        Im::SpotColourSettings settings;
        uint32_t pixel;
        float expected;
    } cases[] = {
        {Weights(1, 0, 0, 0, 0x000000u), 0xFFFFFFu, 1.0f},
        {Weights(0, 0, 0, 1, 0x000000u), 0xFFFFFFu, 1.0f},
        {Weights(0.5f, 0, 0, 0, 0x000000u), 0xFFFFFFu, 0.5f},
        {Weights(0, 0, 1, 0, 0x000000u), 0xFFFFFFu, 0.0f},
        {Weights(0, 1, 0, 0, 0x808080u), 0x808080u, 0.0f},
        {Weights(1, 1, 1, 1, 0x12AB34u), 0x12AB34u, 0.0f},
        // Every weighting 0: every colour matches.
        {Weights(0, 0, 0, 0, 0x0000FFu), 0xFF0000u, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.settings.match << " " << k.pixel);
        EXPECT_NEAR(Im::SpotColourMatcher(k.settings).distance(k.pixel), k.expected, 0.002f);
    }
    Im::SpotColourSettings limit = Weights(1, 0.5f, 0.25f, 0, 0);
    limit.threshold = 0.4f;
    EXPECT_FLOAT_EQ(Im::SpotColourMatcher(limit).inkLimit(), 0.7f);
}

TEST(SpotColourRows, HueDifferencesWrapRoundTheTurn) {
    // Hue terms are at most half a turn and the same both ways.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const uint32_t p = random() & 0xFFFFFFu, q = random() & 0xFFFFFFu;
        const float pq = Im::SpotColourMatcher(Weights(0, 1, 0, 0, p)).distance(q);
        const float qp = Im::SpotColourMatcher(Weights(0, 1, 0, 0, q)).distance(p);
        ASSERT_GE(pq, 0.0f);
        ASSERT_LE(pq, 0.5f);
        ASSERT_NEAR(pq, qp, 1e-5f) << std::hex << p << " " << q;
    }
    // Two colours either side of the hue's zero are close, not a turn apart.
    const auto hue = [](uint32_t rgb) {
        const Im::SpotLab lab = Im::spot_lab(rgb);
        float h = std::atan2(lab.b, lab.a) / 6.2831855f;
        return h < 0.0f ? h + 1.0f : h;
    };
    const uint32_t below = 0xFF0040u, above = 0xFF0030u; // hues about 0.998 and 0.016
    ASSERT_GT(std::fabs(hue(below) - hue(above)), 0.5f) << "the pair straddles the zero";
    EXPECT_NEAR(Im::SpotColourMatcher(Weights(0, 1, 0, 0, below)).distance(above),
                1.0f - std::fabs(hue(below) - hue(above)), 1e-4f);
    EXPECT_LT(Im::SpotColourMatcher(Weights(0, 1, 0, 0, below)).distance(above), 0.05f);
}

TEST(SpotColourRows, TheMemoGivesTheMatchersOwnDistancesThroughCollisionsAndMaskBytes) {
    const Im::SpotColourMatcher matcher(Weights(0.7f, 0.3f, 0.2f, 0.1f, 0x3070C0u));
    Im::SpotDistanceMemo memo(matcher);
    // Many more colours than the memo keeps, each asked twice a while apart
    // and once with another mask byte, so that slots are taken over.
    uint32_t seed = 12345u;
    std::vector<uint32_t> colours;
    for (int i = 0; i < 400000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        colours.push_back(seed);
    }
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < colours.size(); i += 1 + size_t(pass)) {
            const uint32_t c = colours[i] ^ (pass == 0 ? 0u : 0xFF000000u);
            ASSERT_EQ(std::bit_cast<uint32_t>(memo.distance(c)), std::bit_cast<uint32_t>(matcher.distance(c)))
                << std::hex << c;
        }
    // The colour whose key could be mistaken for an empty slot.
    EXPECT_EQ(memo.distance(0xFFFFFFFFu), matcher.distance(0x00FFFFFFu));
}

TEST(SpotColourRows, InkShowsOverThePictureByItsCoverage) {
    struct Case {
        uint32_t source, ink, expected;
    } cases[] = {
        {0x12345678u, 0xFF00FF00u, 0x12345678u}, // no ink: the picture
        {0x00000000u, 0x00FFFFFFu, 0x00FEFEFEu}, // full ink: (255 - 0) x 255 / 256 down
        {0x00FFFFFFu, 0x00000000u, 0x00000000u}, // towards 0: -254.0 rounds down to -255
        {0x80102030u, 0x7F102030u, 0x80102030u}, // the same colour; the source's mask byte stays
        {0x00000000u, 0x80FF0000u, 0x007E0000u}, // half: 255 x 127 / 256 = 126.5, down
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.source << " " << k.ink);
        EXPECT_EQ(Im::spot_colour_over(k.source, k.ink), k.expected);
    }
}

} // namespace
} // namespace spot_colour_rows_test
