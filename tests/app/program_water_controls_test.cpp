// The water controls in the started program: script lines of the watercolour
// sliders, check boxes and the wind direction change the current brush, and
// the palette's wind source follows the played angle.
#include "brush/engine/engine_context.h"
#include "brushpanels/water_controls.h"
#include "program_fixture.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace program_water_controls_test {

using ProgramWaterControls = app_test::DocumentProgramTest;

TEST_F(ProgramWaterControls, PlayedLinesSetTheWaterSettingsOfTheBrush) {
    const BrushDef::BrushDefinition saved = active_brush().bdef;
    ASSERT_EQ(Play("water.txt", "wetness_slider 500\ndry_rate_slider 10 percent\ndiffuse_accurate unchecked\n"
                                "wind_direction 1.5\n"),
              "");
    EXPECT_FLOAT_EQ(active_brush().bdef.wetness, 500.0f);
    EXPECT_NEAR(active_brush().bdef.dry_rate, 0.1f, 1e-4f);
    EXPECT_EQ(active_brush().bdef.diffuse_accurate, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.diffuse_direction, 1.5f);
    EXPECT_FLOAT_EQ(Zantiq::Orvella::BrushPanels::WaterBrushSettingsPalette::instance()->angle().getValue(), 1.5f);
    active_brush().bdef = saved;
}

} // namespace program_water_controls_test
