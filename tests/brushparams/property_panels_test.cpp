// The brush dynamic property panels: which panels each kind of brush lists,
// the media selector switches, and the calls the update makes of the
// palette (none when the set is unchanged, none before the switch is on).
#include "brushparams/property_panels.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brushparams_fixture.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace property_panels_test {
namespace {

namespace O = Zantiq::Orvella;

// Asks the handler of each panel id in turn whether it applies to b. Running the rules also sets
// the media selectors of the shared BrushDynamicProperties, which is why the tests read selector()
// directly after a call to Listed.
std::vector<std::string> Listed(const BrushDef::BrushDefinition& b) {
    std::vector<std::string> out;
    for (int id = 0; id < O::BrushParams::kBDPanelCount; ++id)
        if (O::BrushParams::BDPanel_Data::handler(O::BrushParams::BDPanelId(id))(b)) out.push_back(O::BrushParams::BDPanel_Data::guid(O::BrushParams::BDPanelId(id)));
    return out;
}
// Compares whole identifiers, so "Size" matches "BDPanel|Size" and no longer name that merely
// contains it.
bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), "BDPanel|" + name) != list.end();
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PanelRules : public brushparams_test::BrushParamsTest {};

TEST_F(PanelRules, EachKindOfBrushListsItsPanels) {
    // Listed uses ids as positions in the table, so the two sizes must agree. The two names
    // checked next would show a row that had slipped out of step with its id.
    ASSERT_EQ(O::BrushParams::bdp_table().size(), size_t(O::BrushParams::kBDPanelCount));
    EXPECT_EQ(O::BrushParams::BDPanel_Data::guid(O::BrushParams::BDPanelId(41)), "BDPanel|General");
    EXPECT_EQ(O::BrushParams::BDPanel_Data::guid(O::BrushParams::kBDPLiquidInk), "BDPanel|Liquid Ink");

    // The cases below are copies of this brush, so what one case changes does not reach the next.
    BrushDef::BrushDefinition b = active_brush().bdef;
    const std::vector<std::string> plain = Listed(b);
    for (const char* always : {"Size", "Spacing", "DabPreview", "StrokePreview"}) EXPECT_TRUE(Has(plain, always));
    for (const char* never : {"General", "BrushCalibration", "Mouse", "Damping", "Cloning"})
        EXPECT_FALSE(Has(plain, never));

    BrushDef::BrushDefinition hose = b;
    hose.stroke_type = 3;
    const std::vector<std::string> hoseList = Listed(hose);
    for (const char* on : {"Angle", "ImageHose", "MediaSelectors"}) EXPECT_TRUE(Has(hoseList, on)) << on;
    for (const char* off : {"DabProfile", "ComputedCircular", "Bristle", "Well", "HardMedia", "DigitalWatercolor",
                            "Color Expression", "Color Variability"})
        EXPECT_FALSE(Has(hoseList, off)) << off;
    // The selector still holds what the hose's rules set. Another call to Listed before this line
    // would replace it.
    EXPECT_TRUE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(2)) << "the nozzle selector";

    // Lattice watercolour: dab type 30 is none of its dabs, 26 is.
    BrushDef::BrushDefinition wash = b;
    wash.pen_type = 25;
    wash.dab_type = 30;
    // Set before both halves of the case, so the dab type is the one thing that differs between
    // them: with 30 the flow-map selector stays off although the flag is on, and with 26 it comes
    // on.
    wash.use_flowmap_as_source = 1;
    EXPECT_FALSE(Has(Listed(wash), "LBMWatercolor"));
    EXPECT_FALSE(Has(Listed(wash), "LBMLiquidOil"));
    EXPECT_FALSE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(0));
    wash.dab_type = 26;
    EXPECT_TRUE(Has(Listed(wash), "LBMWatercolor"));
    EXPECT_TRUE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(0)) << "the flow-map selector";

    // A plug-in method enables the paper selector through its grain only as
    // the grain plug-in; methods 10, 17, 18 and 32 never do.
    BrushDef::BrushDefinition plugin = b;
    plugin.pen_type = 120;
    // Without this, the selector could be off merely because the brush has no grain, and the next
    // check would prove nothing about the plug-in.
    ASSERT_TRUE(plugin.uses_grain());
    O::BrushParams::BDPanel_Data::updateMediaSelectors(plugin);
    EXPECT_FALSE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(3));
    const char name[] = "XQZ WQK Add Grain Brush";
    // The identifier is a Pascal string, a length byte (23 here) and then the characters without a
    // terminator. The length must fit in one byte.
    plugin.identifier[0] = uint8_t(std::strlen(name));
    std::memcpy(plugin.identifier + 1, name, std::strlen(name));
    O::BrushParams::BDPanel_Data::updateMediaSelectors(plugin);
    EXPECT_TRUE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(3));
    // The identifier stays that of the grain plug-in, so the method alone must switch the selector
    // off again.
    plugin.pen_type = 17;
    O::BrushParams::BDPanel_Data::updateMediaSelectors(plugin);
    EXPECT_FALSE(O::BrushParams::BrushDynamicProperties::getInstance()->selector(3));
}

// Records what the update asks of the palette; its close button is a source.
class RecordingPalette final : public O::BrushParams::IBrushPanelPalette {
public:
    // Asking about an unknown panel adds it to the map as hidden. That does no harm, because Shown
    // counts the true entries and not the size of the map.
    bool isPanelVisible(const std::string& guid) override { return shown[guid]; }
    // Counts one call per request, however many panels it names, so an unchanged count means that
    // the palette was not asked at all.
    void showHidePanels(const std::vector<std::string>& guids, bool show, bool, bool, bool) override {
        ++calls;
        for (const std::string& g : guids) shown[g] = show;
    }
    // Writes to the same source that findPanelPaletteSource hands out, so opening by the switch
    // and closing by the button pass through one value.
    void setPanelPaletteVisible(const std::string&, bool visible) override {
        ++calls;
        open.setValue(visible, nullptr);
    }
    O::DataBinding::IDataSource* findPanelPaletteSource(const std::string&) override { return &open; }
    int Shown() const {
        return int(std::count_if(shown.begin(), shown.end(), [](const auto& e) { return e.second; }));
    }
    std::map<std::string, bool> shown;
    int calls = 0;
    O::DataBinding::DataSource<bool> open{"", false, false};
};

struct SubstitutingTool final : O::BrushParams::IBrushPanelTools {
    bool currentToolSubstitutesBrush() override { return on; }
    bool on = false;
};

TEST_F(PanelRules, TheUpdateCallsThePaletteOnlyForANewSetWhileTheSwitchIsOn) {
    RecordingPalette palette;
    SubstitutingTool tool;
    O::BrushParams::BrushPanelPalette::set(&palette);
    O::BrushParams::BrushPanelTools::set(&tool);
    O::BrushParams::BrushDynamicProperties& bdp = *O::BrushParams::BrushDynamicProperties::getInstance();
    // The properties object is a singleton and may come here switched on by earlier work, so the
    // test brings it to off before it starts.
    if (bdp.switchedOn()) bdp.toggleBDPVisibility();
    bdp.initialize();
    // Reset after the set-up, whose own requests must not count.
    palette.calls = 0;

    // Off with nothing listed: no rule runs, the palette hears nothing.
    active_brush().bdef.stroke_type = 3;
    // Stroke type 3 would set the nozzle selector if the rules ran, so selector(2) staying false
    // shows that they did not.
    bdp.updateBDP(false);
    EXPECT_EQ(palette.calls, 0);
    EXPECT_FALSE(bdp.selector(2)) << "the selectors keep their values";

    // Switching on does the whole job in one step: it opens the palette, runs the rules and shows
    // the panels found.
    bdp.toggleBDPVisibility();
    EXPECT_TRUE(palette.open.getValue());
    EXPECT_TRUE(bdp.getBDPVisible());
    EXPECT_EQ(size_t(palette.Shown()), bdp.currentGuids().size());
    EXPECT_TRUE(palette.shown["BDPanel|ImageHose"]);
    const int afterOn = palette.calls;
    bdp.updateBDP(false);
    EXPECT_EQ(palette.calls, afterOn) << "the same set asks nothing";

    tool.on = true;
    // A real change of the set is now waiting, so the unchanged count can be put down to the tool.
    // The same stroke type goes through as soon as the tool is off.
    active_brush().bdef.stroke_type = 0;
    bdp.updateBDP(true);
    EXPECT_EQ(palette.calls, afterOn) << "a substituted tool changes nothing";
    tool.on = false;
    bdp.updateBDP(false);
    EXPECT_FALSE(palette.shown["BDPanel|ImageHose"]);
    EXPECT_TRUE(palette.shown["BDPanel|DabProfile"]);

    // The close button: the switch follows, the panels stay.
    const int shownBefore = palette.Shown();
    // Stands for the user's click: the source changes without a request from the properties
    // object, which must notice it by itself.
    palette.open.setValue(false, nullptr);
    EXPECT_FALSE(bdp.switchedOn());
    EXPECT_EQ(palette.Shown(), shownBefore);
    bdp.toggleBDPVisibility();
    EXPECT_TRUE(palette.open.getValue()) << "reopened with the same panels";
    EXPECT_EQ(palette.Shown(), shownBefore);

    // The stroke type's setter (a control or its script line) brings the
    // image hose's panels.
    ASSERT_TRUE(set_stroke_type(3));
    EXPECT_TRUE(palette.shown["BDPanel|ImageHose"]);
    ASSERT_TRUE(set_stroke_type(0));
    EXPECT_FALSE(palette.shown["BDPanel|ImageHose"]);

    // Off, then a brush with another set: every listed panel is hidden.
    bdp.toggleBDPVisibility();
    active_brush().bdef.stroke_type = 3;
    // Unlike the first update with the switch off, panels are still listed here, so there is work
    // to do: they are hidden and the list is emptied.
    bdp.updateBDP(false);
    EXPECT_EQ(palette.Shown(), 0);
    EXPECT_TRUE(bdp.currentGuids().empty());

    // The slots hold addresses of locals while the singleton lives on, so both are emptied before
    // palette and tool go out of scope.
    O::BrushParams::BrushPanelTools::set(nullptr);
    O::BrushParams::BrushPanelPalette::set(nullptr);
    bdp.initialize();
}

} // namespace
} // namespace property_panels_test
