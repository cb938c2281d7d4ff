// The brush settings table: its script parameters are unique and agree with
// their fields' codecs, the jitter panel's rows are all there, and a row's
// offset reaches its field of the record.
#include "brush/definition/attribute_table.h"
#include "brush/definition/brush_definition.h"
#include "brush/definition/brush_settings_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace brushdef_settings_test {

// The codecs a script parameter can stand for: a number, a flag, a 16-bit
// value, or an expression source (sent as a 16-bit value).
bool parameter_codec(BrushCodec codec) {
    switch (codec) {
    case BrushCodec::kFloat:
    case BrushCodec::kAngle:
    case BrushCodec::kFlag:
    case BrushCodec::kAudioFlag:
    case BrushCodec::kShort:
    case BrushCodec::kSpringGeometry:
    case BrushCodec::kAnimator: return true;
    default: return false;
    }
}

TEST(BrushSettingsTable, ScriptParametersAreUniqueAndFitTheirFields) {
    std::set<int> numbers;
    std::set<std::string> keywords;
    int with_parameter = 0;
    for (const BrushSetting& s : brush_settings()) {
        if (s.panel) EXPECT_GE(s.parameter.number, 0) << s.name << ": a panel control is a script parameter too";
        if (s.parameter.number < 0) continue;
        ++with_parameter;
        ASSERT_NE(s.parameter.keyword, nullptr) << s.name;
        EXPECT_TRUE(numbers.insert(s.parameter.number).second) << s.parameter.number;
        EXPECT_TRUE(keywords.insert(s.parameter.keyword).second) << s.parameter.keyword;
        EXPECT_TRUE(parameter_codec(s.codec)) << s.name;
        EXPECT_LT(s.parameter.minimum, s.parameter.maximum) << s.name;
        EXPECT_EQ(brush_setting_of_parameter(s.parameter.number), &s) << s.name;
    }
    EXPECT_EQ(with_parameter, 103);
    EXPECT_EQ(brush_settings_last_parameter(), *numbers.rbegin());
    EXPECT_EQ(brush_setting_of_parameter(-1), nullptr);
    EXPECT_EQ(brush_setting_of_parameter(217), nullptr);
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
        const BrushSetting* s = brush_setting_of_parameter(c.parameter);
        ASSERT_NE(s, nullptr) << c.parameter;
        EXPECT_STREQ(s->parameter.keyword, c.keyword);
        EXPECT_EQ(brush_setting_parameter_kind(*s), c.kind) << c.keyword;
        EXPECT_EQ(s->parameter.minimum, c.minimum) << c.keyword;
        EXPECT_EQ(s->parameter.maximum, c.maximum) << c.keyword;
    }
}

TEST(BrushSettingsTable, TheJitterPanelRowsAreTheParameters218To240) {
    for (int16_t n = 218; n <= 240; ++n) {
        const BrushSetting* s = brush_setting_of_parameter(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->codec, BrushCodec::kFloat) << n;
        EXPECT_NE(s->panel, nullptr) << n;
    }
    struct Case {
        int16_t parameter;
        const char* keyword;
        const char* panel;
        const char* attribute;
        float BrushDefinitionPacked::*field;
    };
    const Case cases[] = {
        {218, "radius_jitter", "Radius-Jitter", "radius-jitter", &BrushDefinitionPacked::radius_jitter},
        {220, "feature_size_jitter", "Feature-Size-Jitter", "feature-size-jitter", &BrushDefinitionPacked::feature_size_jitter},
        {234, "color_variability_jitter_scale", "color_variability_jitter_scale", "color-variability-jitter-scale",
         &BrushDefinitionPacked::color_variability_jitter_scale},
        {240, "min_depth_fraction", "Min-Depth-Fraction", "min-depth-fraction", &BrushDefinitionPacked::min_depth_fraction},
    };
    for (const Case& c : cases) {
        const BrushSetting* s = brush_setting_of_parameter(c.parameter);
        ASSERT_NE(s, nullptr) << c.parameter;
        EXPECT_STREQ(s->parameter.keyword, c.keyword);
        EXPECT_STREQ(s->panel, c.panel);
        EXPECT_STREQ(s->name, c.attribute);
        EXPECT_EQ(brush_attribute(s->group, c.attribute), s) << "the document reads the same row";
        BrushDefinition d;
        brush_setting_float(d, *s) = 0.625f;
        EXPECT_FLOAT_EQ(d.*c.field, 0.625f) << c.keyword;
        EXPECT_FLOAT_EQ(brush_setting_float(static_cast<const BrushDefinitionPacked&>(d), *s), 0.625f);
    }
}

TEST(BrushSettingsTable, TheDocumentRowsAreTheTableRows) {
    const auto settings = brush_settings();
    const auto attributes = brush_attributes();
    ASSERT_EQ(settings.data(), attributes.data());
    ASSERT_EQ(settings.size(), attributes.size());
    const BrushSetting* feature = brush_attribute(2, "feature-size");
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->number, 18);
    EXPECT_STREQ(feature->format, "%5.1f");
    BrushDefinition d;
    brush_setting_float(d, *feature) = 7.5f;
    EXPECT_FLOAT_EQ(d.feature_size, 7.5f);
}

} // namespace brushdef_settings_test
