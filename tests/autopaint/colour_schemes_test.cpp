// The underpainting's colour schemes: a uniform area takes each preset's
// blended means, preset 1 gives an area its own mean colour, preset 4 keeps
// the means and doubles the spread, the mask byte never changes, selectors
// that name no preset or document change nothing, and the underpainting run
// matches with the registered schemes.
#include "../effects/effects_fixture.h"

#include <cmath>
#include <string>

#include "autopaint/colour_schemes.h"
#include "autopaint/underpainting_behavior.h"
#include "document/documents.h"
#include "imaging/colour_match.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int kSchemeW = 20, kSchemeH = 12;

Im::YCbCrStatistics SchemeStatistics(const Image& pixels) {
    Image converted = pixels;
    for (uint32_t& p : converted) p = Im::rgb_to_ycbcr(p);
    Im::YCbCrMeasure m;
    m.addSums(converted.data(), converted.size());
    m.finishMeans();
    m.addSquares(converted.data(), converted.size());
    return m.finish();
}

// Quiet noise around grey, so doubling its spread clamps nothing.
Image QuietNoise(unsigned seed) {
    Image out = Noise(kSchemeW, kSchemeH, seed);
    for (uint32_t& p : out) {
        uint32_t q = 0;
        for (int shift = 0; shift < 24; shift += 8) q |= (100u + ((p >> shift) & 0xFFu) % 40u) << shift;
        p = q;
    }
    return out;
}

class ColourSchemesTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::AttachColorSchemes();
    }
    void TearDown() override {
        Fx::DetachColorSchemes();
        EffectsTest::TearDown();
    }
    bool Match(Picture::canvas* c, int scheme) {
        Fx::IEffectArguments args;
        args.init(c);
        return Fx::DoColorMatch(args, Rect{0, 0, c->height, c->width}, scheme, false);
    }
};

TEST_F(ColourSchemesTest, AUniformAreaTakesEachPresetsBlendedMeansAndKeepsItsMaskBytes) {
    // Grey 128 is Y 126, Cb and Cr 128; a uniform area has no spread, so each
    // channel becomes trunc(blended mean + 0.5) whatever the factors.
    const struct {
        int scheme;
        uint32_t ycbcr;
    } cases[] = {
        {1, 0x7E8080u}, // its own mean
        {2, 0x737D7Du}, // 115, 125, 125: three quarters of the way
        {4, 0x7E8080u}, // weights 0 keep the means
        {5, 0xA37C82u}, // 163, 124, 130: all the way
        {7, 0x836C8Cu}, // 131, 108, 140
    };
    for (const auto& k : cases) {
        Picture::canvas* c = Shown(kSchemeH, kSchemeW);
        Image grey(size_t(kSchemeW) * kSchemeH, 0x00808080u);
        for (size_t i = 0; i < grey.size(); ++i) grey[i] |= uint32_t(i * 37 % 256) << 24;
        Write(c, grey);
        ASSERT_TRUE(Match(c, k.scheme)) << "scheme " << k.scheme;
        const Image after = Read(c);
        const uint32_t wanted = Im::ycbcr_to_rgb(k.ycbcr) & 0x00FFFFFFu;
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(after[i] & 0x00FFFFFFu, wanted) << "scheme " << k.scheme << " pixel " << i;
            ASSERT_EQ(after[i] >> 24, grey[i] >> 24) << "scheme " << k.scheme << ": the mask byte stays";
        }
    }
}

TEST_F(ColourSchemesTest, PresetOneGivesTheOwnMeanColourAndPresetFourDoublesTheSpreadAboutTheSameMeans) {
    const Image before = QuietNoise(5);
    const Im::YCbCrStatistics own = SchemeStatistics(before);

    Picture::canvas* flat = Shown(kSchemeH, kSchemeW);
    Write(flat, before);
    ASSERT_TRUE(Match(flat, 1));
    const Image mean = Read(flat);
    uint32_t ownMean = 0;
    for (int c = 0; c < 3; ++c) ownMean |= uint32_t(std::trunc(own.mean[c] + 0.5)) << (16 - 8 * c);
    for (uint32_t p : mean) ASSERT_EQ(p & 0x00FFFFFFu, Im::ycbcr_to_rgb(ownMean) & 0x00FFFFFFu);

    Picture::canvas* wide = Shown(kSchemeH, kSchemeW);
    Write(wide, before);
    ASSERT_TRUE(Match(wide, 4));
    const Im::YCbCrStatistics after = SchemeStatistics(Read(wide));
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(after.mean[c], own.mean[c], 1.0) << "channel " << c;
        EXPECT_NEAR(after.deviation[c] / own.deviation[c], 2.0, 0.15) << "channel " << c;
    }
}

TEST_F(ColourSchemesTest, SelectorsThatNameNoPresetOrDocumentChangeNothing) {
    Picture::canvas* c = Shown(kSchemeH, kSchemeW);
    const Image before = Noise(kSchemeW, kSchemeH, 9);
    Write(c, before);
    const int pastTheMenu = Fx::kFirstDocumentColorScheme + int(Zantiq::Orvella::Document::windows_on_menu().size());
    for (int scheme : {0, Fx::kColorSchemeSeparator, -1, -32768, pastTheMenu, pastTheMenu + 1000, 32767}) {
        EXPECT_FALSE(Match(c, scheme)) << "scheme " << scheme;
        EXPECT_EQ(Read(c), before) << "scheme " << scheme;
    }
    EXPECT_EQ(Fx::preset_color_scheme(0), nullptr);
    EXPECT_EQ(Fx::preset_color_scheme(8), nullptr);
    for (int scheme = Fx::kFirstPresetColorScheme; scheme <= Fx::kLastPresetColorScheme; ++scheme) {
        Write(c, before);
        EXPECT_TRUE(Match(c, scheme)) << "scheme " << scheme;
        EXPECT_NE(Read(c), before) << "scheme " << scheme;
    }
}

TEST_F(ColourSchemesTest, TheUnderpaintingRunMatchesToTheChosenPresetAndResetTakesItBack) {
    // The underpainting's start-up registers the schemes by itself.
    Fx::DetachColorSchemes();
    Fx::UnderpaintingBehavior::finalize();
    Fx::AttachUnderpainting();
    Picture::canvas* c = Shown(kSchemeH, kSchemeW);
    const Image before = QuietNoise(3);
    Write(c, before);
    Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
    u->m_ColorScheme = 1;
    u->DoUnderpainting();
    const Image matched = Read(c);
    for (uint32_t p : matched) ASSERT_EQ(p & 0x00FFFFFFu, matched.front() & 0x00FFFFFFu) << "one mean colour";
    ASSERT_NE(matched, before);
    Fx::ResetPendingUnderpainting();
    EXPECT_EQ(Read(c), before);
    Fx::UnderpaintingBehavior::finalize();
    Fx::DetachUnderpainting();
    Fx::AttachColorSchemes();
}

} // namespace
} // namespace effects_test
