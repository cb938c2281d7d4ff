// The Looks palette in the program on screen: Save Look captures the current
// brush into a new look of the current look library; after another brush is
// chosen, picking the look in the palette puts its brush back, and the
// palette's button applies the selected look again.
#include "window_fixture.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/current_variant.h"
#include "content/types/stored_libraries.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>

namespace looks_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;
namespace Brushes = Zantiq::Orvella::BrushLib;

class LooksWindow : public WindowTest {};

TEST_F(LooksWindow, ASavedLookGivesItsBrushBackWhenPickedOrApplied) {
    NewDocumentInView(60, 40);
    Menu("MenuSelect|All");
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Pencils", L"Soft Pencil"));
    // A look library of the user's, holding one older look.
    const std::wstring folder = Content::LookLibrary().GetDefaultWritePath() + L"Test Looks/";
    std::filesystem::create_directories(std::filesystem::path(folder));
    {
        Content::Look older(L"Older");
        const unsigned char session[] = {0, 132, 0, 0, 0, 0, 0, 8};
        older.SetData(session, sizeof session);
        older.Save(folder, L"Default.look");
    }
    ASSERT_EQ(Content::LookLibrary::OpenAllInFolder(Content::LookLibrary().GetDefaultWritePath(), false), 1);
    Content::LookLibrary::Collection().UpdateLibraryList();
    ASSERT_TRUE(Content::LookLibrary::SwitchTo(L"Test Looks"));
    Content::LookLibrary* library = Content::LookLibrary::Current();
    ASSERT_NE(library, nullptr);

    // Save Look asks for the name in its dialog.
    WhenDialogShows([](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("Look-Name-Dialog"));
        if (!name) {
            ADD_FAILURE() << "no name field in " << dialog.objectName().toStdString();
            dialog.reject();
            return;
        }
        name->setText(QStringLiteral("Soft Study"));
        Q_EMIT name->editingFinished();
        dialog.accept();
    });
    Menu("Panel|LookLibrary");
    PaletteMenu("Looks", QStringLiteral("Save Look"));
    Content::LibraryItem* look = library->LookUp(L"Soft Study");
    ASSERT_NE(look, nullptr) << "the look joined the current library";

    QDockWidget* dock = window().palette("Looks");
    ASSERT_NE(dock, nullptr);
    auto* rows = dock->findChild<QListWidget*>(QStringLiteral("look-list"));
    auto* name = dock->findChild<QLabel*>(QStringLiteral("current-look-name"));
    ASSERT_TRUE(rows && name);
    const int row = int(library->List().getIndexOfKey(look));
    ASSERT_LT(row, rows->count());

    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Basic Round", L"Round"));
    ASSERT_EQ(Brushes::State().installed_variant, L"Round");
    if (rows->currentRow() == row) rows->setCurrentRow(-1);
    rows->setCurrentRow(row);
    EXPECT_EQ(Brushes::State().installed_category, L"Pencils") << "the pick put the look's brush back";
    EXPECT_EQ(Brushes::State().installed_variant, L"Soft Pencil");
    EXPECT_EQ(name->text(), QStringLiteral("Soft Study"));

    // The button applies the selected look again.
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Basic Round", L"Round"));
    Button(QStringLiteral("Apply Look"));
    EXPECT_EQ(Brushes::State().installed_variant, L"Soft Pencil");
}

} // namespace
} // namespace looks_window_test
