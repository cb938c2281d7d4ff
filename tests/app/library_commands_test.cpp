// The edge cases of the content panels' library commands, run through the
// command table's handlers on nozzle and colour-set libraries in scratch
// content folders: hiding the default item, show all reaching libraries that
// are not current, the delete question asked before anything is looked up,
// the remove item's state, restoring the current colour set without one, and
// the new-library command refusing a taken key or an empty current library.
#include "app/library_commands.h"
#include "app_fixture.h"
#include "commands/command_table.h"
#include "content/content_folders.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace library_commands_test {
namespace {

namespace Content = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using Content::NozzleLibrary;
using Content::NozzleLibraryTraits;

// Answers every question with `answer` and the new-library dialog with
// `typed` (cancelled when empty); records what was asked.
class Answers final : public Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(w_to_utf8(layout));
        auto* name = dynamic_cast<DB::DataSource<std::wstring>*>(
            DB::DataSourceRegistry::instance()->find("create-new-library", false));
        if (!name || typed.empty()) return 0;
        name->setValue(typed, nullptr);
        return 1;
    }
    int ask(const std::string& box, int buttons) override {
        asked.push_back(box + "/" + std::to_string(buttons));
        return answer;
    }
    std::vector<std::string> asked;
    std::wstring typed;
    int answer = 1;
};

class LibraryCommands : public ::testing::Test {
protected:
    void SetUp() override {
        Zantiq::Orvella::App::AttachContentLibraryCommands();
        before = Registered<Content::ILibraryDialogs>::set(&answers);
    }
    void TearDown() override {
        NozzleLibrary::Finalize();
        Content::ColorSetLibrary::Finalize();
        Registered<Content::ILibraryDialogs>::set(before);
    }
    // A workspace nozzle library with the items, committed.
    NozzleLibrary* Library(const wchar_t* key, std::initializer_list<const wchar_t*> items) {
        NozzleLibrary* library =
            NozzleLibrary::Open(NozzleLibrary().GetDefaultWritePath(), key, true, true);
        for (const wchar_t* item : items) library->AddNewItem(item, L"Default.nozzle");
        library->Commit();
        library->UpdateList();
        return library;
    }
    static void Run(const char* name) {
        CMDHandler handler = get_handler(name);
        ASSERT_NE(handler, nullptr) << name;
        handler(CMDParams());
    }
    orvella_test::ScratchFolder scratch{"orvella-library-commands-"};
    app_test::ScopedContentFolders folders{scratch.folder("app"), scratch.folder("app/Resources"),
                                           scratch.folder("data")};
    Answers answers;
    Content::ILibraryDialogs* before = nullptr;
};

TEST_F(LibraryCommands, HideAndShowAllReachTheDefaultItemAndEveryLibrary) {
    NozzleLibrary* current = Library(L"Sprays", {L"one", L"two", L"three"});
    NozzleLibrary* other = Library(L"Washes", {L"wet", L"dry"});
    ASSERT_TRUE(current->MakeCurrentWithoutSelect());
    ASSERT_EQ(NozzleLibrary::Current(), current);
    // Nothing selected: the default item is hidden and the selection moves on.
    current->Select(nullptr, false);
    Run("MenuNozzlesPal|HideItem");
    EXPECT_FALSE(current->GetItem(L"one")->IsVisible());
    ASSERT_NE(current->GetSelected(true), nullptr);
    EXPECT_TRUE(current->GetSelected(true)->IsVisible());
    other->GetItem(L"dry")->SetVisible(false);
    Run("MenuNozzlesPal|ShowAll");
    EXPECT_TRUE(current->GetItem(L"one")->IsVisible());
    EXPECT_TRUE(other->GetItem(L"dry")->IsVisible()) << "a library that is not current is shown too";
    // Read back from the stores: the shown items were saved.
    NozzleLibrary::Finalize();
    NozzleLibrary* reopened = NozzleLibrary::Open(NozzleLibrary().GetDefaultWritePath(), L"Washes", false, true);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetItem(L"dry"), nullptr);
    EXPECT_TRUE(reopened->GetItem(L"dry")->IsVisible());
}

TEST_F(LibraryCommands, DeleteAsksFirstAndTakesTheDefaultItem) {
    // No current library: the question is still asked, nothing else happens.
    Run("MenuNozzlesPal|DeleteItem");
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"ConfirmLibraryItemDelete/2"}));
    NozzleLibrary* sprays = Library(L"Sprays", {L"one", L"two"});
    ASSERT_TRUE(sprays->MakeCurrentWithoutSelect());
    answers.answer = 2;
    Run("MenuNozzlesPal|DeleteItem");
    EXPECT_EQ(sprays->ItemCount(), 2u) << "declined";
    answers.answer = 1;
    sprays->Select(nullptr, false);
    Run("MenuNozzlesPal|DeleteItem");
    ASSERT_EQ(sprays->ItemCount(), 1u);
    EXPECT_EQ(sprays->GetItem(std::size_t(0))->GetKey(), L"two") << "the default item went";
}

TEST_F(LibraryCommands, RemoveIsEnabledOnlyWithADiscardableLibraryAndRestoreCurrentNeedsOne) {
    EXPECT_FALSE(is_command_enabled("MenuNozzlesPal|Remove_Nozzle_Library", ""));
    Library(L"Sprays", {L"one"});
    EXPECT_TRUE(is_command_enabled("MenuNozzlesPal|Remove_Nozzle_Library", ""));
    NozzleLibrary::Collection().GetLibraryByKey(L"Sprays")->SetDefault(true);
    EXPECT_FALSE(is_command_enabled("MenuNozzlesPal|Remove_Nozzle_Library", ""));

    ASSERT_EQ(Content::ColorSetLibrary::Current(), nullptr);
    Run("MenuColorSetPal|RestoreCurrent");
    EXPECT_TRUE(answers.asked.empty()) << "no colour set, no question";
}

TEST_F(LibraryCommands, NewLibraryNeedsAnItemAndAFreeKey) {
    NozzleLibrary* empty = Library(L"Empty", {});
    // An empty library is not made current, so there is no item to seed from.
    answers.typed = L"Fresh";
    Run("MenuNozzlesPal|NewNozzleLibrary");
    EXPECT_EQ(NozzleLibrary::Collection().GetLibraryByKey(L"Fresh"), nullptr);
    EXPECT_NE(empty, nullptr);

    NozzleLibrary* sprays = Library(L"Sprays", {L"one", L"two"});
    ASSERT_TRUE(sprays->MakeCurrentWithoutSelect());
    sprays->SelectByKey(L"two");
    // Cancelled: nothing.
    answers.typed.clear();
    Run("MenuNozzlesPal|NewNozzleLibrary");
    EXPECT_EQ(NozzleLibrary::Collection().GetAllKeys().size(), 2u);
    // A key in use: told, nothing made; keys differing in case are others.
    answers.typed = L"Sprays";
    Run("MenuNozzlesPal|NewNozzleLibrary");
    EXPECT_EQ(answers.asked.back(), "LibraryNameIsUsed/1");
    EXPECT_EQ(NozzleLibrary::Collection().GetAllKeys().size(), 2u);
    answers.typed = L"sprays. ";
    Run("MenuNozzlesPal|NewNozzleLibrary");
    Content::Library* made = NozzleLibrary::Collection().GetLibraryByKey(L"sprays");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLibraryName(), L"sprays. ");
    ASSERT_EQ(made->ItemCount(), 1u);
    EXPECT_EQ(made->GetItem(std::size_t(0))->GetKey(), L"two");
    EXPECT_EQ(NozzleLibrary::Current(), sprays);

    // The copy and the name are on disk: the library reads back the same.
    NozzleLibrary::Finalize();
    NozzleLibrary* reopened = NozzleLibrary::Open(NozzleLibrary().GetDefaultWritePath(), L"sprays", false, true);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetLibraryName(), L"sprays. ");
    ASSERT_EQ(reopened->ItemCount(), 1u);
    EXPECT_EQ(reopened->GetItem(std::size_t(0))->GetKey(), L"two");
}

// A new colour set holds a copy of the selected colour and is written to its
// text file at once, as every colour set is.
TEST_F(LibraryCommands, ANewColourSetIsSeededAndWritten) {
    using Content::ColorSetLibrary;
    const std::wstring folder = ColorSetLibrary().GetDefaultWritePath();
    ColorSetLibrary* warm = ColorSetLibrary::Open(folder, L"Warm", true);
    ASSERT_NE(warm, nullptr);
    auto* red = new Content::ColorSetItem(L"Red");
    red->colour = 0x00FF0000u;
    warm->AddAndIndex(red, false);
    ASSERT_TRUE(warm->MakeCurrentWithoutSelect());
    answers.typed = L"Warmer";
    Run("MenuColorSetPal|New_Empty_Color_Set");
    auto* made = dynamic_cast<ColorSetLibrary*>(ColorSetLibrary::Collection().GetLibraryByKey(L"Warmer"));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->ItemCount(), 1u);
    EXPECT_EQ(made->Colour(0)->colour, 0x00FF0000u);
    EXPECT_EQ(ColorSetLibrary::Current(), warm);
    std::ifstream written(w_to_utf8(made->FilePath(folder)));
    std::string line;
    ASSERT_TRUE(std::getline(written, line)) << w_to_utf8(made->FilePath(folder));
    EXPECT_NE(line.find("R:255"), std::string::npos) << line;
}

} // namespace
} // namespace library_commands_test
