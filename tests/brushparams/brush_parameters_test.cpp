// The everyday brush settings: their script lines read, written and replayed
// onto the current brush, values outside a setting's range refused with the
// line they stand on, the change tokens recorded again, and the dab rebuilt
// after a size change.
#include "brushparams/brush_parameters.h"
#include "brushparams_fixture.h"
#include "databinding/data_source.h"

#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushdef/brush_settings_table.h"
#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "script/builtin_vocabulary.h"
#include "brush/engine/pen_set.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/wc_line_ops.h"
#include "picture/picture_fixture.h"
#include "script/playback.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/script_fixture.h"
#include "script/script_in.h"
#include "script/vocabulary.h"
#include "support/engine_reset.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushparams_test {

using orvella_test::session_from_text;
using orvella_test::session_to_text;


using BrushParamScripts = BrushParamsTest;

TEST_F(BrushParamScripts, LinesReadBackAsTheyWereWritten) {
    const char* const lines[] = {
        "concentration_slider 50 percent\n", "penetration_slider 25 percent\n",
        "max_size_slider   20.00000\n",      "size_slider    1.50000\n",
        "dab_type 1\n",                      "stroke_type 3\n",
        "stroke_type 110\n",                 "method 5\n",
        "method 200\n",
        "expression_palette_radius 4\n",    "rank_3 11\n",
        "min_radius_fraction_slider    0.25000\n",
        "thinness_slider 50 percent\n",     "base_angle_slider 90 degrees\n",
        "advance_slider    0.50000\n",       "n_njitter_slider   10.00000\n",
        "damping_slider 50 percent\n",      "direction_angle_slider 45 degrees\n",
        "random_grain checked\n",           "multiple_bristles unchecked\n",
        "expression_size_invert checked\n", "expression_depth_invert unchecked\n",
        "brush_source 3\n",                 "expression_palette_volume 4\n",
        "expression_volume_invert checked\n", "build\n",
    };
    for (const char* line : lines) {
        bool ok = false;
        const std::vector<unsigned char> bytes = session_from_text(line, &ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_EQ(session_to_text(bytes), line);
    }
}

// The sliders whose script face the brush settings table holds are those of
// tests/data/brushparams/script_sliders.tsv (handler as it was named,
// keyword, token, text, list title and its key, 16.16 range, setting; the
// handlers have no names now, they are attached to their rows).
TEST(BrushTableSliders, TheFacesAreTheRecordedOnes) {
    std::set<std::string> built;
    for (const BrushDef::BrushSetting* row : BrushDef::brush_script_sliders()) {
        const BrushDef::BrushScriptFace& f = row->control.script;
        const char* text = f.text == BrushDef::BrushSliderText::kPercent   ? "kSliderPercent"
                           : f.text == BrushDef::BrushSliderText::kDegrees ? "kSliderDegrees"
                                                                 : "kSliderReal";
        built.insert(std::string(f.keyword) + "\t" + std::to_string(f.token) + "\t" + text + "\t" +
                     std::to_string(f.title) + "\t" + (f.title_key ? f.title_key : "-") + "\t" +
                     std::to_string(f.minimum) + "\t" + std::to_string(f.maximum) + "\t" + row->name);
    }
    EXPECT_EQ(built.size(), BrushDef::brush_script_sliders().size()) << "a face twice";
    std::ifstream in(orvella_test::test_data_path("brushparams/script_sliders.tsv"));
    std::set<std::string> expected;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) expected.insert(line.substr(line.find('\t') + 1));
    EXPECT_EQ(expected.size(), 50u);
    EXPECT_EQ(built, expected);
}

// The pop-ups whose script faces the brush settings table holds (the
// expressions, the dab and stroke types, the method, the colour variability
// type, the tips and the brush source) are those of
// tests/data/brushparams/script_popups.tsv (handler as it was named,
// keyword, token, list title and its key, list range, radio buttons,
// setting).
TEST(BrushTableSliders, ThePopupFacesAreTheRecordedOnes) {
    std::set<std::string> built;
    for (const BrushDef::BrushSetting& row : BrushDef::brush_settings()) {
        const BrushDef::BrushScriptFace& f = row.control.script;
        if (row.control.kind != BrushDef::BrushControlKind::kPopup || !f.keyword) continue;
        built.insert(std::string(f.keyword) + "\t" + std::to_string(f.token) + "\t" +
                     std::to_string(f.title) + "\t" + (f.title_key ? f.title_key : "-") + "\t" +
                     std::to_string(f.minimum) + "\t" + std::to_string(f.maximum) + "\t" + (f.radio ? "1" : "0") +
                     "\t" + row.name);
    }
    std::ifstream in(orvella_test::test_data_path("brushparams/script_popups.tsv"));
    std::set<std::string> expected;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) expected.insert(line.substr(line.find('\t') + 1));
    EXPECT_EQ(expected.size(), 22u);
    EXPECT_EQ(built, expected);
}

// The brush parameters attach an implementation to every face of the table.
TEST_F(BrushParamScripts, EveryFaceOfTheTableHasItsHandler) {
    for (const BrushDef::BrushSetting* row : BrushDef::brush_script_controls())
        EXPECT_TRUE(brush_setting_handler_attached(*row)) << row->control.script.keyword;
}

// Every table slider's line, replayed, sets its own setting's field (a count
// rounded from the value) and is recorded again under its keyword.
TEST_F(BrushParamScripts, EveryTableSliderLineSetsItsSetting) {
    for (const BrushDef::BrushSetting* row : BrushDef::brush_script_sliders()) {
        const BrushDef::BrushScriptFace& f = row->control.script;
        SCOPED_TRACE(f.keyword);
        // A value inside the range, written as the line writes it.
        std::string value;
        double expected = 0.0;
        if (f.text == BrushDef::BrushSliderText::kPercent) {
            value = "25 percent";
            expected = 0.25;
        } else if (f.text == BrushDef::BrushSliderText::kDegrees) {
            value = "30 degrees";
            expected = 30.0 * 3.14159265 / 180.0;
        } else {
            const double middle = (double(f.minimum) + double(f.maximum)) / 2.0 / 65536.0;
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", middle);
            value = text;
            expected = std::atof(text);
            if (row->codec == BrushDef::BrushCodec::kShort) expected = double(int(expected + 0.5));
        }
        session_channel* recording = recordingMemoryChannel();
        ASSERT_TRUE(Play(std::string(f.keyword) + " " + value + "\n"));
        BrushDef::BrushDefinitionPacked& b = active_brush().bdef;
        if (row->codec == BrushDef::BrushCodec::kShort)
            EXPECT_EQ(*reinterpret_cast<const int16_t*>(reinterpret_cast<const unsigned char*>(&b) + row->offset),
                      int16_t(expected));
        else
            EXPECT_NEAR(brush_setting_float(b, *row), expected, 2e-4 + 1e-5 * expected); // the size goes through its logarithm
        token_end(recording);
        const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
        const std::string again =
            session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
        EXPECT_NE(again.find(std::string(f.keyword) + " "), std::string::npos) << again;
        session_dispose(recording);
    }
}

TEST_F(BrushParamScripts, OutOfRangeValuesAreRefusedWithTheirLine) {
    const char* const lines[] = {
        "concentration_slider 150 percent\n", "penetration_slider 101 percent\n",
        "max_size_slider 0.5\n",             "max_size_slider 800.0\n",
        "size_slider -1.0\n",                "dab_type 7\n",
        "dab_type 53\n",                     "stroke_type 5\n",
        "stroke_type 111\n",                 "method 0\n",
        "method 47\n",                       "method 201\n",
        "min_radius_fraction_slider 1.5\n",
        "thinness_slider 0 percent\n",      "base_angle_slider 400 degrees\n",
        "advance_slider 3.0\n",             "n_njitter_slider 31.0\n",
        "damping_slider 150 percent\n",     "direction_angle_slider 400 degrees\n",
        "feature_size_slider 25.0\n",
        "brush_source 6\n",                 "brush_source -1\n",
    };
    for (const char* line : lines) {
        bool ok = true;
        session_from_text(std::string(kScriptHeader) + line + "dab_type 1\n", &ok);
        EXPECT_FALSE(ok) << line;
        EXPECT_EQ(script_reader().lnumber, 3) << line;
    }
}

TEST_F(BrushParamScripts, ReplayedLinesSetTheBrushAndAreRecordedAgain) {
    session_channel* recording = recordingMemoryChannel();
    ASSERT_TRUE(Play("concentration_slider 50 percent\npenetration_slider 25 percent\n"
                     "max_size_slider 12.00000\ndab_type 1\nstroke_type 1\nmethod 5\n"
                     "expression_palette_concentration 4\nexpression_opacity_invert checked\n"
                     "thinness_slider 50 percent\nbase_angle_slider 90 degrees\nn_njitter_slider 10.0\n"
                     "damping_slider 50 percent\ndirection_angle_slider 45 degrees\n"
                     "random_grain checked\nedge_soften checked\n"
                     "brush_source 1\nexpression_palette_volume 3\nexpression_volume_invert checked\n"));
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_FLOAT_EQ(b.opacity, 0.5f);
    EXPECT_FLOAT_EQ(b.grain, 0.25f);
    EXPECT_NEAR(b.radius, 12.0f, 1e-4f);
    EXPECT_EQ(b.dab_type, 0) << "with building off the dab type cannot change";
    EXPECT_EQ(b.stroke_type, 1);
    EXPECT_EQ(b.pen_type, 5);
    EXPECT_EQ(b.opacity_animator, 4);
    EXPECT_FLOAT_EQ(b.thinness, 0.5f);
    EXPECT_NEAR(b.base_angle, 1.5708f, 1e-3f);
    EXPECT_EQ(b.njitter, 10);
    EXPECT_FLOAT_EQ(b.damping, 0.5f);
    EXPECT_NEAR(b.direction_angle, 0.7854f, 1e-3f);
    EXPECT_EQ(b.behavior_flags & 0x24, 0x24);
    EXPECT_EQ(b.behavior_flags & 0x100, 0x100);
    EXPECT_EQ(b.brush_source, 1);
    EXPECT_EQ(b.volume_animator, 3);
    EXPECT_EQ(b.behavior_flags & 0x100000, 0x100000);
    EXPECT_EQ(brush_parameter_values().global_opacity, 32768);
    EXPECT_EQ(active_brush().BSR.opacity, 32768) << "the dab state takes the opacity";
    EXPECT_EQ(active_brush().BSR.grain_word, 16384) << "and the grain, within the variant's grain range";
    token_end(recording);
    const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
    const std::string again = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
    for (const char* line : {"concentration_slider 50 percent\n", "penetration_slider 25 percent\n",
                             "max_size_slider   12.000", "stroke_type 1\n", "method 5\n",
                             "expression_palette_concentration 4\n", "expression_opacity_invert checked\n",
                             "brush_source 1\n", "expression_palette_volume 3\n"})
        EXPECT_NE(again.find(line), std::string::npos) << line << " in\n" << again;
    session_dispose(recording);
}

TEST_F(BrushParamScripts, SettersRefuseValuesOutsideTheirRange) {
    const BrushDef::BrushDefinition before = active_brush().bdef;
    EXPECT_FALSE(set_dab_type(5));
    EXPECT_FALSE(set_dab_type(-1));
    EXPECT_FALSE(set_stroke_type(7));
    EXPECT_FALSE(set_method(99));
    EXPECT_TRUE(active_brush().bdef == before);
    // The size keeps two decimals, through its logarithm.
    set_max_radius(int32_t(10.456 * 65536));
    EXPECT_NEAR(active_brush().bdef.radius, 10.46f, 1e-4f);
    // Sizes outside the control's range, a zero one included, are brought into it.
    set_max_radius(0);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 1.0f);
    set_max_radius(5000 * 65536);
    EXPECT_NEAR(active_brush().bdef.radius, 749.95f, 0.01f);
}

// The brush definition's change tokens reach the recorder once the brush
// parameters have started.
TEST_F(BrushParamScripts, DefinitionChangesAreRecorded) {
    session_channel* recording = recordingMemoryChannel();
    BrushDef::BrushDefinition before = active_brush().bdef;
    active_brush().bdef.opacity = 0.25f;
    active_brush().bdef.encode_modified_fields(before, nullptr);
    token_end(recording);
    const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
    const std::string text = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
    EXPECT_NE(text.find("concentration_slider 25 percent"), std::string::npos) << text;
    session_dispose(recording);
}

class BrushParamDab : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        active_brush().bdef.profile = 2;
        update_brush_globals();
    }
    void TearDown() override {
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        PictureTest::TearDown();
    }
    static int DabWidth() {
        return Brush::dab_header(Brush::pen_set().pen_vector[0]->dab[0])->width;
    }
};

TEST_F(BrushParamDab, ASizeChangeRebuildsTheDabOnce) {
    ASSERT_EQ(standard_build_test(false, true), 0);
    const int small = DabWidth();
    EXPECT_FALSE(pdef_modified());
    EXPECT_EQ(standard_build_test(false, false), 0) << "nothing to build";
    set_max_radius(20 * 65536);
    EXPECT_TRUE(pdef_modified());
    EXPECT_EQ(size_respond_proc(), 0);
    EXPECT_FALSE(pdef_modified());
    EXPECT_GT(DabWidth(), 3 * small);
    // While building is off, a change waits.
    set_build_brush_enabled(false);
    set_max_radius(5 * 65536);
    EXPECT_EQ(standard_build_test(false, false), 1);
    EXPECT_TRUE(pdef_modified());
    set_build_brush_enabled(true);
    // A dab type the engine builds from the same shape keeps its dab in step.
    EXPECT_TRUE(set_dab_type(1));
    EXPECT_FALSE(pdef_modified());
}

// The feature size follows the size only when the user's preference and the
// brush both allow it.
TEST_F(BrushParamScripts, TheFeatureSizeFollowsTheSizeWhenPreferenceAndBrushAllow) {
    auto& preference = brush_tool_snap_feature_to_size();
    const bool saved = preference.getValue();
    const struct {
        bool preference;
        uint8_t brush;
        bool follows;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases) {
        preference.setValue(c.preference, nullptr);
        active_brush().bdef.use_feature_scaling = c.brush;
        EXPECT_EQ(GetScaleFeatureWithSize(), c.follows) << c.preference << " " << int(c.brush);
    }
    preference.setValue(saved, nullptr);
}

// Refreshing the globals mirrors every slider setting: counts shifted by 16
// bits, floats as 16.16 rounded half up.
TEST_F(BrushParamScripts, RefreshingTheGlobalsMirrorsTheSliderSettings) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.advance = 0.25f;
    b.njitter = 10;
    b.clone_jitter_amount = 3;
    b.direction_volume = 1.5f;
    b.dm_rigidity = 0.25f;
    b.boost = 0.5f;
    b.h_jitter = 0.1f;
    update_brush_globals();
    const BrushParameterValues& g = brush_parameter_values();
    EXPECT_EQ(g.global_advance, 16384);
    EXPECT_EQ(g.global_njitter, 10 * 65536);
    EXPECT_EQ(g.global_cja, 3 * 65536);
    EXPECT_EQ(g.global_direction_volume, 98304);
    EXPECT_EQ(g.global_rigidity, 16384);
    EXPECT_EQ(g.global_boost, 32768);
    EXPECT_EQ(g.global_h_jitter, 6554);
}

// Choosing the media tools hands them the variant's own settings: the bristle
// tools' damping and randomness, the watercolour lines' water and pigment.
TEST_F(BrushParamScripts, TheMediaToolsTakeTheVariantsSettings) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.dab_type = 26;
    b.damping = 0.375f;
    b.bristle_random_size = 0.25f;
    b.wetness = 0.5f;
    b.lbm_wetness = 0.75f;
    b.concentration = 0.625f;
    b.opacity = 0.875f;
    select_media_tools();
    EXPECT_FLOAT_EQ(Brush::bristle_bdef.damping, 0.375f);
    EXPECT_FLOAT_EQ(Brush::bristle_bdef.bristle_random_size, 0.25f);
    EXPECT_FLOAT_EQ(Brush::g_wc_line_settings.grainy_wetness, 0.5f);
    EXPECT_FLOAT_EQ(Brush::g_wc_line_settings.lattice_wetness, 0.75f);
    EXPECT_FLOAT_EQ(Brush::g_wc_line_settings.concentration, 0.625f);
    EXPECT_FLOAT_EQ(Brush::g_wc_line_settings.opacity, 0.875f);
    Brush::g_wc_line_settings = Brush::wc_line_settings{};
    Brush::bristle_bdef = Brush::bristle_def_extras{};
}

// A refused line tells the user why, with its line: the reader's own reason
// where the reader refuses the text, the range only for a number it takes.
TEST_F(BrushParamScripts, RefusedLinesTellWhyWithTheirLine) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"concentration_slider -5 percent\n", "A percentage cannot be negative"},
        {"penetration_slider -1 percent\n", "A percentage cannot be negative"},
        {"concentration_slider 40000 percent\n", "A number is too large"},
        {"concentration_slider 150 percent\n", "outside the range of the setting"},
        {"concentration_slider 50\n", "keyword"},
        {"max_size_slider 800.0\n", "outside the range of the setting"},
        {"method 201\n", "outside the range of the setting"},
        {"random_grain maybe\n", "checked or unchecked"},
    };
    for (const auto& c : cases) {
        alerts.shown.clear();
        EXPECT_TRUE(Refused(c.line)) << c.line;
        ASSERT_EQ(alerts.shown.size(), 1u) << c.line;
        EXPECT_NE(alerts.shown[0].find(c.why), std::string::npos) << c.line << ": " << alerts.shown[0];
        EXPECT_NE(alerts.shown[0].find("(line 3)"), std::string::npos) << c.line << ": " << alerts.shown[0];
    }
}

// Controls that note what the replayed expression popups tell them.
class ReplayedPopupControls : public IBrushControls {
public:
    struct Shown {
        int16_t category;
        int32_t value;
        bool flag;
        char kind; // 's' popup, 'f' slider, 'e' enabled state
        bool operator==(const Shown&) const = default;
    };
    void update_short(int16_t category, int16_t value, bool flag) override {
        shown.push_back({category, value, flag, 's'});
    }
    void update_fixed(int16_t category, int32_t value, bool flag) override {
        shown.push_back({category, value, flag, 'f'});
    }
    void enable_category(int16_t category, bool enabled) override {
        shown.push_back({category, enabled ? 1 : 0, true, 'e'});
    }
    std::vector<Shown> shown;
};

// The bytes of one script line, and the place of the low byte of its value
// (where the lines of two values differ).
std::vector<unsigned char> ExpressionTokenHolding(const std::string& keyword, int16_t value) {
    bool ok = false;
    std::vector<unsigned char> three = orvella_test::session_from_text(kScriptHeader + keyword + " 3\n", &ok);
    EXPECT_TRUE(ok) << keyword;
    const std::vector<unsigned char> four = orvella_test::session_from_text(kScriptHeader + keyword + " 4\n", &ok);
    EXPECT_EQ(three.size(), four.size());
    // Sessions are big-endian: the low byte follows the high one.
    for (size_t i = 1; i < three.size() && i < four.size(); ++i)
        if (three[i] != four[i]) {
            three[i - 1] = uint8_t(uint16_t(value) >> 8);
            three[i] = uint8_t(value);
            return three;
        }
    ADD_FAILURE() << "no value found in " << keyword;
    return three;
}

// A replayed expression popup shows its new index (stored value minus one)
// in the popup's controls, and pushes its direction slider where it has one.
// A size change on a computed bristle brush whose feature size follows the
// size shows the feature size in both its categories as while dragged and
// records it under its slider's token.
TEST_F(BrushParamScripts, AFeatureSizeFollowingTheSizeIsShownAndRecorded) {
    auto& preference = brush_tool_snap_feature_to_size();
    const bool saved = preference.getValue();
    preference.setValue(true, nullptr);
    ReplayedPopupControls controls;
    Registered<IBrushControls>::set(&controls);
    session_channel* recording = recordingMemoryChannel();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.dab_type = 20;
    b.use_feature_scaling = 1;
    b.feature_size = 7.25f;
    set_max_radius(40 * 65536);
    const int32_t fixed = int32_t(7.25 * 65536.0 + 0.5);
    const BrushDef::BrushSetting& row = *BrushDef::brush_attribute(18);
    EXPECT_EQ(brush_parameter_values().global_feature_size, fixed);
    using S = ReplayedPopupControls::Shown;
    const S category{row.control.category, fixed, true, 'f'}, bar{75, fixed, true, 'f'};
    const auto at = std::find(controls.shown.begin(), controls.shown.end(), category);
    ASSERT_NE(at, controls.shown.end()) << "the row's category shows it";
    ASSERT_NE(at + 1, controls.shown.end());
    EXPECT_EQ(at[1], bar) << "then the size bar";
    token_end(recording);
    const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
    const std::string text = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
    EXPECT_NE(text.find(std::string(row.control.script.keyword) + "    7.25000\n"), std::string::npos) << text;
    session_dispose(recording);
    Registered<IBrushControls>::set(nullptr);
    preference.setValue(saved, nullptr);
}

TEST_F(BrushParamScripts, ReplayedExpressionPopupsReachTheirControls) {
    ReplayedPopupControls controls;
    Registered<IBrushControls>::set(&controls);
    BrushParameterValues& g = brush_parameter_values();
    g.global_direction_size = 111;
    g.global_direction_grain = 222;
    g.global_direction_opacity = 333;
    g.global_direction_flow = 444;
    using S = ReplayedPopupControls::Shown;
    const struct {
        const char* line;
        int8_t BrushDef::BrushDefinitionPacked::*field;
        std::vector<S> shown;
    } cases[] = {
        {"expression_palette_radius 4\n", &BrushDef::BrushDefinitionPacked::radius_animator, {{177, 3, true, 's'}, {38, 111, false, 'f'}}},
        {"expression_palette_jitter 3\n", &BrushDef::BrushDefinitionPacked::jitter_animator, {{171, 2, true, 's'}}},
        {"expression_palette_penetration 4\n", &BrushDef::BrushDefinitionPacked::grain_animator, {{169, 3, true, 's'}, {33, 222, false, 'f'}}},
        {"expression_palette_concentration 2\n", &BrushDef::BrushDefinitionPacked::opacity_animator, {{173, 1, true, 's'}, {35, 333, false, 'f'}}},
        {"expression_palette_color 5\n", &BrushDef::BrushDefinitionPacked::graduation_animator, {{161, 4, true, 's'}}},
        {"expression_palette_angle 3\n", &BrushDef::BrushDefinitionPacked::angle_animator, {{157, 2, true, 's'}}},
        {"expression_palette_resaturation 4\n", &BrushDef::BrushDefinitionPacked::resat_animator, {{175, 3, true, 's'}}},
        {"expression_palette_bleed 4\n", &BrushDef::BrushDefinitionPacked::bleed_animator, {{159, 3, true, 's'}}},
        {"expression_palette_feature_size 3\n", &BrushDef::BrushDefinitionPacked::feature_size_animator, {{31, 1, true, 'e'}, {165, 2, true, 's'}}},
        {"expression_palette_feature_size 4\n", &BrushDef::BrushDefinitionPacked::feature_size_animator, {{31, 0, true, 'e'}, {165, 3, true, 's'}}},
        {"expression_palette_flow 4\n", &BrushDef::BrushDefinitionPacked::flow_animator, {{167, 3, true, 's'}, {32, 444, false, 'f'}}},
        {"rank_1 11\n", &BrushDef::BrushDefinitionPacked::rank1_animator, {{239, 10, true, 's'}}},
        {"rank_2 4\n", &BrushDef::BrushDefinitionPacked::rank2_animator, {{241, 3, true, 's'}}},
        {"rank_3 4\n", &BrushDef::BrushDefinitionPacked::rank3_animator, {{243, 3, true, 's'}}},
        {"expression_palette_depth 4\n", &BrushDef::BrushDefinitionPacked::depth_animator, {{163, 3, true, 's'}}},
        {"expression_palette_volume 4\n", &BrushDef::BrushDefinitionPacked::volume_animator, {{179, 3, true, 's'}}},
    };
    for (const auto& c : cases) {
        controls.shown.clear();
        ASSERT_TRUE(Play(c.line)) << c.line;
        const int expected = std::atoi(std::strchr(c.line, ' ') + 1);
        EXPECT_EQ(active_brush().bdef.*c.field, expected) << c.line;
        EXPECT_EQ(controls.shown, c.shown) << c.line;
    }
    Registered<IBrushControls>::set(nullptr);
}

// A slider or pop-up added with its row alone replays through the row: the
// field takes the value, the controls of the row's category show it, and the
// value is recorded again under the row's token. The rows here are copies of
// existing ones (so that their tokens print) with categories of their own.
TEST_F(BrushParamScripts, SettingsWithoutSettersOfTheirOwnReplayThroughTheirRows) {
    ReplayedPopupControls controls;
    Registered<IBrushControls>::set(&controls);
    session_channel* recording = recordingMemoryChannel();
    using S = ReplayedPopupControls::Shown;
    const auto row = [](int16_t setting, int16_t category) {
        BrushDef::BrushSetting copy = *BrushDef::brush_attribute(setting);
        copy.control.category = category;
        return copy;
    };
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    const struct {
        BrushDef::BrushSetting row;
        int32_t value;
        std::vector<S> shown;
        const char* recorded;
        bool (*holds)(const BrushDef::BrushDefinition&);
    } cases[] = {
        {row(45, 900), 32768, {{900, 32768, false, 'f'}}, "damping_slider 50 percent\n",
         [](const BrushDef::BrushDefinition& d) { return d.damping == 0.5f; }},
        // A whole-number field takes the value rounded to units.
        {row(48, 901), 10 * 65536 + 40000, {{901, 10 * 65536 + 40000, false, 'f'}}, "n_njitter_slider",
         [](const BrushDef::BrushDefinition& d) { return d.njitter == 11; }},
        {row(13, 0), 102944, {}, "base_angle_slider",
         [](const BrushDef::BrushDefinition& d) { return std::fabs(d.base_angle - 1.5708f) < 1e-3f; }},
        {row(5, 902), 2, {{902, 2, false, 's'}}, "stroke_type 2\n",
         [](const BrushDef::BrushDefinition& d) { return d.stroke_type == 2; }},
        {row(82, 0), 3, {}, "expression_palette_volume 3\n",
         [](const BrushDef::BrushDefinition& d) { return d.volume_animator == 3; }},
    };
    for (const auto& c : cases) {
        controls.shown.clear();
        if (c.row.control.kind == BrushDef::BrushControlKind::kSlider) replay_plain_table_slider(c.row, c.value);
        else replay_plain_popup(c.row, int16_t(c.value));
        EXPECT_TRUE(c.holds(b)) << c.row.name;
        EXPECT_EQ(controls.shown, c.shown) << c.row.name;
    }
    token_end(recording);
    const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
    const std::string again = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
    for (const auto& c : cases) EXPECT_NE(again.find(c.recorded), std::string::npos) << c.recorded << " in\n" << again;
    session_dispose(recording);
    Registered<IBrushControls>::set(nullptr);
}

// A script line of a controller popup takes any 16-bit value as its token
// does: the field keeps the low eight bits and the value is recorded whole.
TEST_F(BrushParamScripts, ControllerPopupLinesTakeWholeValues) {
    const struct {
        const char* line;
        int8_t BrushDef::BrushDefinitionPacked::*field;
        int stored;
    } cases[] = {
        {"expression_palette_jitter 300\n", &BrushDef::BrushDefinitionPacked::jitter_animator, 44},
        {"expression_palette_radius 0\n", &BrushDef::BrushDefinitionPacked::radius_animator, 0},
        {"expression_palette_volume 11\n", &BrushDef::BrushDefinitionPacked::volume_animator, 11},
        {"expression_palette_depth -1\n", &BrushDef::BrushDefinitionPacked::depth_animator, -1},
        {"rank_1 12\n", &BrushDef::BrushDefinitionPacked::rank1_animator, 12},
    };
    for (const auto& c : cases) {
        session_channel* recording = recordingMemoryChannel();
        ASSERT_TRUE(Play(c.line)) << c.line;
        EXPECT_EQ(active_brush().bdef.*c.field, c.stored) << c.line;
        token_end(recording);
        const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
        const std::string again = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
        EXPECT_NE(again.find(c.line), std::string::npos) << c.line << " in\n" << again;
        session_dispose(recording);
    }
    // What no 16-bit value holds is still refused.
    EXPECT_TRUE(Refused("expression_palette_jitter 40000\n"));
}

// A recorded controller outside the popup is taken as it stands: the field
// keeps its low eight bits, the popup hears of that, and the value is
// recorded again as it was read.
TEST_F(BrushParamScripts, AReplayedPopupValueIsStoredInEightBitsAndRecordedWhole) {
    ReplayedPopupControls controls;
    Registered<IBrushControls>::set(&controls);
    session_channel* recording = recordingMemoryChannel();
    const std::vector<unsigned char> bytes = ExpressionTokenHolding("expression_palette_jitter", 300);
    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "brush", false));
    EXPECT_EQ(active_brush().bdef.jitter_animator, 44);
    using S = ReplayedPopupControls::Shown;
    EXPECT_EQ(controls.shown, (std::vector<S>{{171, 43, true, 's'}}));
    token_end(recording);
    const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
    const std::string again = session_to_text(std::vector<unsigned char>(start, start + recording->capacity));
    EXPECT_NE(again.find("expression_palette_jitter 300\n"), std::string::npos) << again;
    session_dispose(recording);
    Registered<IBrushControls>::set(nullptr);
}

// A document with a marquee selection of the given rectangle.
class MarqueeDocumentHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    explicit MarqueeDocumentHost(Rect r, bool marquee) : rect(r), marquee(marquee) {}
    Picture::canvas* ActiveDocument() override { return reinterpret_cast<Picture::canvas*>(this); }
    bool HasSelection() override { return marquee; }
    bool HasMarqueeSelection() override { return marquee; }
    Rect SelectionRect() override { return rect; }
    Rect rect;
    bool marquee;
};

// The largest radius is a length on the document: replayed onto a marquee
// through a reference rectangle it scales with the player's horizontal
// scale, within the size's range.
TEST_F(BrushParamScripts, ReplayedSizeFollowsThePlayersScale) {
    const struct {
        Rect marquee; // top, left, bottom, right
        bool has_marquee;
        const char* size;
        float radius;
    } cases[] = {
        {{0, 0, 100, 200}, true, "max_size_slider 10.0\n", 20.0f},
        {{0, 0, 100, 50}, true, "max_size_slider 10.0\n", 5.0f},
        {{0, 0, 100, 200}, false, "max_size_slider 10.0\n", 10.0f},
        {{0, 0, 100, 1000}, true, "max_size_slider 700.0\n", 749.95f},
    };
    for (const auto& c : cases) {
        MarqueeDocumentHost host(c.marquee, c.has_marquee);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&host);
        EXPECT_TRUE(Play(std::string("playback_reference_rectangle top 0 left 0 bottom 100 right 100\n") + c.size));
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        EXPECT_NEAR(active_brush().bdef.radius, c.radius, 0.01f) << c.marquee.right << " " << c.has_marquee;
    }
}

} // namespace brushparams_test
