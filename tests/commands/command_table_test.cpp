// The command table: its rows (keys, numbers, shared bindings), look-up with
// aliases, execution by key and by number with the edit block, the update
// function, the tool's consent and menu tear-off, the queries, the shared
// update functions and the answers for commands not available or unknown.
#include "commands/command_table.h"

#include "brush/engine/chosen_brush.h"
#include "commands/builtin_commands.h"
#include "commands/palette_dispatch.h"
#include "commands_fixture.h"
#include "picture/undo.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using orvella_test::CommandsTest;

std::vector<CMDParams> gCalls;
void recordCall(const CMDParams& p) { gCalls.push_back(p); }
std::vector<Zantiq::Orvella::Brush::IChosenBrush*> gUpdateBrushes;
bool recordUpdateBrush(CMDUpdateParams& p) {
    gUpdateBrushes.push_back(p.brush);
    return true;
}

const UIITEM_DATA* rowOf(const std::string& key) {
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    for (size_t i = 0; i < count; ++i)
        if (key == rows[i].guid) return &rows[i];
    return nullptr;
}

class CommandTable : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        gCalls.clear();
    }
    // Routes the row of key to the recording handler under the generic rule
    // (the rows' own rules need a document; these tests are about the table).
    void record(const std::string& key) {
        ASSERT_TRUE(attach_command(key, &recordCall, &CMDGenericUpdate)) << key;
    }
};

// ---- the rows

TEST_F(CommandTable, RowsAreWellFormed) {
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    // The rows written in the table; the declared effects add theirs at start.
    ASSERT_EQ(count, 905u);
    std::set<std::string> keys;
    std::map<std::string, int> perCategory;
    for (size_t i = 0; i < count; ++i) {
        const UIITEM_DATA& r = rows[i];
        ASSERT_NE(r.guid, nullptr);
        const std::string key = r.guid;
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        const auto bar = key.find('|');
        ASSERT_NE(bar, std::string::npos);
        EXPECT_GT(bar, 0u);
        EXPECT_LT(bar + 1, key.size());
        ++perCategory[key.substr(0, bar)];
        EXPECT_TRUE(r.commandId <= 841 || r.commandId == kNoCommandNumber);
        EXPECT_NE(r.handler, nullptr);
        EXPECT_NE(r.update, nullptr);
    }
    EXPECT_EQ(perCategory.size(), 68u);
    const std::map<std::string, int> expected = {
        {"Toolbox", 38}, {"Panel", 79}, {"MenuFile", 60}, {"MenuOther", 64}, {"MenuLayers", 44},
        {"MenuWindow", 37}, {"MenuScriptsPal", 30}, {"MenuEdit", 10}, {"MenuUnkown", 1},
        {"AlignSubMenu", 6}, {"MenuTracingPaper", 9}, {"TouchSmart", 5}};
    for (const auto& [category, n] : expected) EXPECT_EQ(perCategory[category], n) << category;
}

TEST_F(CommandTable, CommandNumbers) {
    struct Case {
        const char* key;
        uint32_t number;
    } const cases[] = {
        {"Toolbox|Brush", 7777},          {"MenuEdit|Undo", 596},
        {"MenuEdit|Redo", 262},           {"MenuFile|Quit", 259},
        {"MenuFile|Exit", 259},           {"MenuFile|New", 214},
        {"MenuColorSize|16_x_16_Pixels", 0}, {"MenuEffects|2nd_Last_Effect", 2},
        {"MenuOther|Fill_Mode_CloneSource", 841}, {"MenuFlowmapPal|Invert_Flowmap", 836},
        {"MenuMixerPal|Restore Current Mixer", 201}, {"Panel|Liquid Ink", 7777},
        {"MenuOther|Set_Opacity_to_50%", 7777}, {"MenuScriptsPal|ExportScript", 290},
        {"MenuFile|No_Such_Item", 0},     {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(get_command_id(c.key), c.number) << c.key;
}

// Where rows share a number, the first in table order answers for it.
TEST_F(CommandTable, SharedNumbersGoToTheFirstRow) {
    struct Case {
        unsigned int number;
        const char* key;
    } const cases[] = {
        {42, "MenuPapersPal|Capture_Paper"}, {93, "MenuLayers|Delete_Layer"},
        {259, "MenuFile|Quit"},              {290, "MenuScriptsPal|Script_Options"},
        {7777, "Toolbox|Brush"},             {596, "MenuEdit|Undo"},
        {5000, ""},                          {842, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(get_guid(c.number), c.key) << c.number;

    record("MenuLayers|Delete_Layer");
    record("MenuOther|Delete_Layer");
    EXPECT_TRUE(execute_command(93u, CMDParams()));
    ASSERT_EQ(gCalls.size(), 1u);
    // With no invoked name the row's key stands in both fields.
    EXPECT_EQ(gCalls[0].guid, "MenuLayers|Delete_Layer");
    EXPECT_EQ(gCalls[0].invokedName, "MenuLayers|Delete_Layer");
    // The number path asks the tool with the number and notifies nobody.
    EXPECT_EQ(host.stateQuestions, std::vector<uint32_t>{93});
    EXPECT_EQ(host.events, 0);
}

TEST_F(CommandTable, SharedBindings) {
    EXPECT_EQ(rowOf("MenuFile|Quit")->handler, rowOf("MenuFile|Exit")->handler);
    EXPECT_NE(rowOf("MenuDrawingMode|Anywhere")->handler, rowOf("MenuDrawingMode|Inside")->handler);
    EXPECT_NE(rowOf("MenuTracingPaper|Opacity10")->update, rowOf("MenuTracingPaper|Opacity90")->update);

    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    std::map<CMDUpdate, int> updates;
    std::map<CMDHandler, int> handlers;
    for (size_t i = 0; i < count; ++i) {
        ++updates[rows[i].update];
        ++handlers[rows[i].handler];
    }
    EXPECT_EQ(updates[&CMDTogglePanelUpdate], 89);
    EXPECT_EQ(updates[&CMDStubUpdateTODO], 22);
    EXPECT_EQ(handlers[&CMDStubTODO], 13);
    EXPECT_EQ(updates[&CMDStubUpdateCheckedTODO], 0);
}

// The commands whose areas exist run their real handlers.
TEST_F(CommandTable, ExistingCommandsAreBound) {
    struct Case {
        const char* key;
        CMDHandler handler;
    } const cases[] = {
        {"MenuEdit|Undo", &CMDUndo},
        {"MenuEdit|Redo", &CMDRedo},
        {"MenuScriptsPal|Playback_Script", &CMDPlaybackScript},
        {"MenuScriptsPal|Script_Options", &CMDScriptOptions},
        {"MenuScriptsPal|ImportScript", &CMDImportScript},
        {"MenuScriptsPal|ImportLegacyLibrary", &CMDImportLegacyScriptLibrary},
        {"MenuBrushPalette|Record_Stroke", &CMDRecordStroke},
        {"MenuBrushPalette|Playback_Stroke", &CMDPlaybackStroke},
        {"MenuBrushPalette|Auto_Playback", &CMDAutoPlayback},
    };
    for (const Case& c : cases) EXPECT_EQ(get_handler(c.key), c.handler) << c.key;
    EXPECT_EQ(get_handler("Toolbox|Brush"), &CMDNotAvailable);
    EXPECT_EQ(get_handler("MenuFile|No_Such_Item"), nullptr);
}

// Undo and redo through the table, without a document: by key the update
// function refuses them; by number they run and find nothing to do.
TEST_F(CommandTable, UndoAndRedoWithoutDocument) {
    EXPECT_FALSE(is_command_enabled("MenuEdit|Undo", ""));
    EXPECT_FALSE(is_command_enabled("MenuEdit|Redo", ""));
    EXPECT_FALSE(execute_command(std::string("MenuEdit|Undo"), CMDParams()));
    EXPECT_TRUE(host.stateQuestions.empty());
    for (unsigned int number : {596u, 262u}) {
        EXPECT_TRUE(execute_command(number, CMDParams()));
        EXPECT_EQ(Picture::last_undo_result(), 1) << number;
    }
    EXPECT_TRUE(presenter.shown.empty());
}

// ---- execution by key

TEST_F(CommandTable, ExecuteByKey) {
    record("MenuEdit|Copy");
    CMDParams params(3, 4, "ignored", "the context", "");
    params.value = 17;
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Copy"), params));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].guid, "MenuEdit|Copy");
    EXPECT_EQ(gCalls[0].invokedName, "MenuEdit|Copy");
    EXPECT_EQ(gCalls[0].context, "the context");
    EXPECT_EQ(gCalls[0].menuId, 3);
    EXPECT_EQ(gCalls[0].itemIndex, 4);
    EXPECT_EQ(gCalls[0].value, 17);
    EXPECT_EQ(host.stateQuestions, std::vector<uint32_t>{74});
    EXPECT_EQ(host.events, 1);

    // A row without a number asks the tool with 7777; a given invoked name stays.
    record("Toolbox|Dropper");
    EXPECT_TRUE(execute_command(std::string("Toolbox|Dropper"), CMDParams(0, 0, "", "", "shortcut")));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].invokedName, "shortcut");
    EXPECT_EQ(host.stateQuestions.back(), kNoCommandNumber);
}

// A command and its update get the brush their caller hands and no other:
// a call handed none runs without one even while the host offers a session
// (which only the table's callers hand on).
TEST_F(CommandTable, CommandsAndUpdatesGetOnlyTheBrushTheirCallerHands) {
    namespace Brush = Zantiq::Orvella::Brush;
    ASSERT_TRUE(attach_command("MenuEdit|Copy", &recordCall, &recordUpdateBrush));
    Brush::IChosenBrush offered, given;
    host.brush = &offered;
    const std::string key = "MenuEdit|Copy";
    struct Case {
        const char* what;
        std::function<bool(Brush::IChosenBrush*)> call;
        bool runs;        // the handler runs (its call is recorded)
        size_t updates;   // updates the call asks
    };
    const auto with = [](Brush::IChosenBrush* brush) {
        CMDParams params;
        params.brush = brush;
        return params;
    };
    const Case cases[] = {
        {"by key", [&](Brush::IChosenBrush* b) { return execute_command(key, with(b)); }, true, 1},
        {"by number", [&](Brush::IChosenBrush* b) { return execute_command(74u, with(b)); }, true, 0},
        {"enabled", [&](Brush::IChosenBrush* b) { return is_command_enabled(key, "", b); }, false, 1},
        {"checked", [&](Brush::IChosenBrush* b) { return !is_command_checked(key, "", b); }, false, 1},
        {"caption", [&](Brush::IChosenBrush* b) { return get_command_caption(key, "", b).empty(); }, false, 1},
        {"state", [&](Brush::IChosenBrush* b) { return get_command_state(key, "", b).enabled; }, false, 1},
        {"kept row's state",
         [&](Brush::IChosenBrush* b) {
             return get_command_state(Zantiq::Orvella::Commands::KeptCommandRow(key), "", b).enabled;
         },
         false, 1},
    };
    for (const Case& c : cases)
        for (Brush::IChosenBrush* brush : {&given, static_cast<Brush::IChosenBrush*>(nullptr)}) {
            SCOPED_TRACE(std::string(c.what) + (brush ? " handed a brush" : " handed none"));
            gCalls.clear();
            gUpdateBrushes.clear();
            EXPECT_TRUE(c.call(brush));
            ASSERT_EQ(gCalls.size(), c.runs ? 1u : 0u);
            if (c.runs) EXPECT_EQ(gCalls[0].brush, brush);
            ASSERT_EQ(gUpdateBrushes.size(), c.updates);
            for (Brush::IChosenBrush* seen : gUpdateBrushes) EXPECT_EQ(seen, brush);
        }
}

// The palette dispatcher is one of the table's callers: the command a
// palette runs by name is handed the host's session, none without one.
TEST_F(CommandTable, PaletteDispatchHandsTheHostsBrush) {
    namespace Brush = Zantiq::Orvella::Brush;
    ASSERT_TRUE(attach_command("MenuEdit|Copy", &recordCall, &recordUpdateBrush));
    Brush::IChosenBrush offered;
    for (Brush::IChosenBrush* brush : {&offered, static_cast<Brush::IChosenBrush*>(nullptr)}) {
        host.brush = brush;
        gCalls.clear();
        gUpdateBrushes.clear();
        function_dispatcher("MenuEdit|Copy", nullptr, 0, 0);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].brush, brush);
        ASSERT_EQ(gUpdateBrushes.size(), 1u);
        EXPECT_EQ(gUpdateBrushes[0], brush);
    }
}

TEST_F(CommandTable, ExecuteIsRefused) {
    record("MenuEdit|Copy");
    const std::string key = "MenuEdit|Copy";

    host.editNull = true; // a mask being adjusted: nothing runs, nobody is told
    EXPECT_FALSE(execute_command(key, CMDParams()));
    EXPECT_FALSE(execute_command(74u, CMDParams()));
    EXPECT_EQ(host.events, 0);
    EXPECT_TRUE(host.stateQuestions.empty());
    host.editNull = false;

    in_modal_menu_state = true; // the update function refuses
    EXPECT_FALSE(execute_command(key, CMDParams()));
    EXPECT_TRUE(host.stateQuestions.empty());
    in_modal_menu_state = false;

    host.acceptState = false; // the current tool refuses
    EXPECT_FALSE(execute_command(key, CMDParams()));
    EXPECT_FALSE(execute_command(74u, CMDParams()));
    EXPECT_EQ(host.stateQuestions.size(), 2u);
    EXPECT_EQ(host.events, 0);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(presenter.shown.empty());
}

// A command run from inside another asks the tool only once, in the
// outermost scope; the scope closes even when the inner command is refused.
std::vector<bool> gInnerResults;
void runInner(const CMDParams&) { gInnerResults.push_back(execute_command(std::string("MenuEdit|Copy"), CMDParams())); }

TEST_F(CommandTable, NestedCommandAsksTheToolOnce) {
    gInnerResults.clear();
    record("MenuEdit|Copy");
    ASSERT_TRUE(attach_command("MenuEdit|Cut", &runInner, &CMDGenericUpdate));
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Cut"), CMDParams()));
    EXPECT_EQ(gInnerResults, std::vector<bool>{true});
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(host.stateQuestions, std::vector<uint32_t>{85});
    // Back at the outer level the tool is asked again.
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Copy"), CMDParams()));
    EXPECT_EQ(host.stateQuestions, (std::vector<uint32_t>{85, 74}));
}

// ---- aliases

TEST_F(CommandTable, AliasesLeadToTheirRow) {
    record("MenuEdit|Copy");
    record("MenuEdit|Paste");
    host.aliases["Ui|CopyButton"] = "MenuEdit|Copy";      // no row of its own
    host.aliases["Ui|Chain"] = "Ui|CopyButton";           // a chain of two
    host.aliases["MenuEdit|Paste"] = "MenuEdit|Copy";     // an alias wins over the own row
    host.aliases["Ui|Loop1"] = "Ui|Loop2";                // a cycle reaching no row
    host.aliases["Ui|Loop2"] = "Ui|Loop1";
    host.aliases["MenuEdit|Fade"] = "Ui|Loop1";           // falls back to its own row
    host.aliases["Ui|Empty"] = "";

    struct Case {
        const char* name;
        const char* row;
    } const cases[] = {
        {"Ui|CopyButton", "MenuEdit|Copy"}, {"Ui|Chain", "MenuEdit|Copy"},
        {"MenuEdit|Paste", "MenuEdit|Copy"}, {"MenuEdit|Fade", "MenuEdit|Fade"},
        {"Ui|Loop1", ""},                   {"Ui|Empty", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(get_aliased_guid(c.name), c.row) << c.name;
    EXPECT_TRUE(hasEntry("Ui|Chain", false));
    EXPECT_FALSE(hasEntry("Ui|Chain", true));
    EXPECT_EQ(get_command_id("Ui|Chain"), 74u);

    EXPECT_TRUE(execute_command(std::string("Ui|Chain"), CMDParams()));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].guid, "MenuEdit|Copy");
    EXPECT_EQ(gCalls[0].invokedName, "Ui|Chain");
}

TEST_F(CommandTable, LongAliasChainEnds) {
    record("MenuEdit|Copy");
    // 150 links, then a row: beyond the depth limit the chain is not
    // followed and the name finds nothing.
    for (int i = 0; i < 150; ++i) host.aliases["Ui|L" + std::to_string(i)] = "Ui|L" + std::to_string(i + 1);
    host.aliases["Ui|L150"] = "MenuEdit|Copy";
    EXPECT_EQ(get_aliased_guid("Ui|L0"), "");
    EXPECT_EQ(get_aliased_guid("Ui|L60"), "MenuEdit|Copy");
}

// ---- tear-off, unknown and unavailable commands

int gCallbacks = 0;
struct CountingTearOffPick : IMenuTearOffPick {
    void SelectMenuCallBack() override { ++gCallbacks; }
} gCountingPick;

TEST_F(CommandTable, TearOffRecordsTheKey) {
    gCallbacks = 0;
    record("MenuEdit|Copy");
    host.aliases["Ui|CopyButton"] = "MenuEdit|Copy";
    tearing_off_menu = true;
    MenuTearOffPick::set(&gCountingPick);
    in_modal_menu_state = true;
    EXPECT_TRUE(is_command_enabled("MenuEdit|Undo", ""));
    EXPECT_TRUE(execute_command(std::string("Ui|CopyButton"), CMDParams()));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(tear_off_menu_guid, "MenuEdit|Copy");
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_EQ(host.events, 1);
    MenuTearOffPick::set(nullptr);
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Paste"), CMDParams()));
    EXPECT_EQ(tear_off_menu_guid, "MenuEdit|Paste");
}

TEST_F(CommandTable, UnknownCommands) {
    // The user interface runs items it knows itself.
    host.knowsUnknownItems = true;
    EXPECT_TRUE(execute_command(std::string("Ui|OwnItem"), CMDParams()));
    EXPECT_EQ(host.unknownItems, std::vector<std::string>{"Ui|OwnItem"});
    EXPECT_TRUE(presenter.shown.empty());

    // Neither the table nor the user interface knows it: refused and said so.
    host.knowsUnknownItems = false;
    for (const char* name : {"MenuFile|No_Such_Item", "", "no bar at all"}) {
        presenter.shown.clear();
        EXPECT_FALSE(execute_command(std::string(name), CMDParams())) << name;
        ASSERT_EQ(presenter.shown.size(), 1u) << name;
        EXPECT_NE(presenter.shown[0].find(L"There is no command"), std::wstring::npos);
    }
    EXPECT_NE(presenter.shown[0].find(L"“no bar at all”"), std::wstring::npos);
    EXPECT_EQ(host.events, 4);

    // An unknown number does nothing.
    presenter.shown.clear();
    for (unsigned int number : {842u, 5000u, 0xffffffffu}) EXPECT_FALSE(execute_command(number, CMDParams()));
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(host.stateQuestions.empty());

    // Queries about an unknown key give the neutral answers.
    EXPECT_TRUE(is_command_enabled("MenuFile|No_Such_Item", ""));
    EXPECT_FALSE(is_command_checked("MenuFile|No_Such_Item", ""));
    EXPECT_EQ(get_command_caption("MenuFile|No_Such_Item", ""), L"");
}

TEST_F(CommandTable, UnavailableCommandSaysSo) {
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::wstring>>{
             {"Toolbox|Brush", L"The command “Brush” is not available in this version."},
             {"MenuFile|Quit", L"The command “Quit” is not available in this version."},
             {"Panel|Liquid Ink", L"The command “Liquid Ink” is not available in this version."},
         }) {
        presenter.shown.clear();
        // The item is disabled; reached by name all the same, it is refused
        // with the reason.
        EXPECT_FALSE(is_command_enabled(key, "")) << key;
        EXPECT_FALSE(execute_command(key, CMDParams()));
        ASSERT_EQ(presenter.shown.size(), 1u) << key;
        EXPECT_EQ(presenter.shown[0], text);
    }
    presenter.shown.clear();
    EXPECT_FALSE(execute_command(259u, CMDParams())); // Quit by number
    EXPECT_EQ(presenter.shown.size(), 1u);
}

// ---- the shared update functions and the queries built on them

TEST_F(CommandTable, GenericUpdate) {
    record("MenuEdit|Copy");
    host.shortcuts["MenuEdit|Copy"] = 0x43;
    for (bool modal : {false, true}) {
        in_modal_menu_state = modal;
        CMDUpdateParams p;
        p.guid = "MenuEdit|Copy";
        EXPECT_EQ(CMDGenericUpdate(p), !modal);
        EXPECT_EQ(p.shortcutKey, 0x43u); // filled in the modal state as well
        EXPECT_EQ(p.checkState, 0);
        EXPECT_TRUE(p.caption.empty());
        EXPECT_EQ(is_command_enabled("MenuEdit|Copy", ""), !modal);
    }
    CMDUpdateParams none;
    EXPECT_TRUE(CMDStubUpdateTODO(none));
    EXPECT_EQ(none.checkState, 0);
    EXPECT_TRUE(CMDStubUpdateCheckedTODO(none));
    EXPECT_EQ(none.checkState, 1);
}

// A row's update function receives the asked name and the row's key and
// decides enabled, checked and caption.
bool gSawRightParams = false;
bool checkedWithCaption(CMDUpdateParams& p) {
    gSawRightParams = std::string(p.guid) == "MenuEdit|Copy" && p.name == "Ui|CopyButton" &&
                      p.context == "ctx" && p.subIndex == -1;
    p.checkState = 1;
    p.caption = L"Copy Twice";
    return false;
}

TEST_F(CommandTable, QueriesUseTheUpdateFunction) {
    ASSERT_TRUE(attach_command("MenuEdit|Copy", &recordCall, &checkedWithCaption));
    host.aliases["Ui|CopyButton"] = "MenuEdit|Copy";
    EXPECT_FALSE(is_command_enabled("Ui|CopyButton", "ctx"));
    EXPECT_TRUE(gSawRightParams);
    EXPECT_TRUE(is_command_checked("Ui|CopyButton", "ctx"));
    EXPECT_EQ(get_command_caption("Ui|CopyButton", "ctx"), L"Copy Twice");
    // Disabled: execution by key is dropped, by number it runs.
    EXPECT_FALSE(execute_command(std::string("Ui|CopyButton"), CMDParams()));
    EXPECT_TRUE(execute_command(74u, CMDParams()));
    EXPECT_EQ(gCalls.size(), 1u);
    // Panels read as checkable and hidden; a panel not part of the program
    // is disabled; no document disables the document commands.
    EXPECT_FALSE(is_command_checked("Panel|Layers", ""));
    EXPECT_FALSE(is_command_enabled("Panel|Layers", ""));
    EXPECT_FALSE(is_command_enabled("MenuFile|ClickFilterEffect_3", ""));
    EXPECT_FALSE(is_command_enabled("MenuDrawingMode|Inside", ""));
}

TEST_F(CommandTable, AttachCommand) {
    EXPECT_FALSE(attach_command("MenuFile|No_Such_Item", &recordCall, nullptr));
    EXPECT_FALSE(attach_command("MenuFile|New", nullptr, nullptr));
    // Attaching goes by the exact key, never through an alias.
    host.aliases["Ui|CopyButton"] = "MenuFile|New";
    EXPECT_FALSE(attach_command("Ui|CopyButton", &recordCall, nullptr));
    EXPECT_EQ(get_handler("MenuFile|New"), &CMDNotAvailable);
    EXPECT_FALSE(command_available("Ui|CopyButton"));
    EXPECT_TRUE(attach_command("MenuFile|New", &recordCall, nullptr));
    EXPECT_EQ(get_handler("Ui|CopyButton"), &recordCall);
    EXPECT_TRUE(command_available("Ui|CopyButton"));
    EXPECT_TRUE(command_available("MenuEdit|Undo"));
    EXPECT_TRUE(command_available("MenuScriptsPal|Cut")); // a deliberate no-op
    EXPECT_FALSE(command_available("Toolbox|Brush"));
    EXPECT_FALSE(command_available("MenuFile|No_Such_Item"));
    EXPECT_EQ(rowOf("MenuFile|New")->update, &CMDGenericUpdate);
}

TEST_F(CommandTable, FilterPluginClick) {
    CMDParams fromMenu(5, 2, "", "", "");
    fromMenu.guid = "MenuFile|ClickFilterEffect_3";
    CMDFilterPluginClickN<3>(CMDParams());
    EXPECT_TRUE(host.dynamicCommands.empty());
    CMDFilterPluginClickN<3>(fromMenu);
    ASSERT_EQ(host.dynamicCommands.size(), 1u);
    EXPECT_EQ(host.dynamicCommands[0].first, "Filter-Plugins-List-Datasource-3");
    EXPECT_EQ(host.dynamicCommands[0].second, 2);
    CMDFilterPluginClickN<20>(fromMenu);
    EXPECT_EQ(host.dynamicCommands.back().first, "Filter-Plugins-List-Datasource-20");
}

} // namespace

// ---- the table as one object

namespace added {

// Keys that stay alive as long as the rows holding them.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        // More than the written rows: their storage moves with added rows in it.
        for (int i = 0; i < 1000; ++i) k.push_back("TableTest|Row_" + std::to_string(i));
        return k;
    }();
    return keys;
}

} // namespace added

// A row added to a table is found by its key (through an alias too) and by
// its number, whatever rows come after it; a table made anew, as the next
// start of the program makes it, holds the written rows and registrations
// alone, none of the rows, items or registrations added to one made before.
TEST_F(CommandTable, AddedRowsBelongToTheirTable) {
    namespace C = Zantiq::Orvella::Commands;
    C::CommandTable first;
    const size_t written = first.rows().size();
    const size_t registrations = first.registrations().size();
    ASSERT_TRUE(first.addMenuItem({"TableTest|Item", 9001, &recordCall, &CMDGenericUpdate},
                                  {"TableTest|Menu", "TableTest|Item", ""}));
    ASSERT_TRUE(first.addRegistration({{9001}, C::Rule::None, {{'E', {3}}, {'D', {24}}}, 24}));
    // Enough rows after it to move every row in storage.
    for (const std::string& key : added::Keys())
        ASSERT_TRUE(first.addRow({key.c_str(), 9002, &recordCall, &CMDGenericUpdate})) << key;
    host.aliases["TableTest|Button"] = "TableTest|Item";

    for (const char* key : {"TableTest|Item", "TableTest|Button"}) {
        SCOPED_TRACE(key);
        const UIITEM_DATA* row = first.find(key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->guid), "TableTest|Item");
        EXPECT_EQ(row->commandId, 9001u);
        EXPECT_EQ(row->handler, &recordCall);
        EXPECT_GE(row, first.rows().data());
        EXPECT_LT(row, first.rows().data() + first.rows().size());
    }
    EXPECT_EQ(first.find("TableTest|Button", true), nullptr);
    // Every row, written or added, is found where it now is.
    for (const UIITEM_DATA& row : first.rows())
        if (row.guid != nullptr && first.find(row.guid, true) != &row) {
            ADD_FAILURE() << "not found at its row: " << row.guid;
            break;
        }
    EXPECT_EQ(first.find(added::Keys().back(), true), &first.rows().back());
    ASSERT_NE(first.findNumber(9001), nullptr);
    EXPECT_EQ(std::string(first.findNumber(9001)->guid), "TableTest|Item");
    // The first row of a shared number answers for it.
    ASSERT_NE(first.findNumber(9002), nullptr);
    EXPECT_EQ(first.findNumber(9002)->guid, added::Keys().front());
    // A written row is found as before.
    ASSERT_NE(first.findNumber(596), nullptr);
    EXPECT_EQ(std::string(first.findNumber(596)->guid), "MenuEdit|Undo");
    EXPECT_EQ(first.rows().size(), written + 1 + added::Keys().size());
    ASSERT_EQ(first.addedItems().size(), 1u);
    ASSERT_NE(first.registration(9001), nullptr);
    EXPECT_EQ(first.registration(9001)->primary, 24);
    // The same key again adds nothing.
    EXPECT_FALSE(first.addRow({"TableTest|Item", 9003, &recordCall, &CMDGenericUpdate}));
    EXPECT_EQ(first.findNumber(9003), nullptr);

    C::CommandTable second;
    EXPECT_EQ(second.rows().size(), written);
    EXPECT_EQ(second.find("TableTest|Item"), nullptr);
    EXPECT_EQ(second.find(added::Keys().front()), nullptr);
    EXPECT_EQ(second.findNumber(9001), nullptr);
    EXPECT_TRUE(second.addedItems().empty());
    EXPECT_EQ(second.registrations().size(), registrations);
    EXPECT_EQ(second.registration(9001), nullptr);
    // Neither is the program's table.
    EXPECT_FALSE(hasEntry("TableTest|Item", true));
    EXPECT_EQ(get_guid(9001), "");
}

bool refusedWithCaption(CMDUpdateParams& p) {
    p.caption = L"Kept";
    p.checkState = 1;
    return false;
}

// A kept row is the row its key finds now, whatever it answered before: after
// a row is added for a key that had none (the first addition moves every row
// in storage, the next one does not), after an alias is announced and while
// another host answers the aliases. Its state is that row's.
TEST_F(CommandTable, AKeptRowIsTheRowItsKeyFindsNow) {
    namespace C = Zantiq::Orvella::Commands;
    C::CommandTable table;
    const C::KeptCommandRow copy("MenuEdit|Copy", table), later("TableTest|Later", table),
        button("TableTest|Button", table), other("TableTest|Other", table);
    const C::KeptCommandRow* const kept[] = {&copy, &later, &button, &other};
    const auto agree = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const C::KeptCommandRow* k : kept) EXPECT_EQ(k->row(), table.find(k->key())) << k->key();
    };
    // Asked once first, so that every answer could go stale.
    ASSERT_NE(copy.row(), nullptr);
    EXPECT_EQ(later.row(), nullptr);
    CommandState state = get_command_state(later, "");
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.caption.empty());

    const UIITEM_DATA* storage = table.rows().data();
    ASSERT_TRUE(table.addRow({"TableTest|Later", 9004, &recordCall, &refusedWithCaption}));
    ASSERT_NE(table.rows().data(), storage);
    agree("a row added, the rows moved");
    ASSERT_NE(later.row(), nullptr);
    EXPECT_EQ(later.row()->commandId, 9004u);
    state = get_command_state(later, "");
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
    EXPECT_EQ(state.caption, L"Kept");

    storage = table.rows().data();
    ASSERT_TRUE(table.addRow({"TableTest|Other", 9005, &recordCall, &CMDGenericUpdate}));
    ASSERT_EQ(table.rows().data(), storage);
    agree("a row added in place");
    EXPECT_NE(other.row(), nullptr);

    host.aliases["TableTest|Button"] = "TableTest|Later";
    host.aliases["MenuEdit|Copy"] = "TableTest|Other";
    C::note_command_lookup_changed();
    agree("aliases announced");
    EXPECT_EQ(button.row(), later.row());
    EXPECT_EQ(get_command_state(button, "").caption, L"Kept");
    EXPECT_EQ(copy.row(), other.row());

    // Another host, with no aliases, and back.
    orvella_test::RecordingHost plain;
    C::CommandHostSlot::set(&plain);
    agree("another host");
    EXPECT_EQ(button.row(), nullptr);
    EXPECT_EQ(std::string(copy.row()->guid), "MenuEdit|Copy");
    C::CommandHostSlot::set(&host);
    agree("the first host again");
    EXPECT_EQ(copy.row(), other.row());
}

// A number filed under a shared rule alone joins the rule's row; where no
// written number follows the rule, the first opens a row of the rule under
// its primary category and the next joins that one. None files twice.
TEST_F(CommandTable, ANumberFiledUnderARuleAloneJoinsOrOpensItsRow) {
    namespace C = Zantiq::Orvella::Commands;
    C::CommandTable table;
    const size_t written = table.registrations().size();
    // Written numbers follow EffectsType3 already: no row is opened.
    ASSERT_TRUE(table.addRegistration(9201, C::Rule::EffectsType3));
    EXPECT_EQ(table.registrations().size(), written);
    EXPECT_EQ(table.registration(9201), table.registration(23));
    // None follows EffectsType2 in the written rows.
    for (const C::CommandRegistration& row : table.registrations())
        ASSERT_NE(row.rule, C::Rule::EffectsType2) << row.commands.front();
    ASSERT_TRUE(table.addRegistration(9202, C::Rule::EffectsType2));
    ASSERT_TRUE(table.addRegistration(9203, C::Rule::EffectsType2));
    EXPECT_EQ(table.registrations().size(), written + 1);
    const C::CommandRegistration* opened = table.registration(9202);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, table.registration(9203));
    EXPECT_EQ(opened->rule, C::Rule::EffectsType2);
    EXPECT_TRUE(opened->groups.empty());
    EXPECT_EQ(opened->primary, 16);
    EXPECT_EQ(opened->primary, C::rule_primary_category(C::Rule::EffectsType2));
    // Filed once; the rule None files nothing.
    EXPECT_FALSE(table.addRegistration(9202, C::Rule::EffectsType1));
    EXPECT_FALSE(table.addRegistration(9204, C::Rule::None));
    EXPECT_EQ(table.registration(9204), nullptr);
    EXPECT_EQ(table.registrations().size(), written + 1);
}

// A registration with records of its own files its numbers once: none filed
// already, none twice, and never one without records or a primary category.
TEST_F(CommandTable, AnAddedRegistrationFilesNewNumbersWithRecords) {
    namespace C = Zantiq::Orvella::Commands;
    struct Case {
        const char* what;
        C::CommandRegistration row;
        bool filed;
    };
    const Case cases[] = {
        {"new numbers", {{9101, 9102}, C::Rule::EffectsType3, {{'D', {24}}}, 24}, true},
        {"a number filed in the table", {{9103, 214}, C::Rule::None, {{'E', {3}}}, 3}, false},
        {"a number filed with a rule", {{9107}, C::Rule::None, {{'E', {3}}}, 3}, false},
        {"a number twice", {{9104, 9104}, C::Rule::None, {{'E', {3}}}, 3}, false},
        {"no number", {{}, C::Rule::None, {{'E', {3}}}, 3}, false},
        {"no records of its own", {{9105}, C::Rule::EffectsType3, {}, 16}, false},
        {"no primary category", {{9106}, C::Rule::None, {{'E', {3}}}, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C::CommandTable table;
        // A number a declared effect files with a rule alone.
        ASSERT_TRUE(table.addRegistration(9107, C::Rule::EffectsType3));
        const size_t before = table.registrations().size();
        EXPECT_EQ(table.addRegistration(c.row), c.filed);
        EXPECT_EQ(table.registrations().size(), before + (c.filed ? 1 : 0));
        for (short n : c.row.commands) {
            const C::CommandRegistration* row = table.registration(n);
            if (c.filed) {
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->primary, c.row.primary);
                EXPECT_EQ(row->rule, c.row.rule);
            } else if (n >= 9000 && n != 9107) {
                EXPECT_EQ(row, nullptr) << n;
            }
        }
    }
}
