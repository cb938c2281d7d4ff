// What the brush controls record of a shipped variant's settings plays as
// written: for every slider whose line the brush settings table declares,
// each shipped variant's value of its setting, as the slider's line records
// it (16.16), lies within the values the line reads and plays, so a
// recording that holds the controls' lines of any shipped variant replays.
#include "brushdef/brush_settings_table.h"
#include "shipped_variants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace program_slider_faces_test {
namespace {

namespace BrushDef = Zantiq::Orvella::BrushDef;

TEST(ShippedVariantSliders, EveryShippedValueLiesWithinItsLinesRange) {
    const std::vector<shipped_variants::Variant> variants = shipped_variants::ShippedVariants();
    ASSERT_GT(variants.size(), 60u);
    int checked = 0;
    for (const BrushDef::BrushSetting* row : BrushDef::brush_script_sliders()) {
        // An angle is kept in radians and written in degrees.
        const BrushDef::BrushScriptFace& face = row->control.script;
        if ((row->codec != BrushDef::BrushCodec::kFloat && row->codec != BrushDef::BrushCodec::kShort) ||
            face.text == BrushDef::BrushSliderText::kDegrees)
            continue;
        for (const shipped_variants::Variant& v : variants) {
            const std::string value = v.Attribute(row->name);
            if (value.empty()) continue;
            const double stored = std::strtod(value.c_str(), nullptr) * 65536.0;
            ++checked;
            EXPECT_TRUE(stored >= face.minimum - 0.5 && stored <= face.maximum + 0.5)
                << face.keyword << " of " << v.Key() << ": " << value << " lies outside " << face.minimum / 65536.0
                << " to " << face.maximum / 65536.0;
        }
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
} // namespace program_slider_faces_test
