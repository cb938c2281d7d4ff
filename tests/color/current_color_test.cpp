#include "color_fixture.h"

#include "color/color_controls.h"
#include "color/color_neighbours.h"
#include "color/color_services.h"
#include "support/current_brush.h"
#include "support/test_support.h"
#include "utility/pixel.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

using namespace color_test;
using Zantiq::Orvella::Color::kActiveColor;
using Zantiq::Orvella::Color::kNoColor;

// A process's first look at the colours: red on white, nothing active, and
// the slider captions of the mode the HSV flag holds.
TEST(CurrentColorFresh, StartsRedOnWhiteWithNothingActive) {
    CurrentColor& c = CurrentColor::instance();
    // CTest runs each suite in a process of its own; run with the other
    // suites, the colours are no longer fresh.
    if (c.activeRGB != nullptr) GTEST_SKIP() << "needs a process of its own";
    EXPECT_EQ(c.foreRGB, 0xFF0000u);
    EXPECT_EQ(c.foreHSV, 0x55FF8000u);
    EXPECT_EQ(c.backRGB, 0xFFFFFFu);
    EXPECT_FALSE(c.isForeColorActive());
    EXPECT_FALSE(c.isBackColorActive());
    // With nothing active, an active-colour change is no crash and no change.
    c.total_rgb_change(kActiveColor);
    c.notify(kActiveColor);
    EXPECT_EQ(c.foreRGB, 0xFF0000u);
    ASSERT_NE(Source<std::wstring>("color-palette-slider-label-R-H"), nullptr);
    const std::wstring rgbCaption = Source<std::wstring>("color-palette-slider-label-R-H")->getValue();
    EXPECT_FALSE(rgbCaption.empty());
    c._setHSVMode(true);
    EXPECT_NE(Source<std::wstring>("color-palette-slider-label-R-H")->getValue(), rgbCaption);
    c._setHSVMode(false);
    EXPECT_EQ(Source<std::wstring>("color-palette-slider-label-R-H")->getValue(), rgbCaption);
}

class CurrentColors : public ColorTest {};

// Which setters reach the brush state and the recording, and which stop at
// the words and the data sources.
TEST_F(CurrentColors, SettersReachAsFarAsTheyShould) {
    CurrentColor& c = CurrentColor::instance();
    c.setForeRGB(0x123456u);
    EXPECT_EQ(c.foreRGB, 0x123456u);
    EXPECT_EQ(c.foreHSV, Utility::rgb2hsv(0x123456u));
    EXPECT_EQ(Source<unsigned int>("primary-color-rgb")->getValue(), 0x123456u);
    EXPECT_EQ(Source<unsigned int>("current-color-rgb")->getValue(), 0x123456u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0u) << "the one-argument form tells the brush nothing";

    c.setForeRGB(0x00FF00u, true);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00FF00u);

    c.setRGB(0x0000FFu, kNoColor);
    EXPECT_EQ(c.foreRGB, 0x0000FFu);
    EXPECT_EQ(Source<unsigned int>("current-color-rgb")->getValue(), 0x0000FFu);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00FF00u) << "selector 3 propagates nothing";

    Recording recording;
    c.set_color_rgb(0x804020u, false);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x804020u);
    EXPECT_EQ(recording.text(), "color red 128 green 64 blue 32\n");
    EXPECT_EQ(c.changed_mask, 1u);
}

// The colour panel's sources steer the colours and, through them, the paint.
TEST_F(CurrentColors, PanelSourcesSteerTheBrush) {
    CurrentColor& c = CurrentColor::instance();
    Source<unsigned int>("current-color-rgb")->setValue(0x336699u, nullptr);
    EXPECT_EQ(c.foreRGB, 0x336699u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x336699u);

    // A wheel edit (the HSV source) sets the RGB word; the HSV word the
    // brush paints with is the one the same RGB word gets from a script's
    // colour line, though the wheel's word does not survive the round trip
    // (a grey's hue, a rounded channel). The source keeps the wheel's word.
    for (const uint32_t wheel : {0x40008000u, 0x9A3D4700u}) {
        const uint32_t rgb = Utility::hsv2rgb(wheel) & 0xFFFFFFu;
        ASSERT_NE(Utility::rgb2hsv(rgb), wheel) << "a word that the round trip changes";
        Source<unsigned int>("current-color")->setValue(wheel, nullptr);
        EXPECT_EQ(c.foreRGB, rgb);
        EXPECT_EQ(active_brush().BSR.cur_color, rgb);
        EXPECT_EQ(Source<unsigned int>("current-color")->getValue(), wheel) << "the wheel stays put";
        const uint32_t painted = c.foreHSV;
        c.set_color_rgb(rgb, false);
        EXPECT_EQ(painted, c.foreHSV) << std::hex << wheel;
    }

    // With the background active, the main colour's source sets the main
    // colour and leaves the background active.
    Source<bool>("primary-color-targeted")->setValue(false, nullptr);
    ASSERT_TRUE(c.isBackColorActive());
    Source<unsigned int>("primary-color-rgb")->setValue(0x00AA00u, nullptr);
    EXPECT_EQ(c.foreRGB, 0x00AA00u);
    EXPECT_TRUE(c.isBackColorActive());
    Source<unsigned int>("current-color-rgb")->setValue(0x0000AAu, nullptr);
    EXPECT_EQ(c.backRGB, 0x0000AAu);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x0000AAu);
    EXPECT_EQ(c.foreRGB, 0x00AA00u);
}

// A colour the brush takes is recorded once, whichever way it came: the
// panel's wheel (its HSV source) or its RGB source, a pick through the
// active colour's setter (the dropper's and the tools' way), the background
// while it is the active colour. The same colour again records nothing; a
// colour changed without being recorded is recorded at its next change.
TEST_F(CurrentColors, EveryColourTheBrushTakesIsRecordedOnce) {
    CurrentColor& c = CurrentColor::instance();
    auto line = [](const char* keyword, uint32_t rgb) {
        return std::string(keyword) + " red " + std::to_string(rgb >> 16 & 0xFF) + " green " +
               std::to_string(rgb >> 8 & 0xFF) + " blue " + std::to_string(rgb & 0xFF) + "\n";
    };
    Recording recording;
    Source<unsigned int>("current-color")->setValue(0x30C08000u, nullptr);
    const uint32_t wheel = c.foreRGB;
    EXPECT_EQ(active_brush().BSR.cur_color, wheel);
    Source<unsigned int>("current-color-rgb")->setValue(wheel, nullptr);
    Source<unsigned int>("current-color-rgb")->setValue(0x336699u, nullptr);
    c.setRGB(0x0A0B0Cu, kActiveColor);
    c.setForeRGB(0x111111u);
    c.setRGB(0x0A0B0Cu, kActiveColor);
    c.activateBackColor(false);
    Source<unsigned int>("current-color-rgb")->setValue(0x00FF00u, nullptr);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x00FF00u);
    EXPECT_EQ(recording.text(), line("color", wheel) + line("color", 0x336699u) + line("color", 0x0A0B0Cu) +
                                    line("color", 0x0A0B0Cu) + line("background_color", 0x00FF00u));
}

// Swapping exchanges colours and brush-state copies; only the full form
// records, main colour first.
TEST_F(CurrentColors, SwapExchangesAndRecordsMainFirst) {
    CurrentColor& c = CurrentColor::instance();
    c.set_fg_bg_colors(0x102030u, 0xA0B0C0u);
    {
        Recording recording;
        c.swapForeBack(false);
        EXPECT_EQ(recording.text(), "");
    }
    EXPECT_EQ(c.foreRGB, 0xA0B0C0u);
    EXPECT_EQ(c.backRGB, 0x102030u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0xA0B0C0u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x102030u);
    Recording recording;
    ASSERT_TRUE(swap_colors());
    EXPECT_EQ(recording.text(), "color red 16 green 32 blue 48\nbackground_color red 160 green 176 blue 192\n");
    EXPECT_EQ(active_brush().BSR.cur_color, 0x102030u);
}

// Setting both colours with the background active keeps the background
// active, and the panel shows it so (it was left showing the main colour
// as targeted, so that the panel's next edit changed the wrong colour).
TEST_F(CurrentColors, SettingBothColoursKeepsThePanelOnTheActiveColour) {
    CurrentColor& c = CurrentColor::instance();
    c.activateBackColor(false);
    c.set_fg_bg_colors(0x112233u, 0x445566u);
    EXPECT_TRUE(c.isBackColorActive());
    EXPECT_FALSE(Source<bool>("primary-color-targeted")->getValue());
    EXPECT_EQ(Source<unsigned int>("current-color-rgb")->getValue(), 0x445566u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x112233u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x445566u);
    Source<unsigned int>("current-color-rgb")->setValue(0x778899u, nullptr);
    EXPECT_EQ(c.backRGB, 0x778899u);
    EXPECT_EQ(c.foreRGB, 0x112233u);
}

// The sliders: rounding to a byte, HSV mode, and values pushed from outside
// their range.
TEST_F(CurrentColors, SlidersComposeTheColour) {
    CurrentColor& c = CurrentColor::instance();
    struct Case {
        bool hsv;
        int first, second, third;
        uint32_t rgb, hsvWord; // hsvWord checked in HSV mode
    };
    const Case cases[] = {
        {false, 0x7FFF, 0x8000, 255 << 16, 0x0001FFu, 0},
        {false, -5 << 16, 300 << 16, 0, 0x00FF00u, 0},
        {true, 255 << 16, 0, 128 << 16, 0, 0xFF008000u},
    };
    for (const Case& k : cases) {
        c._setHSVMode(k.hsv);
        set_red_fixed(k.first);
        set_green_fixed(k.second);
        set_blue_fixed(k.third);
        rgb_respond();
        if (k.hsv)
            EXPECT_EQ(c.foreHSV, k.hsvWord);
        else
            EXPECT_EQ(c.foreRGB, k.rgb);
        EXPECT_EQ(active_brush().BSR.cur_color, c.foreRGB);
    }
}

// The colour info's modes and channel texts.
TEST_F(CurrentColors, ColourInfoModesAndTexts) {
    CurrentColor& c = CurrentColor::instance();
    c.report_rgb = 0;
    EXPECT_TRUE(hsv_square_hit(0x0200));
    EXPECT_EQ(get_report_rgb(), 2);
    hsv_square_hit(0x0200);
    EXPECT_EQ(get_report_rgb(), 2);
    hsv_square_hit(0);
    EXPECT_EQ(get_report_rgb(), 0);
    hsv_square_hit(0);
    EXPECT_EQ(get_report_rgb(), 1);
    hsv_square_hit(0);
    EXPECT_EQ(get_report_rgb(), 0);

    auto text = [](void (*proc)(unsigned char*)) {
        unsigned char buffer[256] = {};
        proc(buffer);
        return std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]);
    };
    c.set_color_rgb(0x0A2AFFu, false);
    c.report_rgb = 2;
    EXPECT_EQ(text(color_H_text_proc), " 0A");
    c.report_rgb = 1;
    EXPECT_EQ(text(color_S_text_proc), "42 ");
    EXPECT_EQ(text(color_V_text_proc), "255");
    c.report_rgb = 0;
    c.set_color_hsv(0x0000FF00u, false);
    EXPECT_EQ(text(color_V_text_proc), "100%");
    c.set_color_hsv(0x12000000u, false);
    EXPECT_EQ(text(color_H_text_proc), "7%  ");
    c.report_rgb = 0;
}

// The squares: the active colour's has a two-pixel frame.
TEST_F(CurrentColors, ActiveSquareHasTheWiderFrame) {
    CurrentColor& c = CurrentColor::instance();
    c.set_fg_bg_colors(0x112233u, 0x445566u);
    uint32_t square[6 * 5];
    compute_color_square(true, square, 6, 5);
    EXPECT_EQ(square[1 * 6 + 1], 0u);
    EXPECT_EQ(square[2 * 6 + 2], 0x112233u);
    compute_color_square(false, square, 6, 5);
    EXPECT_EQ(square[1 * 6 + 1], 0x445566u);
    EXPECT_EQ(square[0], 0u);
    compute_color_square(false, nullptr, 6, 5); // nothing to fill: no crash
}

// Start-up: the picker's first set-up activates the main colour and sets
// the brush state to black on white without recording anything.
TEST_F(CurrentColors, PreinitActivatesMainAndRecordsNothing) {
    CurrentColor& c = CurrentColor::instance();
    c.activeRGB = nullptr;
    c.activeHSV = nullptr;
    active_brush().BSR.cur_color = 0x123456u;
    Recording recording;
    preinit_color_picker();
    EXPECT_TRUE(c.isForeColorActive());
    EXPECT_EQ(active_brush().BSR.cur_color, 0u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0xFFFFFFu);
    EXPECT_EQ(recording.text(), "");
}

// A cancelled picker changes nothing; an accepted one activates its colour.
TEST_F(CurrentColors, PickerCancelledChangesNothing) {
    struct Picker : Zantiq::Orvella::Color::IColorNeighbours {
        bool chooseColor(uint32_t, uint32_t& chosen, const std::string&) override {
            chosen = answer;
            return accept;
        }
        bool accept = false;
        uint32_t answer = 0;
    } picker;
    orvella_test::ScopedSlot<Zantiq::Orvella::Color::ColorNeighbours> slot(&picker);
    CurrentColor& c = CurrentColor::instance();
    c.activateBackColor(false);
    EXPECT_FALSE(cur_color_dblclick());
    EXPECT_TRUE(c.isBackColorActive());
    EXPECT_EQ(c.foreRGB, 0xFF0000u);
    picker.accept = true;
    picker.answer = 0xFF0000u; // the same colour: nothing activated
    EXPECT_TRUE(cur_color_dblclick());
    EXPECT_TRUE(c.isBackColorActive());
    picker.answer = 0x00FF00u;
    EXPECT_TRUE(cur_color_dblclick());
    EXPECT_TRUE(c.isForeColorActive());
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00FF00u);
}

// The framework's colour services: grey forms, variability over a run of
// words (none when it is off), the picker's answer.
TEST_F(CurrentColors, ServicesForTheFramework) {
    using Zantiq::Orvella::Color::ColorServices;
    EXPECT_EQ(ColorServices::rgb2gray(0xFFFF0000u, false), 0x4C4C4Cu);
    EXPECT_EQ(ColorServices::rgb2gray(0xFFFF0000u, true), 0u);
    EXPECT_EQ(ColorServices::rgb2gray(0x000012u, true), 0x121212u);

    uint32_t words[3] = {0xFF112233u, 0x445566u, 0x778899u};
    Brush::color_modify_proc saved = *engine_context().standard_colormodifyproc;
    *engine_context().standard_colormodifyproc = nullptr;
    ColorServices::process_by_standard_modifying_proc(words, 3);
    EXPECT_EQ(words[0], 0xFF112233u);
    static bool active = false;
    *engine_context().standard_colormodifyproc = [](Brush::BrushCMPMessage m,
                                                    Brush::BrushTrackingState*, uint32_t* c) {
        if (m == Brush::kCMPIsActive) return active;
        if (m == Brush::kCMPWorksInHSV) return false;
        if ((*c & 0xFF) == 0x33) return false; // leaves this one alone
        *c ^= 0x000001u;
        return true;
    };
    ColorServices::process_by_standard_modifying_proc(words, 3);
    EXPECT_EQ(words[1], 0x445566u) << "variability off";
    active = true;
    ColorServices::process_by_standard_modifying_proc(words, 3);
    EXPECT_EQ(words[0], 0xFF112233u) << "unchanged words keep their mask byte";
    EXPECT_EQ(words[1], 0x445567u);
    EXPECT_EQ(words[2], 0x778898u);
    ColorServices::process_by_standard_modifying_proc(words, 0);
    *engine_context().standard_colormodifyproc = saved;

    uint32_t colour = 0xFF123456u;
    EXPECT_FALSE(ColorServices::chooseColorDialog(colour)) << "headless: nobody answers";
    EXPECT_EQ(colour, 0xFF123456u);
}
