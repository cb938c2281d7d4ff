// The Window menu's Workspace submenu in the started window: it lists the
// workspace folders with the current one checked, shows a workspace made
// meanwhile when it opens, and a choice leaves the workspace in use current.
#include "workspace/workspace_manager.h"

#include <QMenu>

#include "window_fixture.h"

namespace {

using namespace Zantiq::Orvella;

class WorkspaceWindow : public window_test::WindowTest {
protected:
    // The entries the submenu shows when it opens, with their check marks.
    std::vector<std::pair<QString, bool>> Entries(QMenu& menu) {
        emit menu.aboutToShow();
        std::vector<std::pair<QString, bool>> shown;
        for (QAction* action : menu.actions())
            if (action->isVisible() && !action->isSeparator()) shown.emplace_back(action->text(), action->isChecked());
        return shown;
    }
};

TEST_F(WorkspaceWindow, TheWorkspaceMenuListsTheWorkspacesAndKeepsTheCurrentOne) {
    QMenu* menu = window().menu("MenuWorkspace|Workspace");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Workspace"));
    using Shown = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(Entries(*menu), (Shown{{QStringLiteral("Default"), true}}));

    TKvoStringUTF8 name;
    name.FromUTF8("Extra");
    ASSERT_TRUE(CWorkspaceManager::GetInstance()->CreateNewWorkspace(name, TKvoStringUTF8()));
    Shown shown = Entries(*menu);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Shown{{QStringLiteral("Default"), true}, {QStringLiteral("Extra"), false}}));

    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Extra")) action->trigger();
    shown = Entries(*menu);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Shown{{QStringLiteral("Default"), true}, {QStringLiteral("Extra"), false}}));
    EXPECT_EQ(std::string(CWorkspaceManager::GetInstance()->GetCurrentWSFolderName().GetUTF8()), "Default");
}

} // namespace
