// Colour variability: the kind applied once per change (always at the first
// call), the sliders' labels and tool tips by kind, the amounts' echo guard,
// and the script lines of the kind and the amounts.
#include "brushparams/color_variability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "brushparams_fixture.h"
#include "support/current_brush.h"

namespace color_variability_test {

class TestPanel : public IColorVariabilityPanel {
public:
    void setType(int16_t type) override { types.push_back(type); }
    void setSliderValue(int slider, int32_t value) override { values.push_back({slider, value}); }
    void setSliderLabel(int slider, const std::wstring& label) override { labels[slider] = label; }
    void setSliderToolTip(int slider, const std::wstring& tip) override { tips[slider] = tip; }
    std::vector<int16_t> types;
    std::vector<std::pair<int, int32_t>> values;
    std::wstring labels[3], tips[3];
};

class TestControls : public IBrushControls {
public:
    void enable_category(int16_t category, bool enabled) override { this->enabled[category - 150] = enabled; }
    bool enabled[3] = {true, true, true};
};

class ColorVariability : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        ColorVariabilityPanel::set(&panel);
        Registered<IBrushControls>::set(&controls);
    }
    void TearDown() override {
        Registered<IBrushControls>::set(nullptr);
        ColorVariabilityPanel::set(nullptr);
        BrushParamsTest::TearDown();
    }
    TestPanel panel;
    TestControls controls;
};

TEST_F(ColorVariability, TheFirstKindAlwaysAppliesThenOnlyChanges) {
    active_brush().bdef.color_variability_type = 0;
    set_color_variability_type(0); // the first call of the program: applies
    set_color_variability_type(0); // the same kind again: nothing
    set_color_variability_type(1);
    EXPECT_EQ(panel.types, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(active_brush().bdef.color_variability_type, 1);
}

TEST_F(ColorVariability, LabelsAndTipsFollowTheKindAndDisabledSlidersKeepThem) {
    active_brush().bdef.color_variability_type = 0;
    update_color_variability_labels();
    EXPECT_EQ(panel.labels[0], L"Hue");
    EXPECT_EQ(panel.tips[2].rfind(L"Value variability: ", 0), 0u) << std::string(panel.tips[2].begin(), panel.tips[2].end());
    active_brush().bdef.color_variability_type = 1;
    update_color_variability_labels();
    EXPECT_EQ(panel.labels[0], L"Red");
    EXPECT_EQ(panel.labels[2], L"Blue");
    EXPECT_EQ(panel.tips[1].rfind(L"Green variability: ", 0), 0u);
    EXPECT_TRUE(controls.enabled[0] && controls.enabled[1] && controls.enabled[2]);
    // Gradient, or an image hose: disabled, texts kept.
    for (auto [type, stroke] : {std::pair{2, 0}, std::pair{1, 3}}) {
        active_brush().bdef.color_variability_type = int16_t(type);
        active_brush().bdef.stroke_type = int16_t(stroke);
        update_color_variability_labels();
        EXPECT_FALSE(controls.enabled[0] || controls.enabled[1] || controls.enabled[2]);
        EXPECT_EQ(panel.labels[0], L"Red");
    }
}

TEST_F(ColorVariability, AnAmountAlreadyInPlaceChangesNothing) {
    set_cvar_h(8192);
    EXPECT_FLOAT_EQ(active_brush().bdef.h_jitter, 0.125f);
    ASSERT_EQ(panel.values.size(), 1u);
    set_cvar_h(8192); // echoed by the panel slider
    EXPECT_EQ(panel.values.size(), 1u);
    // The field changed elsewhere by 16/65536: the same value applies again.
    active_brush().bdef.h_jitter = float(8192 + 16) / 65536.0f;
    set_cvar_h(8192);
    EXPECT_EQ(panel.values.size(), 2u);
    EXPECT_FLOAT_EQ(active_brush().bdef.h_jitter, 0.125f);
}

TEST_F(ColorVariability, ScriptLinesSetTheKindAndTheAmounts) {
    ASSERT_TRUE(Play("color_variability_type 1\nhue_variability_slider 25 percent\n"
                     "value_variability_slider 10 percent\n"));
    EXPECT_EQ(active_brush().bdef.color_variability_type, 1);
    EXPECT_FLOAT_EQ(active_brush().bdef.h_jitter, 0.25f);
    EXPECT_NEAR(active_brush().bdef.v_jitter, 0.1f, 1e-4f);
    // The panel slider is left where it was on playback.
    EXPECT_TRUE(panel.values.empty());
    // Kinds outside 0 to 3 and amounts above one half are refused at their line.
    for (const char* line : {"color_variability_type 4\n", "hue_variability_slider 60 percent\n"})
        EXPECT_TRUE(Refused(line)) << line;
}

} // namespace color_variability_test
