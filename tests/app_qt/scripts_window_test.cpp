// The Scripts palette in the program on screen: Window > Scripts shows the
// current script library's scripts; picking one makes it the current script
// and shows its name; the palette menu's New Library makes a script library
// of the typed name holding a copy of the picked script.
#include "window_fixture.h"

#include "content/types/script_item.h"

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cstring>
#include <filesystem>

namespace scripts_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

class ScriptsWindow : public WindowTest {};

// A length-prefixed name.
std::basic_string<unsigned char> Named(const char* text) {
    // The length goes in a single byte, so the text can be at most 255 bytes long: "Evening Wash"
    // becomes the byte 12 followed by its 12 characters.
    std::basic_string<unsigned char> name(1, (unsigned char)std::strlen(text));
    name.append(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    return name;
}

TEST_F(ScriptsWindow, APickedScriptIsCurrentAndNamedAndANewLibraryCopiesIt) {
    // A script library of the user's.
    const std::wstring folder = Content::ScriptItemLibrary().GetDefaultWritePath() + L"Test Scripts/";
    std::filesystem::create_directories(std::filesystem::path(folder));
    // The folder has to exist before this call, which opens the libraries found under the write
    // path; the lookup by key below relies on the list being updated afterwards.
    ASSERT_GE(Content::ScriptItemLibrary::OpenAllInFolder(Content::ScriptItemLibrary().GetDefaultWritePath(), false), 1);
    Content::ScriptItemLibrary::Collection().UpdateLibraryList();
    auto* library = dynamic_cast<Content::ScriptItemLibrary*>(
        Content::ScriptItemLibrary::Collection().GetLibraryByKey(L"Test Scripts"));
    // Null means either that no library has this key or that the one found is of another type.
    ASSERT_NE(library, nullptr);
    short numbers[2];
    const char* names[2] = {"Morning Sketch", "Evening Wash"};
    for (int i = 0; i < 2; ++i) {
        numbers[i] = Content::ScriptStore::MakeNewScript(*library);
        ASSERT_GE(numbers[i], 0);
        Content::Script* script = Content::ScriptStore::GetItemByScriptNo(numbers[i]);
        ASSERT_NE(script, nullptr);
        script->SetScriptName(Named(names[i]).c_str());
        script->Save();
    }
    // The palette shows the current library, so this one is made current, with both scripts
    // already in it, before the palette opens.
    ASSERT_TRUE(library->MakeCurrentWithoutSelect());
    Content::ScriptItemLibrary::Collection().UpdateLibraryList();

    // Window > Scripts shows the palette (a shown one is hidden first).
    QDockWidget* dock = window().palette("Scripts");
    ASSERT_NE(dock, nullptr);
    // The same menu item both hides and shows the palette, so a known hidden state is needed for
    // the next choice to show it.
    if (dock->isVisible()) Menu("Panel|Scripts");
    ASSERT_FALSE(dock->isVisible());
    Menu("Panel|Scripts");
    EXPECT_TRUE(dock->isVisible());
    auto* rows = dock->findChild<QListWidget*>(QStringLiteral("script-list"));
    auto* name = dock->findChild<QLabel*>(QStringLiteral("current-script-name"));
    ASSERT_TRUE(rows && name);
    // One row for each item lets a script's index in the library serve as its row in the list.
    ASSERT_EQ(rows->count(), int(library->ItemCount()));

    Content::Script* morning = Content::ScriptStore::GetItemByScriptNo(numbers[0]);
    const int row = int(library->List().getIndexOfKey(morning));
    ASSERT_LT(row, rows->count());
    // Qt signals no change when the current row is set to itself; clearing it first makes the pick
    // below a real change.
    if (rows->currentRow() == row) rows->setCurrentRow(-1);
    rows->setCurrentRow(row);
    EXPECT_EQ(Content::ScriptStore::Current(), numbers[0]) << "the pick is the current script";
    EXPECT_EQ(library->GetSelected(true), morning);
    EXPECT_EQ(name->text(), QStringLiteral("Morning Sketch"));

    QString proposed;
    // The answer is set up before the menu command that opens the dialog, and has run by the time
    // that command returns.
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Libraries/New Library"));
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        if (!field) {
            ADD_FAILURE() << "no name field";
            // Closing the dialog here keeps a missing field from leaving it open.
            dialog.reject();
            return;
        }
        proposed = field->text();
        field->setText(QStringLiteral("Studio: Mornings"));
        // Setting the text from code does not emit this signal, which Qt otherwise sends on Return
        // or loss of focus.
        Q_EMIT field->editingFinished();
        dialog.accept();
    });
    PaletteMenu("Scripts", QStringLiteral("New Library"));
    EXPECT_EQ(proposed, QStringLiteral("Scripts 1"));
    // The key has an underscore where the typed name has a colon, while the library's own name
    // keeps the colon.
    Content::Library* made = Content::ScriptItemLibrary::Collection().GetLibraryByKey(L"Studio_ Mornings");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLibraryName(), L"Studio: Mornings");
    // The source library holds at least two scripts, so a count of one shows that only the picked
    // script was copied.
    ASSERT_EQ(made->ItemCount(), 1u);
    EXPECT_EQ(made->GetItem(std::size_t(0))->GetKey(), L"Morning Sketch");
}

} // namespace
} // namespace scripts_window_test
