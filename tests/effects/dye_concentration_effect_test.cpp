// Dye Concentration: the density rule at its factors and weights, a run
// through the manager in one undo step that records its line and replays to
// the same pixels, sources that stop the run before any change (below 1, the
// list's number 0, a missing channel), records out of range, and the line's
// ranges and token length.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "effects/surface/dye_concentration_effect.h"
#include "imaging/dye_overlay_rows.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

int Luminance(uint32_t p) { return int(30 * ((p >> 16) & 255) + 59 * ((p >> 8) & 255) + 11 * (p & 255)); }

TEST(DyeRows, FactorsScaleTheDensityBetweenTheirEndsAndKeepTheTopByte) {
    ASSERT_TRUE(Im::subtractive_tables_ready());
    EXPECT_EQ(Im::dye_factor(8.0), 65535);
    EXPECT_EQ(Im::dye_factor(1.0), 8192);
    EXPECT_EQ(Im::dye_factor(0.5), 4096);
    Image pixels = Noise(256, 1, 33);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] |= uint32_t(i) << 24;
    // A factor of 1 everywhere leaves every pixel within the tables' rounding.
    Image same = pixels;
    Im::dye_row(same.data(), nullptr, int(same.size()), Im::dye_factor(1.0), Im::dye_factor(0.25));
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(same[i] >> 24, pixels[i] >> 24) << "top byte " << i;
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((same[i] >> shift) & 255) - int((pixels[i] >> shift) & 255)), 2) << i;
    }
    // Below 1 fades towards white, above 1 deepens.
    Image faded = pixels, deep = pixels;
    Im::dye_row(faded.data(), nullptr, int(faded.size()), Im::dye_factor(0.3), 1);
    Im::dye_row(deep.data(), nullptr, int(deep.size()), Im::dye_factor(3.0), 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_GE(Luminance(faded[i]), Luminance(pixels[i])) << i;
        EXPECT_LE(Luminance(deep[i]), Luminance(pixels[i])) << i;
        EXPECT_EQ(deep[i] >> 24, pixels[i] >> 24);
    }
    // Weight 0 takes the least factor and 255 the most, either way round;
    // with the least above the most the factor falls as the weight grows.
    const auto Uniform = [&](uint16_t factor) {
        Image out = pixels;
        Im::dye_row(out.data(), nullptr, int(out.size()), factor, factor);
        return out;
    };
    const auto Weighed = [&](uint8_t weight, uint16_t most, uint16_t least) {
        const std::vector<uint8_t> weights(pixels.size(), weight);
        Image out = pixels;
        Im::dye_row(out.data(), weights.data(), int(out.size()), most, least);
        return out;
    };
    const uint16_t low = Im::dye_factor(0.3), high = Im::dye_factor(3.0);
    EXPECT_EQ(Weighed(0, high, low), Uniform(low));
    EXPECT_EQ(Weighed(255, high, low), Uniform(high));
    EXPECT_EQ(Weighed(0, low, high), Uniform(high));
    // (251 x 8192 + 127) / 255 is 8063.99: a weight takes the factor its
    // share rounds to, to the nearest, a half down.
    ASSERT_NE(Uniform(8063), Uniform(8064)) << "the two factors tell apart";
    EXPECT_EQ(Weighed(251, 8192, 0), Uniform(8063));
    EXPECT_EQ(Weighed(251, 8192 + 100, 100), Uniform(8163));
    const Image early = Uniform(high), middle = Weighed(128, low, high), late = Weighed(255, low, high);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_LE(Luminance(early[i]), Luminance(middle[i])) << i;
        EXPECT_LE(Luminance(middle[i]), Luminance(late[i])) << i;
    }
}

class DyeConcentrationEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::DyeConcentrationArgument>();
    }
    bool Run(const Fx::DyeConcentrationArgument& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_dye_concentration(args);
        *recorded = channel.text();
        return applied;
    }
};

TEST_F(DyeConcentrationEffectTest, ARunChangesInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    const Image before = Noise(32, 24, 17);
    Write(c, before);
    Fx::DyeConcentrationArgument args;
    args.usingSource = Fx::kWeightFromImage;
    args.maximum = 2.5;
    args.minimum = 0.5;
    ASSERT_TRUE(Im::subtractive_tables_ready());
    Image expected = before;
    std::vector<uint8_t> weights(before.size());
    for (size_t i = 0; i < before.size(); ++i) weights[i] = uint8_t(Luminance(before[i]) / 100);
    Im::dye_row(expected.data(), weights.data(), int(expected.size()), Im::dye_factor(2.5), Im::dye_factor(0.5));
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image changed = Read(c);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("adjust_dye_concentration maximum  2.50000 minimum  0.50000 using 3\n"), std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), changed);
    EXPECT_EQ(again, recorded);
}

TEST_F(DyeConcentrationEffectTest, SourcesWithoutWeightsAndFactorsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 4);
    Write(c, before);
    struct Case {
        int16_t source;
        double maximum, minimum;
    } cases[] = {
        // Below 1 there is no weight to take; 5 is the list's number 0; 7 a channel the canvas lacks.
        {0, 2, 1}, {-3, 2, 1}, {Fx::kWeightFromChannel, 2, 1}, {7, 2, 1},
        {1, 0, 1}, {1, 8.01, 1}, {1, 2, -1}, {1, std::nan(""), 1}, {2, 2, std::nan("")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.source << " " << k.maximum << " " << k.minimum);
        Fx::DyeConcentrationArgument args;
        args.usingSource = k.source;
        args.maximum = k.maximum;
        args.minimum = k.minimum;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("adjust_dye_concentration"), std::string::npos);
    }
}

TEST_F(DyeConcentrationEffectTest, LinesTakeTheirRangesAndTheTokenItsLength) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        // A factor is taken as written: one past 8 is refused; the source
        // is held at 1.
        {"adjust_dye_concentration maximum 12 minimum 0.5 using 1\n", ""},
        {"adjust_dye_concentration maximum 8 minimum 0.5 using 0\n",
         "adjust_dye_concentration maximum  8.00000 minimum  0.50000 using 1\n"},
        // A factor held to 0, which the effect does not take, is refused as the line is read.
        {"adjust_dye_concentration maximum 1 minimum -1 using 1\n", ""},
        // Any channel of the list prints and parses back.
        {"adjust_dye_concentration maximum 1.25 minimum 0.75 using 40\n",
         "adjust_dye_concentration maximum  1.25000 minimum  0.75000 using 40\n"},
        {"adjust_dye_concentration maximum 1.25 minimum 0.75 using 40000\n", ""},
        {"adjust_dye_concentration maximum 1 using 2\n", ""},
        {"adjust_dye_concentration minimum 1 maximum 1 using 2\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("adjust_dye_concentration"), std::string::npos) << text;
    }
    // Two factors in the session's 12-byte form and the source: 34 bytes.
    orvella_test::RecordingChannel channel;
    Fx::rec_adjust_dye(Fx::DyeConcentrationArgument{});
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char head[] = {0, 17, 0, 0, 0, 0, 0, 34};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)), bytes.end());
}

} // namespace
} // namespace effects_test
