// The particles panel: the variant fills its sources without writing back; a
// change from a source or a played script line goes into the variant and is
// recorded; expressions store their code only; the brush-kind flags follow
// the dab type.
#include "brushpanels/particles_ui.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "databinding/data_source_registry.h"
#include "script/playback.h"
#include "script/script_fixture.h"
#include "script/vocabulary.h"
#include "support/engine_reset.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <string>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

using Zantiq::Orvella::BrushPanels::ParticlesUI;

// Counts the variant preview refreshes.
class PreviewCounter : public IBrushControls {
public:
    void update_variant_preview() override { ++previews; }
    int previews = 0;
};

// Each test gets the script tables, the brush engine and the attached panel, and starts from the
// engine's start brush. The panel is a single instance shared by all tests, so both SetUp and
// TearDown refresh it.
class ParticlesPanel : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The expression lists fill from their list file once the registry has started.
        auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
        // The registry is one shared instance too, so an earlier test may already have started it.
        if (!registry->isInitialized()) registry->initialize();
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        Zantiq::Orvella::BrushPanels::AttachParticlesPanel();
        active_brush().bdef = Brush::engine_start_brush();
        set_build_brush_enabled(false);
        // set() hands back the controls registered before, which TearDown puts back.
        before = Registered<IBrushControls>::set(&counter);
        // Refreshing here makes the sources match the start brush. Otherwise they could still hold
        // an earlier test's values, and a later setter might see no change, or a false one.
        panel().Update();
    }
    void TearDown() override {
        // The counter is a member of this fixture and dies with it, so it must leave the slot
        // before the test object is destroyed.
        Registered<IBrushControls>::set(before);
        Zantiq::Orvella::BrushPanels::DetachParticlesPanel();
        set_build_brush_enabled(true);
        brush_terminate();
        terminate_script_tables();
        orvella_test::ResetEngineAndBrush();
        // This comes after the engine and brush reset, so the shared panel takes up the reset
        // variant and not this test's values.
        panel().Update();
        ScriptTest::TearDown();
    }
    static ParticlesUI& panel() { return ParticlesUI::instance(); }
    // Puts the script header before the given lines, turns the text into a session and plays it. A
    // failed conversion fails the test here, while the playback's own result goes back to the
    // caller.
    static bool Play(const std::string& lines) {
        bool ok = false;
        const auto bytes =
            orvella_test::session_from_text("is_orvella_3\nscript_version_number version 1\n" + lines, &ok);
        EXPECT_TRUE(ok) << lines;
        return playback_session(bytes.data(), bytes.size(), "particles", false);
    }
    PreviewCounter counter;
    IBrushControls* before = nullptr;
};

TEST_F(ParticlesPanel, TheVariantFillsTheSourcesWithoutWritingOrRecording) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.particle_use_glow = 1;
    b.particle_weight = 0.25f;
    b.particle_spring_link_opacity = 0.75f;
    b.particle_spring_geometry = 1;
    b.particle_orbit_gravity_invert = 1;
    b.particle_local_noise_animator = 4; // Pressure
    // b refers to the live variant, so a copy is needed to show later that Update() did not write
    // back into it.
    const BrushDef::BrushDefinition copy = b;
    orvella_test::RecordingChannel channel;
    panel().Update();
    EXPECT_TRUE(panel().boolSource(0).getValue());
    EXPECT_FLOAT_EQ(panel().floatSource(1).getValue(), 0.25f);
    EXPECT_FLOAT_EQ(panel().floatSource(23).getValue(), 0.75f);
    EXPECT_EQ(panel().geometrySource().getValue(), 1);
    EXPECT_TRUE(panel().invertSource(5).getValue());
    // The stored animator code is one more than the list key: code 4 shows as key 3, and
    // AnimatorValue() gives the same 3.
    EXPECT_EQ(panel().expressionList(3).getSelectedKey(), 3);
    EXPECT_EQ(panel().AnimatorValue(3), 3);
    EXPECT_EQ(channel.text().find("particle"), std::string::npos) << channel.text();
    EXPECT_EQ(counter.previews, 0);
    EXPECT_EQ(b.particle_weight, copy.particle_weight);
    EXPECT_EQ(b.particle_local_noise_animator, 4);
}

TEST_F(ParticlesPanel, AChangeGoesIntoTheVariantAndOnlyChangedFieldsAreRecorded) {
    orvella_test::RecordingChannel channel;
    // The setters count as changes only if the start brush holds other values for these fields.
    panel().Set_particle_damping(0.5f);
    panel().Set_particle_spring_geometry(0);
    panel().Set_particle_use_glow(true);
    // An invert switch is stored but not recorded.
    panel().invertSource(0).setValue(true, nullptr);
    // The same value again does nothing at all.
    const int previews = counter.previews;
    panel().Set_particle_damping(0.5f);
    EXPECT_EQ(counter.previews, previews);
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_FLOAT_EQ(b.particle_damping, 0.5f);
    EXPECT_EQ(b.particle_spring_geometry, 0);
    EXPECT_EQ(b.particle_use_glow, 1);
    EXPECT_EQ(b.particle_wind_strength_invert, 1);
    const std::string text = channel.text();
    EXPECT_NE(text.find("particle_damping"), std::string::npos) << text;
    // The first and the last find being the same position means a single entry, so the repeated
    // 0.5 was not recorded again.
    EXPECT_EQ(text.find("particle_damping"), text.rfind("particle_damping")) << text;
    EXPECT_NE(text.find("particle_spring_geometry"), std::string::npos) << text;
    EXPECT_NE(text.find("particle_use_glow"), std::string::npos) << text;
    EXPECT_EQ(text.find("invert"), std::string::npos) << text;
    EXPECT_EQ(text.find("particle_weight"), std::string::npos) << "an unchanged field records nothing: " << text;
    // One refresh each for the damping, the geometry, the glow and the invert switch, which
    // redraws although it is not recorded.
    EXPECT_EQ(counter.previews, 4);
}

TEST_F(ParticlesPanel, TheCountOfADynamicStampBrushIsRecordedAsTheSpeckleCount) {
    active_brush().bdef.dab_type = 49; // thick flow particles
    std::string text;
    {
        // The channel lives only for this block, so its text is copied out before it closes.
        orvella_test::RecordingChannel channel;
        panel().Set_particle_count(0.5f);
        text = channel.text();
    }
    // Only the recorded name changes with the dab type; the value still lands in particle_count.
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.5f);
    EXPECT_NE(text.find("ds_speckle_count"), std::string::npos) << text;
    EXPECT_EQ(text.find("particle_count"), std::string::npos) << text;
}

TEST_F(ParticlesPanel, AFieldWrittenElsewhereSinceTheLastRefreshIsKept) {
    // Written straight into the variant, so the panel's count source still holds the older value
    // from SetUp.
    active_brush().bdef.particle_count = 0.8f; // e.g. by the dynamic speckle count
    // Setting the weight must store that one field. If the panel wrote all its sources back, the
    // stale count would replace the 0.8.
    panel().Set_particle_weight(0.3f);
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.8f);
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_weight, 0.3f);
}

TEST_F(ParticlesPanel, ChoosingAnExpressionStoresItsCodeOnly) {
    orvella_test::RecordingChannel channel;
    panel().expressionList(6).setSelectedIndex(2); // Angle
    // Index 2 is stored as code 3, and AnimatorValue() turns it back into 2.
    EXPECT_EQ(active_brush().bdef.particle_emission_jitter_animator, 3);
    EXPECT_EQ(panel().AnimatorValue(6), 2);
    EXPECT_EQ(counter.previews, 1);
    // AnimatorChange() takes the list's index, not the stored code, so 2 here means the code 3
    // that is already stored.
    panel().AnimatorChange(6, 2);
    EXPECT_EQ(counter.previews, 1) << "the same code again does nothing";
    EXPECT_EQ(panel().expressionList(6).count(), 11u);
    EXPECT_EQ(channel.text().find("particle"), std::string::npos) << channel.text();
    // Playing a script back never changes an animator.
    ASSERT_TRUE(Play("particle_orbit_gravity 0.25\n"));
    EXPECT_EQ(active_brush().bdef.particle_emission_jitter_animator, 3);
}

TEST_F(ParticlesPanel, PlayedLinesGoThroughThePanelAndAreRecordedAgain) {
    orvella_test::RecordingChannel channel;
    // Each played line must reach the variant and be recorded again on the open channel. The word
    // "checked" is stored as 1.
    ASSERT_TRUE(Play("particle_count 0.5\nparticle_spring_geometry 1\nparticle_flow_randomize_chaos checked\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.5f);
    EXPECT_FLOAT_EQ(panel().floatSource(0).getValue(), 0.5f);
    EXPECT_EQ(active_brush().bdef.particle_spring_geometry, 1);
    EXPECT_EQ(active_brush().bdef.particle_flow_randomize_chaos, 1);
    // Play's result is not checked here; what counts is the weight afterwards and that no line is
    // recorded for it.
    Play("particle_weight 3.5\n");
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_weight, 1.0f) << "out of range: refused";
    const std::string text = channel.text();
    EXPECT_NE(text.find("particle_count"), std::string::npos) << text;
    EXPECT_NE(text.find("particle_spring_geometry"), std::string::npos) << text;
    EXPECT_NE(text.find("particle_flow_randomize_chaos"), std::string::npos) << text;
    EXPECT_EQ(text.find("particle_weight"), std::string::npos) << text;
}

TEST_F(ParticlesPanel, TheBrushKindFlagsFollowTheDabType) {
    struct Case {
        int32_t dabType;
        bool flags[ParticlesUI::kFlagCount];
    };
    // particle, orbit, flow, thin/wc flow, spring, thin/wc spring, glow, weight
    const Case cases[] = {
        {1, {false, false, false, false, false, false, false, false}},
        {36, {true, true, false, false, false, false, true, true}},
        {37, {true, false, true, true, false, false, true, true}},
        {38, {true, false, false, false, true, true, true, true}},
        {39, {false, false, false, false, false, false, false, false}},
        {41, {true, false, true, false, false, false, false, false}},
        {45, {true, false, true, true, false, false, false, true}},
        {46, {true, false, false, false, true, true, false, true}},
        {48, {true, true, false, false, false, false, false, false}},
        {50, {true, false, false, false, true, false, false, false}},
    };
    // The rows share one panel with no reset between them, so a flag that is only ever switched on
    // would fail: type 38 sets the spring flags and type 39 right after expects them all off.
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dabType;
        // The flags are worked out from the variant's dab type by this call alone, without an
        // Update().
        panel().EnableDisableUI();
        for (int i = 0; i < ParticlesUI::kFlagCount; ++i)
            EXPECT_EQ(panel().flagSource(i).getValue(), c.flags[i]) << "dab type " << c.dabType << " flag " << i;
    }
}

TEST_F(ParticlesPanel, TheResetOfTheBrushControlsReachesThePanel) {
    active_brush().bdef.particle_orbit_velocity = 0.125f;
    active_brush().bdef.dab_type = 36;
    // The call goes through the slot and not to the panel directly, and must refresh both the
    // values and the flags: source 12 takes the orbit velocity, and flag 1, orbit, comes on for
    // dab type 36.
    BrushPanelsSlot::get().update_panels();
    EXPECT_FLOAT_EQ(panel().floatSource(12).getValue(), 0.125f);
    EXPECT_TRUE(panel().flagSource(1).getValue());
}

} // namespace
} // namespace brushpanels_test
