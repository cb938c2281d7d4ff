// The brush calibration panel's model: the current variant's own tracking
// values shown in the panel's forms, edits written back into the variant
// with the pressure table rebuilt, and a new variant shown without writing.
#include "brushparams/brush_calibration.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_tracking.h"
#include "brushparams_fixture.h"

#include "support/current_brush.h"
#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using brushparams_test::BrushParamsTest;

// Edits in the panel can change the engine's global dynamics, so each test saves them whole and
// puts them back for the next one.
class BrushCalibrationTest : public BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        saved = Brush::glbDynamics;
    }
    void TearDown() override {
        Brush::glbDynamics = saved;
        BrushParamsTest::TearDown();
    }
    Brush::BrushDynamicsContext saved;
};

// Two of the values are shown converted. The velocity scale is divided by 100, so 4 shows as 0.04,
// and the pressure power is shown as its natural logarithm, so 1 shows as 0.
TEST_F(BrushCalibrationTest, TheSourcesShowTheVariantsValues) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.use_brush_tracking = 0;
    b.brush_tracking_vscale = 4.0f;
    b.brush_tracking_vpower = 1.5f;
    b.brush_tracking_pscale = 0.75f;
    b.brush_tracking_ppower = 1.0f;
    BrushCalibrationUI& ui = brush_calibration_ui();
    ui.Update();
    EXPECT_FLOAT_EQ(ui.vs.getValue(), 0.04f);
    EXPECT_FLOAT_EQ(ui.vp.getValue(), 1.5f);
    EXPECT_FLOAT_EQ(ui.ps.getValue(), 0.75f);
    EXPECT_FLOAT_EQ(ui.pp.getValue(), 0.0f);
    EXPECT_FALSE(ui.use.getValue());
    EXPECT_FALSE(ui.slidersEnabled.getValue());
    // Showing wrote nothing back.
    EXPECT_EQ(b.use_brush_tracking, 0);
    EXPECT_FLOAT_EQ(b.brush_tracking_vscale, 4.0f);
}

TEST_F(BrushCalibrationTest, EditsGoIntoTheVariantAndTheSwitchKeepsTheFloats) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.use_brush_tracking = 0;
    b.brush_tracking_ppower = 1.0f;
    b.brush_tracking_pscale = 0.5f;
    BrushCalibrationUI& ui = brush_calibration_ui();
    ui.Update();
    // The way back is the exponential: 0.6931472 is ln 2, so the variant gets 2. The edit is
    // stored although tracking is off, and it does not switch tracking on.
    ui.pp.setValue(0.6931472f, nullptr);
    EXPECT_NEAR(b.brush_tracking_ppower, 2.0f, 1e-6);
    EXPECT_EQ(b.use_brush_tracking, 0);

    // Switched on: all five fields from the panel.
    ui.vs.setValue(0.5f, nullptr);
    ui.use.setValue(true, nullptr);
    EXPECT_EQ(b.use_brush_tracking, 1);
    EXPECT_FLOAT_EQ(b.brush_tracking_vscale, 50.0f);
    EXPECT_FLOAT_EQ(b.brush_tracking_pscale, 0.5f);
    EXPECT_TRUE(ui.slidersEnabled.getValue());

    // Switched off: the floats stay, the table follows the globals again.
    ui.use.setValue(false, nullptr);
    EXPECT_EQ(b.use_brush_tracking, 0);
    EXPECT_FLOAT_EQ(b.brush_tracking_vscale, 50.0f);
    EXPECT_FALSE(ui.slidersEnabled.getValue());
}

// Filling the fields must not count as editing them. Otherwise values still shown from the first
// variant could be written into the second while the panel is only partly refreshed.
TEST_F(BrushCalibrationTest, AnotherVariantRefreshesWithoutWritingBack) {
    BrushCalibrationUI& ui = brush_calibration_ui();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.use_brush_tracking = 1;
    b.brush_tracking_vpower = 3.0f;
    reset_interface();
    EXPECT_FLOAT_EQ(ui.vp.getValue(), 3.0f);
    EXPECT_TRUE(ui.use.getValue());

    BrushDef::BrushDefinition other = b;
    other.use_brush_tracking = 0;
    other.brush_tracking_vpower = 0.5f;
    other.brush_tracking_ppower = 4.0f;
    // b refers to the active brush's own definition, so the assignment below changes what b shows.
    // The first variant's values survive only in this copy.
    const BrushDef::BrushDefinition first = b;
    active_brush().bdef = other;
    reset_interface();
    EXPECT_FLOAT_EQ(ui.vp.getValue(), 0.5f);
    // The shown value is ln 4, about 1.386, while the variant must still hold exactly the 4 it
    // came with.
    EXPECT_NEAR(ui.pp.getValue(), std::log(4.0f), 1e-6);
    EXPECT_FALSE(ui.use.getValue());
    EXPECT_EQ(active_brush().bdef.use_brush_tracking, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.brush_tracking_vpower, 0.5f);
    EXPECT_FLOAT_EQ(active_brush().bdef.brush_tracking_ppower, 4.0f);
    EXPECT_EQ(first.use_brush_tracking, 1);
}

} // namespace
