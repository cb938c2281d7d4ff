// Align to path, the perspective-guided brush and clone colour: what each
// option does to the others, to the colour controls and to running scripts.
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "script/script_fixture.h"
#include "script/vocabulary.h"
#include "support/engine_reset.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <map>

namespace Brush = Zantiq::Orvella::Brush;

namespace brushparams_test {
namespace {

// Stands in for the application around the options. Queries answer from plain flags that a test
// sets directly, and requests are counted or stored. The defaults, a document with a shape and
// neither straight strokes nor guides, are a state in which align to path is offered.
class FakeOptionsHost : public IBrushOptionsHost {
public:
    bool hasDocument() override { return document; }
    bool documentHasShape() override { return shape; }
    bool straightLineStrokes() override { return straight; }
    bool perspectiveGuidesEnabled() override { return guides; }
    bool perspectiveGuidesSnapping() override { return snapping; }
    // Flips the flag before calling back, so the data source hears the new state while its own
    // change may still be in progress. The count shows whether that nested call causes another
    // toggle.
    void togglePerspectiveSnapping() override {
        snapping = !snapping;
        ++toggles;
        // The guides tool mirrors its snapping back into the option.
        brush_params_data_source().SetPerspectiveGuidedBrush(snapping);
    }
    bool brushingToolCurrent() override { return brushing; }
    bool cloningMethod() override { return cloning; }
    void disablePointToPointCloning() override { ++pointToPointOff; }
    void enableCloneControls(bool enabled) override { cloneControls = enabled; }
    bool document = true, shape = true, straight = false, guides = false, snapping = false, brushing = true,
         cloning = false, cloneControls = false;
    int toggles = 0, pointToPointOff = 0;
};

// Keeps the last state reported for each category. A category not yet reported reads as false,
// because operator[] inserts a default.
class Controls : public IBrushControls {
public:
    void update_bool(int16_t category, bool value, bool) override { values[category] = value; }
    void enable_category(int16_t category, bool enabled) override { this->enabled[category] = enabled; }
    std::map<int, bool> values, enabled;
};

class BrushOptions : public script_test::ScriptTest {
protected:
    // A failed assertion here skips the test body, but TearDown still runs. The align requests and
    // the perspective option are set explicitly because the data source is not a member of the
    // fixture.
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        active_brush().bdef = Brush::engine_start_brush();
        BrushParamsDataSource& o = brush_params_data_source();
        o.SetAlignToPath(false);
        o.SetTempAlignToPath(false);
        o.SetPerspectiveGuidedEnabled(true);
    }
    void TearDown() override {
        brush_terminate();
        terminate_script_tables();
        orvella_test::ResetEngineAndBrush();
        ScriptTest::TearDown();
    }
    // Declared before its slot, so it is constructed first and destroyed last, and the address
    // given to the slot stays valid for the slot's lifetime.
    FakeOptionsHost host;
    orvella_test::ScopedSlot<Registered<IBrushOptionsHost>> hostSlot{&host};
    Controls controls;
    orvella_test::ScopedSlot<Registered<IBrushControls>> controlsSlot{&controls};
};

TEST_F(BrushOptions, AlignToPathFollowsItsRequestsAndBlocksThePerspectiveOption) {
    BrushParamsDataSource& o = brush_params_data_source();
    o.SetTempAlignToPath(true);
    // Only the host's flag changes here and nothing is notified, so the answer has to be worked
    // out from the host at each call. The temporary request itself stays set.
    host.snapping = true;
    EXPECT_FALSE(o.ShouldAlignToPath());
    host.snapping = false;
    EXPECT_TRUE(o.ShouldAlignToPath());
    o.SetTempAlignToPath(false);
    EXPECT_FALSE(o.ShouldAlignToPath());
    toggle_align_to_path();
    EXPECT_TRUE(o.ShouldAlignToPath());
    EXPECT_FALSE(o.m_perspectiveGuidedBrushEnabled.getValue());
    toggle_align_to_path();
    EXPECT_TRUE(o.m_perspectiveGuidedBrushEnabled.getValue());
    // The same pair of toggles turned the option back on above; the only difference now is the
    // straight-line flag.
    host.straight = true;
    toggle_align_to_path();
    toggle_align_to_path();
    EXPECT_FALSE(o.m_perspectiveGuidedBrushEnabled.getValue()) << "straight-line strokes keep it off";
}

TEST_F(BrushOptions, AlignToPathIsOfferedOnlyWithAShapeToFollow) {
    struct Case {
        bool document, shape, straight, guides, snapping, offered;
    };
    // The first row is the offered state. The next three each change one flag that rules it out;
    // the last two show that guides alone do not, but guides with snapping do.
    const Case cases[] = {
        {true, true, false, false, false, true}, {false, true, false, false, false, false},
        {true, false, false, false, false, false}, {true, true, true, false, false, false},
        {true, true, false, true, false, true},  {true, true, false, true, true, false},
    };
    BrushParamsDataSource& o = brush_params_data_source();
    for (const Case& c : cases) {
        host.document = c.document, host.shape = c.shape, host.straight = c.straight;
        host.guides = c.guides, host.snapping = c.snapping;
        // Requested again for each row, after the host's flags are set, because a refused row
        // leaves the option off: the fifth row expects it on right after the fourth turned it off.
        o.SetAlignToPath(true);
        EXPECT_EQ(can_align_to_path(), c.offered);
        EXPECT_EQ(o.GetAlignToPath(), c.offered) << "an option that cannot be offered goes off";
    }
}

TEST_F(BrushOptions, ThePerspectiveOptionTogglesSnappingOnceAndOnlyWithADocument) {
    BrushParamsDataSource& o = brush_params_data_source();
    host.document = false;
    o.m_perspectiveGuidedBrush.setValue(true, nullptr);
    EXPECT_EQ(host.toggles, 0);
    host.document = true;
    // The earlier change had no document, so the option is on while the fake's snapping is still
    // off. This change flips snapping on, and the fake echoes true while the option is being set
    // to false.
    o.m_perspectiveGuidedBrush.setValue(false, nullptr);
    EXPECT_EQ(host.toggles, 1) << "the guides' echo is not sent back";
    // A change that comes from the guides toggles nothing.
    o.SetPerspectiveGuidedBrush(true);
    EXPECT_EQ(host.toggles, 1);
    EXPECT_TRUE(o.m_perspectiveGuidedBrush.getValue());
    // Toggles snapping once more, from on to off.
    o.m_perspectiveGuidedBrush.setValue(false, nullptr);
}

TEST_F(BrushOptions, CloneColourDisablesTheColourControlsWhileInEffect) {
    orvella_test::RecordingChannel channel;
    set_clone_sample(1);
    EXPECT_FALSE(controls.enabled[137]);
    EXPECT_FALSE(controls.enabled[4]);
    EXPECT_TRUE(controls.values[395]);
    EXPECT_EQ(host.pointToPointOff, 0);

    // Changing the tool notifies nobody, so the toggles below are what bring the controls up to
    // date.
    host.brushing = false;
    toggle_use_clone_color();
    EXPECT_EQ(active_brush().bdef.clone_sample, 0);
    toggle_use_clone_color();
    EXPECT_EQ(active_brush().bdef.clone_sample, 1);
    EXPECT_TRUE(controls.enabled[137]) << "not in effect with a non-brushing tool";
    EXPECT_FALSE(controls.values[395]);
    // One call for each toggle, off and then on; setting the sample directly made none.
    EXPECT_EQ(host.pointToPointOff, 2);
    host.cloning = true;
    set_use_clone_color(false);
    EXPECT_TRUE(host.cloneControls) << "a cloning method keeps the cloning controls";
    // Three lines for the two toggles and the final set; the opening set_clone_sample call records
    // nothing.
    EXPECT_EQ(channel.text(), "use_clone_color unchecked\nuse_clone_color checked\nuse_clone_color unchecked\n");
}

} // namespace
} // namespace brushparams_test
