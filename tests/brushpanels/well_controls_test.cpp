// The well controls: the dryout slider's logarithmic encoding both ways, the
// rebuild from a variant, the two-dimensional well's replay and its hold on
// the multi-colour controls; the alpha wells panel's availability rules, its
// refresh that records nothing and its recorded changes; the well presets'
// reader, their application order and a selection that names no preset.
#include "brushpanels/well_controls.h"

#include "../brushparams/brushparams_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/well_presets.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_setting_panels.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

using Zantiq::Orvella::BrushPanels::AlphaWellsUI;
using Zantiq::Orvella::BrushPanels::BrushSettingsPresetController;
using namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset;

// Records the last value shown per category and, for enabling, the whole history. Comparing that
// history with a one-element vector proves both the final state and that there was a single call.
// Short updates are left to the base class and leave no trace here.
class WellControlsSpy : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool live) override { shown[category] = {value, live}; }
    void update_bool(int16_t category, bool value, bool live) override { shown[category] = {value, live}; }
    void enable_category(int16_t category, bool enabled) override { enabled_[category].push_back(enabled); }
    void update_variant_preview() override { ++previews; }
    std::map<int, std::pair<int32_t, bool>> shown;
    std::map<int, std::vector<bool>> enabled_;
    int previews = 0;
};

// A slider or check box that reports a value.
class WellValueControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    int fixed = 0;
    bool on = false;
};

// Counts matches by restarting one character after each hit, so overlapping ones count too. The
// blank in "two_dimensional_well checked" keeps it from matching the unchecked line.
size_t well_occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The well values and the alpha wells panel are shared by all tests, so both are brought to a
// known state before and after each one.
class WellControls : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        well_controls_init();
        well_control_values() = WellControlValues{};
        // Loads the panel from the current brush, so a later set is compared with this test's
        // variant and not with one left by another test.
        AlphaWellsUI::instance().Update();
    }
    void TearDown() override {
        // Detached before the values are reset and the base class takes down the brush environment
        // these controls work on.
        well_controls_detach();
        well_control_values() = WellControlValues{};
        BrushParamsTest::TearDown();
        // Comes last because the panel outlives the fixture: refreshed earlier, it would still
        // show the finished test's variant.
        AlphaWellsUI::instance().Update();
    }
    WellControlsSpy controls;
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&controls};
};

// The slider holds ln(distance) in 16.16 fixed point, and its top value 0xa0000 (10.0) means no
// dryout. Both directions are checked, since the top value is a switch and not a distance.
TEST_F(WellControls, TheDryoutSliderHoldsTheLogarithmOfTheDistance) {
    // Writing a slider value into the variant.
    const struct {
        // For 100.0, ln is 4.60517 and times 65536 gives 301804.43. The fraction is dropped, and
        // e^(301804 / 65536) is 99.99934.
        int32_t slider;
        uint8_t tapering;
        float distance;
    } written[] = {
        {0xa0000, 0, 123.0f},                         // no dryout: the distance is kept
        {int32_t(9.9 * 65536 + 0.5), 1, 19930.37f},   // e^9.9
        {0, 1, 1.0f},
        {301804, 1, 99.99934f},                        // 100.0 does not come back unchanged
    };
    for (const auto& c : written) {
        // Flag and distance are set again for each row, so the first row shows that the top value
        // clears the flag and leaves 123.0 alone, ready for dryout to be switched on again.
        active_brush().bdef.tapering_resat = 1;
        active_brush().bdef.resat_taper_dist = 123.0f;
        set_resat_taper(c.slider);
        EXPECT_EQ(active_brush().bdef.tapering_resat, c.tapering) << c.slider;
        // The tolerance grows with the distance, because a fixed one could not suit both 1.0 and
        // 19930.37.
        EXPECT_NEAR(active_brush().bdef.resat_taper_dist, c.distance, c.distance * 1e-5f) << c.slider;
        EXPECT_EQ(controls.shown[42].first, c.slider);
        EXPECT_EQ(well_control_values().global_resat_taper, c.slider);
    }
    // Repeats the last row more strictly. The relative tolerance above is about 0.001 there and
    // would also accept 100.0; this one tells 99.99934 from it.
    EXPECT_NEAR(active_brush().bdef.resat_taper_dist, 99.99934f, 0.00001f);

    // Reading a variant into the slider; a flag above 1 is cleared.
    const struct {
        // With the flag at 0 the slider goes to the top whatever the distance is, so 50.0 does not
        // show. With the flag at 1, distance 1.0 gives 0 because ln(1) is 0.
        uint8_t tapering;
        float distance;
        int32_t slider;
        uint8_t tapering_after;
    } shown[] = {{0, 50.0f, 0xa0000, 0}, {1, 1.0f, 0, 1}, {1, 100.0f, 301804, 1}, {2, 100.0f, 0xa0000, 0}};
    for (const auto& c : shown) {
        active_brush().bdef.tapering_resat = c.tapering;
        active_brush().bdef.resat_taper_dist = c.distance;
        active_brush().bdef.resat = 0.5f;
        active_brush().bdef.bleed = 0.25f;
        update_brush_globals();
        EXPECT_EQ(well_control_values().global_resat_taper, c.slider) << int(c.tapering) << " " << c.distance;
        EXPECT_EQ(active_brush().bdef.tapering_resat, c.tapering_after);
        // Resaturation and bleed are plain fractions in fixed point, without the logarithm: 0.5 is
        // 32768 and 0.25 is 16384.
        EXPECT_EQ(well_control_values().global_resat, 32768);
        EXPECT_EQ(well_control_values().global_bleed, 16384);
    }
}

// First checks that the lines survive the trip to bytes and back, then plays the same lines and
// checks the variant, the controls and the new recording.
TEST_F(WellControls, LinesPlayIntoTheVariantAndAreRecordedAgain) {
    const char* const lines[] = {"resaturation_slider 50 percent\n", "bleed_slider 25 percent\n",
                                 "resat_taper_slider    4.60516\n", "two_dimensional_well checked\n",
                                 "multi_color_brush_loading unchecked\n"};
    for (const char* line : lines) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    orvella_test::RecordingChannel recording;
    // Starts with the multi-colour bit set and the well's bit clear, so the two check box lines
    // each have a bit to change.
    active_brush().bdef.behavior_flags = 0x200000;
    ASSERT_TRUE(Play("resaturation_slider 50 percent\nbleed_slider 25 percent\nresat_taper_slider    4.60516\n"
                     "two_dimensional_well checked\nmulti_color_brush_loading unchecked\n"));
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_FLOAT_EQ(b.resat, 0.5f);
    EXPECT_FLOAT_EQ(b.bleed, 0.25f);
    // 4.60516 * 65536 is 301803.77, which rounds to 301804, the same step that a distance of 100.0
    // gives.
    EXPECT_EQ(well_control_values().global_resat_taper, 301804);
    EXPECT_EQ(b.tapering_resat, 1);
    EXPECT_NEAR(b.resat_taper_dist, 99.99934f, 0.00001f);
    // The well line sets 0x40 and the loading line then clears 0x200000, which leaves 0x40 alone.
    EXPECT_EQ(b.behavior_flags, 0x40);
    EXPECT_EQ(controls.enabled_[398], std::vector<bool>{true}) << "the well switches the multi-colour controls on";
    const std::string text = recording.text();
    // On replay the two check box lines are each recorded twice and the resaturation line once.
    // The exact counts will show any change in who records a replayed step.
    EXPECT_EQ(well_occurrences(text, "two_dimensional_well checked\n"), 2u) << text;
    EXPECT_EQ(well_occurrences(text, "multi_color_brush_loading unchecked\n"), 2u) << text;
    EXPECT_EQ(well_occurrences(text, "resaturation_slider 50 percent\n"), 1u) << text;
    EXPECT_NE(text.find("resat_taper_slider    4.60516\n"), std::string::npos) << text;
}

TEST_F(WellControls, ARecordedDryoutBeyondItsRangeIsRefused) {
    std::vector<unsigned char> bytes;
    {
        // The inner block ends this recording before playback starts, so the bytes hold just the
        // one token.
        orvella_test::RecordingChannel source;
        // 0xa0001 is one step past 10.0, the smallest value outside the range.
        rec_long_parameter_change(44, 0xa0001);
        bytes = source.bytes();
    }
    // Dryout is on with a distance of its own, so applying the token as "off" or as a huge
    // distance would show in one of the two fields.
    active_brush().bdef.tapering_resat = 1;
    active_brush().bdef.resat_taper_dist = 7.0f;
    playback_session(bytes.data(), bytes.size(), "brush", false);
    EXPECT_EQ(active_brush().bdef.tapering_resat, 1);
    EXPECT_FLOAT_EQ(active_brush().bdef.resat_taper_dist, 7.0f);
}

TEST_F(WellControls, PaletteCommandsReachTheControls) {
    orvella_test::RecordingChannel recording;
    WellValueControl control;
    control.fixed = 0xa0000;
    active_brush().bdef.tapering_resat = 1;
    active_brush().bdef.resat_taper_dist = 40.0f;
    function_dispatcher("Set Brush Dryout", &control, 0, 0);
    EXPECT_EQ(active_brush().bdef.tapering_resat, 0);
    // The top slider value only clears the flag; the distance of 40.0 stays in the variant.
    EXPECT_FLOAT_EQ(active_brush().bdef.resat_taper_dist, 40.0f);
    control.fixed = 16384;
    function_dispatcher("Set Brush Bleed", &control, 0, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.bleed, 0.25f);
    control.on = false;
    // The well's bit is set together with an unrelated one, which must survive both toggles.
    active_brush().bdef.behavior_flags = 0x40 | 0x1;
    // The slider commands above may have refreshed the preview already, so the toggles are counted
    // from here.
    const int previews = controls.previews;
    function_dispatcher("Toggle Two-Dimensional Well", &control, 0, 0);
    EXPECT_EQ(controls.previews, previews + 1);
    EXPECT_EQ(active_brush().bdef.behavior_flags, 0x1) << "only the well's bit changes";
    EXPECT_EQ(controls.enabled_[398], std::vector<bool>{false});
    EXPECT_EQ(controls.shown[329].first, 0);
    control.on = true;
    function_dispatcher("Toggle Multi-Color Brush Loading", &control, 0, 0);
    // The multi-colour bit 0x200000 joins the untouched 0x1, while the well's bit stays cleared.
    EXPECT_EQ(active_brush().bdef.behavior_flags, 0x200001);
    EXPECT_EQ(controls.previews, previews + 2) << "the multi-colour switch shows the variant anew, as the well's does";
    const std::string text = recording.text();
    // The top value 0xa0000 is written as 10.00000, with one padding blank fewer than a
    // single-digit number.
    EXPECT_NE(text.find("resat_taper_slider   10.00000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bleed_slider 25 percent\n"), std::string::npos) << text;
    EXPECT_EQ(well_occurrences(text, "two_dimensional_well unchecked\n"), 1u) << text;
    EXPECT_EQ(well_occurrences(text, "multi_color_brush_loading checked\n"), 1u) << text;
    const unsigned char name[] = "\x10Set Brush Dryout";
    // The length byte 0x10 is 16, the size of the name. The lookup returns the address of the
    // logarithmic slider value, not of the distance in the brush.
    EXPECT_EQ(sldr_stuffingproc_dispatcher(name)(nullptr), &well_control_values().global_resat_taper);
}

// The answer depends on dab type, method and stroke type together. Dab type 0 is refused with
// method 7 and accepted with 2, while dab type 8 accepts 7. Dab type 6 is refused with method 2
// but accepted with method 100 or stroke type 10.
TEST(AlphaWellRules, WhichVariantsCanUseAlphaWellsAndDryout) {
    const struct {
        int32_t dab;
        int16_t method, stroke;
        bool wells;
    } cases[] = {
        {0, 7, 0, false},   // grain threshold overwrite is not among the methods
        {0, 2, 0, true},    {5, 46, 0, true},  {6, 2, 0, false}, {48, 17, 0, true}, {52, 33, 0, true},
        {8, 7, 0, true},    {38, 0, 0, true},  {18, 99, 0, true}, {39, 2, 0, false},
        {6, 100, 0, true},  // a plug-in method
        {6, 7, 10, true},   // a plug-in stroke type
        {3, 3, 9, false},
    };
    for (const auto& c : cases) {
        BrushDef::BrushDefinition b;
        b.dab_type = c.dab;
        b.pen_type = c.method;
        b.stroke_type = c.stroke;
        // With the wells in use and no two-dimensional well, dryout is available exactly where the
        // wells are, so one expected value serves both checks.
        b.use_alpha_wells = 1;
        EXPECT_EQ(Zantiq::Orvella::BrushPanels::can_use_alpha_wells(b), c.wells) << c.dab << " " << c.method << " " << c.stroke;
        EXPECT_EQ(Zantiq::Orvella::BrushPanels::can_use_alpha_dryout(b), c.wells);
        b.behavior_flags = 0x40;
        EXPECT_FALSE(Zantiq::Orvella::BrushPanels::can_use_alpha_dryout(b)) << "a two-dimensional well has no alpha dryout";
        // The well's bit is taken away again, so the last refusal can only come from the wells
        // being switched off.
        b.behavior_flags = 0;
        b.use_alpha_wells = 0;
        EXPECT_FALSE(Zantiq::Orvella::BrushPanels::can_use_alpha_dryout(b));
    }
}

// Separates three things the panel keeps apart: showing a variant, changing it, and working out
// which switches are available. Only a change may touch the variant or the recording.
TEST_F(WellControls, TheAlphaSwitchesRecordOnlyRealChanges) {
    AlphaWellsUI& panel = AlphaWellsUI::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    // Dab type 0 with method 2 is a pair that may use alpha wells; without it the availability
    // checks below would be false from the start.
    b.dab_type = 0;
    b.pen_type = 2;
    b.use_alpha_wells = 1;
    b.use_alpha_dryout = 1;
    const BrushDef::BrushDefinition copy = b;
    {
        // Has a recording of its own, closed with the block, so the empty text covers the refresh
        // alone.
        orvella_test::RecordingChannel recording;
        panel.Update();
        EXPECT_TRUE(panel.useAlphaWells().getValue());
        EXPECT_TRUE(panel.useAlphaDryout().getValue());
        EXPECT_EQ(recording.text(), "") << "showing a variant records nothing";
    }
    EXPECT_TRUE(b == copy) << "nor does it change the variant";
    panel.EnableDisableUI();
    EXPECT_TRUE(panel.canUseAlphaWells().getValue());
    EXPECT_TRUE(panel.canUseAlphaDryout().getValue());

    orvella_test::RecordingChannel recording;
    panel.Set_use_alpha_wells(true); // what it holds already
    EXPECT_EQ(controls.previews, 0);
    panel.Set_use_alpha_wells(false);
    EXPECT_EQ(b.use_alpha_wells, 0);
    // Switching the wells off leaves the dryout setting as it was; it merely becomes unavailable
    // at the next recompute.
    EXPECT_EQ(b.use_alpha_dryout, 1);
    EXPECT_EQ(controls.previews, 1);
    EXPECT_TRUE(panel.canUseAlphaDryout().getValue()) << "the availability waits for the next recompute";
    panel.EnableDisableUI();
    EXPECT_FALSE(panel.canUseAlphaDryout().getValue());
    ASSERT_TRUE(Play("use_alpha_dryout unchecked\n"));
    EXPECT_EQ(b.use_alpha_dryout, 0);
    EXPECT_FALSE(panel.useAlphaDryout().getValue());
    const std::string text = recording.text();
    // One line each: setting the value already held added nothing, and the played switch was
    // recorded once.
    EXPECT_EQ(well_occurrences(text, "use_alpha_wells"), 1u) << text;
    EXPECT_EQ(well_occurrences(text, "use_alpha_dryout"), 1u) << text;
}

// Builds a preset file around the given name and attribute text. Both are inserted as they are,
// without escaping, so callers must pass text that is valid inside XML.
std::string WellPresetFile(const std::string& name, const std::string& attributes) {
    return "<?xml version=\"1.0\"?>\n<brush-settings>\n<brush-settings-name name=\"" + name +
           "\"/>\n<brush-settings-parameters " + attributes + "/>\n</brush-settings>\n";
}

TEST(WellPresetFiles, TheReaderTakesWhatTheFileSaysAndRefusesTheRest) {
    WellSettingsPreset preset(L"", {});
    std::string why;
    // Numbers are read from the front of the text: "0.75abc" gives 0.75, "12z" gives 12, a leading
    // blank is skipped, and "x" gives 0. A badly written attribute therefore does not refuse the
    // file.
    ASSERT_TRUE(read_well_preset(WellPresetFile("Soft Well", "use_alpha_wells=\"True\" bleed=\"0.75abc\" resat=\"x\" "
                                                         "well_bleed_expression=\"12z\" two_dimensional_well=\"true\" "
                                                         "brush_dryout=\" 4.5\" well_resat_expression=\"-3\""),
                                 &preset, &why))
        << why;
    EXPECT_EQ(preset.name(), L"Soft Well");
    const WellSettingsValues& v = preset.values();
    EXPECT_FALSE(v.use_alpha_wells) << "only \"true\" is true";
    EXPECT_FLOAT_EQ(v.bleed, 0.75f);
    EXPECT_FLOAT_EQ(v.resat, 0.0f);
    EXPECT_EQ(v.well_bleed_expression, 12);
    EXPECT_EQ(v.well_resat_expression, -3);
    EXPECT_TRUE(v.two_dimensional_well);
    EXPECT_FLOAT_EQ(v.brush_dryout, 4.5f);

    // Both elements are required, and text that is not complete XML is refused. The last row is
    // one byte over the size limit and must be refused for its size, not for its content.
    const struct {
        std::string text;
        const char* reason;
    } refused[] = {
        {"<brush-settings><brush-settings-name name=\"a\"/></brush-settings>", "brush-settings-parameters"},
        {"<brush-settings><brush-settings-parameters/></brush-settings>", "brush-settings-name"},
        {"<brush-settings><brush-settings-name", "XML"},
        {"", "XML"},
        {std::string(kMaxPresetFileBytes + 1, ' '), "too large"},
    };
    for (const auto& c : refused) {
        // Cleared so that a refusal which sets no reason cannot pass on the text of the previous
        // row.
        why.clear();
        EXPECT_FALSE(read_well_preset(c.text, &preset, &why)) << c.text.substr(0, 60);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(WellPresetFiles, AFolderGivesOnePresetPerGoodFileInNameOrder) {
    orvella_test::ScratchFolder scratch;
    // Written before a.xml, so the expected order cannot come from the order in which the files
    // were made.
    scratch.write("Blending/b.xml", WellPresetFile("Second", "bleed=\"0.5\""));
    scratch.write("Blending/a.xml", WellPresetFile("First", ""));
    scratch.write("Blending/c.XML", WellPresetFile("Upper case", ""));
    scratch.write("Blending/notes.txt", "text");
    scratch.write("Blending/inner/d.xml", WellPresetFile("Inside", ""));
    scratch.write("Blending/broken.xml", "<brush-settings>");
    WellSettingsPresetList list;
    list.addPresetsFrom(utf8_to_w(scratch / "Blending/"));
    ASSERT_EQ(list.count(), 2ul);
    EXPECT_EQ(list.getName(0), L"First");
    EXPECT_EQ(list.getName(1), L"Second");
    // An index equal to the count gives an empty name, so asking past the end is allowed.
    EXPECT_EQ(list.getName(2), L"");
    // Just the broken .xml file is reported. The upper-case extension, the text file and the inner
    // folder are passed over without an error.
    ASSERT_EQ(list.errors().size(), 1u);
    EXPECT_NE(list.errors()[0].find("broken.xml"), std::string::npos);
    WellSettingsPresetList missing;
    // A folder that does not exist leaves the list empty.
    missing.addPresetsFrom(utf8_to_w(scratch / "None/"));
    EXPECT_EQ(missing.count(), 0ul);
}

// Selecting a list item applies the preset through the same controls a user would move, so each
// step changes the variant and is recorded. The order of those steps is checked at the end.
TEST_F(WellControls, APresetDrivesTheControlsInOrderAndRecordsEachStep) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.dab_type = 0;
    b.pen_type = 2;
    WellSettingsValues v;
    v.use_alpha_wells = true;
    v.bleed = 0.25f;
    v.min_bleed_fraction = 0.5f;
    v.well_bleed_expression = 4;
    v.bleed_invert = true;
    v.resat = 0.75f;
    v.well_resat_expression = 3;
    v.two_dimensional_well = true;
    v.brush_dryout = 10.0f;
    v.use_alpha_dryout = true;
    orvella_test::RecordingChannel recording;
    BrushSettingsPresetController<WellSettingsPresetList> controller("test-well-presets");
    controller.presets().add(WellSettingsPreset(L"Wet", v));
    // The item's position in this list is the index used to pick the preset, so presets and items
    // must be added in the same order.
    controller.list().addBack(0ul, L"Wet", true);
    // Dryout starts switched on with a distance of 30.0, so that the preset's 10.0 has something
    // to switch off and a distance to leave alone.
    b.tapering_resat = 1;
    b.resat_taper_dist = 30.0f;
    controller.list().setSelectedIndex(0);
    EXPECT_EQ(b.use_alpha_wells, 1);
    EXPECT_FLOAT_EQ(b.bleed, 0.25f);
    EXPECT_FLOAT_EQ(b.min_bleed_fraction, 0.5f);
    // Expression item 4 becomes animator 5 here, and item 3 becomes 4 for resaturation below.
    EXPECT_EQ(b.bleed_animator, 5) << "the preset names the popup's item, the code minus one";
    EXPECT_NE(b.behavior_flags & 0x2000, 0);
    EXPECT_FLOAT_EQ(b.resat, 0.75f);
    EXPECT_EQ(b.resat_animator, 4);
    EXPECT_NE(b.behavior_flags & 0x40, 0);
    EXPECT_EQ(b.tapering_resat, 0) << "a dryout of 10.0 switches dryout off";
    EXPECT_FLOAT_EQ(b.resat_taper_dist, 30.0f);
    // The setting is written although the two-dimensional well makes dryout unavailable:
    // availability governs the panel's switch, not the stored value.
    EXPECT_EQ(b.use_alpha_dryout, 1);
    const std::string text = recording.text();
    const char* const order[] = {"use_alpha_wells", "bleed_slider 25 percent", "resaturation_slider 75 percent",
                                 "two_dimensional_well checked", "resat_taper_slider", "use_alpha_dryout"};
    size_t at = 0;
    for (const char* step : order) {
        // Each search starts where the previous step was found, so a step recorded too early is
        // missed and the test stops.
        const size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " in order in\n" << text;
        at = found;
    }
}

// Tries selections without a preset behind them, and a notice that is not about the selection. The
// variant is one that could take the preset, so nothing else would hold it back.
TEST_F(WellControls, ASelectionThatNamesNoPresetAppliesNothing) {
    WellSettingsValues v;
    v.use_alpha_wells = true;
    v.bleed = 0.5f;
    active_brush().bdef.dab_type = 0;
    active_brush().bdef.pen_type = 2;
    // Copied after the dab type and method are set, so the final comparison sees just what the
    // controller did.
    const BrushDef::BrushDefinition before = active_brush().bdef;
    orvella_test::RecordingChannel recording;
    BrushSettingsPresetController<WellSettingsPresetList> controller("test-well-presets");
    controller.presets().add(WellSettingsPreset(L"Wet", v));
    // Three items for one preset: a stale list must not index past the presets.
    controller.list().addBack(0ul, L"Wet", true);
    controller.list().addBack(1ul, L"Gone", true);
    controller.list().addBack(2ul, L"Gone too", true);
    controller.list().setSelectedIndex(2);
    controller.list().setSelectedIndex(Zantiq::Orvella::DataBinding::NoSelection);
    // The selection written straight into the source, past every item.
    controller.list().setValue(7ul, nullptr);
    controller.list().notifyPropertyChanged(Zantiq::Orvella::DataBinding::ListProperty::kSelection);
    // A change other than the selection applies nothing even on a good item.
    controller.list().setValue(0ul, nullptr);
    // Item 0 does have a preset, so this shows that the kind of notice decides: a kList notice
    // must not apply it again.
    controller.list().notifyPropertyChanged(Zantiq::Orvella::DataBinding::ListProperty::kList);
    // With one preset, index 1 is the first one past the end. The no-selection value has to be
    // refused by the same check.
    const unsigned long indexes[] = {1, 5, Zantiq::Orvella::DataBinding::NoSelection};
    for (unsigned long index : indexes) EXPECT_FALSE(controller.presets().apply(index)) << index;
    EXPECT_TRUE(active_brush().bdef == before);
    // Checked besides the variant, because a step that wrote a value already held would leave the
    // variant equal and still show up as a recorded line.
    EXPECT_EQ(recording.text(), "");
}

} // namespace
} // namespace brushpanels_test
