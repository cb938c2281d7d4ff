// The media controls: the mouse stand-ins' angle conversions both ways, the
// rebuild from a variant (the minimum spread left alone), the angle squeeze
// control's enable rule, the impasto depth copies in the brush state, the
// draw-to mapping and the depth controls it enables, the preview each kind of
// change asks for, the ink type list's index rules, and the colour
// variability panel's type and amounts in both directions.
#include "brushpanels/media_controls.h"

#include "../brushparams/brushparams_fixture.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/color_variability_ui.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <map>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace media_controls_test {
namespace {

using Zantiq::Orvella::BrushPanels::BrushMouseControlsUI;
using Zantiq::Orvella::BrushPanels::ColorVariabilityUI;
using Zantiq::Orvella::BrushPanels::expr_volume_changeproc;
using Zantiq::Orvella::BrushPanels::LiquidInkUI;

class MediaControlsSpy : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool live) override { shown[category] = {value, live}; }
    void update_short(int16_t category, int16_t value, bool live) override { shown[category] = {value, live}; }
    void update_bool(int16_t category, bool value, bool live) override { shown[category] = {value, live}; }
    void enable_category(int16_t category, bool on) override { enabled[category] = on; }
    void update_variant_preview() override { ++previews; }
    void invalidate_brush_preview() override { ++dabPreviews; }
    void invalidate_brush_ghost() override { ++ghosts; }
    std::map<int, std::pair<int32_t, bool>> shown;
    std::map<int, bool> enabled;
    int previews = 0, dabPreviews = 0, ghosts = 0;
};

class MediaControls : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        media_controls_init();
        media_control_values() = MediaControlValues{};
        controls = MediaControlsSpy{}; // what the start-up showed is not counted
    }
    void TearDown() override {
        media_controls_detach();
        media_control_values() = MediaControlValues{};
        BrushParamsTest::TearDown();
    }
    BrushDef::BrushDefinition& brush() { return active_brush().bdef; }
    MediaControlsSpy controls;
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&controls};
};

// The factors are the stored brushes' single-precision ones, not pi/2 and 2 pi.
TEST_F(MediaControls, TheMouseAnglesConvertWithTheirSinglePrecisionFactors) {
    EXPECT_FLOAT_EQ(mouse_tilt_field(102944), 1.0000068f);
    EXPECT_EQ(mouse_tilt_slider_value(1.0f), 102943);
    EXPECT_EQ(mouse_bearing_slider_value(0.5f), 205887);
    set_media_slider(MediaSlider::mouse_tilt, 102944);
    EXPECT_FLOAT_EQ(brush().mouse_tilt, 1.0000068f);
    EXPECT_EQ(controls.previews, 0) << "the tilt redraws the dab preview, not the variant's";
    EXPECT_EQ(controls.dabPreviews, 1);
    // A played rotation: radians in the panel's source, a turn's fraction in
    // the variant, recorded as 16.16.
    orvella_test::RecordingChannel recording;
    BrushMouseControlsUI::SetMouseRotation(0.25f);
    EXPECT_FLOAT_EQ(BrushMouseControlsUI::instance().rotation().getValue(), 1.5707964f);
    EXPECT_FLOAT_EQ(brush().mouse_rotation, 0.25f);
    EXPECT_NE(recording.text().find("mouse_rotation"), std::string::npos) << recording.text();
    // Showing the variant again records nothing.
    orvella_test::RecordingChannel again;
    brush().mouse_rotation = 0.5f;
    BrushMouseControlsUI::instance().Update();
    EXPECT_FLOAT_EQ(BrushMouseControlsUI::instance().rotation().getValue(), 3.1415927f);
    EXPECT_FLOAT_EQ(brush().mouse_rotation, 0.5f);
    EXPECT_EQ(again.text().find("mouse_rotation"), std::string::npos);
}

TEST_F(MediaControls, TheValuesBeforeAVariantAndTheRebuildFromOne) {
    const MediaControlValues& g = media_control_values();
    const int32_t oils[] = {g.global_oil_load, g.global_oil_viscosity, g.global_oil_blend, g.global_oil_bristling,
                            g.global_oil_clumpiness, g.global_oil_trailoff, g.global_oil_wetness};
    const int32_t expected[] = {22938, 13107, 16384, 65536, 16384, 32768, 32768};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(oils[i], expected[i]) << i;
    EXPECT_EQ(g.global_transition_finish, 102957);

    set_media_slider(MediaSlider::min_spread, 19661);
    brush().max_y_squeeze = 0.25f;
    brush().min_x_squeeze = 0.75f;
    brush().spread = 2.0f;
    brush().mouse_bearing = 0.5f;
    update_brush_globals();
    EXPECT_EQ(g.global_vmin_squeeze, 16384) << "upright vertical is the \"max\" field";
    EXPECT_EQ(g.global_hmax_squeeze, 49152) << "flat horizontal is the \"min\" field";
    EXPECT_EQ(g.global_spread, 131072);
    EXPECT_EQ(g.global_mouse_bearing, 205887);
    EXPECT_EQ(g.global_min_spread, 19661) << "the minimum spread is no field of the variant";
    controls.shown.clear();
    reset_interface();
    EXPECT_EQ(controls.shown[57].first, 19661) << "and its slider keeps showing it";
}

// With every squeeze at 1 a plain dab may use the angle squeeze; a squeeze
// below 1 or a media dab takes it away.
TEST_F(MediaControls, TheAngleSqueezeFollowsTheHardMediaSqueezes) {
    struct Case {
        int32_t dab;
        int32_t squeeze;
        bool enabled;
    };
    const Case cases[] = {{0, 65536, true}, {0, 32768, false}, {8, 65536, false}, {2, 65536, false},
                          {52, 65536, true}};
    for (const Case& c : cases) {
        brush().dab_type = c.dab;
        media_control_values().global_hmin_squeeze = c.squeeze;
        media_slider_respond(MediaSlider::hmin_squeeze);
        EXPECT_EQ(controls.enabled[11], c.enabled) << c.dab << " " << c.squeeze;
    }
    EXPECT_GT(controls.dabPreviews, 0);
    EXPECT_GT(controls.ghosts, 0);
}

TEST_F(MediaControls, TheImpastoDepthAndSmoothingKeepTheirCopiesInTheBrushState) {
    set_media_slider(MediaSlider::impasto_depth, 98304);
    EXPECT_EQ(active_brush().BSR.depth, 98304);
    EXPECT_EQ(active_brush().BSR.depth_88, 384);
    media_control_values().global_impasto_smoothing = 32768;
    media_slider_change(MediaSlider::impasto_smoothing);
    EXPECT_EQ(active_brush().BSR.smoothing, 32768);
    EXPECT_EQ(active_brush().BSR.smoothing_88, 128);
}

// What a stroke draws to: the mask it leaves, the choice read back and the
// depth controls it enables (the blending and oil dabs keep five of them off).
TEST_F(MediaControls, DrawingToDepthEnablesTheDepthControls) {
    brush().z_drawing_mask = 0;
    EXPECT_EQ(draw_to_valueproc(), 0) << "neither flag reads as colour";
    brush().dab_type = 34;
    draw_to_changeproc(1);
    EXPECT_EQ(brush().z_drawing_mask & 3, 2);
    EXPECT_EQ(draw_to_valueproc(), 1);
    for (int on : {163, 164, 215}) EXPECT_TRUE(controls.enabled[on]) << on;
    for (int off : {216, 218, 219, 220, 221}) EXPECT_FALSE(controls.enabled[off]) << off;
    draw_to_changeproc(0);
    for (int off : {163, 164, 215, 216, 218, 219, 220, 221}) EXPECT_FALSE(controls.enabled[off]) << off;

    // The line carries the whole mask, invert and subtract with it.
    brush().z_drawing_mask = 3;
    set_impasto_invert(1);
    set_impasto_negative_depth(1);
    orvella_test::RecordingChannel recording;
    draw_to_changeproc(2);
    EXPECT_NE(recording.text().find("impasto_draw_to 15"), std::string::npos) << recording.text();
    brush().z_drawing_mask = 0;
    ASSERT_TRUE(Play("impasto_draw_to 15\n"));
    EXPECT_EQ(brush().z_drawing_mask, 15);
    depth_method_changeproc(0);
    EXPECT_EQ(brush().z_drawing_type, 1);
}

// Subtractive colour leaves the variant's preview alone; dirty mode and the
// sliders redraw it; the mouse pressure's setter does not.
TEST_F(MediaControls, EachChangeAsksForItsOwnRedraw) {
    subtractive_color_changeproc(0, true);
    EXPECT_EQ(brush().oil_subtractive, 1);
    EXPECT_EQ(controls.previews, 0);
    oil_dirty_mode_changeproc(0, true);
    EXPECT_EQ(controls.previews, 1);
    set_media_slider(MediaSlider::oil_load, 32768);
    EXPECT_EQ(controls.previews, 2);
    set_media_slider(MediaSlider::mouse_pressure, 32768);
    set_media_slider(MediaSlider::min_spread, 32768);
    EXPECT_EQ(controls.previews, 2);
    // The spread shows in both its categories.
    set_media_slider(MediaSlider::spread, 65536);
    EXPECT_EQ(controls.shown[46].first, 65536);
    EXPECT_EQ(controls.shown[76].first, 65536);
}

// The ink type list's index: stored value - 1; a change records it, the same
// index again records nothing, and one past the list clears the selection.
TEST_F(MediaControls, TheInkTypeGoesThroughItsList) {
    auto& types = LiquidInkUI::instance().inkTypes();
    types.setSelectedIndex(0);
    brush().liquid_ink_type = 1;
    {
        orvella_test::RecordingChannel recording;
        set_liquid_ink_type(3);
        EXPECT_EQ(brush().liquid_ink_type, 4);
        EXPECT_EQ(get_liquid_ink_type_value(), 3);
        EXPECT_EQ(controls.shown[51].first, 3);
        EXPECT_NE(recording.text().find("liquid_ink_type 3"), std::string::npos) << recording.text();
    }
    {
        orvella_test::RecordingChannel recording;
        brush().liquid_ink_type = 9; // the list is not re-selected with the variant
        set_liquid_ink_type(3);
        EXPECT_EQ(brush().liquid_ink_type, 9);
        EXPECT_EQ(recording.text().find("liquid_ink_type"), std::string::npos);
    }
    if (types.count() > 0) {
        set_liquid_ink_type(-1);
        EXPECT_EQ(brush().liquid_ink_type, 0) << "a cleared selection stores 0";
    }
    expr_volume_changeproc(2);
    EXPECT_EQ(brush().volume_animator, 3);
    EXPECT_TRUE(controls.enabled[39]) << "the angle expression uses its direction";
    expr_volume_changeproc(3);
    EXPECT_FALSE(controls.enabled[39]);
}

// The colour variability panel: a type chosen in the list reaches the
// variant, a type set elsewhere shows without looping back, and a slider
// moved in the panel sets its amount.
TEST_F(MediaControls, TheColourVariabilityPanelFollowsTheVariantBothWays) {
    ColorVariabilityUI& panel = ColorVariabilityUI::instance();
    ASSERT_EQ(&ColorVariabilityPanel::get(), &panel);
    set_color_variability_type(1);
    EXPECT_EQ(panel.types().getSelectedIndex(), 1u);
    orvella_test::RecordingChannel recording;
    panel.setType(1);
    EXPECT_EQ(recording.text().find("color_variability"), std::string::npos) << "an unchanged type records nothing";
    panel.slider(2).value().setValue(16384, nullptr);
    EXPECT_FLOAT_EQ(brush().v_jitter, 0.25f);
    EXPECT_EQ(brush_parameter_values().global_v_jitter, 16384);
    // An amount set elsewhere shows in the panel.
    set_cvar_h(8192);
    EXPECT_EQ(panel.slider(0).value().getValue(), 8192);
}

} // namespace
} // namespace media_controls_test
