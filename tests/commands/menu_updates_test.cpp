// Menu update categories, toggled item texts, the command registrations, the
// update table with its refreshes, and the menu refresh and modal state.
#include "commands/item_names.h"
#include "commands/menu_categories.h"
#include "commands/menu_gantry.h"
#include "commands/menu_item_texts.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_manager.h"
#include "menu_fixture.h"
#include "quiet_palette_object.h"
#include "script/recording.h"
#include "tools/tool_selector.h"

#include <cstring>
#include <set>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Commands;
using orvella_test::MenuTest;

// Checks how menu state is worked out and how it reaches controls. A category number yields a
// value from the fixture's facts, the document, the tool or the undo state: for an ordinary record
// 1 enables, 0 disables and 2 changes nothing. Tests set the state first and ask afterwards, since
// the answer follows the state at the time of the call. The update table tests file controls under
// categories, run an update and read what the control was told. The last tests log the calls made
// to a gantry to show when menus refresh and what the modal state sends.
struct CategoryCase {
    short category;
    short value;
};

void expectValues(const std::vector<CategoryCase>& cases, const char* state) {
    // A mismatch does not stop the loop, so one run reports each wrong category together with the
    // state it was asked in.
    for (const CategoryCase& c : cases)
        EXPECT_EQ(get_update_cat_value(c.category), c.value) << state << ", category " << c.category;
}

// ---- category values

TEST_F(MenuTest, CategoriesWithoutADocument) {
    // Numbers such as -1 are asked for as well: they read 2, which leaves a control as it is, so
    // an unknown category cannot disable anything.
    expectValues({{2, 0}, {7, 2}, {6, 0}, {31, 0}, {32, 2}, {98, 2}, {100, 2}, {172, 1}, {173, 2},
                  {184, 0}, {0, 1}, {12, 0}, {200, 2}, {-1, 2}, {185, 2}, {34, 2}, {99, 2}, {114, 2}},
                 "no document");
}

TEST_F(MenuTest, CategoriesOfLayersAndSelections) {
    Picture::canvas* doc = Document(40, 60);
    // Opening a document is enough to raise category 2 from 0 to 1, but 31 stays at 0 until there
    // is a layer.
    expectValues({{2, 1}, {30, 0}, {31, 0}, {26, 0}, {27, 2}, {22, 0}, {3, 1}}, "document without layers");

    Picture::layer* l = AddLayer(doc);
    // The counts come from the fixture's facts, so they are set by hand to agree with the layer
    // just added.
    facts.stats.pictures = 1;
    facts.stats.selected = 1;
    facts.stats.picturesOnly = true;
    facts.stats.allWritable = true;
    expectValues({{22, 0}, {27, 1}, {31, 1}, {16, 0}, {30, 1}, {33, 1}, {4, 1}, {39, 0}, {38, 0},
                  {170, 0}, {171, 0}, {172, 1}, {173, 2}},
                 "one image layer");

    // Only the counts change here; the document still holds one layer. That is enough to move 16
    // from 0 to 1 and 27 from 1 to 0.
    facts.stats.selected = 2;
    facts.stats.pictures = 2;
    expectValues({{16, 1}, {27, 0}, {176, 1}}, "two layers");

    facts.selection = true;
    expectValues({{15, 1}, {22, 0}, {27, 0}, {26, 1}, {17, 0}, {20, 1}}, "two layers and a selection");

    // Category 3 read 1 for the open document; the lock flag on the layer brings it down to 0.
    l->flags |= Picture::kCruiserLocked;
    EXPECT_EQ(get_update_cat_value(3), 0);
    // The kind alone is changed, and 38 and 39, both 0 for the image layer, now read 1.
    l->kind = Picture::kCruiserText;
    EXPECT_EQ(get_update_cat_value(38), 1);
    EXPECT_EQ(get_update_cat_value(105), 0); // a text layer whose blur is off
    EXPECT_EQ(get_update_cat_value(39), 1);
}

// The brush categories read the facts of the chosen brush that the area
// owning it gives; headless, a brush of the definition's defaults.
TEST_F(MenuTest, BrushCategoriesFollowTheFactsOfTheBrushTheirOwnerGives) {
    // Asks a plain IMenuFacts for its own answer, without the facts the fixture puts in place.
    const MenuBrushFacts headless = IMenuFacts().BrushFacts();
    EXPECT_EQ(headless.strokeType, 0);
    EXPECT_FALSE(headless.wet);
    EXPECT_FALSE(headless.cloneSample);
    EXPECT_EQ(headless.dabType, 0);
    expectValues({{70, 0}, {71, 0}, {72, 0}, {73, 0}, {75, 0}, {102, 0}}, "a brush of the defaults");
    // This brush and the next give opposite answers in all six categories, so a category that
    // ignored the brush would fail for one of them.
    facts.brush = {2, true, true, 3};
    expectValues({{70, 1}, {71, 1}, {72, 1}, {73, 1}, {75, 0}, {102, 1}}, "a wet cloning rake of static bristles");
    facts.brush = {1, false, false, 8};
    expectValues({{70, 0}, {71, 0}, {72, 0}, {73, 0}, {75, 1}, {102, 0}}, "a multi stroke of a media dab");
}

TEST_F(MenuTest, TransformToolAndUndoCategories) {
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(3);
    EXPECT_EQ(get_update_cat_value(178), 1);
    EXPECT_EQ(get_update_cat_value(179), 0);
    // Going back to tool 1 shows 178 falling again, and the rest of the test runs without the
    // transform tool.
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(1);
    EXPECT_EQ(get_update_cat_value(178), 0);

    Picture::canvas* doc = Document(20, 20);
    // With a document but nothing saved, 98 reads 0 where it read 2 without one. The saved step
    // below raises it to 1, while 100 reads 0.
    EXPECT_EQ(get_update_cat_value(98), 0);
    Rect r = {0, 0, 10, 10};
    ASSERT_TRUE(save_for_undo(doc, &r, 12));
    Picture::done_with_undo();
    EXPECT_EQ(get_update_cat_value(98), 1);
    EXPECT_EQ(get_update_cat_value(100), 0);
}

// ---- toggled texts

TEST_F(MenuTest, ToggledTexts) {
    // The starting text tells a function that leaves its argument alone from one that empties it.
    std::wstring text = L"untouched";
    reset_lock_unlock_floater(text);
    EXPECT_EQ(text, L"untouched"); // no document: left alone
    reset_show_hide_impasto(text);
    EXPECT_EQ(text, L"untouched");
    reset_enable_disable_layer_mask(text, nullptr);
    EXPECT_EQ(text, L""); // no layer: emptied

    Picture::canvas* doc = Document(10, 10);
    Picture::layer* l = AddLayer(doc);
    reset_lock_unlock_floater(text);
    EXPECT_EQ(text, L"Lock");
    l->flags |= Picture::kCruiserLocked;
    reset_lock_unlock_floater(text);
    EXPECT_EQ(text, L"Unlock");
    // The text still holds "Unlock" at this point, so the result shows that the mask text is
    // written even for a layer without a mask.
    reset_enable_disable_layer_mask(text, nullptr);
    EXPECT_EQ(text, L"Disable Layer Mask"); // no mask

    // The toolbox text needs the toolbar interface as well as the palette.
    facts.visiblePalette = 127;
    // The return value is the present state and the text offers the opposite action: false goes
    // with "Show", true with "Hide".
    EXPECT_FALSE(reset_show_hide_tools(text));
    EXPECT_EQ(text, L"Show Toolbox");
    facts.toolbar = true;
    EXPECT_TRUE(reset_show_hide_tools(text));
    EXPECT_EQ(text, L"Hide Toolbox");

    // When the grid is shown, perspective decides which of the two texts offers to hide it; the
    // other still says "Show". With the grid off, both say "Show".
    struct GridCase {
        bool shown, perspective;
        const wchar_t* grid;
        const wchar_t* perspectiveGrid;
    } const grids[] = {{true, true, L"Show Virtual Grid", L"Hide Grid"},
                       {true, false, L"Hide Virtual Grid", L"Show Grid"},
                       {false, false, L"Show Virtual Grid", L"Show Grid"}};
    for (const GridCase& g : grids) {
        facts.grid = g.shown;
        facts.perspective = g.perspective;
        reset_show_hide_grid(text);
        EXPECT_EQ(text, g.grid);
        reset_show_hide_perspective_grid(text);
        EXPECT_EQ(text, g.perspectiveGrid);
    }
    // Modes 1 and 2 offer HSV; 0 and 3, on either side of them, offer RGB.
    for (short mode : {0, 1, 2, 3}) {
        facts.rgbMode = mode;
        reset_display_hsv_rgb(text);
        EXPECT_EQ(text, mode == 1 || mode == 2 ? L"Display as HSV" : L"Display as RGB") << mode;
    }
    // hasShapes stays true for both checks, so shapesOnly alone picks between the two texts.
    facts.stats.hasShapes = true;
    facts.stats.shapesOnly = false;
    reset_default_shape_attr(text);
    EXPECT_EQ(text, L"Set Default Shape Attributes...");
    facts.stats.shapesOnly = true;
    reset_default_shape_attr(text);
    EXPECT_EQ(text, L"Set Shape Attributes...");
}

TEST_F(MenuTest, MissingStringShowsTheKeyInQuestionMarks) {
    EXPECT_EQ(general_string(L"No Such Toggle"), L"?No Such Toggle?");
}

// ---- the registrations

TEST(MenuRegistrations, EveryCommandIsFiledOnce) {
    const auto& rows = command_registrations();
    // A row may hold several command numbers, which is how 171 rows carry the 248 numbers counted
    // below. Filing a further command changes the second count, and the first too if it gets its
    // own row.
    EXPECT_EQ(rows.size(), 171u);
    std::set<short> numbers;
    for (const CommandRegistration& row : rows) {
        EXPECT_FALSE(row.commands.empty());
        EXPECT_GE(row.primary, 0);
        EXPECT_LT(row.primary, kMenuCategoryCount);
        // The insertion fails for a number already in the set, so a repeat within a row or between
        // rows is reported with that number.
        for (short n : row.commands) EXPECT_TRUE(numbers.insert(n).second) << n;
        for (const RecordGroup& g : row.groups)
            for (short c : g.categories) EXPECT_LT(c, kMenuCategoryCount) << c;
    }
    // The numbers filed here; the declared effects file theirs at start.
    EXPECT_EQ(numbers.size(), 248u);
    // A number without a row gives null. The lookups below use their result directly, so those
    // three numbers must stay filed.
    EXPECT_EQ(find_command_registration(3), nullptr);
    EXPECT_EQ(find_command_registration(205)->primary, 32);
    EXPECT_EQ(find_command_registration(204)->primary, 31);
    EXPECT_EQ(find_command_registration(640)->primary, 119);
}

// ---- the update table

class CountingControl : public orvella_test::QuietPaletteObject<> {
public:
    void Enable(bool enable, bool) override { enabled = enable; }
    void SetString(const TKvoStringUTF8& value, bool) override { text = value.GetUTF8(); }
    // Starts true, so a false seen later must have come from a call to Enable.
    bool enabled = true;
    std::string text;
};

// Builds a length-prefixed name: "Drop" becomes the byte 4 followed by its four characters, with
// no terminating zero. The length must fit one byte, so a name may have at most 255 characters and
// needs a buffer one byte longer. The result is the buffer itself, valid until the next call
// overwrites it.
const unsigned char* pascal(const char* name, unsigned char* buffer) {
    const size_t n = std::strlen(name);
    buffer[0] = static_cast<unsigned char>(n);
    std::memcpy(buffer + 1, name, n);
    return buffer;
}

class MenuUpdateTableTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The table is a single shared instance, so records left by other tests would upset the
        // slot counts checked here.
        init_menu_update_table();
    }
    void TearDown() override {
        // The controls a test filed were locals of its body and are gone by now, so their records
        // must go before another update could reach them.
        init_menu_update_table();
        MenuTest::TearDown();
    }
    static size_t filled(short category, const Zantiq::Orvella::DataBinding::IPaletteObject* control) {
        size_t n = 0;
        for (auto* r : MenuUpdateTable::instance().categoryRecords(category))
            if (r && r->control == control) ++n;
        return n;
    }
    unsigned char name[256];
};

TEST_F(MenuUpdateTableTest, DropButtonIsFiledAndDisabledWithoutADocument) {
    CountingControl drop;
    // The menu is null and the item 0: the name alone decides that the control gets a record in
    // each of these four categories.
    menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, &drop, pascal("Drop", name), nullptr);
    for (short c : {4, 31, 116, 178}) EXPECT_EQ(filled(c, &drop), 1u) << c;
    complete_menu_update();
    EXPECT_FALSE(drop.enabled); // category 31 reads 0

    // A document with a writable current layer enables it.
    Picture::canvas* doc = Document(10, 10);
    AddLayer(doc);
    facts.stats.allWritable = true;
    facts.stats.pictures = facts.stats.selected = 1;
    complete_menu_update();
    EXPECT_TRUE(drop.enabled);
    // The transform tool disables it (a disable record under 178).
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(3);
    // Category 178 reads 1 under tool 3 and its record turns that 1 into a disable, although the
    // document and the counts have not changed.
    complete_menu_update();
    EXPECT_FALSE(drop.enabled);
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(1);

    // 99 is not an expected answer, so the look-up has to write its result. An unknown name
    // likewise overwrites the 31 with -1 and does not leave the old value standing.
    short primary = 99;
    menu_update_table_manager(kMenuUpdtLookUp, nullptr, 0, &drop, pascal("Drop", name), &primary);
    EXPECT_EQ(primary, 31);
    menu_update_table_manager(kMenuUpdtLookUp, nullptr, 0, &drop, pascal("No Such Command", name), &primary);
    EXPECT_EQ(primary, -1);
    menu_update_table_manager(kMenuUpdtRemove, nullptr, 0, &drop, pascal("Drop", name), nullptr);
    for (short c : {4, 31, 116, 178}) EXPECT_EQ(filled(c, &drop), 0u) << c;
}

TEST_F(MenuUpdateTableTest, SlotsDoubleAndRemovalEmptiesOneSlot) {
    CountingControl a, b, c;
    // Slots grow by doubling, so three records leave the category with four slots, one of them
    // empty.
    for (CountingControl* control : {&a, &b, &c}) add_item_in_menu_update_table(nullptr, 0, 5, 0, 0, control);
    EXPECT_EQ(MenuUpdateTable::instance().categoryRecords(5).size(), 4u);
    // Removal clears the slot and does not close the gap, which is why readers of a category must
    // expect null records.
    remove_item_from_menu_update_table(5, nullptr, 0, &b);
    EXPECT_EQ(filled(5, &b), 0u);
    add_item_in_menu_update_table(nullptr, 0, 5, 0, 0, &b); // takes the empty slot
    EXPECT_EQ(MenuUpdateTable::instance().categoryRecords(5).size(), 4u);

    // Registered twice, removed once: one set of records stays.
    CountingControl twice;
    for (int i = 0; i < 2; ++i)
        menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, &twice, pascal("Drop", name), nullptr);
    // Each add files a fresh set without looking for an earlier one, and a removal takes one
    // record per category: two less one leaves 1 under category 31.
    menu_update_table_manager(kMenuUpdtRemove, nullptr, 0, &twice, pascal("Drop", name), nullptr);
    EXPECT_EQ(filled(31, &twice), 1u);
    EXPECT_TRUE(MenuUpdateTable::instance().categoryRecords(185).empty());
}

TEST_F(MenuUpdateTableTest, TextRecordsFollowTheirCategory) {
    // The shell adds the name of its script command at start-up.
    const ItemNames::NameNumber shellRow[] = {{"Record Script", 260}};
    // The name must be known before the control is filed, because the manager finds the categories
    // of a command through its name.
    ASSERT_TRUE(ItemNames::AddCommandNames(shellRow));
    CountingControl record;
    menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, &record, pascal("Record Script", name), nullptr);
    short primary = 0;
    menu_update_table_manager(kMenuUpdtLookUp, nullptr, 0, &record, pascal("Record Script", name), &primary);
    EXPECT_EQ(primary, 57);
    complete_menu_update();
    EXPECT_EQ(record.text, "Record Script");
    // The text is chosen while the update runs, so the flag is needed only around that call and
    // can be cleared before the check.
    script_recording().full_recording = true;
    update_menu_category(57, 1);
    script_recording().full_recording = false;
    EXPECT_EQ(record.text, "Stop Recording Script...");

    // A text record of a category without text never changes its control;
    // a value of 2 changes nothing.
    CountingControl other;
    // This record is put into the category directly, without a command name to look up.
    insert_item_in_menu_update_table(107, create_menu_updt_table_item(nullptr, 0, 0, 0, &other));
    update_menu_category(107, 1);
    EXPECT_EQ(other.text, "");
    CountingControl disabledAtOne;
    // Made with 1 as the fourth argument where the text record above has 0: a category value of 1
    // now disables the control.
    insert_item_in_menu_update_table(12, create_menu_updt_table_item(nullptr, 0, 0, 1, &disabledAtOne));
    // The control starts enabled, so it would show here if a value of 2 were taken for either of
    // the others.
    update_menu_category(12, 2);
    EXPECT_TRUE(disabledAtOne.enabled);
    update_menu_category(12, 1);
    EXPECT_FALSE(disabledAtOne.enabled);
}

// ---- refresh and modal state

class RecordingGantry : public IMenuGantry {
public:
    // All the calls go into one list of strings, so a test can compare their order across the
    // different kinds of call.
    void EnableMenuGroup(const std::string& group, bool enable) override {
        calls.push_back((enable ? "enable " : "disable ") + group);
    }
    void ModalAnimation(bool begin) override { calls.push_back(begin ? "begin" : "end"); }
    void SendMessage(const std::string& message) override { calls.push_back(message); }
    void MenusRefreshed() override { calls.push_back("refreshed"); }
    std::vector<std::string> calls;
};

TEST_F(MenuTest, RefreshIsHeldBackByTheSuppressingStates) {
    RecordingGantry gantry;
    // Declared after the gantry, so it is destroyed first, while the gantry it was given still
    // exists.
    orvella_test::ScopedSlot<MenuGantry> slot(&gantry);
    // Four of the flags hold the refresh back on their own. dont_flo_reset does so only together
    // with dont_scr_reset, which is why the first row still refreshes.
    struct Case {
        bool* flag;
        bool* second;
        bool refreshes;
    } const cases[] = {
        {&dont_flo_reset, nullptr, true},          {&dont_flo_reset, &dont_scr_reset, false},
        {&no_menu_update, nullptr, false},         {&customizing_keys, nullptr, false},
        {&tearing_off_menu, nullptr, false},       {&in_modal_menu_state, nullptr, false},
    };
    for (const Case& c : cases) {
        gantry.calls.clear();
        *c.flag = true;
        if (c.second) *c.second = true;
        // The flags are globals, so they are cleared straight after the call. A refresh that goes
        // through makes exactly one gantry call.
        menu_update();
        *c.flag = false;
        if (c.second) *c.second = false;
        EXPECT_EQ(gantry.calls.size(), c.refreshes ? 1u : 0u);
    }
}

TEST_F(MenuTest, ModalStateDisablesTheMenusAndRefreshesOnLeaving) {
    RecordingGantry gantry;
    orvella_test::ScopedSlot<MenuGantry> slot(&gantry);
    modal_menu_state(true);
    modal_menu_state(true); // not counted
    EXPECT_TRUE(in_modal_menu_state);
    // Asked between entering and leaving, when the modal state alone makes the command report
    // itself disabled.
    EXPECT_FALSE(is_command_enabled("MenuFile|New", ""));
    modal_menu_state(false);
    EXPECT_FALSE(in_modal_menu_state);
    // Entering twice sends its four calls twice, yet one leave ends the state. On leaving, the
    // menus are enabled and refreshed before the closing message. Since menu_update is held back
    // while in_modal_menu_state is set, the flag has to be cleared before that refresh.
    const std::vector<std::string> expected = {
        "disable MainOrvellaMenuBar", "disable PaletteMenus", "begin", "show-modal",
        "disable MainOrvellaMenuBar", "disable PaletteMenus", "begin", "show-modal",
        "enable MainOrvellaMenuBar",  "enable PaletteMenus",  "refreshed", "close-modal", "end"};
    EXPECT_EQ(gantry.calls, expected);
}

TEST_F(MenuTest, UndoTextAndPasteState) {
    std::wstring text;
    // False means there is nothing to undo, but the text is still filled in for the menu to show.
    EXPECT_FALSE(update_undo_menu(text));
    EXPECT_EQ(text, L"Can't Undo");
    EXPECT_FALSE(update_paste());
    // Pasting needs both a clipboard item and a document, so the item alone still gives false.
    facts.clipboardItem = true;
    EXPECT_FALSE(update_paste()); // no document
    Document(10, 10);
    EXPECT_TRUE(update_paste());
    facts.clipboardKind = Picture::kCruiserImage;
    EXPECT_TRUE(update_paste_in_new_image());
    facts.clipboardText = 5; // text on the clipboard: no new image from it
    EXPECT_FALSE(update_paste_in_new_image());
    // The text is cleared first, so the refusal that follows is due to the group kind alone.
    facts.clipboardText = 0;
    facts.clipboardKind = Picture::kCruiserGroup;
    EXPECT_FALSE(update_paste_in_new_image());
}

} // namespace
