// The menu bar built from its file and the items the declared effects add:
// the Effects menu is item for item the one the file held before the
// effects added their own, and every item of the built bar has its command
// row and its text.
#include "commands/command_table.h"
#include "commands/ui_item_strings.h"
#include "effects/effect_declaration.h"
#include "support/test_support.h"
#include "ui/layout_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
using UI::ControlLayout;

// One line per item, in order, with everything the menu shows of it and the
// submenus it sits in.
void Lines(const std::vector<ControlLayout>& items, const std::string& path, std::vector<std::string>& out) {
    for (const ControlLayout& c : items) {
        out.push_back(path + " " + std::to_string(int(c.kind)) + " " + c.key + " [" + c.shortcut + "] " + c.alias +
                      " " + c.palette + " " + c.fill + " " + c.source + " " + std::to_string(c.category) + " " +
                      std::to_string(c.table));
        if (c.kind == ControlLayout::Kind::Submenu) Lines(c.children, path + "/" + c.key, out);
    }
}

UI::MenuBarLayout Read(const std::string& path) {
    std::string error;
    const std::optional<UI::MenuBarLayout> bar = UI::ReadMenuBarLayout(path, error);
    EXPECT_TRUE(bar) << error;
    return bar.value_or(UI::MenuBarLayout{});
}

const UI::MenuLayout* MenuOf(const UI::MenuBarLayout& bar, const std::string& title) {
    for (const UI::MenuLayout& m : bar.menus)
        if (m.titleKey == title) return &m;
    return nullptr;
}

std::string ShippedBar() { return orvella_test::resource_path("en.lproj/Framework/Layouts/MainOrvellaMenuBar.xml"); }

class DeclaredEffectMenus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Effects::declared_effects().empty()); }
};

TEST_F(DeclaredEffectMenus, TheEffectsMenuIsItemForItemTheOneTheFileHeld) {
    const UI::MenuBarLayout built = Read(ShippedBar());
    const UI::MenuBarLayout before = Read(orvella_test::test_data_path("ui/effects_menu_before.xml"));
    const UI::MenuLayout* now = MenuOf(built, "Menu|Effects");
    const UI::MenuLayout* was = MenuOf(before, "Menu|Effects");
    ASSERT_NE(now, nullptr);
    ASSERT_NE(was, nullptr);
    EXPECT_EQ(now->id, was->id);
    std::vector<std::string> nowLines, wasLines;
    Lines(now->items, "", nowLines);
    Lines(was->items, "", wasLines);
    EXPECT_EQ(nowLines, wasLines);
    // The menus stay in their order around it.
    std::vector<std::string> titles;
    for (const UI::MenuLayout& m : built.menus) titles.push_back(m.titleKey);
    EXPECT_EQ(titles, (std::vector<std::string>{"Menu|File", "Menu|Edit", "Menu|Canvas", "Menu|Layers", "Menu|Brush",
                                                "Menu|Select", "Menu|Shapes", "Menu|Channels", "Menu|Effects",
                                                "Menu|Movie", "Menu|Window", "Menu|Help"}));
}

// The items of the submenu or menu of that title in `items`, however deep;
// null where none has it.
const std::vector<ControlLayout>* ItemsOf(const std::vector<ControlLayout>& items, const std::string& title) {
    for (const ControlLayout& c : items) {
        if (c.kind != ControlLayout::Kind::Submenu) continue;
        if (c.key == title) return &c.children;
        if (const std::vector<ControlLayout>* found = ItemsOf(c.children, title)) return found;
    }
    return nullptr;
}

// Every added item is placed by the item it follows alone, whatever order
// the items were added in (the declared effects are listed by name): no two
// added items of a submenu follow the same item or both come first, and in
// the built bar each stands right after the item it names, or first.
TEST_F(DeclaredEffectMenus, EachAddedItemStandsRightAfterTheItemItNamesAndNoOtherFollowsThatItem) {
    const UI::MenuBarLayout built = Read(ShippedBar());
    std::map<std::pair<std::string, std::string>, std::string> followed;
    int placed = 0;
    for (const Commands::AddedMenuItem& added : Commands::added_menu_items()) {
        SCOPED_TRACE(added.key);
        const auto [at, fresh] = followed.emplace(std::make_pair(added.submenu, added.after), added.key);
        EXPECT_TRUE(fresh) << "follows " << added.after << " as " << at->second << " does";
        const std::vector<ControlLayout>* items = nullptr;
        for (const UI::MenuLayout& m : built.menus)
            items = items != nullptr ? items : m.titleKey == added.submenu ? &m.items : ItemsOf(m.items, added.submenu);
        ASSERT_NE(items, nullptr) << added.submenu;
        auto keyed = [items](const std::string& key) {
            return std::find_if(items->begin(), items->end(), [&key](const ControlLayout& c) {
                return c.kind != ControlLayout::Kind::Separator && c.key == key;
            });
        };
        const auto item = keyed(added.key);
        ASSERT_NE(item, items->end());
        if (added.after.empty()) {
            EXPECT_EQ(item, items->begin());
        } else {
            const auto neighbour = keyed(added.after);
            ASSERT_NE(neighbour, items->end()) << added.after;
            EXPECT_EQ(item, neighbour + 1) << added.after;
        }
        ++placed;
    }
    EXPECT_GE(placed, 40);
}

// Each item the declarations add is in the built menu under its declared
// label, with its declared command number.
TEST_F(DeclaredEffectMenus, AnAddedItemHasItsDeclaredRowAndLabel) {
    int added = 0;
    for (const Effects::DeclaredEffect* d : Effects::declared_effects()) {
        if (!d->addsMenuItem()) continue;
        SCOPED_TRACE(d->menu.command);
        ++added;
        EXPECT_EQ(get_command_id(d->menu.command), d->menu.row.number);
        std::wstring text;
        ASSERT_TRUE(GetUIItemString(d->menu.command, text));
        EXPECT_EQ(text, std::wstring(d->menu.label, d->menu.label + std::string(d->menu.label).size()));
    }
    EXPECT_GT(added, 0);
}

// Every item of the built bar, added or written, has its command row and
// its text.
TEST_F(DeclaredEffectMenus, EveryItemOfTheBuiltBarHasItsRowAndText) {
    const UI::MenuBarLayout built = Read(ShippedBar());
    std::vector<const ControlLayout*> items;
    std::vector<const std::vector<ControlLayout>*> open;
    for (const UI::MenuLayout& m : built.menus) open.push_back(&m.items);
    while (!open.empty()) {
        const std::vector<ControlLayout>* list = open.back();
        open.pop_back();
        for (const ControlLayout& c : *list) {
            if (c.kind == ControlLayout::Kind::Submenu) open.push_back(&c.children);
            if (c.kind == ControlLayout::Kind::Item) items.push_back(&c);
        }
    }
    ASSERT_GT(items.size(), 100u);
    for (const ControlLayout* c : items) {
        SCOPED_TRACE(c->key);
        EXPECT_TRUE(hasEntry(c->key, true));
        EXPECT_TRUE(UIItemResourceMap::instance().stringExists(c->key, '|'));
    }
}

} // namespace
