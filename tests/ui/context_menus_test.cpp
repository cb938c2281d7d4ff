// The tools' context menus on screen: the shipped file lays out a menu for
// every name a tool opens, with items the strings and the command table
// know; a damaged file is refused with its line; a menu opened by name shows
// its list source's entries with the selected one checked, a pick selects
// the entry, its items run their commands, and opening another or dropping
// it closes the one shown.
#include "commands/command_table.h"
#include "commands/ui_item_strings.h"
#include "databinding/list_data_source.h"
#include "tools/context_menus.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::Reports;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using ContextMenuLayouts = UiTest;

// Layout files are read and checked as data first, then a menu built from hand-made layouts is
// opened in the main window and its actions are triggered. The helper here walks a layout tree for
// the shipped-file test, gathering command keys and counting lists. The last test goes through
// ContextMenuPresenter to open and drop menus and looks at the result through the window's
// contextMenu(). It shares a global run counter with its probe command.
void collectKeys(const std::vector<ControlLayout>& items, std::vector<std::string>& keys, int& lists) {
    for (const ControlLayout& item : items) {
        if (item.kind == ControlLayout::Kind::MenuList) ++lists;
        if (item.kind == ControlLayout::Kind::Item) keys.push_back(item.key);
        // Submenus nest their entries as children, so without this recursion their keys would go
        // unchecked. Both results are added to, never reset, so the caller starts with an empty
        // vector and a zero count.
        collectKeys(item.children, keys, lists);
    }
}

TEST_F(ContextMenuLayouts, ShippedFileLaysOutEveryToolsMenuWithItemsThatExist) {
    std::string error;
    const auto menus = ReadContextMenuLayouts(shippedLayouts() + "/ContextMenus.xml", error);
    ASSERT_TRUE(menus) << error;
    std::set<std::string> names;
    for (const ContextMenuLayout& menu : *menus) {
        names.insert(menu.name);
        std::vector<std::string> keys;
        int lists = 0;
        collectKeys(menu.items, keys, lists);
        for (const std::string& key : keys) {
            SCOPED_TRACE(menu.name + " " + key);
            // A key has to be known in both places: the strings and the command table.
            EXPECT_TRUE(UIItemResourceMap::instance().stringExists(key, '|'));
            EXPECT_TRUE(hasEntry(key, true));
        }
        // The two menus the program fills show their lists.
        if (menu.name == "ContextMenu|BrushTool" || menu.name == "ContextMenu|LayerAdjuster")
            EXPECT_EQ(lists, 1) << menu.name;
    }
    // Every menu a tool can open is laid out.
    for (short tool = 1; tool <= 37; ++tool) {
        // The shared menu collection is emptied before each creation, so menus left by the
        // previous tool number don't carry over into this one.
        Tools::CToolContextMMngr::Menus().clear();
        std::unique_ptr<Tools::CContextMenu> menu(Tools::CToolContextMMngr::CreateCMenu(tool));
        // A null result is accepted as a tool without a context menu; only menus that were created
        // must have their name in the file.
        if (menu) EXPECT_EQ(names.count(menu->GetMenuName()), 1u) << tool;
    }
    // These two names are required outright, whether or not a tool number in the loop yields them.
    EXPECT_EQ(names.count("ContextMenu|SelectionActive"), 1u);
    EXPECT_EQ(names.count("ContextMenu|SelectionInactive"), 1u);
}

TEST_F(ContextMenuLayouts, DamagedFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* says;
    } const cases[] = {
        {"wrong root", "<menubar name=\"M\"/>", "root element must be <contextmenus>"},
        {"not a menu", "<contextmenus><menu title=\"T\"/></contextmenus>", "holds only <contextmenu>"},
        {"no name", "<contextmenus>\n<contextmenu/></contextmenus>", "line 2"},
        {"list without a source", "<contextmenus><contextmenu name=\"C\"><list/></contextmenu></contextmenus>",
         "needs a \"source\""},
        {"two of one name",
         "<contextmenus><contextmenu name=\"C\"/><contextmenu name=\"C\"/></contextmenus>",
         "a second context menu named \"C\""},
        {"a control", "<contextmenus><contextmenu name=\"C\"><slider/></contextmenu></contextmenus>",
         "not a menu element"},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round writes to the same file name, so the path expected in the error stays the
        // same while the content changes.
        const std::string path = folder.write("menus.xml", c.text);
        std::string error;
        EXPECT_FALSE(ReadContextMenuLayouts(path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The menu bar's menus hold lists too, but no controls.
    const std::string bar = folder.write(
        "bar.xml", "<menubar name=\"M\"><menu title=\"T\"><submenu title=\"S\"><list source=\"s\"/></submenu>"
                   "</menu></menubar>");
    std::string error;
    const auto read = ReadMenuBarLayout(bar, error);
    ASSERT_TRUE(read) << error;
    // The size is asserted before children[0] is indexed below, since operator[] on an empty
    // vector is undefined; at() throws instead.
    ASSERT_EQ(read->menus.at(0).items.at(0).children.size(), 1u);
    EXPECT_EQ(read->menus[0].items[0].children[0].kind, ControlLayout::Kind::MenuList);
    EXPECT_EQ(read->menus[0].items[0].children[0].source, "s");
    const std::string control = folder.write(
        "control.xml", "<menubar name=\"M\"><menu title=\"T\"><slider/></menu></menubar>");
    EXPECT_FALSE(ReadMenuBarLayout(control, error));
    EXPECT_NE(error.find("not a menu element"), std::string::npos) << error;
}

// The probe is attached as a plain function pointer and can't capture anything, so it counts its
// runs in a global. The test sets it to zero before use.
int gProbeRuns = 0;
void runProbe(const CMDParams&) { ++gProbeRuns; }

TEST_F(ContextMenuLayouts, AnOpenedMenuShowsItsListAndRunsWhatIsPicked) {
    MainWindow& window = start().mainWindow();
    DataBinding::ListDataSource<std::wstring> list("test-context-list", std::wstring(), false);
    list.addBack(L"a", L"First");
    list.addBack(L"b", L"Second");
    list.addBack(L"c", L"Third");
    list.setSelectedKey(L"b");
    ControlLayout entries;
    entries.kind = ControlLayout::Kind::MenuList;
    entries.source = "test-context-list";
    ControlLayout separator;
    separator.kind = ControlLayout::Kind::Separator;
    ControlLayout item;
    // Only the key is filled in; the kind keeps its default, and the entry is expected to act as a
    // command item.
    item.key = "MenuEdit|Fade";
    // Layouts are handed over directly, so this test doesn't depend on the contents of a menu
    // file.
    window.setContextMenus({{"ContextMenu|Test", {entries, separator, item}}, {"ContextMenu|Empty", {}}});
    gProbeRuns = 0;
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &runProbe, &CMDGenericUpdate));

    Tools::ContextMenuPresenter::get().OpenContextMenu("ContextMenu|Test");
    QMenu* menu = window.contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ContextMenu|Test"));
    const QList<QAction*> actions = menu->actions();
    // The single list element expands in place into its three entries: actions 0 to 2 are the
    // list, 3 is the separator and 4 is the command item.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("First"));
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked()) << "the selected entry is checked";
    EXPECT_TRUE(actions[3]->isSeparator());
    // Action 2 is "Third", whose key is "c"; the selection was "b", so the change can only come
    // from this pick.
    actions[2]->trigger();
    EXPECT_EQ(list.getSelectedKey(), L"c") << "a pick selects its entry";
    actions[4]->trigger();
    EXPECT_EQ(gProbeRuns, 1) << "an item runs its command";

    // Another menu replaces the one shown; a menu of nothing shows none.
    QPointer<QMenu> first(menu);
    // The QPointer turns null if the menu is deleted, so the check below can accept either a
    // deleted or a hidden menu without touching a dangling pointer.
    Tools::ContextMenuPresenter::get().OpenContextMenu("ContextMenu|Empty");
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(window.contextMenu() == nullptr || !window.contextMenu()->isVisible());
    // A name no layout has is reported, and nothing opens.
    Reports().clear();
    // Reports were cleared just before, so the single one expected belongs to this call.
    Tools::ContextMenuPresenter::get().OpenContextMenu("ContextMenu|Nowhere");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("ContextMenu|Nowhere"), std::string::npos);
    Tools::ContextMenuPresenter::get().OpenContextMenu("ContextMenu|Test");
    ASSERT_NE(window.contextMenu(), nullptr);
    // The menu was reopened so that there is one to drop. Here contextMenu() must be null; a menu
    // that is merely hidden, accepted above, isn't enough.
    Tools::ContextMenuPresenter::get().DropContextMenu(std::string());
    EXPECT_EQ(window.contextMenu(), nullptr);
}

} // namespace
