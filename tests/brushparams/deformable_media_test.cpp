// The deformable brush: its switch by dab type, the head's sliders (set,
// moved, replayed, printed), boost, the globals from the fields, and the tip
// popups' values.
#include "brushparams/deformable_media.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "brushparams_fixture.h"
#include "support/current_brush.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace deformable_media_test {

using orvella_test::session_from_text;
using orvella_test::session_to_text;

class TestControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool dragging) override {
        fixed[category] = value;
        if (dragging) ++drags;
    }
    void update_short(int16_t category, int16_t value, bool) override { shorts[category] = value; }
    void update_bool(int16_t category, bool value, bool) override { bools[category] = value; }
    void enable_category(int16_t category, bool on) override { enabled[category] = on; }
    void invalidate_brush_ghost() override { ++ghosts; }
    std::map<int16_t, int32_t> fixed;
    std::map<int16_t, int16_t> shorts;
    std::map<int16_t, bool> bools, enabled;
    int drags = 0, ghosts = 0;
};

class DeformableMedia : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        Registered<IBrushControls>::set(&controls);
    }
    void TearDown() override {
        Registered<IBrushControls>::set(nullptr);
        BrushParamsTest::TearDown();
    }
    TestControls controls;
};

TEST_F(DeformableMedia, TheSwitchSetsTheFlagAndEnablesTheTipsByDabType) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    const struct {
        int dab_type;
        bool on;
        bool tip, oil_tip;
    } cases[] = {
        {0, true, true, false},   // a circular dab: not deformable, the tip stays enabled
        {8, true, true, true},    // camel hair: deformable, both enabled
        {34, false, true, true},  // digital oil: the oil tip stays enabled
        {9, false, false, false}, // a bristle type switched off: the tip is disabled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dab_type);
        b.dab_type = c.dab_type;
        deformable_brush_changeproc(0, c.on);
        EXPECT_EQ((b.behavior_flags & 0x400000) != 0, c.on);
        EXPECT_EQ(controls.bools[kCategoryDeformableBrush], c.on);
        EXPECT_EQ(controls.enabled[kCategoryBrushTip], c.tip);
        EXPECT_EQ(controls.enabled[kCategoryOilBrushTip], c.oil_tip);
    }
    // A deformable camel hair shows the oil tips: oil profile 9 is index 1.
    b.dab_type = 8;
    b.oil_profile = 9;
    deformable_brush_changeproc(0, true);
    EXPECT_EQ(controls.shorts[kCategoryBrushTip], 7);
    EXPECT_EQ(controls.shorts[kCategoryOilBrushTip], 1);
}

TEST_F(DeformableMedia, SlidersSetTheHeadAndMovingOnlyRefreshes) {
    set_fanness(32768);
    EXPECT_FLOAT_EQ(active_brush().bdef.dm_fanness, 0.5f);
    EXPECT_EQ(controls.fixed[436], 32768);
    EXPECT_EQ(controls.ghosts, 1);
    brush_parameter_values().global_fanness = 16384;
    fanness_changeproc();
    EXPECT_FLOAT_EQ(active_brush().bdef.dm_fanness, 0.25f);
    EXPECT_EQ(controls.drags, 1);
    EXPECT_EQ(controls.ghosts, 1);
    set_boost(49152);
    EXPECT_FLOAT_EQ(active_brush().bdef.boost, 0.75f);
    EXPECT_EQ(controls.ghosts, 1) << "boost redraws no ghost";
    active_brush().bdef.dm_rigidity = 0.25f;
    update_deformable_media_globals();
    EXPECT_EQ(brush_parameter_values().global_rigidity, 16384);
}

TEST_F(DeformableMedia, ScriptLinesReplayAndPrintInTheirKinds) {
    for (const char* line : {"fanness_slider 50 percent\n", "length_slider    0.50000\n", "deformable_brush checked\n",
                             "boost_slider 75 percent\n", "brush_tip 3\n", "oil_brush_tip 9\n"}) {
        bool ok = false;
        const std::vector<unsigned char> bytes = session_from_text(line, &ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_EQ(session_to_text(bytes), line);
    }
    active_brush().bdef.dab_type = 8;
    ASSERT_TRUE(Play("fanness_slider 50 percent\nlength_slider 0.75\ndeformable_brush checked\nbrush_tip 3\n"));
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_FLOAT_EQ(b.dm_fanness, 0.5f);
    EXPECT_FLOAT_EQ(b.dm_length, 0.75f);
    EXPECT_NE(b.behavior_flags & 0x400000, 0);
    EXPECT_EQ(b.profile, 3);
    EXPECT_EQ(b.oil_profile, 3);
    // Values outside the controls' ranges are refused where they are read; a
    // length takes what the head takes (the shipped variants' 3.0 too).
    for (const char* line : {"brush_tip 14\n", "oil_brush_tip 12\n", "length_slider 10.5\n",
                             "fanness_slider 0 percent\n", "boost_slider 150 percent\n"})
        EXPECT_TRUE(Refused(line)) << line;
}

} // namespace deformable_media_test
