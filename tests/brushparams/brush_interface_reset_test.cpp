// The interface reset: every control of the brush shows the new brush's
// value, and is enabled exactly when it applies to that kind of brush.
#include "brushparams/brush_definition_sources.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/tracking_disabled.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"

#include "brush/engine/engine_context.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "support/engine_reset.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <cstddef>
#include <map>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushparams_test {
namespace {

// Keeps the last value and enabled state of each update category.
class RecordingControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool) override { values[category] = value; }
    void update_short(int16_t category, int16_t value, bool) override { values[category] = value; }
    void update_bool(int16_t category, bool value, bool) override { values[category] = value; }
    void enable_category(int16_t category, bool enabled) override { this->enabled[category] = enabled; }
    void enable_group(Group group, bool on) override { groups[group] = on; }
    std::map<int, int32_t> values;
    std::map<int, bool> enabled;
    std::map<Group, bool> groups;
};

// Counts the panel refreshes.
class CountingPanels : public IBrushPanels {
public:
    void update_panels() override {
        ++panels;
        trackingDisabledDuring = Zantiq::Orvella::BrushParams::trackingDisabled().value();
    }
    void update_wind_direction() override { ++wind; }
    int panels = 0, wind = 0;
    int32_t trackingDisabledDuring = -1;
};

// A host whose current tool may or may not paint with the brush.
class ToolHost : public IBrushOptionsHost {
public:
    bool brushingToolCurrent() override { return brushing; }
    bool brushing = true;
};

class InterfaceReset : public ::testing::Test {
protected:
    void SetUp() override {
        orvella_test::ResetEngineAndBrush();
        active_brush().bdef = Brush::engine_start_brush();
    }
    void TearDown() override { orvella_test::ResetEngineAndBrush(); }
    RecordingControls controls;
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&controls};
};

TEST_F(InterfaceReset, AnImageHoseEnablesItsRanksAndDisablesColourControls) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.stroke_type = 3;
    b.rank2_animator = 3;
    b.behavior_flags |= 1 << 18;
    reset_interface();
    for (int category : {239, 240, 241, 242, 243, 244, 36}) EXPECT_TRUE(controls.enabled[category]) << category;
    for (int category : {161, 162, 159, 160, 42, 111, 112}) EXPECT_FALSE(controls.enabled[category]) << category;
    EXPECT_EQ(controls.values[241], 3);
    EXPECT_EQ(controls.values[242], 1);

    b.stroke_type = 0;
    reset_interface();
    for (int category : {239, 240, 36}) EXPECT_FALSE(controls.enabled[category]) << category;
    for (int category : {161, 111}) EXPECT_TRUE(controls.enabled[category]) << category;
}

TEST_F(InterfaceReset, EachDirectionSliderShowsItsOwnExpressionsAngle) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    const struct {
        float BrushDef::BrushDefinitionPacked::*field;
        int category;
    } directions[] = {
        {&BrushDef::BrushDefinitionPacked::direction_angle, 27},   {&BrushDef::BrushDefinitionPacked::direction_bleed, 28},
        {&BrushDef::BrushDefinitionPacked::direction_color, 29},   {&BrushDef::BrushDefinitionPacked::direction_depth, 30},
        {&BrushDef::BrushDefinitionPacked::direction_feature, 31}, {&BrushDef::BrushDefinitionPacked::direction_flow, 32},
        {&BrushDef::BrushDefinitionPacked::direction_grain, 33},   {&BrushDef::BrushDefinitionPacked::direction_jitter, 34},
        {&BrushDef::BrushDefinitionPacked::direction_opacity, 35}, {&BrushDef::BrushDefinitionPacked::direction_rank, 36},
        {&BrushDef::BrushDefinitionPacked::direction_resaturation, 37}, {&BrushDef::BrushDefinitionPacked::direction_size, 38},
        {&BrushDef::BrushDefinitionPacked::direction_volume, 39},
    };
    float angle = 0.05f;
    for (const auto& d : directions) b.*d.field = (angle += 0.1f);
    reset_interface();
    for (const auto& d : directions) {
        ASSERT_TRUE(controls.values.count(d.category)) << d.category;
        EXPECT_NEAR(fixed_to_float(controls.values[d.category]), b.*d.field, 2e-3) << d.category;
    }
    // A direction slider is enabled only while its expression follows the direction.
    b.opacity_animator = 3;
    reset_interface();
    EXPECT_TRUE(controls.enabled[35]);
    b.opacity_animator = 1;
    reset_interface();
    EXPECT_FALSE(controls.enabled[35]);
}

TEST_F(InterfaceReset, SizeOpacityAndMediaFollowTheBrush) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.opacity = 0.5f;
    b.dab_type = 33; // digital oil
    reset_interface();
    EXPECT_EQ(controls.values[74], 32768);
    EXPECT_TRUE(controls.enabled[81]);
    for (int category : {65, 66, 72, 73}) EXPECT_TRUE(controls.enabled[category]) << category;
    EXPECT_FALSE(controls.enabled[22]) << "no damping for oils";
    b.dab_type = 0;
    reset_interface();
    for (int category : {65, 72}) EXPECT_FALSE(controls.enabled[category]) << category;
    EXPECT_TRUE(controls.enabled[22]);
}

// The impasto popups show where the brush paints (colour, depth or both)
// and its depth method; the depth controls are enabled only while it paints
// depth, the method popup not for oils.
TEST_F(InterfaceReset, ImpastoPopupsFollowTheDrawingMask) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    const struct {
        int16_t mask, type;
        int drawTo, method;
        bool depth;
    } cases[] = {
        {1, 1, 0, 0, false}, // colour only
        {2, 3, 1, 2, true},  // depth only
        {3, 5, 2, 4, true},  // both
        {0, 2, 0, 1, false}, // neither reads as colour
    };
    for (const auto& c : cases) {
        b.z_drawing_mask = c.mask;
        b.z_drawing_type = c.type;
        reset_interface();
        EXPECT_EQ(controls.values[217], c.drawTo) << c.mask;
        EXPECT_EQ(controls.values[216], c.method) << c.type;
        for (int category : {163, 164, 216, 219, 215}) EXPECT_EQ(controls.enabled[category], c.depth) << category;
    }
    b.dab_type = 33; // digital oil: depth, but no depth method or smoothing
    b.z_drawing_mask = 3;
    reset_interface();
    EXPECT_TRUE(controls.enabled[215]);
    for (int category : {216, 218, 220}) EXPECT_FALSE(controls.enabled[category]) << category;
}

// The tips, the watercolour settings with their wind direction, the
// bristle, wet and rake control families, and the panels of their own.
TEST_F(InterfaceReset, TipsWatercolourAndControlFamiliesFollowTheBrush) {
    CountingPanels panels;
    orvella_test::ScopedSlot<BrushPanelsSlot> panelSlot{&panels};
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.profile = 3;
    reset_interface();
    EXPECT_EQ(controls.values[87], 2);
    EXPECT_TRUE(controls.enabled[87]);
    EXPECT_FALSE(controls.enabled[400]) << "no oil tip for a plain dab";
    EXPECT_FALSE(controls.groups[IBrushControls::Group::Wet]);
    EXPECT_FALSE(controls.groups[IBrushControls::Group::Bristle]);
    EXPECT_EQ(panels.panels, 1);
    EXPECT_EQ(panels.wind, 0);
    // Brush tracking is held off for the reset, and only for it.
    EXPECT_EQ(panels.trackingDisabledDuring, 1);
    EXPECT_EQ(Zantiq::Orvella::BrushParams::trackingDisabled().value(), 0);
    EXPECT_EQ(controls.values.count(90), 0u) << "no watercolour settings for a dry brush";

    b.pen_type = 23; // a watercolour method
    b.wetness = 0.5f;
    b.delayed_diffuse = 0;
    reset_interface();
    EXPECT_EQ(controls.values[90], 32768);
    EXPECT_EQ(controls.values[24], 0);
    EXPECT_TRUE(controls.groups[IBrushControls::Group::Wet]);
    EXPECT_EQ(panels.wind, 1);

    b.pen_type = 2;
    b.dab_type = 3;
    b.stroke_type = 2;
    reset_interface();
    EXPECT_TRUE(controls.groups[IBrushControls::Group::Bristle]);
    EXPECT_TRUE(controls.groups[IBrushControls::Group::Rake]);
    EXPECT_FALSE(controls.groups[IBrushControls::Group::Wet]);
    b.dab_type = 33;
    reset_interface();
    EXPECT_FALSE(controls.groups[IBrushControls::Group::Rake]) << "a computed brush has no rake";
    EXPECT_TRUE(controls.enabled[400]);
}

// With clone colour on and a brushing tool current the colour controls are
// disabled and the in-effect toggle is on; with another tool they are not.
TEST_F(InterfaceReset, CloneColourDisablesTheColourControlsForABrushingTool) {
    ToolHost tools;
    orvella_test::ScopedSlot<Registered<IBrushOptionsHost>> toolSlot{&tools};
    active_brush().bdef.clone_sample = 1;
    for (const bool brushing : {true, false}) {
        tools.brushing = brushing;
        reset_interface();
        EXPECT_EQ(controls.values[330], 1);
        EXPECT_EQ(controls.values[395], brushing ? 1 : 0);
        EXPECT_EQ(controls.enabled[137], !brushing);
        EXPECT_EQ(controls.enabled[4], !brushing);
    }
}

// The brush's own settings published by name follow a reset, and a value
// set through them goes back into the brush.
TEST_F(InterfaceReset, TheBrushSettingsSourcesFollowTheBrushAndWriteBack) {
    BrushDefinitionSources& sources = brush_definition_sources();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.use_multicore = 0;
    b.use_feature_scaling = 1;
    b.dab_type = 20; // a liquid ink bristle brush has a feature size
    reset_interface();
    EXPECT_FALSE(sources.multiCore.getValue());
    EXPECT_TRUE(sources.scaleFeatureToSize.getValue());
    EXPECT_EQ(sources.usesFeatureScaling.getValue(), brush_tool_snap_feature_to_size().getValue());
    b.dab_type = 0;
    reset_interface();
    EXPECT_FALSE(sources.usesFeatureScaling.getValue()) << "a plain dab has no feature size";

    sources.multiCore.setValue(true, nullptr);
    EXPECT_EQ(b.use_multicore, 1);
    sources.scaleFeatureToSize.setValue(false, nullptr);
    EXPECT_EQ(b.use_feature_scaling, 0);
}

// Rows of the settings table that the reset shows in their controls'
// category are shown from their fields: a slider in 16.16, a pop-up as its
// choice, enabled by the row's predicate where it has one; other rows, with a
// category or without, are left to the reset's own rows.
TEST_F(InterfaceReset, SettingsTableRowsWithACategoryShowTheirFields) {
    using P = BrushDef::BrushDefinitionPacked;
    BrushDef::BrushSetting slider{900, 2, "test-slider", BrushDef::BrushCodec::kFloat, offsetof(P, dm_fanness), "%5.3f", 0.1f, false,
                        true, true};
    slider.control = {901, "Set Test Slider", BrushDef::BrushControlKind::kSlider};
    slider.control.category = 700;
    slider.control.shown_on_reset = true;
    slider.control.enabled = &BrushDef::BrushDefinition::is_digital_oil_brush;
    BrushDef::BrushSetting popup{902, 8, "test-popup", BrushDef::BrushCodec::kAnimator, offsetof(P, volume_animator), nullptr, 1.0f,
                       false, true, true};
    popup.control = {903, "Set Test Popup", BrushDef::BrushControlKind::kPopup};
    popup.control.category = 701;
    popup.control.shown_on_reset = true;
    BrushDef::BrushSetting hidden = slider;
    hidden.control.category = 0;
    BrushDef::BrushSetting unshown = slider;
    unshown.control.category = 702;
    unshown.control.shown_on_reset = false;
    const BrushDef::BrushSetting rows[] = {slider, popup, hidden, unshown};

    BrushDef::BrushDefinition& b = active_brush().bdef;
    struct Case {
        float fanness;
        int8_t volume;
        int32_t dab_type;
        bool enabled;
    };
    const Case cases[] = {{0.25f, 4, 32, true}, {-1.5f, 1, 0, false}, {0.0f, 10, 34, true}};
    for (const Case& c : cases) {
        b.dm_fanness = c.fanness;
        b.volume_animator = c.volume;
        b.dab_type = c.dab_type;
        controls.values.clear();
        controls.enabled.clear();
        reset_table_controls(rows, b, controls);
        EXPECT_EQ(controls.values[700], float_to_fixed(c.fanness)) << c.fanness;
        EXPECT_EQ(controls.values[701], c.volume);
        ASSERT_EQ(controls.enabled.count(700), 1u);
        EXPECT_EQ(controls.enabled[700], c.enabled) << c.dab_type;
        EXPECT_EQ(controls.enabled.count(701), 0u) << "no predicate: left alone";
        EXPECT_EQ(controls.values.size(), 2u) << "a row without a category, or not shown on reset, shows nothing";
        EXPECT_EQ(controls.enabled.count(702), 0u);
    }
}

// The feature size's controls are named by its row: the reset shows its
// field in 16.16 there and enables them exactly for brushes that use a
// feature size, both from the table's rows alone and in the whole reset.
TEST_F(InterfaceReset, TheFeatureSizeRowShowsAndEnablesItsControls) {
    const BrushDef::BrushSetting& row = *BrushDef::brush_attribute(18);
    ASSERT_NE(row.control.category, 0) << "the row names its controls' category";
    BrushDef::BrushDefinition& b = active_brush().bdef;
    const struct {
        int32_t dab_type;
        float feature;
        bool enabled;
    } cases[] = {{20, 7.25f, true}, {0, 3.5f, false}, {33, 0.0f, true}, {13, 12.0f, false}};
    for (const auto& c : cases) {
        b.dab_type = c.dab_type;
        b.feature_size = c.feature;
        controls.values.clear();
        controls.enabled.clear();
        reset_table_controls(BrushDef::brush_settings(), b, controls);
        EXPECT_EQ(controls.values.size(), 1u) << "the feature size is the table's only row the reset shows";
        EXPECT_EQ(controls.values[row.control.category], float_to_fixed(c.feature)) << c.dab_type;
        ASSERT_EQ(controls.enabled.count(row.control.category), 1u) << c.dab_type;
        EXPECT_EQ(controls.enabled[row.control.category], c.enabled) << c.dab_type;
        controls.values.clear();
        controls.enabled.clear();
        reset_interface();
        EXPECT_EQ(controls.values[row.control.category], float_to_fixed(c.feature)) << c.dab_type;
        EXPECT_EQ(controls.enabled[row.control.category], c.enabled) << c.dab_type;
    }
}

} // namespace
} // namespace brushparams_test
