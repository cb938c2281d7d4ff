// The jitter and dynamic speckle panels: a change from the panel or a script
// goes into the brush and is recorded; a new brush fills the panels without
// writing or recording anything.
#include "brushparams/brush_setting_panels.h"
#include "brushparams/brush_parameters.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "script/playback.h"
#include "script/script_fixture.h"
#include "script/vocabulary.h"
#include "support/engine_reset.h"
#include "support/session_text.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushparams_test {
namespace {

// Starts each test with the script tables loaded, the engine's start brush in place and both
// panels filled from it.
class SettingPanels : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        active_brush().bdef = Brush::engine_start_brush();
        // Stays off for the whole test; TearDown turns it on again so that later tests do not
        // inherit the setting.
        set_build_brush_enabled(false);
        // The brush was assigned directly, so the panels have to be refreshed from it before a
        // test compares the two.
        jitter_ui().Update();
        dynamic_stamp_ui().Update();
    }
    void TearDown() override {
        set_build_brush_enabled(true);
        brush_terminate();
        terminate_script_tables();
        orvella_test::ResetEngineAndBrush();
        ScriptTest::TearDown();
    }
    // Puts the session header in front of the given lines, converts the text to session bytes and
    // plays them. A failed conversion is reported with the lines but does not stop the call; the
    // returned value is that of the playback alone.
    static bool Play(const std::string& lines) {
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(
            "is_orvella_3\nscript_version_number version 1\n" + lines, &ok);
        EXPECT_TRUE(ok) << lines;
        return playback_session(bytes.data(), bytes.size(), "panels", false);
    }
};

TEST_F(SettingPanels, AJitterChangeGoesIntoTheBrushAndIsRecorded) {
    orvella_test::RecordingChannel channel;
    jitter_ui().source(8).setValue(0.5f, nullptr); // radius_jitter_scale
    EXPECT_FLOAT_EQ(active_brush().bdef.radius_jitter_scale, 0.5f);
    EXPECT_FALSE(jitter_ui().UseJitter()) << "a scale alone does not switch jitter on";
    jitter_ui().source(18).setValue(0.2f, nullptr); // Min-Opacity-Fraction
    EXPECT_TRUE(jitter_ui().UseJitter());
    // Same value as two lines above, so this call must not add a second record.
    jitter_ui().source(18).setValue(0.2f, nullptr);
    const std::string text = channel.text();
    EXPECT_NE(text.find("radius_jitter_scale"), std::string::npos) << text;
    // A second record of the name would make rfind land further on than find.
    EXPECT_EQ(text.find("min_opacity_fraction"), text.rfind("min_opacity_fraction")) << "an unchanged value records nothing";
}

TEST_F(SettingPanels, ANewBrushFillsThePanelsWithoutWritingBack) {
    active_brush().bdef.depth_jitter = 0.75f;
    active_brush().bdef.dynamic_stamp_speckle_hard_edge = 0;
    // Opened after the fields are set, so the empty text checked at the end speaks for the two
    // Update calls.
    orvella_test::RecordingChannel channel;
    jitter_ui().Update();
    dynamic_stamp_ui().Update();
    EXPECT_FLOAT_EQ(jitter_ui().source(7).getValue(), 0.75f);
    EXPECT_TRUE(jitter_ui().UseJitter());
    EXPECT_FALSE(dynamic_stamp_ui().hardEdge.getValue());
    // The one field fills both buttons in opposite senses: hard edge 0 shows as hard off and soft
    // on.
    EXPECT_TRUE(dynamic_stamp_ui().softEdge.getValue());
    EXPECT_EQ(channel.text(), "");
}

TEST_F(SettingPanels, ScriptLinesReachThePanels) {
    // Each line is checked in the brush field, and the depth jitter and edge lines in the panel
    // too, since playback has to keep both in step. The word unchecked arrives as 0.
    ASSERT_TRUE(Play("depth_jitter 0.25\nds_speckle_thickness 0.5\nds_speckle_hard_edge unchecked\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.depth_jitter, 0.25f);
    EXPECT_FLOAT_EQ(jitter_ui().source(7).getValue(), 0.25f);
    EXPECT_FLOAT_EQ(active_brush().bdef.dynamic_stamp_speckle_thickness, 0.5f);
    EXPECT_EQ(active_brush().bdef.dynamic_stamp_speckle_hard_edge, 0);
    EXPECT_TRUE(dynamic_stamp_ui().softEdge.getValue());
}

// The particle settings have no panel: their lines go straight into the
// variant; a value outside the parameter's range is refused by the reader.
TEST_F(SettingPanels, ParticleSettingLinesGoIntoTheVariant) {
    ASSERT_TRUE(Play("particle_count 0.5\nparticle_spring_geometry 1\nparticle_use_glow checked\n"
                     "particle_wind_strength 0.75\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.5f);
    EXPECT_EQ(active_brush().bdef.particle_spring_geometry, 1);
    EXPECT_EQ(active_brush().bdef.particle_use_glow, 1);
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_wind_strength, 0.75f);
    // The result of this playback is left open; what counts is that the 0.5 from the first session
    // is still there.
    Play("particle_count 7.5\n");
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.5f) << "out of range";
}

TEST_F(SettingPanels, TheSpeckleCountLivesWhereTheDabTypeKeepsIt) {
    // The expected sizes fit 1 + 99 * (1 - sqrt(count)): a count of 1 gives 1, 0.25 gives 1 + 99 *
    // 0.5 = 50.5, and 0.1 gives about 68.69345. A larger count therefore means a smaller feature
    // size, and the second function turns 50.5 back into 0.25.
    EXPECT_FLOAT_EQ(GetFeatureSizeFromSpeckleCount(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GetFeatureSizeFromSpeckleCount(0.25f), 50.5f);
    EXPECT_NEAR(GetFeatureSizeFromSpeckleCount(0.1f), 68.69345f, 1e-4);
    EXPECT_FLOAT_EQ(GetSpeckleCountFromFeatureSize(50.5f), 0.25f);
    // The dab type must be set before the call, because it decides which field parameter 270 is
    // written to. Type 48 stores the count unchanged in particle_count; type 52 stores it
    // converted in feature_size, so 0.25 becomes 50.5.
    active_brush().bdef.dab_type = 48; // a particle speckle dab
    ASSERT_TRUE(dynamic_stamp_ui().SetFloat(270, 0.4f));
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_count, 0.4f);
    active_brush().bdef.dab_type = 52; // deformable media
    ASSERT_TRUE(dynamic_stamp_ui().SetFloat(270, 0.25f));
    EXPECT_FLOAT_EQ(active_brush().bdef.feature_size, 50.5f);
    EXPECT_FALSE(dynamic_stamp_ui().SetFloat(269, 0.5f));
    // The thickness expression is stored one above the combo position.
    ASSERT_TRUE(dynamic_stamp_ui().SetShort(280, 3));
    EXPECT_EQ(active_brush().bdef.dynamic_stamp_speckle_thickness_animator, 4);
}

// Each jitter control reaches its own field; a value outside the range is
// taken as handled and changes nothing; other parameters are not the panel's.
TEST_F(SettingPanels, JitterParametersReachTheirOwnFields) {
    struct Case {
        int16_t parameter;
        int source;
        // A pointer to member lets one loop check a different brush field for each row.
        float BrushDef::BrushDefinitionPacked::*field;
    };
    // In these rows the panel's source index is the parameter number less 218: 220 gives 2, 233
    // gives 15 and 237 gives 19. A row whose numbers break this step would point at another
    // control.
    const Case cases[] = {
        {218, 0, &BrushDef::BrushDefinitionPacked::radius_jitter},
        {220, 2, &BrushDef::BrushDefinitionPacked::feature_size_jitter},
        {233, 15, &BrushDef::BrushDefinitionPacked::depth_jitter_scale},
        {237, 19, &BrushDef::BrushDefinitionPacked::min_grain_fraction},
    };
    for (const Case& c : cases) {
        // Asserted because the range check below relies on 0.375 having been stored first.
        ASSERT_TRUE(jitter_ui().SetByParameter(c.parameter, 0.375f)) << c.parameter;
        EXPECT_FLOAT_EQ(active_brush().bdef.*c.field, 0.375f) << c.parameter;
        EXPECT_FLOAT_EQ(jitter_ui().source(c.source).getValue(), 0.375f) << c.parameter;
        // 1.5 still returns true, so the return value tells whether the parameter belongs to the
        // panel, not whether the value was stored. The field keeping 0.375 shows that the value is
        // dropped rather than clamped to a limit.
        EXPECT_TRUE(jitter_ui().SetByParameter(c.parameter, 1.5f)) << c.parameter;
        EXPECT_FLOAT_EQ(active_brush().bdef.*c.field, 0.375f) << c.parameter;
    }
    // 217 is just below the first parameter in the table, 218, and 241 lies above the last one,
    // 237; here even a value that is in range returns false.
    EXPECT_FALSE(jitter_ui().SetByParameter(217, 0.5f));
    EXPECT_FALSE(jitter_ui().SetByParameter(241, 0.5f));
}

} // namespace
} // namespace brushparams_test
