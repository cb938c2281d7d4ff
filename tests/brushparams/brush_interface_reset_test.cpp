// The interface reset: every control of the brush shows the new brush's
// value, and is enabled exactly when it applies to that kind of brush.
#include "brush/params/brush_interface_reset.h"
#include "brush/params/brush_parameters.h"

#include "brush/definition/brush_definition.h"
#include "brush/engine/engine_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace brushparams_test {
namespace {

// Keeps the last value and enabled state of each update category.
class RecordingControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool) override { values[category] = value; }
    void update_short(int16_t category, int16_t value, bool) override { values[category] = value; }
    void update_bool(int16_t category, bool value, bool) override { values[category] = value; }
    void enable_category(int16_t category, bool enabled) override { this->enabled[category] = enabled; }
    std::map<int, int32_t> values;
    std::map<int, bool> enabled;
};

class InterfaceReset : public ::testing::Test {
protected:
    void SetUp() override {
        glbOrvella = OrvellaGlobalContext{};
        glbOrvella.bdef = engine_start_brush();
    }
    void TearDown() override { glbOrvella = OrvellaGlobalContext{}; }
    RecordingControls controls;
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&controls};
};

TEST_F(InterfaceReset, AnImageHoseEnablesItsRanksAndDisablesColourControls) {
    BrushDefinition& b = glbOrvella.bdef;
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
    BrushDefinition& b = glbOrvella.bdef;
    const struct {
        float BrushDefinitionPacked::*field;
        int category;
    } directions[] = {
        {&BrushDefinitionPacked::direction_angle, 27},   {&BrushDefinitionPacked::direction_bleed, 28},
        {&BrushDefinitionPacked::direction_color, 29},   {&BrushDefinitionPacked::direction_depth, 30},
        {&BrushDefinitionPacked::direction_feature, 31}, {&BrushDefinitionPacked::direction_flow, 32},
        {&BrushDefinitionPacked::direction_grain, 33},   {&BrushDefinitionPacked::direction_jitter, 34},
        {&BrushDefinitionPacked::direction_opacity, 35}, {&BrushDefinitionPacked::direction_rank, 36},
        {&BrushDefinitionPacked::direction_resaturation, 37}, {&BrushDefinitionPacked::direction_size, 38},
        {&BrushDefinitionPacked::direction_volume, 39},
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
    BrushDefinition& b = glbOrvella.bdef;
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

} // namespace
} // namespace brushparams_test
