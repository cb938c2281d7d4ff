// The dynamic speckle presets: reading their files (shared with the well
// presets), the folder listing, applying one through the dynamic speckle
// panel with its recording, and indexes outside the list.
#include "brushpanels/settings_presets.h"

#include "../brushparams/brushparams_fixture.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_setting_panels.h"
#include "platform/strings/string_conversions.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

using namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset;

// Builds a preset file with the name and the parameters as sibling elements under one root. The
// attributes go in as they are, so the caller must write well-formed name="value" pairs.
std::string SpecklePresetFile(const std::string& name, const std::string& attributes) {
    return "<?xml version=\"1.0\"?><p><brush-settings-name name=\"" + name +
           "\"/><brush-settings-parameters " + attributes + "/></p>";
}

TEST(SpecklePresetFiles, AttributesAreReadByTheirType) {
    struct Case {
        const char* text;
        float real;
        short choice;
        bool flag;
    } cases[] = {
        {"0.75abc", 0.75f, 0, false}, {"  12x", 12.0f, 12, false}, {"x", 0.0f, 0, false}, {"", 0.0f, 0, false},
        {"true", 0.0f, 0, true},      {"True", 0.0f, 0, false},    {"-3", -3.0f, -3, false},
        {"70000", 70000.0f, short(70000 - 65536), false},
    };
    // Each text goes through all three converters. The numeric ones take the leading number and
    // ignore the rest, so "0.75abc" is 0.75 as a float but 0 as a short, which stops at the point.
    // 70000 doesn't fit a short and wraps to 4464. A flag is true only for the exact lower-case
    // "true".
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(attributeToFloat(c.text), c.real) << c.text;
        EXPECT_EQ(attributeToShort(c.text), c.choice) << c.text;
        EXPECT_EQ(attributeToBool(c.text), c.flag) << c.text;
    }
    DynamicDabsSettingsPreset preset(L"", {});
    // The error text is optional: null is passed here, and a string in the refused cases below.
    ASSERT_TRUE(read_dynamic_dabs_preset(
        SpecklePresetFile("Grit", "count=\"0.5\" hard_edge=\"true\" thickness_expression=\"4\" opacity_clumpiness=\"0.25\""),
        &preset, nullptr));
    EXPECT_EQ(preset.name(), L"Grit");
    EXPECT_FLOAT_EQ(preset.values().count, 0.5f);
    EXPECT_TRUE(preset.values().hard_edge);
    EXPECT_EQ(preset.values().thickness_expression, 4);
    EXPECT_FLOAT_EQ(preset.values().opacity_clumpiness, 0.25f);
    // The file gives thickness_expression but no thickness. The zero shows that the longer name
    // isn't taken for the shorter one.
    EXPECT_FLOAT_EQ(preset.values().thickness, 0.0f);

    // Each text is paired with a piece of the message it must produce. The last is one byte over
    // the limit and all spaces, so it would fail as XML too; only the message shows that its size
    // was the reason.
    const std::pair<std::string, const char*> refused[] = {
        {"<p><brush-settings-parameters/></p>", "brush-settings-name"},
        {"<p><brush-settings-name name=\"x\"/></p>", "brush-settings-parameters"},
        {"<p><unclosed></p>", "well-formed"},
        {std::string(kMaxPresetBytes + 1, ' '), "too large"},
    };
    for (const auto& [text, why] : refused) {
        // A new string for each case, so a message left by the one before can't satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(read_dynamic_dabs_preset(text, &preset, &error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST(SpecklePresetFiles, OnlyTheFolderOwnXmlFilesInNameOrder) {
    orvella_test::ScratchFolder scratch("orvella-speckle-presets-");
    // b is written before a, so the order of creation would not give the expected list.
    scratch.write("Dynamic Speckles/b.xml", "");
    scratch.write("Dynamic Speckles/a.xml", "");
    // The extension is matched by case, so c.XML is left out, as are d, which has none, and e.xml,
    // which lies one folder deeper.
    scratch.write("Dynamic Speckles/c.XML", "");
    scratch.write("Dynamic Speckles/d", "");
    scratch.write("Dynamic Speckles/inner/e.xml", "");
    std::vector<std::string> names;
    // The listing returns paths that include the folder. The scratch path and one separator are
    // cut off, which leaves names that don't depend on where the scratch folder is.
    for (const std::wstring& p : preset_files_in(utf8_to_w(scratch / "Dynamic Speckles/")))
        names.push_back(w_to_utf8(p).substr(scratch.path().size() + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"Dynamic Speckles/a.xml", "Dynamic Speckles/b.xml"}));
    // No folder and a missing folder both give an empty list, not a failure.
    EXPECT_TRUE(preset_files_in(L"").empty());
    EXPECT_TRUE(preset_files_in(utf8_to_w(scratch / "missing/")).empty());
}

class SpecklePresets : public brushparams_test::BrushParamsTest {};

TEST_F(SpecklePresets, APresetSetsThePanelAndTheBrushAndIsRecorded) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    dynamic_stamp_ui().Update();
    DynamicDabsSettingsValues v;
    v.count = 0.5f;
    v.thickness = 0.3f;
    v.thickness_expression = 3;
    v.hard_edge = false;
    v.thickness_clumpiness = 0.6f;
    v.opacity_clumpiness_jitter = true;
    v.scale_with_size = 0.5f;
    DynamicDabsSettingsPresetList list;
    list.add(DynamicDabsSettingsPreset(L"Grit", v));
    // Opened after the list is built and just before the preset is applied, so the text searched
    // below comes from applying it.
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(list.apply(0));
    EXPECT_FLOAT_EQ(b.dynamic_stamp_speckle_thickness, 0.3f);
    EXPECT_FLOAT_EQ(b.dynamic_stamp_speckle_thickness_clumpiness, 0.6f);
    // The preset holds the popup's item, 3, while the brush stores one more, 4.
    EXPECT_EQ(b.dynamic_stamp_speckle_thickness_animator, 4) << "the preset names the popup's item";
    // The preset's flags are bools, but the brush keeps them as numbers: false becomes 0 here and
    // true becomes 1 in the next check.
    EXPECT_EQ(b.dynamic_stamp_speckle_hard_edge, 0);
    EXPECT_EQ(b.dynamic_stamp_speckle_opacity_clumpiness_jitter, 1);
    EXPECT_FLOAT_EQ(b.scale_size, 0.5f);
    EXPECT_FLOAT_EQ(dynamic_stamp_ui().count.getValue(), 0.5f);
    EXPECT_NE(recording.text().find("ds_speckle_thickness"), std::string::npos) << recording.text();

    // Indexes at or past the end apply and name nothing.
    const BrushDef::BrushDefinition after = b;
    // The list has one entry, so 1 is the first index past its end. The cast of -1 gives the
    // largest unsigned long, which would slip through a signed comparison or wrap to 0 if one were
    // added.
    for (unsigned long index : {1ul, 99ul, static_cast<unsigned long>(-1)}) {
        EXPECT_FALSE(list.apply(index));
        EXPECT_EQ(list.getName(index), L"");
    }
    // Comparing whole definitions catches a change in fields that this test doesn't name.
    EXPECT_TRUE(b == after);
    EXPECT_EQ(list.getName(0), L"Grit");
}

} // namespace
} // namespace brushpanels_test
