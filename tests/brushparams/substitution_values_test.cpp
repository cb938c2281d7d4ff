// The substitution values: their data sources, the one call of the setter per
// real change, and the opacity, grain and size controls editing the
// substitution brush while one is set up.
#include "brushparams/substitution_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "databinding/data_source_registry.h"
#include "support/current_brush.h"
#include "utility/fixed.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace substitution_values_test {

using Zantiq::Orvella::BrushParams::BrushSubstitutionState;
using Zantiq::Orvella::BrushParams::IBrushSubstitutionState;
using Zantiq::Orvella::BrushParams::SubstitutionValue;
using Zantiq::Orvella::BrushParams::substitution_values;
using Zantiq::Orvella::DataBinding::DataSourceRegistry;

std::vector<int32_t> g_calls;
SubstitutionValue* g_echo = nullptr; // the value the setter sets again, if any

void recording_setter(int32_t v) {
    g_calls.push_back(v);
    if (g_echo) g_echo->set(v);
}

TEST(SubstitutionValue, SetsCallTheSetterOncePerRealChange) {
    g_calls.clear();
    {
        SubstitutionValue value("test-substitution-value", recording_setter);
        EXPECT_EQ(value.get(), 0);
        EXPECT_EQ(value.dataSource().getValue(), 0);
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(DataSourceRegistry::instance()->find(std::string("test-substitution-value"), false),
                  &value.dataSource());

        value.set(0); // the value it holds: nobody is told
        EXPECT_TRUE(g_calls.empty());
        g_echo = &value;
        value.set(4096); // the setter sets the same value again: one call
        g_echo = nullptr;
        EXPECT_EQ(g_calls, std::vector<int32_t>{4096});
        EXPECT_EQ(*value.stuff(), 4096);

        // A control moving the source calls the setter; the value itself
        // follows only when the setter sets it.
        g_calls.clear();
        value.dataSource().setValue(777, nullptr);
        EXPECT_EQ(g_calls, std::vector<int32_t>{777});
        EXPECT_EQ(value.get(), 4096);
        // Whatever source is named, the setter gets the value's own.
        g_calls.clear();
        value.onSourceChanged(nullptr);
        EXPECT_EQ(g_calls, std::vector<int32_t>{777});
    }
    EXPECT_EQ(DataSourceRegistry::instance()->find(std::string("test-substitution-value"), false), nullptr);
    // Without a name the value is no entry of the registry.
    SubstitutionValue unnamed("", recording_setter);
    unnamed.set(5);
    EXPECT_EQ(unnamed.get(), 5);
}

// A substitution set up by the test, with or without its brush.
class TestSubstitution : public IBrushSubstitutionState {
public:
    bool has_substitution() override { return set_up; }
    const BrushDef::BrushDefinition* substitution_brush() override { return brush; }
    void change_substitution_brush(const BrushEdit& edit) override {
        if (brush) edit(*brush);
    }
    bool set_up = true;
    BrushDef::BrushDefinition* brush = nullptr;
};

class SubstitutionControls : public ::testing::Test {
protected:
    void SetUp() override {
        saved = active_brush().bdef;
        saved_values = brush_parameter_values();
        sub.radius = 10.0f;
        sub.grain = 0.25f;
        sub.opacity = 0.75f;
        state.brush = &sub;
        BrushSubstitutionState::set(&state);
    }
    void TearDown() override {
        BrushSubstitutionState::set(nullptr);
        active_brush().bdef = saved;
        brush_parameter_values() = saved_values;
    }
    BrushDef::BrushDefinition saved, sub;
    BrushParameterValues saved_values;
    TestSubstitution state;
};

TEST_F(SubstitutionControls, TheControlsEditTheSubstitutionBrushAndLeaveTheMainOne) {
    active_brush().bdef.opacity = 1.0f;
    active_brush().bdef.radius = 5.0f;
    brush_parameter_values().global_opacity = 65536;
    set_brush_opacity(32768);
    EXPECT_FLOAT_EQ(sub.opacity, 0.5f);
    EXPECT_EQ(substitution_values().subst_opacity.get(), 32768);
    EXPECT_EQ(brush_parameter_values().global_opacity, 65536);
    EXPECT_FLOAT_EQ(active_brush().bdef.opacity, 1.0f);

    set_brush_grain(32768);
    EXPECT_FLOAT_EQ(sub.grain, 0.5f);
    EXPECT_FLOAT_EQ(active_brush().bdef.grain, saved.grain);
    set_max_radius_log(int32_t(std::log(20.0) * 65536));
    EXPECT_NEAR(sub.radius, 20.0f, 0.01f);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 5.0f);

    // Set up without a brush: nothing but the controls changes.
    state.brush = nullptr;
    set_brush_opacity(1000);
    EXPECT_EQ(substitution_values().subst_opacity.get(), 32768);
    EXPECT_EQ(brush_parameter_values().global_opacity, 65536);
    // No substitution: the main brush.
    state.set_up = false;
    set_brush_opacity(16384);
    EXPECT_EQ(brush_parameter_values().global_opacity, 16384);
    EXPECT_FLOAT_EQ(active_brush().bdef.opacity, 0.25f);
}

TEST_F(SubstitutionControls, RefreshingTheBrushGlobalsLoadsTheSubstitutionBrush) {
    active_brush().bdef.radius = 5.0f;
    update_brush_globals();
    auto& v = substitution_values();
    EXPECT_EQ(state.size_log(), int32_t(std::log(10.0) * 65536.0 + 0.5));
    EXPECT_EQ(v.subst_grain.get(), 16384);
    EXPECT_EQ(v.subst_opacity.get(), 49152);
    // The setters then applied the values to the substitution brush.
    EXPECT_NEAR(sub.radius, 10.0f, 0.001f);
    EXPECT_FLOAT_EQ(sub.opacity, 0.75f);
    // A substitution brush without a size counts as the smallest.
    sub.radius = 0.0f;
    update_brush_globals();
    EXPECT_EQ(state.size_log(), 0);
}

// The size slider shows where it was put, not the brush's size rounded to
// two decimals, and stays there while a substitution's size changes.
struct SizeShown : IBrushControls {
    void update_fixed(int16_t category, int32_t value, bool) override {
        if (category == kCategoryBrushSize) shown.push_back(value);
    }
    std::vector<int32_t> shown;
};

TEST_F(SubstitutionControls, TheSizeSliderKeepsItsPositionAndTheSubstitutionItsSize) {
    SizeShown controls;
    IBrushControls* before = Registered<IBrushControls>::set(&controls);
    state.set_up = false;
    const int32_t put = Zantiq::Orvella::Utility::FixLog(int32_t(10.456 * 65536));
    set_max_radius_log(put);
    EXPECT_NEAR(active_brush().bdef.radius, 10.46f, 1e-4f);
    EXPECT_EQ(controls.size_position(), put);
    EXPECT_EQ(controls.shown, (std::vector<int32_t>{put, put}));

    state.set_up = true;
    controls.shown.clear();
    const int32_t sub_size = int32_t(std::log(20.0) * 65536);
    set_max_radius_log(sub_size);
    EXPECT_EQ(state.size_log(), sub_size);
    EXPECT_NEAR(sub.radius, 20.0f, 0.01f);
    EXPECT_EQ(controls.shown.back(), sub_size);
    // The main brush and its slider's position are as they were.
    EXPECT_EQ(controls.size_position(), put);
    EXPECT_NEAR(active_brush().bdef.radius, 10.46f, 1e-4f);
    Registered<IBrushControls>::set(before);
}

} // namespace substitution_values_test
