// Tests of the auto-painting palette and its controls as the palette's
// controls reach them: choosing a style from the styles list (also while the
// custom style is current), the strokes list, the photo-painting values
// without a document, the sliders, check boxes and stroke-mode switches by
// item name, and style numbers outside the lists.
#include <gtest/gtest.h>

#include <string>

#include "../commands/quiet_palette_object.h"
#include "ap_style_test_support.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_controls.h"
#include "autopaint/autopainting_palette.h"
#include "commands/palette_dispatch.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace autopainting_palette_test {
namespace {

namespace AP = Zantiq::Orvella::AutoPaint;
namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::AutoPaint::AutopaintingPalette;

// A control as the dispatcher reads it: a slider's 16.16 value, a check
// box's state, a list's number with its text.
class Control : public orvella_test::QuietPaletteObject<> {
public:
    // The control claims to have each kind of value at once, so one class serves sliders, check
    // boxes and lists, and the function that is called decides which value gets read.
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    bool HasString() override { return true; }
    void GetString(TKvoStringUTF8& text) override { text.FromUTF8("style"); }
    int fixed = 0;
    bool on = false;
    short value = 0;
};

// Runs a palette function by its name. Values a test does not pass stay zero or false, and the
// control lives just for the duration of the call.
void Send(const char* function, int fixed = 0, bool on = false, short value = 0) {
    Control control;
    control.fixed = fixed;
    control.on = on;
    control.value = value;
    function_dispatcher(function, &control, 0, 0);
}

// Style number n carries n in its randomness and shape, so the settings
// tell which one was applied.
AP::AutoPaintingStyle Numbered(int n) {
    AP::AutoPaintingStyle s = AP::AutoPaintingInitStyle();
    s.name = L"Style " + std::to_wstring(n);
    // Steps of 0x1000 let Applied() get the number back by division: style 3 stores 0x3000, and
    // 0x3000 / 0x1000 is 3.
    s.randomness = 0x1000 * n;
    // The shape becomes the engine's stroke number when the style is applied, so style n also asks
    // for stroke n.
    s.shape = int16_t(n);
    s.customStrokeMode = 3;
    return s;
}

// Sets up five listed styles, the attached controls, a filled palette and three strokes, with no
// document open. The strokes list and the palette are shared objects, so TearDown empties the one
// and finalizes the other.
class PaletteTest : public autopaint_test::StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        // The tests describe the palette without a document; a canvas left open by another test
        // would change what updateUI shows, so setup stops here.
        ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
        // The styles have to be in the state before fillStyles runs, since the palette's list is
        // filled from them.
        for (int n = 1; n <= 5; ++n) ASSERT_TRUE(State().styles.append(Numbered(n)));
        AP::AttachAutoPaintingControls();
        palette = AutopaintingPalette::Instance();
        palette->fillStyles();
        // Three saved strokes for the strokes list.
        DB::ListDataSource<short>& strokes = AP::AutopaintingStrokes();
        // Cleared first, because strokes left by another test would shift the indexes that the
        // tests select.
        strokes.clear();
        for (short i = 1; i <= 3; ++i) strokes.addBack(i, L"stroke " + std::to_wstring(i));
    }
    void TearDown() override {
        AutopaintingPalette::Finalize();
        AP::DetachAutoPaintingControls();
        AP::AutopaintingStrokes().clear();
        StyleTest::TearDown();
    }
    // Asks for the engine at each call, so a test that has not touched it yet still gets valid
    // settings.
    AP::AutoPaintingSettings& Settings() { return AP::AutoPainting::instance()->settings(); }
    // The number of the style whose values the settings hold.
    int Applied() { return Settings().randomness / 0x1000; }
    AutopaintingPalette* palette = nullptr;
};

TEST_F(PaletteTest, TheStylesListHoldsTheListedStylesAndShowsTheCurrentOne) {
    ASSERT_EQ(palette->styles.count(), 5u);
    for (unsigned long i = 0; i < 5; ++i) {
        // Keys are style numbers and count from one, while list indexes count from zero; index 4
        // holds style 5.
        EXPECT_EQ(palette->styles.getKeyAtIndex(i), short(i + 1));
        EXPECT_EQ(palette->styles.getValueAtIndex(i), L"Style " + std::to_wstring(i + 1));
    }
    EXPECT_EQ(palette->styles.getSelectedIndex(), 0u);
    // Making the custom style alone does not move the list's selection; the palette has to be told
    // to show the current style.
    AP::CreateCustomAPStyle(true);
    palette->showCurrentStyle();
    EXPECT_EQ(palette->styles.getSelectedIndex(), DB::NoSelection) << "the custom style is no entry of the list";
}

TEST_F(PaletteTest, ChoosingAnEntryAppliesTheStyleItNamesWithOrWithoutTheCustomStyle) {
    struct Case {
        bool custom;
        unsigned long entry;
    };
    // Covers both ends and the middle of the list, with and without a custom style. The rows share
    // one palette, so each also starts from what the row before it left.
    for (const Case& c : {Case{false, 0}, Case{false, 4}, Case{true, 0}, Case{true, 1}, Case{true, 4},
                          Case{false, 2}, Case{true, 3}}) {
        SCOPED_TRACE(testing::Message() << "custom " << c.custom << ", entry " << c.entry);
        // Another entry first, so that choosing this one is a change.
        palette->styles.setSelectedIndex(c.entry == 2 ? 3 : 2);
        // The custom style is made after the other entry is chosen, because choosing a listed
        // entry removes it again.
        if (c.custom) {
            AP::CreateCustomAPStyle(true);
            ASSERT_TRUE(State().isCustomStyle);
        }
        palette->styles.setSelectedIndex(c.entry);
        // Entry 4 must apply style 5, whose randomness 0x5000 divides back to 5. The current
        // number, the custom flag and the selection are checked as well, since they have to change
        // together with the settings.
        EXPECT_EQ(Applied(), int(c.entry) + 1);
        EXPECT_EQ(State().currentStyle, int(c.entry) + 1);
        EXPECT_FALSE(State().isCustomStyle);
        EXPECT_EQ(palette->styles.getSelectedIndex(), c.entry);
        // The style's stroke is the engine's and the strokes list shows it
        // (style 4 and 5 name strokes beyond the list's three).
        EXPECT_EQ(AP::AutoPainting::instance()->strokeNumber(), short(c.entry + 1));
        // Entries 3 and 4 carry strokes 4 and 5, and the list holds three. The engine still takes
        // the number, while the list shows no selection instead of a wrong stroke.
        EXPECT_EQ(AP::AutopaintingStrokes().getSelectedIndex(), c.entry < 3 ? c.entry : DB::NoSelection);
    }
}

TEST_F(PaletteTest, NoSelectionAndListChangesChangeNeitherStyleNorStroke) {
    palette->styles.setSelectedIndex(2);
    // Choosing a stroke by hand replaces the one that came with the style: index 1 holds key 2, so
    // the engine goes from stroke 3 to stroke 2 while the style stays 3.
    AP::AutopaintingStrokes().setSelectedIndex(1);
    ASSERT_EQ(Applied(), 3);
    ASSERT_EQ(AP::AutoPainting::instance()->strokeNumber(), 2);
    // A marker that none of the styles contains, as theirs are multiples of 0x1000. If clearing
    // the selection or adding an entry applied a style again, the marker would be lost.
    Settings().randomness = 0x7777;
    palette->styles.setSelectedIndex(DB::NoSelection);
    AP::AutopaintingStrokes().setSelectedIndex(DB::NoSelection);
    palette->styles.addBack(short(6), L"more");
    AP::AutopaintingStrokes().addBack(short(4), L"more");
    EXPECT_EQ(Settings().randomness, 0x7777);
    EXPECT_EQ(State().currentStyle, 3);
    EXPECT_EQ(AP::AutoPainting::instance()->strokeNumber(), 2);
}

TEST_F(PaletteTest, WithoutADocumentOnlyTheImageControlsShow) {
    // Values a document left behind.
    palette->controlsEnabled.setValue(true, nullptr);
    // Each value starts as the opposite of what updateUI must leave, so a value it forgets to
    // write fails the test.
    palette->showThumbnail.setValue(true, nullptr);
    palette->tracingPaperEnabled.setValue(true, nullptr);
    palette->tracingPaper.setValue(true, nullptr);
    palette->checkboxEnabled.setValue(true, nullptr);
    palette->showImageControls.setValue(false, nullptr);
    palette->updateUI();
    EXPECT_FALSE(palette->controlsEnabled.getValue());
    EXPECT_TRUE(palette->showImageControls.getValue());
    EXPECT_FALSE(palette->showThumbnail.getValue());
    EXPECT_FALSE(palette->tracingPaperEnabled.getValue());
    EXPECT_FALSE(palette->tracingPaper.getValue());
    EXPECT_EQ(palette->thumbnail.getValue(), nullptr);
    EXPECT_FALSE(palette->checkboxEnabled.getValue());
    // The check box follows the clone behaviour only while a document is open.
    palette->setCheckboxState(true);
    EXPECT_FALSE(palette->checkboxEnabled.getValue());
    // Setting this by hand stands in for an open document: setCheckboxState looks at this value,
    // so the same call that was refused above now takes effect.
    palette->controlsEnabled.setValue(true, nullptr);
    palette->setCheckboxState(true);
    EXPECT_TRUE(palette->checkboxEnabled.getValue());
    EXPECT_TRUE(palette->photoPaintingVisible.getValue());
}

TEST_F(PaletteTest, SlidersStoreTheValueAsSentAndLeaveTheStyleAsItWas) {
    struct Case {
        const char* function;
        AP::AutoPaintSlider slider;
    };
    for (const Case& c : {Case{"AutoPaint Randomness", AP::AutoPaintSlider::Randomness},
                          Case{"AutoPaint Pressure", AP::AutoPaintSlider::Pressure},
                          Case{"AutoPaint Length", AP::AutoPaintSlider::Length},
                          Case{"AutoPaint Direction", AP::AutoPaintSlider::Direction},
                          Case{"AutoPaint Size", AP::AutoPaintSlider::Size}, Case{"AP Speed", AP::AutoPaintSlider::Speed}}) {
        // In 16.16 these are about 0.4, exactly 1.5 and 0. The 1.5 shows that values above one are
        // stored without being clamped.
        for (int value : {26214, 0x18000, 0}) {
            Send(c.function, value);
            EXPECT_EQ(AP::SliderValue(c.slider), value) << c.function;
        }
        // Moving a slider changes the engine's settings only and must not turn the current style
        // into the custom one.
        EXPECT_FALSE(State().isCustomStyle) << c.function;
    }
    const AP::AutoPaintingSettings& s = Settings();
    // Two different values are sent before either is read, so sliders that wrote to each other's
    // field would be noticed.
    Send("AutoPaint Randomness", 0x1111);
    Send("AutoPaint Size", 0x2222);
    EXPECT_EQ(s.randomness, 0x1111);
    EXPECT_EQ(s.brushSize, 0x2222);
}

TEST_F(PaletteTest, RandomBoxesSetTheirFlagOnly) {
    struct Case {
        const char* function;
        // A pointer to the member lets each row name the setting its check box must change.
        bool AP::AutoPaintingSettings::*flag;
    };
    for (const Case& c : {Case{"AutoPaint Pres Rnd", &AP::AutoPaintingSettings::randomPressure},
                          Case{"AutoPaint Length Rnd", &AP::AutoPaintingSettings::randomLength},
                          Case{"AutoPaint Direction Rnd", &AP::AutoPaintingSettings::randomRotation}}) {
        // On, off and on again covers both directions, whatever the flag was at the start.
        for (bool on : {true, false, true}) {
            Send(c.function, 0, on);
            EXPECT_EQ(Settings().*c.flag, on) << c.function;
        }
    }
    EXPECT_FALSE(State().isCustomStyle);
}

TEST_F(PaletteTest, TheStrokeModeSwitchesKeepOneModeOn) {
    AP::AutoPaintingSettings& s = Settings();
    struct Step {
        const char* function;
        bool on;
        bool smart, random, copy;
    };
    // Starts in source copy with both other modes off, so the first step must also clear a mode
    // that has no switch among these steps.
    s.sourceCopy = true;
    s.smartStrokes = false;
    s.randomStrokes = false;
    // The steps build on one another. Switching one mode off turns the other on: random strokes
    // off gives smart strokes, and smart strokes off gives random strokes. That way the two are
    // never both off after a switch.
    for (const Step& step : {Step{"AP Random Strokes", true, false, true, false},
                             Step{"AP Random Strokes", false, true, false, false},
                             Step{"AP Enable Smart Stroke", false, false, true, false},
                             Step{"AP Enable Smart Stroke", true, true, false, false},
                             Step{"AP Random Strokes", true, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << step.function << " " << step.on);
        Send(step.function, 0, step.on);
        EXPECT_EQ(s.smartStrokes, step.smart);
        EXPECT_EQ(s.randomStrokes, step.random);
        EXPECT_EQ(s.sourceCopy, step.copy);
    }
}

TEST_F(PaletteTest, StyleNumbersOutsideTheListsApplyAListedStyle) {
    // Run under the address checks: no number reads beyond either list.
    struct Case {
        int number;
        int applied;
    };
    // Numbers are held to the listed range of 1 to 5: 0 and below apply style 1, and 6 and above
    // apply style 5. The outermost values are the limits of the 16-bit number that a control
    // sends.
    for (const Case& c : {Case{0, 1}, Case{-1, 1}, Case{-32768, 1}, Case{6, 5}, Case{31, 5}, Case{32767, 5},
                          Case{3, 3}}) {
        SCOPED_TRACE(c.number);
        // The stored number is put out of range as well as the one sent, so neither may be used as
        // an index before it is brought into range.
        State().currentStyle = c.number;
        Send("Auto Painting Style", 0, false, short(c.number));
        EXPECT_EQ(Applied(), c.applied);
        // The corrected number is written back, so later readers of the state do not meet the bad
        // one.
        EXPECT_EQ(State().currentStyle, c.applied);
        // Put out of range once more, because making and removing the custom style both start from
        // a current number that no list entry matches.
        State().currentStyle = c.number;
        AP::CreateCustomAPStyle(true);
        EXPECT_TRUE(State().isCustomStyle);
        AP::RemoveCustomAPStyle();
        AP::ChooseListedStyle(c.number);
        EXPECT_EQ(Applied(), c.applied);
    }
    // Smart-strokes style numbers outside the list (0 of the built-in
    // styles included) give the built-in passes.
    for (int16_t smart : {int16_t(0), int16_t(-1), int16_t(21), int16_t(32767)}) {
        // The entries count from zero, so this changes style 2, the one chosen on the next line.
        State().styles.entries[1].smartStrokeStyle = smart;
        AP::ChooseListedStyle(2);
        EXPECT_EQ(Settings().smartStrokesStyle.passCount, AP::DefaultSmartStrokesPasses().passCount) << smart;
    }
    // Without listed styles the built-in default style applies.
    State().styles.count = 0;
    // Only the count is set to zero and the old entries stay in memory, so the count must decide.
    // Number 4, valid until now, has to give the built-in default and not the old fourth entry.
    AP::ChooseListedStyle(4);
    EXPECT_TRUE(Settings().smartStrokes);
    EXPECT_EQ(Settings().randomness, AP::AutoPaintingDefaultStyle().randomness);
}

} // namespace
} // namespace autopainting_palette_test
