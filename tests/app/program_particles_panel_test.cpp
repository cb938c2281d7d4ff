// The particles panel in the started program: its sources are registered by
// name, a played particle line goes through the panel into the variant and is
// recorded again, a change through the panel is recorded, and a refresh of the brush controls shows the variant.
#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "brushpanels/particles_ui.h"
#include "script/session.h"
#include "support/data_source_lookup.h"
#include "support/session_text.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace program_particles_panel_test {

using namespace Zantiq::Orvella;

// Whether the recorded bytes hold a parameter-change token (5 long, 6 short)
// of that parameter: a header of token, flags and length, big-endian.
bool RecordsParameter(const std::vector<unsigned char>& bytes, short parameter) {
    const uint16_t flags = encode_parameter_number(parameter);
    for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
        const int token = bytes[i] << 8 | bytes[i + 1];
        const int code = bytes[i + 2] << 8 | bytes[i + 3];
        if ((token == 5 || token == 6) && code == flags) return true;
    }
    return false;
}

class ProgramParticlesPanel : public app_test::DocumentProgramTest {};

TEST_F(ProgramParticlesPanel, APlayedLineGoesThroughThePanelAndIsRecordedAgain) {
    auto* weight = orvella_test::registered_source<float>("particle_weight");
    ASSERT_NE(weight, nullptr);
    ASSERT_NE(orvella_test::registered_source<bool>("is_particle_brush"), nullptr);
    // The program makes its script tables at the first playback, which
    // starts the list of recording sessions afresh: play once before recording.
    ASSERT_EQ(Play("particle_damping 0.1\n"), "");
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Play("particle_weight 0.375\nparticle_spring_geometry 0\n"), "");
        recorded = channel.bytes();
    }
    EXPECT_FLOAT_EQ(glbOrvella.bdef.particle_weight, 0.375f);
    EXPECT_EQ(glbOrvella.bdef.particle_spring_geometry, 0);
    EXPECT_FLOAT_EQ(weight->getValue(), 0.375f);
    EXPECT_EQ(orvella_test::registered_source<short>("particle_spring_geometry")->getValue(), 0);
    EXPECT_TRUE(RecordsParameter(recorded, 244)) << "particle weight";
    EXPECT_TRUE(RecordsParameter(recorded, 267)) << "spring geometry";
    EXPECT_FALSE(RecordsParameter(recorded, 246)) << "an unchanged damping records nothing";

    // A change through the panel is recorded to the recording sessions.
    {
        orvella_test::RecordingChannel channel;
        ParticlesUI::instance().Set_particle_damping(0.625f);
        recorded = channel.bytes();
    }
    EXPECT_FLOAT_EQ(glbOrvella.bdef.particle_damping, 0.625f);
    EXPECT_TRUE(RecordsParameter(recorded, 246)) << "damping";
    EXPECT_FALSE(RecordsParameter(recorded, 244)) << "an unchanged weight records nothing";

    // A variant written as a whole reaches the panel at the next reset.
    glbOrvella.bdef.particle_weight = 0.625f;
    glbOrvella.bdef.dab_type = 38;
    reset_interface();
    EXPECT_FLOAT_EQ(weight->getValue(), 0.625f);
    EXPECT_TRUE(orvella_test::registered_source<bool>("is_spring_particle_brush")->getValue());
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_particles_panel_test
