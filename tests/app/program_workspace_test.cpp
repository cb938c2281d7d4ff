// The started program's workspaces: the Workspace menu lists the workspace
// folders with the current one chosen, the content folders and record
// stores live in the current workspace, "Workspace.name" is kept, and a name
// file that names no workspace falls back to the default one.
#include "program_fixture.h"

#include "commands/command_table.h"
#include "content/content_folders.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "prefs/performance_prefs.h"
#include "prefs/record_store_locations.h"
#include "resources/file_dialogs.h"
#include "workspace/menu_datasource.h"
#include "workspace/workspace_archive.h"

#include <algorithm>
#include <filesystem>

namespace app_test {
namespace {

class WorkspaceProgram : public ShellProgramTest {
protected:
    std::string workspaces() const { return scratch.path() + "/data/Orvella/Content"; }
    static Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>* workspaceList() {
        return dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("Workspace-Menu-List-Datasource",
                                                                               false));
    }
};

TEST_F(WorkspaceProgram, TheWorkspaceMenuListsTheWorkspacesAndTheCurrentOneIsKept) {
    scratch.write("data/Orvella/Content/Workspace.name", "Painting\r");
    scratch.folder("data/Orvella/Content/Painting");
    scratch.folder("data/Orvella/Content/Sketching");
    ASSERT_TRUE(shell->launch({}));

    auto* list = workspaceList();
    ASSERT_NE(list, nullptr);
    std::vector<std::wstring> names;
    for (unsigned long i = 0; i < list->count(); ++i) names.push_back(list->getValueAtIndex(i));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Painting", L"Sketching"}));
    EXPECT_EQ(list->getSelectedKey(), L"Painting");
    EXPECT_TRUE(MenuHandleDatasource::isBound("Workspace-Menu-List-Datasource"));
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + " Config"));
    EXPECT_EQ(w_to_utf8(WorkspaceConfigFolder::get().config_folder()), workspaces() + " Config");

    // The current workspace holds the record stores and the content.
    EXPECT_EQ(std::string(Zantiq::Orvella::Prefs::WorkspaceContent()->GetUserFolderPath().GetUTF8()),
              workspaces() + "/Painting/");
    const std::wstring content =
        Zantiq::Orvella::Content::ContentsManager::GetInstance()->GetPath(Zantiq::Orvella::Content::ContentDomain::Workspace);
    EXPECT_EQ(w_to_utf8(content).substr(w_to_utf8(content).size() - 10), "/Painting/");

    // Choosing another workspace in the menu (its item command, with the
    // entry's number) leaves the current one in use and chosen, and says so.
    const unsigned long other = list->getIndexOfKey(L"Sketching");
    ASSERT_NE(other, Zantiq::Orvella::DataBinding::NoSelection);
    reporter.lines.clear();
    EXPECT_TRUE(execute_command("MenuWorkspace|Default",
                                CMDParams(5, short(other + 1), "MenuWorkspace|Default", "", "MenuWorkspace|Default")));
    EXPECT_EQ(list->getSelectedKey(), L"Painting");
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(reporter.lines[0],
              "Switching to the workspace \"Sketching\" is not available yet; \"Painting\" stays in use.");

    // The tooltips switch is the manager's source, set from the preferences.
    EXPECT_NE(dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<bool>*>(
                  Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("graphical-tooltips-enabled",
                                                                                     false)),
              nullptr);
    shell.reset();
    EXPECT_EQ(orvella_test::ScratchFolder::read(workspaces() + "/Workspace.name"), "Painting\r");
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Sketching"));
}

TEST_F(WorkspaceProgram, ANameFileNamingNoWorkspaceFolderGivesTheDefaultOne) {
    // An empty name would make the workspaces folder itself the workspace.
    scratch.write("data/Orvella/Content/Workspace.name", "\r");
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(std::string(Zantiq::Orvella::Prefs::WorkspaceContent()->GetUserFolderPath().GetUTF8()),
              workspaces() + "/Default/");
    auto* list = workspaceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getSelectedKey(), L"Default");
}

// Window > Workspace > Export and Import run as commands of the started
// program through the file dialogs; a workspace archive handed to the program
// as a file is only imported when the user says so (nobody answers here, so
// it is not), and Delete with nobody to confirm deletes nothing.
TEST_F(WorkspaceProgram, ExportAndImportRunAsCommandsAndAnArchiveFromOutsideIsAskedAbout) {
    scratch.write("Outside/Brushes/mine.txt", "brush");
    TKvoStringUTF8 source, outside;
    source.FromUTF8((scratch.path() + "/Outside").c_str());
    outside.FromUTF8((scratch.path() + "/Outside.pws").c_str());
    ASSERT_EQ(Compression::Compress(source, outside, nullptr), 0);
    ASSERT_TRUE(shell->launch({{"open", scratch.path() + "/Outside.pws"}}));
    EXPECT_FALSE(std::filesystem::exists(workspaces() + "/Outside"));
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("Outside.pws"), std::string::npos) << reporter.lines.back();

    struct Panel : Zantiq::Orvella::Framework::IFileDialogPanel {
        bool run(const Zantiq::Orvella::Framework::FileDialogRequest& request,
                 Zantiq::Orvella::Framework::FileDialogAnswer& answer) override {
            saves += request.save;
            answer.location = location;
            answer.fileName = L"Travel.pws";
            return true;
        }
        std::wstring location;
        int saves = 0;
    } panel;
    panel.location = utf8_to_w(scratch.path() + "/");
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::FileDialogPanel> panelSlot(&panel);
    scratch.write("data/Orvella/Content/Default/marker.txt", "exported");
    const auto run = [](const char* key) { return execute_command(key, CMDParams(5, 0, key, "", key)); };
    EXPECT_TRUE(run("MenuWorkspace|Export_Workspace"));
    EXPECT_EQ(panel.saves, 1);
    ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() + "/Travel.pws"));
    EXPECT_TRUE(run("MenuWorkspace|Import_Workspace"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(workspaces() + "/Travel/marker.txt"), "exported");
    ASSERT_NE(workspaceList(), nullptr);
    EXPECT_NE(workspaceList()->getIndexOfKey(L"Travel"), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(workspaceList()->getSelectedKey(), L"Default");

    run("MenuWorkspace|Delete_Workspace");
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Travel"));
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Default"));
}

} // namespace
} // namespace app_test
