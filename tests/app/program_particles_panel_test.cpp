// The brush panels in the started program. The particles panel: its sources
// are registered by name, a played particle line goes through the panel into
// the variant and is recorded again, a change through the panel is recorded,
// and a refresh of the brush controls shows the variant. The media controls
// (hard media, impasto, liquid ink, oil, airbrush, mouse) and the colour
// variability panel: each script line sets the variant and is recorded again,
// a value out of range is refused, the lists of their panels write the
// variant, and what an impasto stroke draws to holds for the next stroke.
#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "brushpanels/color_variability_ui.h"
#include "brushpanels/media_controls.h"
#include "brushpanels/particles_ui.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "script/session.h"
#include "support/data_source_lookup.h"
#include "support/session_text.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_particles_panel_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;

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
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_weight, 0.375f);
    EXPECT_EQ(active_brush().bdef.particle_spring_geometry, 0);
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
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_damping, 0.625f);
    EXPECT_TRUE(RecordsParameter(recorded, 246)) << "damping";
    EXPECT_FALSE(RecordsParameter(recorded, 244)) << "an unchanged weight records nothing";

    // A variant written as a whole reaches the panel at the next reset.
    active_brush().bdef.particle_weight = 0.625f;
    active_brush().bdef.dab_type = 38;
    reset_interface();
    EXPECT_FLOAT_EQ(weight->getValue(), 0.625f);
    EXPECT_TRUE(orvella_test::registered_source<bool>("is_spring_particle_brush")->getValue());
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Each control's line sets its field and is recorded again under its
// parameter; the line written back from the recording reads the same.
TEST_F(ProgramParticlesPanel, EachMediaControlsLineSetsTheVariantAndIsRecordedAgain) {
    struct Case {
        const char* line;
        short parameter;
        std::function<float(const BrushDef::BrushDefinition&)> field;
        float expected;
    };
    const Case cases[] = {
        // the squeeze with the pen upright is stored as the "max" field
        {"vmin_squeeze 50 percent", 187, [](const BrushDef::BrushDefinition& b) { return b.max_y_squeeze; }, 0.5f},
        {"hmax_squeeze 25 percent", 190, [](const BrushDef::BrushDefinition& b) { return b.min_x_squeeze; }, 0.25f},
        {"hmsqueeze_step 3.000", 191, [](const BrushDef::BrushDefinition& b) { return b.squeeze_log; }, 3.0f},
        {"impasto_depth_slider 150 percent", 112, [](const BrushDef::BrushDefinition& b) { return b.depth; }, 1.5f},
        {"impasto_plow_slider 40 percent", 123, [](const BrushDef::BrushDefinition& b) { return b.plow; }, 0.4f},
        {"impasto_invert checked", 121, [](const BrushDef::BrushDefinition& b) { return float(b.z_drawing_mask & 4); }, 4.0f},
        {"impasto_depth_method 3", 120, [](const BrushDef::BrushDefinition& b) { return float(b.z_drawing_type); }, 3.0f},
        {"volume_slider 60 percent", 131, [](const BrushDef::BrushDefinition& b) { return b.volume; }, 0.6f},
        {"liquid_ink_type 3", 133, [](const BrushDef::BrushDefinition& b) { return float(b.liquid_ink_type); }, 4.0f},
        {"bristle_random_size_slider 20 percent", 141, [](const BrushDef::BrushDefinition& b) { return b.bristle_random_size; },
         0.2f},
        {"oil_load_slider 35 percent", 168, [](const BrushDef::BrushDefinition& b) { return b.oil_load; }, 0.35f},
        {"dirty_mode checked", 177, [](const BrushDef::BrushDefinition& b) { return float(b.oil_dirty_mode); }, 1.0f},
        {"subtractive_color checked", 176, [](const BrushDef::BrushDefinition& b) { return float(b.oil_subtractive); }, 1.0f},
        {"flow_slider 400.000", 97, [](const BrushDef::BrushDefinition& b) { return b.flow; }, 400.0f},
        {"min_flow_slider 10 percent", 98, [](const BrushDef::BrushDefinition& b) { return b.min_flow; }, 0.1f},
        {"mouse_pressure_slider 70 percent", 99, [](const BrushDef::BrushDefinition& b) { return b.mouse_pressure; }, 0.7f},
        // a right angle's fraction shown as degrees
        {"mouse_tilt_slider 45 degrees", 100, [](const BrushDef::BrushDefinition& b) { return b.mouse_tilt; }, 0.5f},
        {"mouse_rotation 0.25", 206, [](const BrushDef::BrushDefinition& b) { return b.mouse_rotation; }, 0.25f},
    };
    ASSERT_EQ(Play("particle_damping 0.1\n"), "");
    for (const Case& c : cases) {
        std::vector<unsigned char> recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_EQ(Play(std::string(c.line) + "\n"), "") << c.line;
            recorded = channel.bytes();
        }
        EXPECT_NEAR(c.field(active_brush().bdef), c.expected, 1e-3) << c.line;
        EXPECT_TRUE(RecordsParameter(recorded, c.parameter)) << c.line;
    }
    EXPECT_FLOAT_EQ(orvella_test::registered_source<float>("brush-mouse-rotation")->getValue(), 1.5707964f);
    // The spread shows as degrees of a full turn; the minimum spread keeps its
    // value when another variant is chosen.
    ASSERT_EQ(Play("spread_slider 90 degrees\nmin_spread_slider 30 percent\n"), "");
    EXPECT_NEAR(active_brush().bdef.spread, 1.5708f, 1e-3);
    update_brush_globals();
    EXPECT_EQ(media_control_values().global_min_spread, 19661);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A value outside a slider's range, an ink type past the list and a draw-to
// mask with other bits are refused and told; the variant keeps what it had.
TEST_F(ProgramParticlesPanel, AMediaLineOutOfRangeIsRefusedAndChangesNothing) {
    const char* const lines[] = {"vmin_squeeze 150 percent", "oil_wetness_slider -5 percent", "liquid_ink_type 9",
                                 "impasto_draw_to 16", "impasto_depth_method 0", "flow_slider 5000.000"};
    for (const char* line : lines) {
        const BrushDef::BrushDefinition before = active_brush().bdef;
        alerts.texts.clear();
        Play(std::string(line) + "\n");
        EXPECT_FALSE(alerts.texts.empty()) << line << ": told";
        EXPECT_EQ(std::memcmp(&before, &active_brush().bdef, sizeof before), 0) << line;
    }
    alerts.texts.clear();
}

// The transition's start and finish never cross: moving one past the other
// brings the other along.
TEST_F(ProgramParticlesPanel, TheTransitionsStartAndFinishNeverCross) {
    ASSERT_EQ(Play("transition_start 10 degrees\ntransition_finish 80 degrees\n"), "");
    ASSERT_EQ(Play("transition_start 85 degrees\n"), "");
    EXPECT_FLOAT_EQ(active_brush().bdef.transition_finish, active_brush().bdef.transition_start);
    ASSERT_EQ(Play("transition_finish 20 degrees\n"), "");
    EXPECT_FLOAT_EQ(active_brush().bdef.transition_start, active_brush().bdef.transition_finish);
    EXPECT_NEAR(active_brush().bdef.transition_start, 20.0f * 3.14159265f / 180.0f, 1e-3);
}

// The panels' lists write the variant and record the change: the impasto
// palette's draw-to, the liquid ink panel's volume expression, the airbrush
// flow expression and the colour variability type, whose labels follow it.
TEST_F(ProgramParticlesPanel, ThePanelsListsWriteTheVariant) {
    ASSERT_EQ(Play("particle_damping 0.1\n"), "");
    auto* drawTo = orvella_test::registered_source<unsigned long>("impasto-draw-to");
    auto* volume = orvella_test::registered_source<unsigned long>("liquid-ink-expression");
    auto* flow = orvella_test::registered_source<unsigned long>("brush-expression");
    auto* type = orvella_test::registered_source<unsigned long>("Color-Variability-Type");
    ASSERT_TRUE(drawTo && volume && flow && type);
    auto& palette = ImpastoPalette::Instance();
    ASSERT_EQ(palette.drawTo().count(), 3u);
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        active_brush().bdef.z_drawing_mask = 1;
        palette.Update();
        palette.drawTo().setSelectedIndex(2); // colour and depth
        LiquidInkUI::instance().expressions().setSelectedIndex(2); // angle
        AirbrushPalette::Instance().setSelectedIndex(3);           // pressure
        recorded = channel.bytes();
    }
    EXPECT_EQ(active_brush().bdef.z_drawing_mask & 3, 3);
    EXPECT_EQ(active_brush().bdef.volume_animator, 3);
    EXPECT_EQ(active_brush().bdef.flow_animator, 4);
    EXPECT_TRUE(RecordsParameter(recorded, 119)) << "draw to";
    EXPECT_TRUE(RecordsParameter(recorded, 135)) << "volume expression";
    EXPECT_TRUE(RecordsParameter(recorded, 83)) << "flow expression";

    ColorVariabilityUI& cvar = ColorVariabilityUI::instance();
    ASSERT_EQ(cvar.types().count(), 4u);
    cvar.types().setSelectedIndex(0);
    const std::wstring hsv = cvar.slider(0).label().getValue();
    cvar.types().setSelectedIndex(1);
    EXPECT_EQ(active_brush().bdef.color_variability_type, 1);
    EXPECT_NE(cvar.slider(0).label().getValue(), hsv) << "the labels follow the type";
    cvar.slider(1).value().setValue(16384, nullptr);
    EXPECT_FLOAT_EQ(active_brush().bdef.s_jitter, 0.25f);
    // A type set elsewhere shows in the list.
    set_color_variability_type(0);
    EXPECT_EQ(cvar.types().getSelectedIndex(), 0u);
}

// What an impasto stroke draws to holds for the next stroke: depth only
// leaves the colour as it was and raises the depth; colour only paints and
// leaves the depth flat.
TEST_F(ProgramParticlesPanel, TheNextStrokeDrawsToWhatTheLineChose) {
    ASSERT_EQ(Play("impasto_toggle visible 1\nvariant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    ASSERT_TRUE(doc->depth_db.valid());
    auto stroke = [this](int y) {
        std::ostringstream lines;
        lines << "stroke_start\n";
        for (int i = 0; i <= 30; ++i) lines << "pnt x " << 60 + 8 * i << ".0 y " << y << ".0 time " << 100 + i << " prs 1.0\n";
        lines << "stroke_end\n";
        return Play("stroke.txt", lines.str());
    };
    auto depthAt = [this](int x, int y) {
        std::vector<uint32_t> row(size_t(doc->width));
        EXPECT_TRUE(tile_store::get_row(doc->depth_db.get(), y, 0, doc->width, row.data()));
        return row[size_t(x)] & 0xFFFFu;
    };
    ASSERT_EQ(Play("impasto_depth_method 1\nimpasto_depth_slider 100 percent\nimpasto_draw_to 2\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(stroke(100), "");
    EXPECT_EQ(Read(doc), before) << "depth only leaves the colour";
    EXPECT_GT(depthAt(150, 100), 32768u + 64) << "and raises the depth";

    ASSERT_EQ(Play("impasto_draw_to 1\n"), "");
    ASSERT_EQ(stroke(200), "");
    EXPECT_NE(Read(doc), before) << "colour only paints";
    EXPECT_EQ(depthAt(150, 200), 32768u) << "and leaves the depth flat";
}

} // namespace program_particles_panel_test
