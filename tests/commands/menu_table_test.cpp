// The program's own menus: items kept in order by name, registered with the
// update manager, and run by name through the command dispatcher.
#include "commands/menu_table.h"
#include "commands/menu_update_manager.h"
#include "menu_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the menu item table through insertion, naming, filing with the update manager, removal
// and running. The fixture empties the table around each test, and Record, attached as a command,
// writes what reaches it into the shared list ran, which a test compares to see what ran. A menu's
// entry must be claimed before items are inserted, since an insertion for an unclaimed menu is
// dropped. Two global flags, customizing_keys and tearing_off_menu, turn a choice from running its
// command into recording or capturing it.
class MenuTable : public orvella_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        init_menu_table();
        ran.clear();
    }
    void TearDown() override {
        init_menu_table();
        // Both flags are globals, so one left set would stop commands from running in the tests
        // that follow.
        customizing_keys = false;
        tearing_off_menu = false;
        MenuTest::TearDown();
    }
    static std::vector<std::string> Names(short menu) {
        std::vector<std::string> names;
        const menu_table_item* entry = get_menu_table_item(menu);
        // Positions run from 1 to item_count, and a menu without an entry gives an empty list.
        for (short n = 1; entry && n <= entry->item_count; ++n) names.push_back(menu_table_item_name(entry, n));
        return names;
    }
    // Whether category 8 (the one "Add Image To Library" enables by) holds a
    // record of that item.
    static bool Filed(const menu_table_item* entry, short item) {
        // A category's slots can be empty, so each record is checked for null before it is read.
        for (const menu_updt_table_item* r : Zantiq::Orvella::Commands::MenuUpdateTable::instance().categoryRecords(8))
            if (r && r->menu == entry && r->item == item) return true;
        return false;
    }
    static void Record(const CMDParams& p) {
        ran.push_back(std::to_string(p.menuId) + "/" + std::to_string(p.itemIndex) + "/" + std::to_string(p.value));
    }
    // Static because Record is a static function with no test object to write to; SetUp has to
    // clear it for that reason.
    static inline std::vector<std::string> ran;
};

TEST_F(MenuTable, ItemsGoWhereTheyAreInsertedAndPositionsOutsideChangeNothing) {
    EXPECT_EQ(get_menu_table_item(1), nullptr);
    EXPECT_EQ(claim_menu_table_entry(0), nullptr);
    ASSERT_NE(claim_menu_table_entry(130), nullptr);
    EXPECT_EQ(claim_menu_table_entry(130), get_menu_table_item(130)) << "one entry per menu";
    using Shown = std::vector<std::string>;
    // The steps build on one another. A position from 1 to item_count + 1 is accepted and pushes
    // later items down: with five items 6 would append, so 7 is refused. Menu 131 is unclaimed,
    // and neither it nor menu 0 touches the list of 130.
    struct Step {
        short menu, item;
        const char* name;
        Shown after;
    } const steps[] = {
        {130, 1, "A", {"A"}},
        {130, 2, "B", {"A", "B"}},
        {130, 1, "N", {"N", "A", "B"}},
        {130, 4, "Z", {"N", "A", "B", "Z"}},
        {130, 3, "M", {"N", "A", "M", "B", "Z"}},
        {130, 0, "x", {"N", "A", "M", "B", "Z"}},
        {130, -1, "x", {"N", "A", "M", "B", "Z"}},
        {130, 7, "x", {"N", "A", "M", "B", "Z"}},
        {131, 1, "x", {"N", "A", "M", "B", "Z"}},
        {0, 1, "x", {"N", "A", "M", "B", "Z"}},
    };
    for (const Step& step : steps) {
        insert_menu_item_rec(step.menu, step.item, step.name);
        EXPECT_EQ(Names(130), step.after) << step.menu << " " << step.item << " " << step.name;
    }
    // The dropped insertion must not have claimed an entry for 131 along the way.
    EXPECT_EQ(get_menu_table_item(131), nullptr);
    // Position 1 is valid here, so it is the null name alone that keeps the count at 5.
    insert_menu_item_rec(130, 1, nullptr);
    EXPECT_EQ(get_menu_table_item(130)->item_count, 5);
}

TEST_F(MenuTable, ANameKeepsItsFirst255CharactersAndItsItemJoinsTheUpdateManager) {
    menu_table_item* entry = claim_menu_table_entry(7);
    ASSERT_NE(entry, nullptr);
    const std::string longName(300, 'q');
    insert_menu_item_rec(7, 1, longName.c_str());
    insert_menu_item_rec(7, 2, "Add Image To Library");
    EXPECT_EQ(menu_table_item_name(entry, 1), longName.substr(0, 255));
    EXPECT_EQ(menu_table_item_key(entry, 1), longName.substr(0, 255)) << "no command: the name is the key";
    // This item has a command, so its key is the command's guid and not the name.
    EXPECT_EQ(menu_table_item_key(entry, 2), get_guid(7));
    EXPECT_EQ(menu_table_item_name(entry, 3), "");
    EXPECT_TRUE(Filed(entry, 2));
    // Removing the menu takes its records out of the manager and frees the entry.
    remove_menu_from_menu_table(7);
    EXPECT_FALSE(Filed(entry, 2));
    EXPECT_EQ(get_menu_table_item(7), nullptr);
    // The old pointer is read after the removal: the entry's own storage stays valid and only its
    // items are released.
    EXPECT_EQ(entry->items, nullptr);
    EXPECT_EQ(claim_menu_table_entry(7)->item_count, 0) << "claimed again, it starts empty";
}

TEST_F(MenuTable, ChoosingAnItemRunsItsCommandByNameOrRecordsItForAFunctionKey) {
    ASSERT_TRUE(attach_command("MenuWindow|Organizer", &MenuTable::Record, nullptr));
    ASSERT_NE(claim_menu_table_entry(130), nullptr);
    // Each name is appended at item_count + 1, which puts the one item whose command is attached
    // at position 4.
    for (const char* name : {"A", "B", "C", "Custom Palette Organizer"})
        insert_menu_item_rec(130, short(get_menu_table_item(130)->item_count + 1), name);
    menu_table_item* entry = get_menu_table_item(130);
    for (const short outside : {short(0), short(5), short(-1)}) execute_menu_command(entry, outside, 3, nullptr);
    execute_menu_command(nullptr, 4, 3, nullptr);
    EXPECT_EQ(ran, std::vector<std::string>{});

    // The dispatcher's code is 130 * 65536 + 4: menu and item reach the command.
    execute_menu_command(entry, 4, 3, nullptr);
    EXPECT_EQ(ran, std::vector<std::string>{"130/4/3"});

    // Customizing keys: the item is recorded for the function key.
    ran.clear();
    // Menu 2, item 1 is a known starting pair, so 130 and 4 afterwards can only come from the
    // choice.
    set_new_fkey_mitem(2, 1);
    customizing_keys = true;
    execute_menu_command(entry, 4, 3, nullptr);
    customizing_keys = false;
    EXPECT_EQ(ran, std::vector<std::string>{}) << "nothing runs";
    EXPECT_EQ(new_menu_id, 130);
    EXPECT_EQ(new_menu_item_id, 4);

    // A tear-off captures the item's command for Add Command; an item whose
    // name stands for no command is recorded for the function key instead.
    struct Pick : IMenuTearOffPick {
        // The guid is read during the callback, so it has to be set before the callback is made.
        void SelectMenuCallBack() override { picked.push_back(tear_off_menu_guid); }
        std::vector<std::string> picked;
    } pick;
    // The pick is a local object, so the previous one is kept and put back before the test ends.
    IMenuTearOffPick* before = MenuTearOffPick::set(&pick);
    set_new_fkey_mitem(2, 1);
    tearing_off_menu = true;
    execute_menu_command(entry, 4, 3, nullptr);
    EXPECT_EQ(new_menu_id, 2) << "captured, not recorded";
    execute_menu_command(entry, 1, 3, nullptr);
    tearing_off_menu = false;
    MenuTearOffPick::set(before);
    EXPECT_EQ(ran, std::vector<std::string>{}) << "nothing runs";
    EXPECT_EQ(pick.picked, std::vector<std::string>{"MenuWindow|Organizer"});
    EXPECT_EQ(new_menu_id, 130);
    EXPECT_EQ(new_menu_item_id, 1);
}

} // namespace
