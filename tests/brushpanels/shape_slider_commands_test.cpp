// The shape sliders reached by their command names: a settled change sets the
// brush and records one token; the slider lookups find the live step and the
// global the slider edits.
#include "brushpanels/shape_slider_commands.h"

#include "../brushparams/brushparams_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "brush/definition/brush_definition.h"
#include "brushparams/shape_sliders.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

namespace brushpanels_test {
namespace {

class SliderControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    int fixed = 0;
};

class ShapeSliderCommands : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        attach_shape_slider_commands();
    }
};

TEST_F(ShapeSliderCommands, ASettledSqueezeIsSetAndRecordedOnce) {
    orvella_test::RecordingChannel recording;
    SliderControl slider;
    slider.fixed = 32768;
    function_dispatcher("Set Brush Angle Squeeze", &slider, 0, 0);
    EXPECT_FLOAT_EQ(glbOrvella.bdef.thinness, 0.5f);
    const std::string text = recording.text();
    const size_t first = text.find("thinness_slider 50 percent\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("thinness_slider", first + 1), std::string::npos) << "recorded once";
}

TEST_F(ShapeSliderCommands, TheSliderLookupsFindEachSlidersProcedures) {
    const unsigned char squeeze[] = "\x17Set Brush Angle Squeeze";
    EXPECT_EQ(sldr_changeproc_dispatcher(squeeze), &squeeze_changeproc);
    ASSERT_NE(sldr_stuffingproc_dispatcher(squeeze), nullptr);
    EXPECT_EQ(sldr_stuffingproc_dispatcher(squeeze)(nullptr), squeeze_stuffer());
}

} // namespace
} // namespace brushpanels_test
