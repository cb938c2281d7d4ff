// The brush's check boxes: the stroke type switches and the controls that
// follow them, and the options' setters and change procedures.
#include "brushparams/check_boxes.h"

#include <gtest/gtest.h>

#include <map>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "support/current_brush.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace check_boxes_test {

// Stands in for the real controls and keeps only the last value sent per category, so a test reads
// the latest state and not the sequence of calls. Looking up a category that was never sent yields
// 0 or false.
class TestControls : public IBrushControls {
public:
    void update_short(int16_t category, int16_t value, bool) override { shorts[category] = value; }
    void update_bool(int16_t category, bool value, bool) override { bools[category] = value; }
    void enable_category(int16_t category, bool on) override { enabled[category] = on; }
    void update_variant_preview() override { ++previews; }
    std::map<int16_t, int16_t> shorts;
    std::map<int16_t, bool> bools, enabled;
    int previews = 0;
};

class CheckBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests edit the shared active brush in place, so the whole definition is copied here
        // and put back in TearDown.
        saved = active_brush().bdef;
        Registered<IBrushControls>::set(&controls);
    }
    void TearDown() override {
        // Unregistered while the fixture, which owns the controls, still exists; otherwise the
        // registration would outlive them.
        Registered<IBrushControls>::set(nullptr);
        active_brush().bdef = saved;
    }
    BrushDef::BrushDefinition saved;
    TestControls controls;
};

TEST_F(CheckBoxes, StrokeTypeSwitchesEnableTheirControls) {
    set_bristle_model(1);
    EXPECT_EQ(active_brush().bdef.stroke_type, 2);
    EXPECT_EQ(controls.shorts[kCategoryStrokeType], 2);
    EXPECT_TRUE(controls.enabled[286]);
    EXPECT_TRUE(controls.enabled[283]);
    EXPECT_FALSE(controls.enabled[232]);
    // Both switches write the one stroke_type field, so turning this one on replaces the 2 with 1
    // without the bristle switch being cleared first.
    set_multi(1);
    EXPECT_EQ(active_brush().bdef.stroke_type, 1);
    EXPECT_FALSE(controls.enabled[286]);
    EXPECT_TRUE(controls.enabled[232]);
    set_multi(0);
    EXPECT_EQ(active_brush().bdef.stroke_type, 0);
}

TEST_F(CheckBoxes, OptionsStoreTheirBitOrByteAndShowIt) {
    // An unrelated bit is set beforehand to show that the options merge into the flags: 0x1000
    // gains 0x4, then 0x20, ending at 0x1024.
    active_brush().bdef.behavior_flags = 0x1000;
    set_random_grain(5); // any nonzero value is on; the category is sent the value given
    EXPECT_EQ(active_brush().bdef.behavior_flags, 0x1004);
    EXPECT_EQ(controls.shorts[49], 5);
    soften_edge_changeproc(0, true);
    EXPECT_EQ(active_brush().bdef.behavior_flags, 0x1024);
    EXPECT_TRUE(controls.bools[287]);
    EXPECT_EQ(controls.previews, 1);
    // This change procedure accounts for the second preview refresh; the count stays at 2 after
    // the setter that follows.
    spread_bristles_changeproc(0, false);
    EXPECT_EQ(active_brush().bdef.pressure_radius, 0);
    set_continuous_time_deposition(1);
    EXPECT_EQ(active_brush().bdef.continuous_time_deposition, 1);
    EXPECT_TRUE(controls.bools[114]);
    EXPECT_EQ(controls.previews, 2) << "setters do not refresh the preview";
}

} // namespace check_boxes_test
