// The Window menu's panel items in the program on screen, asked for by name
// over the socket: each shows or hides its panel as the menu does, and the
// command table's check mark follows the panel.
#include "window_fixture.h"

#include "commands/command_table.h"

#include <QDockWidget>

namespace panel_items_window_test {
namespace {

using window_test::WindowTest;

class PanelItemsWindow : public WindowTest {};

TEST_F(PanelItemsWindow, RequestsByNameToggleThePanelAndItsCheck) {
    NewDocumentInView(200, 100);
    for (const char* key : {"Panel|Layers", "Panel|Color", "Panel|Navigator", "MenuWindow|Toolbox"}) {
        SCOPED_TRACE(key);
        window().refreshCommandStates();
        QAction* item = window().action(key);
        ASSERT_NE(item, nullptr);
        const bool was = item->isChecked();
        EXPECT_TRUE(is_command_enabled(key, ""));
        EXPECT_EQ(is_command_checked(key, ""), was);

        EXPECT_EQ(shell->handle({"command", key}), "");
        screen_check::Settle();
        window().refreshCommandStates();
        EXPECT_EQ(item->isChecked(), !was) << "the panel followed the request";
        EXPECT_EQ(is_command_checked(key, ""), !was);

        EXPECT_EQ(shell->handle({"command", key}), "");
        screen_check::Settle();
        window().refreshCommandStates();
        EXPECT_EQ(item->isChecked(), was);
        EXPECT_EQ(is_command_checked(key, ""), was);
    }
    // A panel the window does not have stays a disabled item, refused by name.
    EXPECT_FALSE(is_command_enabled("Panel|Liquid Ink", ""));
    EXPECT_NE(shell->handle({"command", "Panel|Liquid Ink"}), "");
}

} // namespace
} // namespace panel_items_window_test
