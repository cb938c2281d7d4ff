// Every item of the window's menu bar, walked offscreen: its enabled state,
// check state and text agree with the command table in each program state,
// and no enabled item leads to a command the program does not have.
#include "commands/brush_keys.h"
#include "commands/menu_operations.h"
#include "commands/menu_refresh.h"
#include "commands/menu_state.h"
#include "commands/ui_item_strings.h"
#include "ui_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <set>

namespace {

using namespace Zantiq::Orvella;
using orvella_test::UiTest;

struct WalkedItem {
    QAction* action;
    std::string key;
};

void collect(QMenu* menu, std::vector<WalkedItem>& items) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            collect(sub, items);
            continue;
        }
        items.push_back({action, action->objectName().toStdString()});
    }
}

class EveryOperation : public Commands::IMenuOperations {
public:
    bool Has(Commands::MenuOp) override { return true; }
};

class SomeBrush : public Commands::IBrushKeyHost {
public:
    bool Available() override { return true; }
};

class MenuWalk : public UiTest {
protected:
    // Checks every item of the menu bar against the table; returns how many
    // items were enabled.
    int walk(UI::QtUserExperience& ux, const char* state) {
        if (paletteItems.empty()) {
            std::string error;
            const auto bar = UI::ReadMenuBarLayout(shippedLayouts() + "/MainOrvellaMenuBar.xml", error);
            EXPECT_TRUE(bar) << error;
            for (const UI::MenuLayout& menu : bar->menus)
                for (const UI::ControlLayout& c : menu.items)
                    if (!c.palette.empty()) paletteItems.insert(c.key);
        }
        UI::MainWindow& window = ux.mainWindow();
        window.refreshCommandStates();
        std::vector<WalkedItem> items;
        for (QAction* title : window.menuBar()->actions())
            if (title->menu()) collect(title->menu(), items);
        EXPECT_GT(items.size(), 100u);
        int enabled = 0;
        for (const WalkedItem& item : items) {
            SCOPED_TRACE(std::string(state) + ": " + item.key);
            if (item.key.empty()) continue; // the workspace layouts, listed by name
            EXPECT_TRUE(hasEntry(item.key, true));
            // Items that show and hide a panel follow the panel.
            if (paletteItems.count(item.key)) continue;
            EXPECT_EQ(item.action->isEnabled(), is_command_enabled(item.key, ""));
            EXPECT_EQ(item.action->isChecked(), is_command_checked(item.key, ""));
            const std::wstring caption = get_command_caption(item.key, "");
            std::wstring text;
            GetUIItemString(item.key, text);
            EXPECT_EQ(item.action->text().toStdWString(), caption.empty() ? text : caption);
            EXPECT_NE(item.action->text().toStdString().front(), '?') << "no string for the item";
            if (item.action->isEnabled()) {
                ++enabled;
                EXPECT_TRUE(command_available(item.key)) << "an enabled item whose command is absent";
            }
        }
        return enabled;
    }
    std::set<std::string> paletteItems;
};

TEST_F(MenuWalk, EveryItemFollowsTheCommandTable) {
    UI::QtUserExperience& ux = start();
    // Headless of every area above the commands: what is enabled can run.
    const int plain = walk(ux, "no document");

    // With every operation and the brush settings present, more items open.
    EveryOperation operations;
    SomeBrush brush;
    orvella_test::ScopedSlot<Commands::MenuOperations> opsSlot(&operations);
    orvella_test::ScopedSlot<Commands::BrushKeyHost> brushSlot(&brush);
    const int withOperations = walk(ux, "every operation");
    EXPECT_GT(withOperations, plain);
    EXPECT_TRUE(ux.mainWindow().action("MenuOther|Increase_Brush_Size")->isEnabled());
    EXPECT_FALSE(ux.mainWindow().action("MenuLayers|Drop")->isEnabled()); // no document

    // The modal state disables the menu bar and every item; leaving it
    // refreshes the menus.
    modal_menu_state(true);
    EXPECT_FALSE(ux.mainWindow().menuBar()->isEnabled());
    EXPECT_EQ(walk(ux, "modal"), 0);
    modal_menu_state(false);
    EXPECT_TRUE(ux.mainWindow().menuBar()->isEnabled());
    EXPECT_TRUE(ux.mainWindow().action("MenuOther|Increase_Brush_Size")->isEnabled());
}

} // namespace
