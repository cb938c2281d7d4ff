// The Window menu's panel items in the program on screen, asked for by name
// over the socket: each shows or hides its panel as the menu does, and the
// command table's check mark follows the panel; the Navigator and Layers
// items do more, the single-window palette items nothing.
#include "window_fixture.h"

#include "commands/command_table.h"
#include "palettes/thumbnails.h"
#include "ui/layers_panel.h"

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
    EXPECT_FALSE(is_command_enabled("Panel|Restoration", ""));
    EXPECT_NE(shell->handle({"command", "Panel|Restoration"}), "");
}

// Shown or hidden, the navigator asks for its picture anew; the Layers panel
// lists the layers of the document in front each time, none without one;
// the single-window palette items change no panel; a list menu's pick run
// by name picks nothing.
TEST_F(PanelItemsWindow, NavigatorAndLayersItemsDoMoreThanToggle) {
    for (int time = 0; time < 2; ++time) {
        (void)CThumbnails::UpdateThumbnailUINow();
        ASSERT_EQ(shell->handle({"command", "Panel|Navigator"}), "");
        EXPECT_TRUE(CThumbnails::ForceRedraw()) << time;
        screen_check::Settle();
    }
    Zantiq::Orvella::App::CloseHeadlessDocument(document);
    document = nullptr;
    for (int time = 0; time < 2; ++time) {
        // A stale entry the rebuild must take away.
        new QTreeWidgetItem(panel, QStringList{QStringLiteral("stale")});
        ASSERT_EQ(shell->handle({"command", "Panel|Layers"}), "");
        EXPECT_EQ(panel->topLevelItemCount(), 0) << time;
    }
    const auto shownPanels = [&] {
        std::vector<std::string> shown;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>())
            if (!dock->isHidden()) shown.push_back(dock->objectName().toStdString());
        return shown;
    };
    const std::vector<std::string> before = shownPanels();
    for (const char* key : {"MenuWindow|ShowHide_Toolbox", "MenuWindow|ShowHide_Property_Bar",
                            "MenuWindow|ShowHide_Brush_Selector", "MenuFile|OpenRecent", "MenuMixerPal|MixerPads_Click"}) {
        EXPECT_TRUE(command_available(key)) << key;
        EXPECT_EQ(shell->handle({"command", key}), "") << key;
    }
    EXPECT_EQ(shownPanels(), before);
}

} // namespace
} // namespace panel_items_window_test
