// The content panels' library commands in the started program, their dialogs
// and questions answered as a user would: hiding and showing all papers, a
// new library seeded with the selected paper, deleting after the question,
// exporting and importing a library, removing it (and the remove item's
// state), a package of another type refused with an alert, a portfolio
// import's start-up preference, and the look panel's display modes.
#include "app/library_commands.h"
#include "app/shell.h"
#include "commands/command_table.h"
#include "content/content_services.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "prefs/user_prefs.h"
#include "program_fixture.h"
#include "resources/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace program_library_commands_test {

namespace Content = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Resources = Zantiq::Orvella::Resources;
namespace App = Zantiq::Orvella::App;
namespace fs = std::filesystem;
using Content::PaperLibrary;

// The library dialogs as a user answers them: the new-library name typed,
// the chooser's library picked, every question answered with `answer`.
class UserDialogs final : public Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(w_to_utf8(layout));
        DB::DataSourceRegistry* registry = DB::DataSourceRegistry::instance();
        if (layout == L"Libraries/New Library") {
            auto* name = dynamic_cast<DB::DataSource<std::wstring>*>(registry->find("create-new-library", false));
            if (!name || typed.empty()) return 0;
            proposed = name->getValue();
            name->setValue(typed, nullptr);
            return 1;
        }
        auto* list = dynamic_cast<DB::ListDataSource<std::wstring>*>(registry->find("export-library-library-list", false));
        if (!list || choose.empty() || !list->setSelectedKey(choose)) return 0;
        return 1;
    }
    int ask(const std::string& box, int) override {
        asked.push_back(box);
        return answer;
    }
    std::vector<std::string> asked;
    std::wstring typed, proposed, choose;
    int answer = 1;
};

// Answers the file dialogs with the test's folder and file name.
class FilePanel final : public Resources::IFileDialogPanel {
public:
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        if (folder.empty()) return false;
        answer.location = folder;
        answer.fileName = fileName.empty() ? request.fileName : fileName;
        return true;
    }
    std::wstring folder, fileName;
};

class ProgramLibraryCommands : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Registered<Content::ILibraryDialogs>::set(&dialogs);
        Resources::FileDialogPanel::set(&panel);
    }
    void TearDown() override {
        Resources::FileDialogPanel::set(nullptr);
        Registered<Content::ILibraryDialogs>::set(before);
        DocumentProgramTest::TearDown();
    }
    std::string Command(const std::string& name) { return shell->handle({"command", name}); }
    UserDialogs dialogs;
    FilePanel panel;
    Content::ILibraryDialogs* before = nullptr;
};

TEST_F(ProgramLibraryCommands, PaperLibrariesAreMadeShownHiddenExchangedAndRemovedFromThePanelMenu) {
    // Every item name of the family found its row in the command table.
    for (const std::string& line : reporter.lines) EXPECT_EQ(line.find("no menu item"), std::string::npos) << line;
    EXPECT_TRUE(command_available("MenuNozzlesPal|NewNozzleLibrary"));
    EXPECT_TRUE(command_available("MenuColorSetPal|RestoreCurrent"));
    PaperLibrary* shipped = PaperLibrary::Current();
    ASSERT_NE(shipped, nullptr);
    Content::LibraryCollection& papers = PaperLibrary::Collection();
    EXPECT_FALSE(is_command_enabled("MenuPapersPal|Remove_Paper_Library", ""));

    // Hide the selected paper, then show all again.
    Content::LibraryItem* first = shipped->GetSelected(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Command("MenuPapersPal|HideItem"), "");
    EXPECT_FALSE(first->IsVisible());
    EXPECT_NE(shipped->GetSelected(true), first) << "the selection moves to a visible neighbour";
    EXPECT_EQ(Command("MenuPapersPal|ShowAll"), "");
    EXPECT_TRUE(first->IsVisible());

    // A new library under a typed name that is no folder name: the key is
    // made folder-safe, the name kept, and it holds a copy of the selected paper.
    shipped->Select(first, false);
    dialogs.typed = L"Mine: rough";
    EXPECT_EQ(Command("MenuPapersPal|NewLibrary"), "");
    EXPECT_EQ(dialogs.proposed.substr(0, 6), L"Papers");
    Content::Library* mine = papers.GetLibraryByKey(L"Mine_ rough");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetLibraryName(), L"Mine: rough");
    ASSERT_EQ(mine->ItemCount(), 1u);
    EXPECT_EQ(mine->GetItem(std::size_t(0))->GetKey(), first->GetKey());
    EXPECT_EQ(PaperLibrary::Current(), shipped) << "the current library stays";
    EXPECT_TRUE(is_command_enabled("MenuPapersPal|Remove_Paper_Library", ""));
    // The same name again is refused with the message, and nothing is made.
    const std::size_t libraries = papers.GetAllKeys().size();
    EXPECT_EQ(Command("MenuPapersPal|NewLibrary"), "");
    EXPECT_EQ(dialogs.asked.back(), "LibraryNameIsUsed");
    EXPECT_EQ(papers.GetAllKeys().size(), libraries);

    // Export the new library, then import the package under a fresh key.
    const std::string exchange = scratch.folder("exchange") + "/";
    panel.folder = utf8_to_w(exchange);
    panel.fileName = L"Mine.lbpr";
    dialogs.choose = L"Mine_ rough";
    EXPECT_EQ(Command("MenuPapersPal|Export_Paper_Library"), "");
    ASSERT_TRUE(fs::is_regular_file(exchange + "Mine.lbpr"));
    EXPECT_EQ(Command("MenuPapersPal|Import_Paper_Library"), "");
    Content::Library* imported = papers.GetLibraryByKey(L"Mine");
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(PaperLibrary::Current(), imported);
    ASSERT_EQ(imported->ItemCount(), 1u);
    EXPECT_EQ(imported->GetItem(std::size_t(0))->GetKey(), first->GetKey());

    // Delete asks first: declined, the paper stays; confirmed, it goes; the
    // last visible paper of a library stays, and that is told.
    ASSERT_NE(imported->AddNewItem(L"second", L"Default.paper"), nullptr);
    imported->UpdateList();
    ASSERT_NE(imported->SelectByKey(L"second"), nullptr);
    ASSERT_EQ(imported->GetSelected(true)->GetKey(), L"second");
    dialogs.answer = 2;
    EXPECT_EQ(Command("MenuPapersPal|DeleteItem"), "");
    EXPECT_EQ(dialogs.asked.back(), "ConfirmLibraryItemDelete");
    EXPECT_EQ(imported->ItemCount(), 2u);
    dialogs.answer = 1;
    EXPECT_EQ(Command("MenuPapersPal|DeleteItem"), "");
    ASSERT_EQ(imported->ItemCount(), 1u);
    EXPECT_EQ(imported->GetItem(std::size_t(0))->GetKey(), first->GetKey());
    reporter.lines.clear();
    EXPECT_EQ(Command("MenuPapersPal|DeleteItem"), "");
    EXPECT_EQ(imported->ItemCount(), 1u);
    EXPECT_EQ(reporter.lines.size(), 1u);

    // Remove both user libraries; then nothing is left to remove.
    for (const wchar_t* key : {L"Mine", L"Mine_ rough"}) {
        dialogs.choose = key;
        EXPECT_EQ(Command("MenuPapersPal|Remove_Paper_Library"), "");
        EXPECT_EQ(papers.GetLibraryByKey(key), nullptr);
    }
    EXPECT_FALSE(fs::exists(utf8_to_w(w_to_utf8(PaperLibrary().GetDefaultWritePath()) + "Mine")));
    EXPECT_FALSE(is_command_enabled("MenuPapersPal|Remove_Paper_Library", ""));

    // A paper package offered to the image portfolios is refused with an
    // alert and leaves the start-up preference alone.
    panel.fileName = L"Mine.lbpr";
    const TKvoStringUTF8 preference = UserPreferences::image_port_file.get();
    const std::size_t portfolios = Content::PortfolioImageLibrary::Collection().GetAllKeys().size();
    alerts.texts.clear();
    EXPECT_EQ(Command("MenuImagePortfolio|Import"), "");
    EXPECT_EQ(Content::PortfolioImageLibrary::Collection().GetAllKeys().size(), portfolios);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(".portfolioimage"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(std::string(UserPreferences::image_port_file.get().GetUTF8()), std::string(preference.GetUTF8()));
}

TEST_F(ProgramLibraryCommands, PortfolioImportsSetTheirOwnStartUpPreferenceAndLooksTheirOwnDisplayMode) {
    // A selection portfolio made in the workspace, exported and imported again.
    const std::wstring folder = Content::PortfolioSelectionLibrary().GetDefaultWritePath();
    Content::PortfolioSelectionLibrary* made =
        Content::PortfolioSelectionLibrary::Open(folder, L"Shapes", true, true);
    ASSERT_NE(made, nullptr);
    made->AddNewItem(L"circle", L"Default.portfolioselection");
    made->Commit();
    const std::string exchange = scratch.folder("exchange") + "/";
    panel.folder = utf8_to_w(exchange);
    panel.fileName = L"Shapes.lbsp";
    dialogs.choose = L"Shapes";
    EXPECT_EQ(Command("MenuSelectionsPal|ExportLib"), "");
    ASSERT_TRUE(fs::is_regular_file(exchange + "Shapes.lbsp"));
    const std::string images(UserPreferences::image_port_file.get().GetUTF8());
    EXPECT_EQ(Command("MenuSelectionsPal|ImportLib"), "");
    ASSERT_NE(Content::PortfolioSelectionLibrary::Collection().GetLibraryByKey(L"Shapes-1"), nullptr);
    EXPECT_EQ(std::string(UserPreferences::sel_port_file.get().GetUTF8()), "Shapes-1");
    EXPECT_EQ(std::string(UserPreferences::image_port_file.get().GetUTF8()), images);

    // Each display-mode item sets its own type's mode only.
    const auto papersMode = PaperLibrary::Collection().getDisplayMode();
    EXPECT_EQ(Command("MenuLookPal|List"), "");
    EXPECT_EQ(Content::LookLibrary::Collection().getDisplayMode(), 4);
    EXPECT_EQ(PaperLibrary::Collection().getDisplayMode(), papersMode);
    EXPECT_EQ(Command("MenuSelectionsPal|Small"), "");
    EXPECT_EQ(Content::PortfolioSelectionLibrary::Collection().getDisplayMode(), 1);
    EXPECT_EQ(Content::LookLibrary::Collection().getDisplayMode(), 4);
}

// The folder-safe key and the proposed name of the new-library command.
TEST(NewLibraryNames, KeysAreFolderSafeAndProposalsSkipTakenNames) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* key;
    };
    const Case cases[] = {
        {L"Oils", L"Oils"},          {L"a/b:c", L"a_b_c"},  {L"   ", L"autogenerated"},
        {L"  Dots. . .", L"Dots"},   {L"x\r\ny", L"x__y"},  {L"Q?*\"<>|\\", L"Q_______"},
        {L"Trail  ", L"Trail"},      {L"", L"autogenerated"},
    };
    for (const Case& c : cases) EXPECT_EQ(App::FolderCompliantKey(c.typed), c.key) << w_to_utf8(c.typed);

    Content::LibraryCollection collection("new-library-names-test", DB::LibraryDisplayMode::kMedium);
    PaperLibrary* one = new PaperLibrary();
    PaperLibrary* two = new PaperLibrary();
    collection.Add(L"Papers 1", one, false);
    collection.Add(L"Papers 2", two, false);
    EXPECT_EQ(App::ProposedLibraryName(collection, L"Papers {1}"), L"Papers 3");
    EXPECT_EQ(App::ProposedLibraryName(collection, L"papers {1}"), L"papers 1") << "keys differ by case";
    // A template without a counter ends its search at once.
    EXPECT_EQ(App::ProposedLibraryName(collection, L"Papers 1"), L"Papers 1");
    collection.ClearCollection();
}

} // namespace program_library_commands_test
