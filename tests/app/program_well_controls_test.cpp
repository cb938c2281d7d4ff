// The well controls and the stroke attributes in the started program: played
// script lines change the current variant through both panels, their data
// sources follow, and the shipped well presets are listed and applied by
// choosing one.
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/stroke_attributes.h"
#include "brushpanels/well_controls.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <string>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace program_well_controls_test {

using Zantiq::Orvella::BrushPanels::AlphaWellsUI;
using Zantiq::Orvella::BrushPanels::BrushDynamicSettingsPalette;

// Adds nothing to the shared document fixture, so both tests edit the brush variant of the started
// program itself.
class ProgramWellControls : public app_test::DocumentProgramTest {};

TEST_F(ProgramWellControls, PlayedLinesChangeTheVariantThroughBothPanels) {
    // Fixed by hand before playing, so the result does not hang on the dab and pen type of the
    // variant current at start.
    active_brush().bdef.dab_type = 0;
    active_brush().bdef.pen_type = 2;
    // Percent lines are stored as fractions: 40 percent becomes 0.4. An empty answer means the
    // script played through.
    ASSERT_EQ(Play("resaturation_slider 40 percent\nbleed_slider 30 percent\nresat_taper_slider    4.60516\n"
                   "two_dimensional_well checked\nuse_alpha_wells checked\n"
                   "use_stroke_attributes checked\nstroke_opacity    0.50000\nhardness    0.25000\n"),
              "");
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_NEAR(b.resat, 0.4f, 1e-4f);
    EXPECT_NEAR(b.bleed, 0.3f, 1e-4f);
    // No played line names this flag; it is expected on together with the taper distance.
    EXPECT_EQ(b.tapering_resat, 1);
    // The slider is logarithmic: 4.60516 lies just below ln 100, so the distance comes out just
    // under 100.
    EXPECT_NEAR(b.resat_taper_dist, 99.99934f, 1e-4f);
    // The two-dimensional well is one bit among other behaviour flags, so only that bit is tested.
    EXPECT_NE(b.behavior_flags & 0x40, 0);
    EXPECT_EQ(b.use_alpha_wells, 1);
    // The panel's data source must agree with the variant, not just the stored field.
    EXPECT_TRUE(AlphaWellsUI::instance().useAlphaWells().getValue());
    EXPECT_EQ(b.use_stroke_attributes, 1);
    EXPECT_FLOAT_EQ(b.stroke_opacity, 0.5f);
    EXPECT_FLOAT_EQ(b.hardness, 0.25f);
    EXPECT_TRUE(BrushDynamicSettingsPalette::instance().strokeAttributesEnabled().getValue());
}

TEST_F(ProgramWellControls, TheShippedPresetsAreListedAndAChoiceAppliesOne) {
    auto& controller = AlphaWellsUI::instance().presets();
    ASSERT_GE(controller.presets().count(), 2ul) << "the program ships well presets";
    EXPECT_EQ(controller.list().count(), controller.presets().count());
    EXPECT_EQ(controller.list().getSelectedIndex(), 0ul);
    // The count serves as "not found", since valid indexes end at count - 1; the assertion after
    // the loop stops before such an index is selected.
    unsigned long thick = controller.presets().count();
    for (unsigned long i = 0; i < controller.presets().count(); ++i)
        if (controller.presets().getName(i) == L"Thick Paint") thick = i;
    ASSERT_LT(thick, controller.presets().count());
    active_brush().bdef.dab_type = 0;
    active_brush().bdef.pen_type = 2;
    // Selecting the entry is the whole action: no script line or apply call follows, and the
    // values below must already be in the variant.
    controller.list().setSelectedIndex(thick);
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_NEAR(b.resat, 0.8f, 1e-4f);
    EXPECT_NEAR(b.bleed, 0.15f, 1e-4f);
    EXPECT_EQ(b.use_alpha_wells, 1);
    EXPECT_EQ(b.use_alpha_dryout, 1);
    EXPECT_EQ(b.tapering_resat, 1);
    EXPECT_NEAR(b.resat_taper_dist, 1808.04f, 0.1f); // e^7.5
}

} // namespace program_well_controls_test
