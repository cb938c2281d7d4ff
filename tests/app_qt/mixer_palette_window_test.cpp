// The colour mixer in the started program: the brush engine and the
// framework find the mixer's wells and its pad, the mixer palette's menu
// items run through the command table, and a played brush-size line reaches
// the pad's tools.
#include "app/headless_documents.h"
#include "brush/engine/mixer_brush_wells.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_palette.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "platform/services/color_mixer.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace {

using window_test::WindowTest;

class MixerPaletteWindow : public WindowTest {
protected:
    // The played script runs on the window's event loop.
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    void TearDown() override {
        MixerBrushSizeSetting() = 0x00180000;
        Mixer::State().somethingChanged = false;
        WindowTest::TearDown();
    }
};

TEST_F(MixerPaletteWindow, TheProgramHasTheMixerAndItsPalette) {
    EXPECT_TRUE(MixerBrushWells::isRegistered());
    EXPECT_EQ(Zantiq::Orvella::Framework::ColorMixerSource::get().getColorMixer(), &CColorMixCanvas::instance());

    // The palette's menu restores the swatches and marks the mixer changed.
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    const unsigned int first = swatches.GetColour(0);
    swatches.SetColour(0, first ^ 0x00FFFFFFu);
    Mixer::State().somethingChanged = false;
    window().runMenuItem("MenuMixerPal|Reset_Mixer_Colors");
    EXPECT_EQ(swatches.GetColour(0), first);
    EXPECT_TRUE(Mixer::State().somethingChanged);

    // A played line sets the pad tools' size.
    ASSERT_EQ(shell->handle({"play", scratch.write("mixer_size.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                     "mixer_brush_size_slider 3200 percent\n")}),
              "");
    FinishWindowScript();
    EXPECT_EQ(MixerBrushSizeSetting(), 0x00200000);
    EXPECT_EQ(CColorMixCanvas::instance().OilPaintTool().ToolSize(), 32.0f);
    EXPECT_EQ(CColorMixCanvas::instance().SmearTool().ToolSize(), 32.0f);
}

} // namespace
