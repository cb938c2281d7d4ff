// Printable-colours mode: it cannot be switched on without a print
// separation (stop alert 11, mode off); while on, the brush state's colours
// and the engine's check go through the separation; switching it off gives
// the brush the unconverted colours; asking again for the current state
// keeps the separation.
#include "color_fixture.h"

#include "brush/engine/engine_host.h"
#include "color/color_area.h"
#include "color/color_neighbours.h"
#include "color/printable_colors.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"
#include "support/test_support.h"

namespace Brush = Zantiq::Orvella::Brush;

using namespace color_test;
using namespace Zantiq::Orvella::Color;

namespace {

// A separation that prints every colour with its low bit cleared.
struct Separation : IColorNeighbours {
    bool separationSetup() override {
        ++setups;
        return available;
    }
    void separationTerminate() override { ++terminations; }
    uint32_t printableColor(uint32_t rgb) override { return rgb & 0xFEFEFEu; }
    bool available = true;
    int setups = 0, terminations = 0;
};

class PrintableColorsMode : public ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        attach_printable_color_check();
    }
    void TearDown() override {
        PrintableColors::instance().set(false);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ColorTest::TearDown();
    }
    orvella_test::RecordingAlertPresenter alerts;
    Separation separation;
    orvella_test::ScopedSlot<ColorNeighbours> slot{&separation};
};

} // namespace

TEST_F(PrintableColorsMode, WithoutASeparationTheModeStaysOff) {
    separation.available = false;
    active_brush().BSR.cur_color = 0x333333u;
    set_printable_colors_check(1);
    EXPECT_FALSE(PrintableColors::instance().on());
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x333333u);
    uint32_t word = 0x333333u;
    printable_color_check(&word);
    EXPECT_EQ(word, 0x333333u);
}

TEST_F(PrintableColorsMode, OnConvertsTheBrushColoursAndOffRestoresThem) {
    CurrentColor& colors = CurrentColor::instance();
    colors.setForeRGB(0x112233u);
    colors.setBackRGB(0x445566u);
    active_brush().BSR.cur_color = 0x112233u;
    active_brush().BSR.bkg_color = 0x445566u;
    set_printable_colors_check(1);
    ASSERT_TRUE(PrintableColors::instance().on());
    EXPECT_EQ(active_brush().BSR.cur_color, 0x102232u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x445466u);
    // The engine's check on a dab's state and the word form.
    Brush::brush_state_record dab = active_brush().BSR;
    dab.cur_color = 0x010101u;
    Brush::EngineColourHost::get().printable_color_check(&dab);
    EXPECT_EQ(dab.cur_color, 0u);
    uint32_t word = 0xFF0F0F0Fu;
    printable_color_check(&word);
    EXPECT_EQ(word, 0xFF0E0E0Eu) << "the mask byte stays";
    // A new colour while on is painted printable.
    colors.setForeRGB(0x777777u, true);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x767676u);

    set_printable_colors_check(0);
    EXPECT_FALSE(PrintableColors::instance().on());
    EXPECT_EQ(separation.terminations, 1);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x777777u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x445566u);
}

TEST_F(PrintableColorsMode, AskingForTheCurrentStateKeepsTheSeparation) {
    set_printable_colors_check(1);
    set_printable_colors_check(1);
    EXPECT_TRUE(PrintableColors::instance().on());
    EXPECT_EQ(separation.setups, 1);
    EXPECT_EQ(separation.terminations, 0) << "turning on twice must not end the separation";
    set_printable_colors_check(0);
    set_printable_colors_check(0);
    EXPECT_EQ(separation.terminations, 1);
}
