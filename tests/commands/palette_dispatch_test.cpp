// The palette function dispatcher: what it reads from the control for each
// kind of action, what falls through to the command table, when the menus
// are refreshed, the tool choices it makes itself and the defaults its
// resets push.
#include "commands/palette_dispatch.h"

#include "commands/update_dispatch.h"
#include "commands_fixture.h"
#include "quiet_palette_object.h"
#include "databinding/palette_object_proxy.h"
#include "brushdef/brush_settings_table.h"
#include "tools/tool_selector.h"

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

using orvella_test::CommandsTest;
using Zantiq::Orvella::Commands::DispatchCache;
using Zantiq::Orvella::Commands::AddPaletteActionRows;
using Zantiq::Orvella::Commands::PaletteActionRow;
using Zantiq::Orvella::Commands::PaletteActionRows;
using Zantiq::Orvella::Commands::PaletteActions;
using Zantiq::Orvella::Commands::PaletteCall;
using Zantiq::Orvella::Commands::PaletteValue;
using Zantiq::Orvella::Commands::palette_action_kind;
namespace Tools = Zantiq::Orvella::Tools;

namespace {

// A control carrying the values the test gives it.
class ValueObject : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return fixed.has_value(); }
    bool HasShort() override { return shortValue.has_value(); }
    bool HasBool() override { return boolValue.has_value(); }
    bool HasString() override { return text.has_value(); }
    int GetFixed() override { return fixed.value_or(0); }
    short GetShort() override { return shortValue.value_or(0); }
    bool GetBool() override { return boolValue.value_or(false); }
    void GetString(TKvoStringUTF8& out) override {
        if (text) out = TKvoStringUTF8(text->c_str());
    }

    std::optional<int> fixed;
    std::optional<short> shortValue;
    std::optional<bool> boolValue;
    std::optional<std::string> text;
};

class PaletteDispatch : public CommandsTest {
protected:
    void TearDown() override {
        for (short number : attached) PaletteActions::instance().detach(number);
        Tools::set_tool(Tools::kBrushToolNumber);
        CommandsTest::TearDown();
    }
    // Attaches an action that records each call as "number:value".
    void record(short number) {
        ASSERT_TRUE(PaletteActions::instance().attach(number, [this, number](const PaletteCall& c) {
            calls.push_back(std::to_string(number) + ":" + std::to_string(c.fixed) + "/" +
                            std::to_string(c.value) + "/" + (c.on ? "on" : "off") + "/" +
                            c.text.GetUTF8() + "/" + std::to_string(c.params.menuId) + "," +
                            std::to_string(c.params.itemIndex) + "," + std::to_string(c.params.value));
        }));
        attached.push_back(number);
    }

    std::vector<short> attached;
    std::vector<std::string> calls;
};

TEST_F(PaletteDispatch, ActionKindsOfTheTable) {
    const struct {
        short number;
        std::optional<PaletteValue> kind;
    } cases[] = {
        {327, PaletteValue::Fixed},         // Set Brush Opacity
        {324, PaletteValue::Short},         // Set Brush Method
        {587, PaletteValue::Bool},          // Toggle Wand Antialias
        {53, PaletteValue::Call},           // Clear Path
        {163, PaletteValue::RefreshOnly},   // Interface Prefs
        {589, PaletteValue::UncheckedShort}, // Toggle Weaving Fiber Type
        {756, PaletteValue::StringShort},   // Underpainting Style
        {475, PaletteValue::Own},           // Set Tool
        {52, std::nullopt},                 // below the actions: the command table's
        {610, std::nullopt},                // Zoom In
        {841, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(palette_action_kind(c.number), c.kind);
    }
}

// The program's whole table (tests/data/commands/palette_actions.tsv: number,
// tab, kind), as the command layer, the brush settings table and the areas
// above build it.
std::map<short, std::string> programPaletteActions() {
    std::map<short, std::string> rows;
    std::ifstream in(orvella_test::test_data_path("commands/palette_actions.tsv"));
    std::string line;
    while (std::getline(in, line))
        if (const size_t tab = line.find('\t'); tab != std::string::npos)
            rows[short(std::stoi(line.substr(0, tab)))] = line.substr(tab + 1);
    return rows;
}

std::string kindName(PaletteValue kind) {
    switch (kind) {
    case PaletteValue::Fixed: return "Fixed";
    case PaletteValue::Short: return "Short";
    case PaletteValue::Bool: return "Bool";
    case PaletteValue::Call: return "Call";
    case PaletteValue::RefreshOnly: return "RefreshOnly";
    case PaletteValue::UncheckedShort: return "UncheckedShort";
    case PaletteValue::StringShort: return "StringShort";
    case PaletteValue::Own: return "Own";
    }
    return "?";
}

// The command layer's rows and the brush settings' are part of the program's
// table with the same kinds, ascending; the brush settings' controls each
// have their row from the start: a slider reads a 16.16 value, a pop-up a
// 16-bit one, a check box (also of one flag bit) its state.
TEST_F(PaletteDispatch, TheLayersRowsArePartOfTheProgramsTable) {
    const std::map<short, std::string> program = programPaletteActions();
    ASSERT_EQ(program.size(), 376u);
    short previous = -1;
    for (const PaletteActionRow& row : PaletteActionRows()) {
        SCOPED_TRACE(row.number);
        EXPECT_GT(row.number, previous);
        previous = row.number;
        if (row.number >= 900) continue; // a row another test added
        ASSERT_TRUE(program.count(row.number));
        EXPECT_EQ(kindName(row.kind), program.at(row.number));
    }
    const std::map<BrushDef::BrushControlKind, PaletteValue> read = {{BrushDef::BrushControlKind::kSlider, PaletteValue::Fixed},
                                                           {BrushDef::BrushControlKind::kPopup, PaletteValue::Short},
                                                           {BrushDef::BrushControlKind::kCheckBox, PaletteValue::Bool}};
    int controls = 0;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        if (s.control.command < 0) continue;
        SCOPED_TRACE(s.name);
        ++controls;
        EXPECT_EQ(palette_action_kind(s.control.command), read.at(s.control.kind));
    }
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) {
        ++controls;
        EXPECT_EQ(palette_action_kind(f.command), PaletteValue::Bool) << f.item;
    }
    EXPECT_GT(controls, 100);
}

// Rows an area adds are found; the same rows again change nothing; a number
// held with another kind, in the table or within the call, refuses the whole
// call and the host is told the number.
TEST_F(PaletteDispatch, AddedRowsAreFoundAndConflictsAreRefused) {
    const PaletteActionRow area[] = {{901, PaletteValue::Call}, {327, PaletteValue::Fixed}};
    EXPECT_TRUE(AddPaletteActionRows(area));
    const size_t size = PaletteActionRows().size();
    EXPECT_TRUE(AddPaletteActionRows(area));
    EXPECT_EQ(PaletteActionRows().size(), size);
    EXPECT_EQ(palette_action_kind(901), PaletteValue::Call);
    EXPECT_TRUE(host.reports.empty());

    const PaletteActionRow takenInTable[] = {{902, PaletteValue::Call}, {327, PaletteValue::Short}};
    const PaletteActionRow takenInCall[] = {{902, PaletteValue::Call}, {902, PaletteValue::Bool}};
    for (const auto rows : {std::span<const PaletteActionRow>(takenInTable),
                            std::span<const PaletteActionRow>(takenInCall)}) {
        host.reports.clear();
        EXPECT_FALSE(AddPaletteActionRows(rows));
        EXPECT_EQ(palette_action_kind(902), std::nullopt);
        EXPECT_EQ(PaletteActionRows().size(), size);
        ASSERT_EQ(host.reports.size(), 1u);
        EXPECT_NE(host.reports[0].find(std::to_string(rows[1].number)), std::string::npos) << host.reports[0];
    }
    EXPECT_EQ(palette_action_kind(327), PaletteValue::Fixed);
}

TEST_F(PaletteDispatch, ValuesReadForEachKind) {
    record(327); // Set Brush Opacity: slider
    record(324); // Set Brush Method: pop-up
    record(587); // Toggle Wand Antialias: check box
    record(462); // Set Text Align: 2 minus the value
    record(472); // Set Text Settings For: 1 minus the value
    record(756); // Underpainting Style: text and value
    record(53);  // Clear Path: button

    ValueObject slider;
    slider.fixed = 0x8000;
    ValueObject popup;
    popup.shortValue = 3;
    ValueObject box;
    box.boolValue = true;
    ValueObject style;
    style.shortValue = 2;
    style.text = "Sketch";
    ValueObject empty;

    function_dispatcher("Set Brush Opacity", &slider, 0x00020005, 9);
    function_dispatcher("Set Brush Method", &popup, 0, 0);
    function_dispatcher("Toggle Wand Antialias", &box, 0, 0);
    function_dispatcher("Set Text Align", &popup, 0, 0);
    function_dispatcher("Set Text Settings For", &popup, 0, 0);
    function_dispatcher("Underpainting Style", &style, 0, 0);
    function_dispatcher("Clear Path", nullptr, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "327:32768/0/off//2,5,9", "324:0/3/off//0,0,0", "587:0/0/on//0,0,0",
                         "462:0/-1/off//0,0,0", "472:0/-2/off//0,0,0",
                         "756:0/2/off/Sketch/0,0,0", "53:0/0/off//0,0,0"}));
    EXPECT_EQ(host.menuUpdates, 7);

    // A control without the kind of value an action reads runs nothing, but
    // the menus are still refreshed.
    calls.clear();
    popup.text.reset();
    function_dispatcher("Set Brush Opacity", &empty, 0, 0);
    function_dispatcher("Set Brush Opacity", nullptr, 0, 0);
    function_dispatcher("Set Brush Method", &box, 0, 0);
    function_dispatcher("Toggle Wand Antialias", &slider, 0, 0);
    function_dispatcher("Underpainting Style", &popup, 0, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(host.menuUpdates, 12);
}

TEST_F(PaletteDispatch, NamesAndNumbersWithoutAnActionReachTheCommandTable) {
    std::vector<std::string> ran;
    static std::vector<std::string>* sink;
    sink = &ran;
    ASSERT_TRUE(attach_command(
        "MenuWindow|Zoom_To_Fit",
        [](const CMDParams& p) {
            sink->push_back("fit " + std::to_string(p.menuId) + "," + std::to_string(p.itemIndex));
        },
        nullptr));

    // A null name does nothing, not even the menu refresh.
    function_dispatcher(static_cast<const char*>(nullptr), nullptr, 0, 0);
    function_dispatcher(static_cast<const unsigned char*>(nullptr), nullptr, 0, 0);
    EXPECT_EQ(host.menuUpdates, 0);

    // A numbered command without an action runs its row; menus refresh.
    function_dispatcher("Zoom To Fit Screen", nullptr, 0x00030002, 0);
    EXPECT_EQ(ran, std::vector<std::string>{"fit 3,2"});
    EXPECT_EQ(host.menuUpdates, 1);

    // A name the command names do not hold runs as an item key, unrefreshed.
    function_dispatcher("Toolbox|Mystery", nullptr, 0, 0);
    EXPECT_EQ(host.unknownItems, std::vector<std::string>{"Toolbox|Mystery"});
    EXPECT_EQ(host.menuUpdates, 1);

    // The length-prefixed form passes exactly its counted characters.
    unsigned char longest[256];
    longest[0] = 255;
    for (int i = 1; i < 256; ++i) longest[i] = 'z';
    function_dispatcher(longest, nullptr, 0, 0);
    ASSERT_EQ(host.unknownItems.size(), 2u);
    EXPECT_EQ(host.unknownItems[1], std::string(255, 'z'));
    const unsigned char zoom[] = {18, 'Z', 'o', 'o', 'm', ' ', 'T', 'o', ' ', 'F', 'i', 't',
                                  ' ', 'S', 'c', 'r', 'e', 'e', 'n'};
    function_dispatcher(zoom, nullptr, 0, 0);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(PaletteDispatch, WhatCanBeAttached) {
    PaletteActions& actions = PaletteActions::instance();
    const auto nothing = [](const PaletteCall&) {};
    EXPECT_FALSE(actions.attach(610, nothing)); // Zoom In: the command table's
    EXPECT_FALSE(actions.attach(163, nothing)); // refresh only
    EXPECT_FALSE(actions.attach(475, nothing)); // Set Tool: the dispatcher's own
    EXPECT_FALSE(actions.attach(327, nullptr));
    EXPECT_TRUE(actions.attach(627, nothing)); // Reset Selection Tool: the owner's share
    actions.detach(627);
    EXPECT_EQ(actions.find(627), nullptr);
}

TEST_F(PaletteDispatch, GuardedActions) {
    record(171); // Invoke Filter Plugin
    record(168); // Invoke AI Plugin Floater
    // Without a menu number, or without a document, the filter does nothing;
    // the floater needs its feature first.
    function_dispatcher("Invoke Filter Plugin", nullptr, 0x00000004, 0);
    function_dispatcher("Invoke Filter Plugin", nullptr, 0x00070004, 0);
    function_dispatcher("Invoke AI Plugin Floater", nullptr, 0x00000004, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(host.stateQuestions.empty());
    EXPECT_EQ(host.menuUpdates, 3);
}

TEST_F(PaletteDispatch, ToolChoices) {
    const struct {
        const char* name;
        short value;
        int tool; // current afterwards
    } cases[] = {
        {"Set Selection Tool", 0, 7}, {"Set Selection Tool", 3, 4},
        {"Set Selection Tool", 4, 4}, // no tool for 4: unchanged
        {"Set Shape Edit Tool", 0, 20}, {"Set Shape Edit Tool", 4, 16},
        {"Set Shape Design Tool", 2, 14}, {"Set Shape Design Tool", -1, 14},
        {"Set Tool", 28, 29}, // toolbox index 28: the dropper
        {"Set BL Tool", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        ValueObject object;
        object.shortValue = c.value;
        function_dispatcher(c.name, &object, 0, 0);
        EXPECT_EQ(Tools::g_Tool().number(), c.tool);
    }
    // The toolbox's category follows the tool chosen (its toolbox index).
    EXPECT_EQ(DispatchCache::instance()->getShortValue(148), 0);
    // Without a value, "Set Tool" chooses nothing.
    ValueObject none;
    Tools::set_tool(29);
    function_dispatcher("Set Tool", &none, 0, 0);
    EXPECT_EQ(Tools::g_Tool().number(), 29);
}

TEST_F(PaletteDispatch, ResetsPushTheirDefaults) {
    record(689); // Reset Crop: the owner's share first
    update_fixed_dispatcher(126, 0x30000, false);
    update_bool_dispatcher(125, true, false);
    function_dispatcher("Reset Crop", nullptr, 0, 0);
    EXPECT_EQ(calls.size(), 1u);
    DispatchCache* cache = DispatchCache::instance();
    EXPECT_EQ(cache->getFixedValue(126), 0x10000);
    EXPECT_EQ(cache->getFixedValue(127), 0x10000);
    EXPECT_FALSE(cache->getBoolValue(125));

    // The transform tool's state goes to 5 before the loci are reset.
    short stateWhenReset = -1;
    ASSERT_TRUE(PaletteActions::instance().attach(
        823, [&](const PaletteCall&) { stateWhenReset = cache->getShortValue(483); }));
    attached.push_back(823);
    function_dispatcher("Reset Transform Tool", nullptr, 0, 0);
    EXPECT_EQ(stateWhenReset, 5);

    function_dispatcher("Reset Magic Wand", nullptr, 0, 0);
    EXPECT_EQ(cache->getShortValue(392), 2);
    function_dispatcher("Reset Selection Tool", nullptr, 0, 0);
    EXPECT_EQ(cache->getShortValue(391), 2);
    update_bool_dispatcher(3, true, false);
    function_dispatcher("Reset Layer Adjuster", nullptr, 0, 0);
    EXPECT_FALSE(cache->getBoolValue(3));
}

} // namespace
