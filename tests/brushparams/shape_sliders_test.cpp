// The shape, bristle, spacing and clone slider families: what the setter,
// the change procedure and the response procedure each do, by family.
#include "brushparams/shape_sliders.h"
#include "brushparams/feature_sliders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "brushparams/brush_parameters.h"
#include "support/current_brush.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace shape_sliders_test {

class TestControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool dragging) override {
        shown[category] = value;
        if (dragging) ++drags;
    }
    void update_short(int16_t category, int16_t value, bool) override { shown[category] = value; }
    void update_variant_preview() override { ++variant_previews; }
    int variant_previews = 0;
    void invalidate_brush_ghost() override { ++ghosts; }
    void invalidate_brush_preview() override { ++previews; }
    std::map<int16_t, int32_t> shown;
    int drags = 0, ghosts = 0, previews = 0;
};

class ShapeSliders : public ::testing::Test {
protected:
    void SetUp() override {
        saved = active_brush().bdef;
        set_build_brush_enabled(false);
        Registered<IBrushControls>::set(&controls);
    }
    void TearDown() override {
        Registered<IBrushControls>::set(nullptr);
        set_build_brush_enabled(true);
        active_brush().bdef = saved;
        brush_parameter_values() = BrushParameterValues{};
    }
    BrushDef::BrushDefinition saved;
    TestControls controls;
};

TEST_F(ShapeSliders, SettersStoreTheFieldAndShowTheirCategory) {
    set_thinness(32768);
    EXPECT_FLOAT_EQ(active_brush().bdef.thinness, 0.5f);
    EXPECT_EQ(controls.shown[11], 32768);
    EXPECT_EQ(controls.ghosts, 1);
    // A bristle family's setter runs its whole response: the dab preview too.
    set_clumpiness(16384);
    EXPECT_FLOAT_EQ(active_brush().bdef.rand_rad, 0.25f);
    EXPECT_EQ(controls.previews, 1);
    EXPECT_EQ(controls.ghosts, 2);
    // Spacing redraws no ghost.
    set_advance(6554);
    EXPECT_NEAR(active_brush().bdef.advance, 0.1f, 1e-4f);
    EXPECT_EQ(controls.ghosts, 2);
    EXPECT_EQ(*spacing_size_stuffer(), 6554);
}

TEST_F(ShapeSliders, CountsRoundTheGlobalAndShowTheRoundedCount) {
    set_njitter(10 * 65536 + 40000); // 10.61: rounds to 11
    EXPECT_EQ(active_brush().bdef.njitter, 11);
    EXPECT_EQ(controls.shown[232], 11 * 65536);
    EXPECT_EQ(controls.shown[283], 11 * 65536);
    set_cja(3 * 65536 + 32768); // halves round up
    EXPECT_EQ(active_brush().bdef.clone_jitter_amount, 4);
}

TEST_F(ShapeSliders, ChangeProceduresCopyTheDraggedGlobal) {
    *angle_stuffer() = 65536;
    angle_changeproc();
    EXPECT_FLOAT_EQ(active_brush().bdef.base_angle, 1.0f);
    EXPECT_EQ(controls.drags, 1);
    EXPECT_EQ(controls.ghosts, 1) << "the angle's ghost follows the drag";
    *turn_stuffer() = 32768;
    turn_changeproc();
    EXPECT_FLOAT_EQ(active_brush().bdef.turn, 0.5f);
    EXPECT_EQ(controls.ghosts, 1);
}

TEST_F(ShapeSliders, FeatureSlidersByMember) {
    // The group lists the feature size, the smallest feature size, the
    // in-betweens and the damping first.
    const auto procs = feature_slider_procs();
    const auto set_feature_size = procs[0].set, set_min_feature_size = procs[1].set,
               set_ncubicintermediates = procs[3].set;
    const auto damping_changeproc = procs[2].change;
    const auto damping_stuffer = procs[2].stuffer;
    set_feature_size(2 * 65536);
    EXPECT_FLOAT_EQ(active_brush().bdef.feature_size, 2.0f);
    EXPECT_EQ(controls.shown[45], 2 * 65536);
    EXPECT_EQ(controls.shown[75], 2 * 65536) << "the particle size shows it too";
    const int previews = controls.variant_previews;
    set_min_feature_size(16384);
    EXPECT_EQ(controls.variant_previews, previews) << "the smallest feature size refreshes no preview";
    // The in-betweens are a count rounded from the global.
    set_ncubicintermediates(5 * 65536 + 32768);
    EXPECT_EQ(active_brush().bdef.ncubicintermediates, 6);
    EXPECT_EQ(controls.shown[233], 6);
    *damping_stuffer() = 32768;
    damping_changeproc();
    EXPECT_FLOAT_EQ(active_brush().bdef.damping, 0.5f);
}

// Each slider the group lists sets its own setting's field: its setter, its
// change procedure from its stuffer's value, and its response procedure,
// which keeps the field, all reach the row the entry names, and it shows in
// the category the group has always shown it in.
TEST_F(ShapeSliders, EveryListedFeatureSliderSetsItsOwnSetting) {
    // The setting and the category of each slider, in the group's order.
    const std::pair<int16_t, int16_t> shown_in[kFeatureSliderCount] = {
        {18, 45}, {19, 55}, {45, 22}, {46, 233}, {83, 27}, {84, 28}, {85, 29}, {86, 30}, {87, 31},
        {88, 32}, {89, 33}, {90, 34}, {91, 35}, {92, 36}, {93, 37}, {94, 38}, {95, 39},
    };
    size_t k = 0;
    std::vector<int16_t> settings;
    for (const FeatureSliderProcs& p : feature_slider_procs()) {
        EXPECT_EQ(p.setting, shown_in[k].first) << k;
        controls.shown.erase(shown_in[k].second);
        const BrushDef::BrushSetting* row = BrushDef::brush_attribute(p.setting);
        ASSERT_NE(row, nullptr) << p.setting;
        settings.push_back(p.setting);
        BrushDef::BrushDefinition& b = active_brush().bdef;
        const bool count = row->codec == BrushDef::BrushCodec::kShort; // the in-betweens' count
        auto field = [&] { return count ? float(brush_setting_integer(b, *row)) : brush_setting_float(b, *row); };
        p.set(3 * 65536);
        EXPECT_FLOAT_EQ(field(), 3.0f) << row->name;
        EXPECT_EQ(controls.shown.count(shown_in[k].second), 1u) << row->name;
        ++k;
        EXPECT_EQ(*p.stuffer(), 3 * 65536) << row->name;
        *p.stuffer() = 5 * 65536;
        p.change();
        EXPECT_FLOAT_EQ(field(), 5.0f) << row->name;
        p.respond();
        EXPECT_FLOAT_EQ(field(), 5.0f) << row->name;
    }
    EXPECT_EQ(settings.front(), 18) << "the feature size first";
    std::sort(settings.begin(), settings.end());
    EXPECT_EQ(std::adjacent_find(settings.begin(), settings.end()), settings.end()) << "a setting twice";
}

// Each shape slider, set through its setting, shows in the categories it has
// always shown in.
TEST_F(ShapeSliders, EveryShapeSliderShowsInItsCategories) {
    const struct {
        int16_t setting, category, second;
    } cases[] = {
        {16, 11, 0},   {13, 9, 0},    {14, 10, 0},   {15, 12, 0},  {23, 5, 0},    {22, 8, 0},
        {24, 6, 0},    {25, 7, 0},    {38, 155, 0},  {39, 154, 0}, {44, 153, 0},  {60, 98, 0},
        {61, 101, 0},  {50, 285, 0},  {51, 284, 0},  {52, 288, 0}, {48, 232, 283},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        controls.shown.clear();
        ASSERT_TRUE(shape_slider_set_setting(c.setting, 2 * 65536));
        EXPECT_EQ(controls.shown.count(c.category), 1u);
        EXPECT_EQ(controls.shown.size(), c.second ? 2u : 1u);
        if (c.second) EXPECT_EQ(controls.shown.count(c.second), 1u);
    }
    EXPECT_FALSE(shape_slider_set_setting(18, 65536)) << "the feature size is not a shape slider";
}

TEST_F(ShapeSliders, TheOldDirectionSetsEveryDirection) {
    replay_legacy_direction(32768);
    EXPECT_FLOAT_EQ(active_brush().bdef.direction_angle, 0.5f);
    EXPECT_FLOAT_EQ(active_brush().bdef.direction_volume, 0.5f);
    EXPECT_EQ(controls.shown[27], 32768);
    EXPECT_EQ(controls.shown[39], 32768);
}

} // namespace shape_sliders_test
