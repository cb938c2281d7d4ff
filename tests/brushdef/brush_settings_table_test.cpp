// The brush settings table: its script parameters are unique and agree with
// their fields' codecs, the jitter panel's rows are all there, a row's
// offset reaches its field of the record, its palette controls are unique and
// fit their fields, and a row's default is written in its field's form.
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushdef_settings_test {

// The codecs a script parameter can stand for: a number, a flag, a 16-bit
// value, or an expression source (sent as a 16-bit value).
bool parameter_codec(BrushDef::BrushCodec codec) {
    switch (codec) {
    case BrushDef::BrushCodec::kFloat:
    case BrushDef::BrushCodec::kAngle:
    case BrushDef::BrushCodec::kFlag:
    case BrushDef::BrushCodec::kAudioFlag:
    case BrushDef::BrushCodec::kShort:
    case BrushDef::BrushCodec::kSpringGeometry:
    case BrushDef::BrushCodec::kAnimator: return true;
    default: return false;
    }
}

TEST(BrushSettingsTable, ScriptParametersAreUniqueAndFitTheirFields) {
    std::set<int> numbers;
    std::set<std::string> keywords;
    int with_parameter = 0;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        if (s.panel) EXPECT_GE(s.parameter.number, 0) << s.name << ": a panel control is a script parameter too";
        if (s.parameter.number < 0) continue;
        ++with_parameter;
        ASSERT_NE(s.parameter.keyword, nullptr) << s.name;
        EXPECT_TRUE(numbers.insert(s.parameter.number).second) << s.parameter.number;
        EXPECT_TRUE(keywords.insert(s.parameter.keyword).second) << s.parameter.keyword;
        EXPECT_TRUE(parameter_codec(s.codec)) << s.name;
        EXPECT_LT(s.parameter.minimum, s.parameter.maximum) << s.name;
        EXPECT_EQ(BrushDef::brush_setting_of_parameter(s.parameter.number), &s) << s.name;
    }
    EXPECT_EQ(with_parameter, 103);
    EXPECT_EQ(BrushDef::brush_settings_last_parameter(), *numbers.rbegin());
    EXPECT_EQ(BrushDef::brush_setting_of_parameter(-1), nullptr);
    EXPECT_EQ(BrushDef::brush_setting_of_parameter(217), nullptr);
}

TEST(BrushSettingsTable, ParameterKindsAndRangesFollowTheRows) {
    struct Case {
        int16_t parameter;
        const char* keyword;
        char kind;
        float minimum, maximum;
    };
    const Case cases[] = {
        {194, "lbm_wetness", 'F', 0, 1},
        {207, "use_stroke_attributes", 'B', 0, 1},
        {208, "merge_mode", 'S', 0, 26},
        {267, "particle_spring_geometry", 'S', 0, 3},
        {280, "ds_speckle_thickness_animator", 'S', 0, 26},
        {304, "color_variability_audio_expression_enabled", 'B', 0, 1},
    };
    for (const Case& c : cases) {
        const BrushDef::BrushSetting* s = BrushDef::brush_setting_of_parameter(c.parameter);
        ASSERT_NE(s, nullptr) << c.parameter;
        EXPECT_STREQ(s->parameter.keyword, c.keyword);
        EXPECT_EQ(brush_setting_parameter_kind(*s), c.kind) << c.keyword;
        EXPECT_EQ(s->parameter.minimum, c.minimum) << c.keyword;
        EXPECT_EQ(s->parameter.maximum, c.maximum) << c.keyword;
    }
}

TEST(BrushSettingsTable, TheJitterPanelRowsAreTheParameters218To240) {
    for (int16_t n = 218; n <= 240; ++n) {
        const BrushDef::BrushSetting* s = BrushDef::brush_setting_of_parameter(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->codec, BrushDef::BrushCodec::kFloat) << n;
        EXPECT_NE(s->panel, nullptr) << n;
    }
    struct Case {
        int16_t parameter;
        const char* keyword;
        const char* panel;
        const char* attribute;
        float BrushDef::BrushDefinitionPacked::*field;
    };
    const Case cases[] = {
        {218, "radius_jitter", "Radius-Jitter", "radius-jitter", &BrushDef::BrushDefinitionPacked::radius_jitter},
        {220, "feature_size_jitter", "Feature-Size-Jitter", "feature-size-jitter", &BrushDef::BrushDefinitionPacked::feature_size_jitter},
        {234, "color_variability_jitter_scale", "color_variability_jitter_scale", "color-variability-jitter-scale",
         &BrushDef::BrushDefinitionPacked::color_variability_jitter_scale},
        {240, "min_depth_fraction", "Min-Depth-Fraction", "min-depth-fraction", &BrushDef::BrushDefinitionPacked::min_depth_fraction},
    };
    for (const Case& c : cases) {
        const BrushDef::BrushSetting* s = BrushDef::brush_setting_of_parameter(c.parameter);
        ASSERT_NE(s, nullptr) << c.parameter;
        EXPECT_STREQ(s->parameter.keyword, c.keyword);
        EXPECT_STREQ(s->panel, c.panel);
        EXPECT_STREQ(s->name, c.attribute);
        EXPECT_EQ(BrushDef::brush_attribute(s->group, c.attribute), s) << "the document reads the same row";
        BrushDef::BrushDefinition d;
        brush_setting_float(d, *s) = 0.625f;
        EXPECT_FLOAT_EQ(d.*c.field, 0.625f) << c.keyword;
        EXPECT_FLOAT_EQ(brush_setting_float(static_cast<const BrushDef::BrushDefinitionPacked&>(d), *s), 0.625f);
    }
}

TEST(BrushSettingsTable, TheDocumentRowsAreTheTableRows) {
    const auto settings = BrushDef::brush_settings();
    const auto attributes = BrushDef::brush_attributes();
    ASSERT_EQ(settings.data(), attributes.data());
    ASSERT_EQ(settings.size(), attributes.size());
    const BrushDef::BrushSetting* feature = BrushDef::brush_attribute(2, "feature-size");
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->number, 18);
    EXPECT_STREQ(feature->format, "%5.1f");
    BrushDef::BrushDefinition d;
    brush_setting_float(d, *feature) = 7.5f;
    EXPECT_FLOAT_EQ(d.feature_size, 7.5f);
}

// Every row's attribute number has its place in the reader's table, and
// belongs to that row alone: a number beyond the table would be written but
// refused when read back.
TEST(BrushSettingsTable, AttributeNumbersFitTheReadersTableOnce) {
    std::set<int> numbers;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        if (s.number == BrushDef::kIgnoredAttribute || s.number == BrushDef::kEndElementAttribute) continue;
        EXPECT_GE(s.number, 0) << s.name;
        EXPECT_LT(s.number, BrushDef::kBrushAttributeCount) << s.name;
        EXPECT_TRUE(numbers.insert(s.number).second) << s.name;
        EXPECT_EQ(BrushDef::brush_attribute(s.number), &s) << s.name;
    }
}

// A control's command number and item name belong to it alone; a slider sets
// a number; a pop-up sets a value of several choices; a check box a flag; a
// flag control one bit of a flags field.
TEST(BrushSettingsTable, PaletteControlsAreUniqueAndFitTheirFields) {
    std::set<int> commands;
    std::set<std::string> items;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        if (s.control.command < 0) {
            EXPECT_EQ(s.control.kind, BrushDef::BrushControlKind::kNone) << s.name;
            continue;
        }
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.control.item, nullptr);
        EXPECT_TRUE(commands.insert(s.control.command).second) << s.control.command;
        EXPECT_TRUE(items.insert(s.control.item).second) << s.control.item;
        switch (s.control.kind) {
        case BrushDef::BrushControlKind::kSlider:
            EXPECT_TRUE(s.codec == BrushDef::BrushCodec::kFloat || s.codec == BrushDef::BrushCodec::kAngle || s.codec == BrushDef::BrushCodec::kShort);
            break;
        case BrushDef::BrushControlKind::kPopup:
            EXPECT_NE(brush_setting_parameter_kind(s), 'F');
            EXPECT_NE(brush_setting_parameter_kind(s), 'B');
            break;
        case BrushDef::BrushControlKind::kCheckBox:
            EXPECT_EQ(s.codec, BrushDef::BrushCodec::kFlag);
            break;
        case BrushDef::BrushControlKind::kNone: ADD_FAILURE() << "a control of no kind"; break;
        }
    }
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) {
        SCOPED_TRACE(f.item);
        EXPECT_TRUE(commands.insert(f.command).second) << f.command;
        EXPECT_TRUE(items.insert(f.item).second);
        const BrushDef::BrushAttribute* row = BrushDef::brush_attribute(f.setting);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->codec == BrushDef::BrushCodec::kBehaviorFlags || row->codec == BrushDef::BrushCodec::kZDrawingMask) << row->name;
        EXPECT_NE(f.bit, 0);
        EXPECT_EQ(f.bit & (f.bit - 1), 0) << "one bit";
    }
    EXPECT_EQ(commands.size(), 149u);
}

// The inverts' check boxes record and show their bit themselves: each names
// the parameter it records under, the category that shows it and its script
// keyword, as the check boxes and the script lines have always had them; the
// other flag controls name none, their panels record them.
TEST(BrushSettingsTable, TheInvertsNameTheirParameterCategoryAndKeyword) {
    const struct {
        int16_t command, parameter, category;
        int32_t bit;
        const char* keyword;
    } inverts[] = {
        {532, 90, 158, 0x800, "expression_angle_invert"},    {533, 92, 160, 0x2000, "expression_bleed_invert"},
        {534, 89, 162, 0x400, "expression_color_invert"},    {535, 115, 164, 0x10000, "expression_depth_invert"},
        {536, 93, 166, 0x4000, "expression_feature_size_invert"},
        {537, 94, 168, 0x8000, "expression_flow_invert"},    {538, 88, 170, 0x200, "expression_grain_invert"},
        {539, 86, 172, 0x80, "expression_jitter_invert"},    {540, 87, 174, 0x100, "expression_opacity_invert"},
        {541, 91, 176, 0x1000, "expression_resaturation_invert"},
        {542, 85, 178, 0x8, "expression_size_invert"},       {543, 136, 180, 0x100000, "expression_volume_invert"},
        {553, 116, 240, 0x20000, "expression_rank_1_invert"}, {554, 117, 242, 0x40000, "expression_rank_2_invert"},
        {555, 118, 244, 0x80000, "expression_rank_3_invert"},
    };
    size_t named = 0;
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) {
        SCOPED_TRACE(f.item);
        EXPECT_EQ(BrushDef::brush_flag_control_of_command(f.command), &f);
        named += f.parameter >= 0 ? 1 : 0;
        EXPECT_EQ(f.parameter >= 0, f.keyword != nullptr);
        EXPECT_EQ(f.parameter >= 0, f.category != 0);
    }
    EXPECT_EQ(named, std::size(inverts));
    for (const auto& c : inverts) {
        SCOPED_TRACE(c.command);
        const BrushDef::BrushFlagControl* f = BrushDef::brush_flag_control_of_command(c.command);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->setting, 8);
        EXPECT_EQ(f->bit, c.bit);
        EXPECT_EQ(f->parameter, c.parameter);
        EXPECT_EQ(f->category, c.category);
        EXPECT_STREQ(f->keyword, c.keyword);
    }
    EXPECT_EQ(BrushDef::brush_flag_control_of_command(-1), nullptr);
    EXPECT_EQ(BrushDef::brush_flag_control_of_command(391), nullptr) << "a slider's command";
}

// A row naming the category of its controls names the category too, one name
// to a category; only the feature size's row is shown by the reset.
TEST(BrushSettingsTable, CategoriesHaveTheirNames) {
    std::set<int> categories;
    std::set<std::string> names;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        const BrushDef::BrushSettingControl& c = s.control;
        EXPECT_EQ(c.category != 0, c.category_name != nullptr) << s.name;
        if (c.shown_on_reset) EXPECT_STREQ(s.name, "feature-size");
        if (!c.category_name) continue;
        EXPECT_TRUE(categories.insert(c.category).second) << c.category;
        EXPECT_TRUE(names.insert(c.category_name).second) << c.category_name;
    }
    EXPECT_EQ(categories.size(), 50u);
}

// A panel finds a setting by the field it edits; a field of no row has none.
TEST(BrushSettingsTable, ARowIsFoundByItsField) {
    using P = BrushDef::BrushDefinitionPacked;
    const struct {
        const BrushDef::BrushSetting* found;
        const char* name;
    } cases[] = {
        {brush_setting_of_field(&P::feature_size), "feature-size"},
        {brush_setting_of_field(&P::min_feature_size), "min-feature-size"},
        {brush_setting_of_field(&P::direction_volume), "direction-volume"},
        {brush_setting_of_field(&P::ncubicintermediates), "ncubicintermediates"},
        {brush_setting_of_field(&P::version_number), "version-number"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.found, nullptr) << c.name;
        EXPECT_STREQ(c.found->name, c.name);
    }
    EXPECT_EQ(brush_setting_of_field(static_cast<float P::*>(nullptr)), nullptr);

    // A panel's table of sliders, by float field or 16-bit count.
    struct Slider {
        float P::*field;
        int16_t P::*count;
    };
    const Slider sliders[] = {{&P::damping, nullptr}, {nullptr, &P::njitter}, {nullptr, nullptr}};
    const auto rows = BrushDef::brush_settings_of_fields(sliders);
    ASSERT_NE(rows[0], nullptr);
    EXPECT_STREQ(rows[0]->name, "damping");
    ASSERT_NE(rows[1], nullptr);
    EXPECT_STREQ(rows[1]->name, "njitter");
    EXPECT_EQ(rows[2], nullptr);
}

// A row's default goes into its field in the field's own form.
// Every row with a whole-number codec stores what it reads back, cut to its
// field's width, and touches nothing beyond its field (at most four bytes);
// other rows are left alone.
TEST(BrushSettingsTable, WholeNumberFieldsStoreWhatTheyReadBack) {
    int whole = 0;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        BrushDef::BrushDefinitionPacked record{};
        unsigned char before[sizeof record];
        std::memcpy(before, &record, sizeof record);
        brush_setting_set_integer(record, s, 3);
        const int32_t back = brush_setting_integer(record, s);
        const auto* after = reinterpret_cast<const unsigned char*>(&record);
        if (back == 0) {
            EXPECT_EQ(std::memcmp(after, before, sizeof record), 0) << s.name;
            continue;
        }
        ++whole;
        EXPECT_EQ(back, s.codec == BrushDef::BrushCodec::kAudioFlag ? 1 : 3) << s.name;
        for (size_t i = 0; i < sizeof record; ++i)
            if (i < s.offset || i >= size_t(s.offset) + 4u) ASSERT_EQ(after[i], before[i]) << s.name << " byte " << i;
        brush_setting_set_integer(record, s, 0x12345);
        const int32_t cut = brush_setting_integer(record, s);
        EXPECT_TRUE(cut == 0x12345 || cut == 0x2345 || cut == 0x45 || cut == 1) << s.name << " " << cut;
    }
    EXPECT_GT(whole, 40);
}

TEST(BrushSettingsTable, DefaultsAreWrittenInTheFieldsForm) {
    struct Case {
        const char* name;
        int8_t group;
    };
    BrushDef::BrushDefinition d;
    d.oil_load = 0.0f;
    d.oil_profile = 0;
    d.particle_spring_geometry = 0;
    d.particle_wind_strength_animator = 0;
    d.audio.size.enabled = true;
    d.use_feature_scaling = 0;
    d.merge_mode = 5;
    d.diffuse_direction = 0.0f;
    d.radius = 7.0f;
    d.profile = 3;
    for (const Case& c : {Case{"oil-load", 3}, Case{"oil-profile", 2}, Case{"particle-spring-geometry", 10},
                          Case{"particle-wind-strength-animator", 10}, Case{"size-enabled", 15},
                          Case{"use-feature-scaling", 2}, Case{"merge-mode", 3}, Case{"diffuse-direction", 3},
                          Case{"profile", 2}}) {
        const BrushDef::BrushAttribute* row = BrushDef::brush_attribute(c.group, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        brush_setting_set_default(d, *row);
    }
    EXPECT_FLOAT_EQ(d.oil_load, 0.35f);
    EXPECT_EQ(d.oil_profile, 8);
    EXPECT_EQ(d.particle_spring_geometry, 2);
    EXPECT_EQ(d.particle_wind_strength_animator, 1);
    EXPECT_FALSE(d.audio.size.enabled);
    EXPECT_EQ(d.use_feature_scaling, 1);
    EXPECT_EQ(d.merge_mode, 0);
    EXPECT_FLOAT_EQ(d.diffuse_direction, 4.712389f) << "an angle's default is in radians";
    EXPECT_EQ(d.profile, 0);
    EXPECT_FLOAT_EQ(d.radius, 7.0f) << "fields of other rows are left alone";
}

// A script face's keyword and token belong to it alone, its range is not
// empty, only a slider or a pop-up has one, and its place among the faces
// (where its handler is attached) is its own.
TEST(BrushSettingsTable, ScriptFacesAreUnique) {
    std::set<std::string> keywords;
    std::set<int> tokens;
    int faces = 0;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        const BrushDef::BrushScriptFace& f = s.control.script;
        if (!f.keyword) {
            EXPECT_EQ(brush_script_control_place(s), -1) << s.name;
            continue;
        }
        SCOPED_TRACE(s.name);
        ASSERT_EQ(brush_script_control_place(s), faces);
        EXPECT_EQ(BrushDef::brush_script_controls()[size_t(faces)], &s);
        ++faces;
        EXPECT_TRUE(s.control.kind == BrushDef::BrushControlKind::kSlider || s.control.kind == BrushDef::BrushControlKind::kPopup);
        EXPECT_TRUE(keywords.insert(f.keyword).second) << f.keyword;
        EXPECT_TRUE(tokens.insert(f.token).second) << f.token;
        EXPECT_GE(f.token, 0);
        EXPECT_EQ(BrushDef::brush_setting_of_parameter(f.token), nullptr) << "a simple parameter's number";
        EXPECT_LT(f.minimum, f.maximum);
    }
    EXPECT_EQ(faces, 72);
    EXPECT_EQ(BrushDef::brush_script_sliders().size(), 50u);
    // A copy of a row is not a row of the table.
    const BrushDef::BrushSetting copy = *BrushDef::brush_script_controls()[0];
    EXPECT_EQ(brush_script_control_place(copy), -1);
}

} // namespace brushdef_settings_test
