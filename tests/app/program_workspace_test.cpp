// The started program's workspaces: the Workspace menu lists the workspace
// folders with the current one chosen, the content folders and record
// stores live in the current workspace, choosing another one makes it
// current (or, when it cannot be opened, keeps the one in use), and a name
// file that names no workspace falls back to the default one.
#include "program_fixture.h"

#include "commands/command_table.h"
#include "content/content_folders.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "prefs/performance_prefs.h"
#include "prefs/record_store_locations.h"
#include "content/types/typed_libraries.h"
#include "resources/file_dialogs.h"
#include "workspace/custom_palettes.h"
#include "workspace/key_sets.h"
#include "workspace/menu_datasource.h"
#include "platform/file/compression.h"
#include "workspace/workspace_manager.h"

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

TEST_F(WorkspaceProgram, TheWorkspaceMenuListsTheWorkspacesAndSwitchesBetweenThem) {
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

    // A palette of the user's in this workspace.
    using Zantiq::Orvella::Workspace::CustomPalettes;
    CustomPalettes& palettes = CustomPalettes::instance();
    auto* mine = palettes.Create(Zantiq::Orvella::Workspace::PaletteRect{30, 40, 200, 64}, 7, L"Mine");
    ASSERT_NE(palettes.AddMenuCommand(mine, new Zantiq::Orvella::Commands::CCmdMenuCmd("MenuEdit|Undo")), nullptr);
    const auto choose = [&](const wchar_t* name) {
        const unsigned long index = list->getIndexOfKey(name);
        EXPECT_NE(index, Zantiq::Orvella::DataBinding::NoSelection) << w_to_utf8(name);
        return execute_command("MenuWorkspace|Default", CMDParams(5, short(index + 1), "MenuWorkspace|Default", "",
                                                                  "MenuWorkspace|Default"));
    };
    const auto current = [&] {
        return std::string(Zantiq::Orvella::Prefs::WorkspaceContent()->GetUserFolderPath().GetUTF8());
    };
    const auto contentFolder = [] {
        return w_to_utf8(Zantiq::Orvella::Content::ContentsManager::GetInstance()->GetPath(
            Zantiq::Orvella::Content::ContentDomain::Workspace));
    };

    // Choosing another workspace in the menu (its item command, with the
    // entry's number) makes it current: the old one's palettes are written to
    // its file and go, the name file and the content folders follow, and the
    // new workspace gets its default files.
    const auto brushCategories = [] {
        return dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("brush-category-list", false));
    };
    auto* categories = brushCategories();
    ASSERT_NE(categories, nullptr);
    const unsigned long categoryCount = categories->count();
    EXPECT_GT(categoryCount, 0u);
    // A key of this workspace's current key set.
    using Zantiq::Orvella::Workspace::ShortcutService;
    ShortcutService& keys = ShortcutService::instance();
    const auto key = Zantiq::Orvella::Workspace::ShortcutKeyCode(Zantiq::Orvella::Workspace::kShortcutCommand | 'g');
    const std::string unchanged = keys.ItemForShortcut(key);
    {
        Zantiq::Orvella::Workspace::KeySets sets;
        sets.list();
        keys.AssignShortcut(key, "MenuLayers|New_Layer");
        ASSERT_TRUE(keys.StoreKeySet(sets.currentId()));
    }
    reporter.lines.clear();
    EXPECT_TRUE(choose(L"Sketching"));
    EXPECT_EQ(keys.ItemForShortcut(key), unchanged) << "the new workspace has its own keys";
    // The panels stay bound to the brush selector, which shows the new
    // workspace's categories.
    EXPECT_EQ(brushCategories(), categories);
    EXPECT_EQ(categories->count(), categoryCount);
    EXPECT_EQ(reporter.lines, std::vector<std::string>{});
    EXPECT_EQ(list->getSelectedKey(), L"Sketching");
    EXPECT_EQ(orvella_test::ScratchFolder::read(workspaces() + "/Workspace.name"), "Sketching\r");
    EXPECT_EQ(current(), workspaces() + "/Sketching/");
    EXPECT_EQ(contentFolder(), workspaces() + "/Sketching/");
    const std::string brushes = w_to_utf8(Zantiq::Orvella::Content::ContentsManager::GetDefaultFileName(15));
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Sketching/" + brushes));
    EXPECT_TRUE(palettes.palettes().empty());
    EXPECT_GT(std::filesystem::file_size(workspaces() + "/Painting/CustomPalettes.pal"), 0u);
    EXPECT_NE(Zantiq::Orvella::Content::PaperLibrary::Collection().GetCurrent(), nullptr) << "papers reopened";
    // Choosing it again changes nothing.
    EXPECT_FALSE(CWorkspaceManager::GetInstance()->SelectWorkspaceByName(TKvoStringUTF8(L"Sketching"), true));

    // A workspace whose brush folder cannot be made is not opened: the user
    // is told, and the workspace in use stays, its libraries open again.
    scratch.write("data/Orvella/Content/Broken/" + brushes, "no folder");
    CWorkspaceManager::GetInstance()->BuildMenu();
    reporter.lines.clear();
    EXPECT_TRUE(choose(L"Broken"));
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("\"Broken\" could not be opened: no brush library could be opened (neither"),
              std::string::npos)
        << reporter.lines.back();
    EXPECT_TRUE(alerts.texts.empty()) << "no start-up failure is shown: " << alerts.texts.front();
    EXPECT_NE(reporter.lines.back().find("\"Sketching\" stays in use"), std::string::npos) << reporter.lines.back();
    EXPECT_EQ(list->getSelectedKey(), L"Sketching");
    EXPECT_EQ(orvella_test::ScratchFolder::read(workspaces() + "/Workspace.name"), "Sketching\r");
    EXPECT_EQ(current(), workspaces() + "/Sketching/");
    EXPECT_EQ(contentFolder(), workspaces() + "/Sketching/");
    EXPECT_NE(Zantiq::Orvella::Content::PaperLibrary::Collection().GetCurrent(), nullptr);

    // Names that are no single folder are refused before anything is touched.
    for (const char* bad : {"../Outside", "a/b", ".."}) {
        reporter.lines.clear();
        EXPECT_FALSE(CWorkspaceManager::GetInstance()->SelectWorkspaceByName(TKvoStringUTF8(utf8_to_w(bad)), true));
        EXPECT_EQ(reporter.lines.size(), 1u) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/data/Orvella/Outside"));
    EXPECT_EQ(current(), workspaces() + "/Sketching/");

    // Back in the first workspace its palette comes back from its file.
    EXPECT_TRUE(choose(L"Painting"));
    EXPECT_EQ(current(), workspaces() + "/Painting/");
    EXPECT_EQ(keys.ItemForShortcut(key), "MenuLayers|New_Layer") << "its key set is current again";
    ASSERT_EQ(palettes.palettes().size(), 1u);
    EXPECT_EQ(palettes.palettes()[0]->title, L"Mine");
    EXPECT_EQ(palettes.palettes()[0]->items.size(), 1u);
    EXPECT_EQ(list->getSelectedKey(), L"Painting");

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

    struct Panel : Zantiq::Orvella::Resources::IFileDialogPanel {
        bool run(const Zantiq::Orvella::Resources::FileDialogRequest& request,
                 Zantiq::Orvella::Resources::FileDialogAnswer& answer) override {
            saves += request.save;
            answer.location = location;
            answer.fileName = L"Travel.pws";
            return true;
        }
        std::wstring location;
        int saves = 0;
    } panel;
    panel.location = utf8_to_w(scratch.path() + "/");
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::FileDialogPanel> panelSlot(&panel);
    scratch.write("data/Orvella/Content/Default/marker.txt", "exported");
    const auto run = [](const char* key) { return execute_command(key, CMDParams(5, 0, key, "", key)); };
    EXPECT_TRUE(run("MenuWorkspace|Export_Workspace"));
    EXPECT_EQ(panel.saves, 1);
    ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() + "/Travel.pws"));
    EXPECT_TRUE(run("MenuWorkspace|Import_Workspace"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(workspaces() + "/Travel/marker.txt"), "exported");
    ASSERT_NE(workspaceList(), nullptr);
    EXPECT_NE(workspaceList()->getIndexOfKey(L"Travel"), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(workspaceList()->getSelectedKey(), L"Travel") << "the import made it current";
    EXPECT_EQ(std::string(Zantiq::Orvella::Prefs::WorkspaceContent()->GetUserFolderPath().GetUTF8()),
              workspaces() + "/Travel/");

    run("MenuWorkspace|Delete_Workspace");
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Travel"));
    EXPECT_TRUE(std::filesystem::is_directory(workspaces() + "/Default"));
}

} // namespace
} // namespace app_test
