// Match Palette through the effects framework: a run moves the picture's
// brightness and colour statistics to another picture's by its weights in one
// undo step and records its weights with the source's statistics, a line that
// replays without the source; weights out of range or no source are
// refused with the picture untouched; the selection bounds the change; a
// run whose result cannot take its tiles fails with the memory alert and
// leaves the picture as it was.
#include "effects_fixture.h"

#include <limits>
#include <string>

#include "effects/tonal/match_palette_effect.h"
#include "imaging/colour_match.h"
#include "selection/rect_selection.h"
#include "picture/document_windows_neighbour.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"
#include "support/held_tiles.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int kMatchW = 24, kMatchH = 16;

class MatchPaletteEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::MatchPaletteArguments>();
    }
    // One run through the manager as the dialog's OK makes it.
    bool Run(Fx::MatchPaletteArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        bool applied = false;
        if (manager->createEffect(Fx::kMatchPaletteName, &args, false, Fx::kMatchPaletteUndoCode)) {
            applied = manager->executeEffect(&args);
            if (applied) (void)manager->recordEffect(&args);
        }
        manager->deleteEffect();
        if (recorded) *recorded = channel.text();
        return applied;
    }
    static Image Filled(uint32_t colour) { return Image(size_t(kMatchW) * kMatchH, colour); }
    // Y, Cb and Cr statistics of a picture's pixels.
    static Im::YCbCrStatistics Statistics(const Image& pixels) {
        Image converted = pixels;
        for (uint32_t& p : converted) p = Im::rgb_to_ycbcr(p);
        Im::YCbCrMeasure m;
        m.addSums(converted.data(), converted.size());
        m.finishMeans();
        m.addSquares(converted.data(), converted.size());
        return m.finish();
    }
};

TEST_F(MatchPaletteEffectTest, WeightsOutOfRangeOrNoSourceAreRefusedWithThePictureUntouched) {
    Picture::canvas* reference = Document(kMatchH, kMatchW);
    Write(reference, Noise(kMatchW, kMatchH, 3));
    Picture::canvas* c = Shown(kMatchH, kMatchW);
    const Image before = Noise(kMatchW, kMatchH, 11);
    Write(c, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float Fx::MatchPaletteArguments::*field;
        float value;
        bool accepted;
    } cases[] = {
        {&Fx::MatchPaletteArguments::color, 1.5f, false},
        {&Fx::MatchPaletteArguments::color, -0.01f, false},
        {&Fx::MatchPaletteArguments::color, 1.0f, true},
        {&Fx::MatchPaletteArguments::colorVariance, -1.5f, false},
        {&Fx::MatchPaletteArguments::colorVariance, -1.0f, true},
        {&Fx::MatchPaletteArguments::brightness, nan, false},
        {&Fx::MatchPaletteArguments::brightness, 0.0f, true},
        {&Fx::MatchPaletteArguments::brightnessVariance, 1.01f, false},
        {&Fx::MatchPaletteArguments::brightnessVariance, 1.0f, true},
        {&Fx::MatchPaletteArguments::amount, nan, false},
        {&Fx::MatchPaletteArguments::amount, 1.0001f, false},
        {&Fx::MatchPaletteArguments::amount, 0.0f, true},
    };
    const int steps = Steps(c);
    for (const auto& k : cases) {
        Fx::MatchPaletteArguments args;
        args.source = reference;
        args.color = 0.5f;
        args.brightness = 0.5f;
        args.*k.field = k.value;
        EXPECT_EQ(Run(args), k.accepted) << k.value;
        if (!k.accepted) {
            EXPECT_EQ(Read(c), before) << k.value;
            EXPECT_EQ(Steps(c), steps) << "a refusal leaves no step";
        } else {
            Picture::undo(false);
            EXPECT_EQ(Read(c), before) << "undo restores exactly";
        }
    }
    Fx::MatchPaletteArguments none;
    none.color = 1.0f;
    EXPECT_FALSE(Run(none)) << "no source chosen yet";
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
}

// Memory runs out as a run redraws the picture it has put back from its copy,
// just before the pass, and comes back once an alert has been shown.
class ShortWhileItRuns : public Picture::IDocumentWindows, public orvella_test::RecordingAlertPresenter {
public:
    void inval_back(Picture::canvas*, Picture::cruiser*, Rect*) override {
        if (mRanShort) return;
        mRanShort = true;
        mHeld.HoldAll();
    }
    signed char showMessage(const std::wstring& text, int kind) override {
        mHeld.ReleaseAll();
        return RecordingAlertPresenter::showMessage(text, kind);
    }
    signed char showKeyedMessage(const std::string& key, int kind, const std::string& a, const std::string& b,
                                 const std::string& c) override {
        mHeld.ReleaseAll();
        return RecordingAlertPresenter::showKeyedMessage(key, kind, a, b, c);
    }

private:
    orvella_test::HeldTiles mHeld;
    bool mRanShort = false;
};

TEST_F(MatchPaletteEffectTest, ARunWhoseResultCannotTakeItsTilesShowsTheMemoryAlertAndLeavesThePicture) {
    orvella_test::ShippedStrings strings;
    Picture::canvas* reference = Document(kMatchH, kMatchW);
    Write(reference, Noise(kMatchW, kMatchH, 3));
    // Three tiles across and two down, noise in the first tile only: the
    // match writes every pixel, and the constant cells need tiles of their own.
    Picture::canvas* c = Shown(300, 600);
    const Image noise = Noise(200, 200, 7);
    for (int y = 0; y < 200; ++y)
        ASSERT_TRUE(Picture::tile_store::put_row(c->pixel_db.get(), y, 0, 200, noise.data() + size_t(y) * 200));
    const Image before = Read(c);
    const int steps = Steps(c);
    Fx::MatchPaletteArguments args;
    args.source = reference;
    args.color = args.brightness = args.amount = 1.0f;
    ShortWhileItRuns shortage;
    Picture::IDocumentWindows* windows = Registered<Picture::IDocumentWindows>::set(&shortage);
    Zantiq::Orvella::Resources::IAlertPresenter* presenter = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&shortage);
    EXPECT_FALSE(Run(args));
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(presenter);
    Registered<Picture::IDocumentWindows>::set(windows);
    ASSERT_EQ(shortage.shown.size(), 1u);
    EXPECT_EQ(shortage.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(MatchPaletteEffectTest, ARunMovesTheStatisticsByItsWeightsInOneStepAndRecordsThem) {
    Picture::canvas* reference = Document(kMatchH, kMatchW);
    Image theirs(size_t(kMatchW) * kMatchH);
    for (size_t i = 0; i < theirs.size(); ++i) theirs[i] = (i % 3) ? 0x00C04020u : 0x00E0A060u;
    Write(reference, theirs);
    Picture::canvas* c = Shown(kMatchH, kMatchW);
    const Image before = Noise(kMatchW, kMatchH, 5);
    Write(c, before);
    const Im::YCbCrStatistics wanted = Statistics(theirs);
    const Im::YCbCrStatistics own = Statistics(before);
    const int steps = Steps(c);

    // Full weights: the picture takes the reference's means and spreads.
    Fx::MatchPaletteArguments full;
    full.source = reference;
    full.color = full.brightness = full.amount = 1.0f;
    std::string recorded;
    ASSERT_TRUE(Run(full, &recorded));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(recorded.rfind("match_palette color 1 color_variance 0 brightness 1 brightness_variance 0 amount 1 "
                             "y_mean ",
                             0),
              0u)
        << recorded;
    const Image fullyMatched = Read(c);
    const Im::YCbCrStatistics matched = Statistics(Read(c));
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(matched.mean[ch], wanted.mean[ch], 2.0) << ch;
        EXPECT_NEAR(matched.deviation[ch], wanted.deviation[ch], 2.0) << ch;
        EXPECT_GT(std::abs(own.mean[ch] - wanted.mean[ch]) + std::abs(own.deviation[ch] - wanted.deviation[ch]), 8.0)
            << "the pictures differ to begin with";
    }
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    // The line replays the match from the statistics it holds, whatever the
    // source holds now, and records itself again.
    Write(reference, before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), fullyMatched);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(again, recorded);
    Picture::undo(false);
    Write(reference, theirs);

    // Amount 0: the pixels change only by the conversion there and back.
    Fx::MatchPaletteArguments nothing = full;
    nothing.amount = 0.0f;
    ASSERT_TRUE(Run(nothing));
    Image rounded = before;
    for (uint32_t& p : rounded) p = Im::ycbcr_to_rgb(Im::rgb_to_ycbcr(p));
    EXPECT_EQ(Read(c), rounded);
    Picture::undo(false);

    // Colour variance -1 at full amount: one chroma for every pixel.
    Fx::MatchPaletteArguments grey;
    grey.source = reference;
    grey.colorVariance = -1.0f;
    ASSERT_TRUE(Run(grey));
    const Im::YCbCrStatistics flat = Statistics(Read(c));
    EXPECT_NEAR(flat.mean[0], own.mean[0], 1.0) << "brightness weight 0 keeps the luminance";
    EXPECT_GT(flat.deviation[0], 10.0);
    // Converted back to colour the chroma spreads again a little by rounding only.
    EXPECT_LT(flat.deviation[1], 1.5);
    EXPECT_LT(flat.deviation[2], 1.5);
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
}

TEST_F(MatchPaletteEffectTest, TheSelectionBoundsTheChangeAndAPictureMatchedToItselfKeepsItsColours) {
    Picture::canvas* c = Shown(kMatchH, kMatchW);
    const Image before = Noise(kMatchW, kMatchH, 9);
    Write(c, before);
    Fx::MatchPaletteArguments self;
    self.source = c;
    self.color = self.brightness = self.amount = 1.0f;
    ASSERT_TRUE(Run(self));
    Image rounded = before;
    for (uint32_t& p : rounded) p = Im::ycbcr_to_rgb(Im::rgb_to_ycbcr(p));
    const Image after = Read(c);
    int far = 0;
    for (size_t i = 0; i < after.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((after[i] >> shift) & 0xFFu) - int((rounded[i] >> shift) & 0xFFu)) > 1) ++far;
    EXPECT_EQ(far, 0) << "matched to itself, only rounding changes";
    Picture::undo(false);

    Picture::canvas* reference = Document(kMatchH, kMatchW);
    Write(reference, Filled(0x00204080u));
    Picture::canvas::SetCanvasMainBuffer(c);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 6, 12, 18}, false));
    const Image unselected = Read(c);
    Fx::MatchPaletteArguments blue = self;
    blue.source = reference;
    blue.colorVariance = -1.0f;
    blue.brightnessVariance = -1.0f;
    ASSERT_TRUE(Run(blue));
    const Image selected = Read(c);
    const uint32_t inside = selected[size_t(8) * kMatchW + 10] & 0x00FFFFFFu;
    for (int y = 0; y < kMatchH; ++y)
        for (int x = 0; x < kMatchW; ++x) {
            const size_t i = size_t(y) * kMatchW + size_t(x);
            if (y >= 4 && y < 12 && x >= 6 && x < 18)
                EXPECT_EQ(selected[i] & 0x00FFFFFFu, inside) << "the selection takes the reference's one colour";
            else
                EXPECT_EQ(selected[i], unselected[i]) << x << "," << y << " outside the selection";
        }
    EXPECT_NEAR(int((inside >> 16) & 0xFFu), 0x20, 2);
    EXPECT_NEAR(int((inside >> 8) & 0xFFu), 0x40, 2);
    EXPECT_NEAR(int(inside & 0xFFu), 0x80, 2);
}

} // namespace
} // namespace effects_test
