// The clone-source panel in the program on screen: the Window menu opens it,
// its menu takes the current document as a new embedded image, whose row
// shows with its thumbnail, and choosing a row makes its image the source.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "palettes/clone_source_palette.h"
#include "support/test_support.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"

#include <string>
#include <vector>

#include <QDockWidget>
#include <QListWidget>

namespace Picture = Zantiq::Orvella::Picture;

namespace clone_source_window_test {
namespace {

using window_test::WindowTest;
using Zantiq::Orvella::App::FilePanels;

// Drives the clone-source panel through menu commands, then checks that three views of the same
// state agree: the document's clone_images and clone_prefs, the panel's data sources, and the list
// widget in its dock. Each test makes its own 80 by 60 document and opens the panel before it asks
// for SourceImagePalette::Existing(). The tests differ in what happens to the names: a document
// added twice and a row chosen, a source renamed in the dialog, the document itself renamed by
// Save As.
class CloneSourceWindow : public WindowTest {};

TEST_F(CloneSourceWindow, AnOpenDocumentBecomesAListedSourceThatCanBeChosen) {
    NewDocumentInView(80, 60);
    // A fatal assertion inside a helper leaves only that helper, so the test has to stop itself
    // here before it uses the document.
    if (HasFatalFailure()) return;
    QDockWidget* dock = window().palette("CloneSource");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|CloneSource");
    screen_check::Settle();
    EXPECT_TRUE(dock->isVisible());
    Zantiq::Orvella::Palettes::SourceImagePalette* panel = Zantiq::Orvella::Palettes::SourceImagePalette::Existing();
    ASSERT_NE(panel, nullptr);
    // The flyout lists the open documents, the current one enabled.
    unsigned long current = Zantiq::Orvella::DataBinding::NoSelection;
    for (unsigned long i = 0; i < panel->m_openFlyout.count(); ++i)
        if (panel->m_openFlyout.getIsEnabledAtIndex(i)) current = i;
    // Fatal because the index is used to read the entry just below; with no enabled entry, current
    // is still NoSelection.
    ASSERT_LT(current, panel->m_openFlyout.count());
    EXPECT_EQ(panel->m_openFlyout.getValueAtIndex(current), std::wstring(document->file_name));
    const QString name = QString::fromStdWString(panel->m_openFlyout.getValueAtIndex(current));
    // Twice from the flyout: two embedded copies of the document.
    PaletteMenu("CloneSource", name);
    PaletteMenu("CloneSource", name);
    // Adding the same document again is not merged with the first copy. The count must hold before
    // the loop below indexes both images.
    ASSERT_EQ(document->clone_images.size(), 2u);
    EXPECT_EQ(panel->m_sourceType.getValue(), L"Image");
    screen_check::Settle();
    QListWidget* rows = dock->findChild<QListWidget*>();
    ASSERT_NE(rows, nullptr);
    // Row i stands for clone_images[i]; item(i) would be null for a missing row, so the count is
    // checked first.
    ASSERT_EQ(rows->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows->item(i)->text().toStdWString(), std::wstring(document->clone_images[size_t(i)]->name));
        EXPECT_FALSE(rows->item(i)->icon().isNull()) << "row " << i << " shows its thumbnail";
    }
    EXPECT_EQ(rows->currentRow(), 1) << "the newest is the current source";
    // Changing the row from 1 to 0 makes the list signal the change, and the document's
    // current_name has to follow it.
    rows->setCurrentRow(0);
    EXPECT_EQ(std::wstring(document->clone_prefs.current_name), std::wstring(document->clone_images[0]->name));
    EXPECT_EQ(Picture::clone_source, document->clone_picture);
}

// Rename asks the new name in the rename dialog: OK renames the current
// source and its row, Cancel and the same name leave it.
TEST_F(CloneSourceWindow, RenameAsksTheNewNameOfTheCurrentSource) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("Panel|CloneSource");
    screen_check::Settle();
    Zantiq::Orvella::Palettes::SourceImagePalette* panel = Zantiq::Orvella::Palettes::SourceImagePalette::Existing();
    ASSERT_NE(panel, nullptr);
    PaletteMenu("CloneSource", QString::fromStdWString(std::wstring(document->file_name)));
    ASSERT_EQ(document->clone_images.size(), 1u);
    const std::wstring before = std::wstring(document->clone_images[0]->name);

    // The rounds share one source, so each starts from the name the last one left: Cancel keeps
    // the first name, OK changes it, and OK with the same name changes nothing.
    struct Answer {
        const wchar_t* name;
        bool ok;
        std::wstring expected;
    } const answers[] = {{L"Renamed Source", false, before}, {L"Renamed Source", true, L"Renamed Source"},
                         {L"Renamed Source", true, L"Renamed Source"}};
    for (const Answer& answer : answers) {
        std::wstring offered, title;
        // Set before the command runs, because the dialog is answered while the command is still
        // being handled.
        WhenDialogShows([&](QDialog& dialog) {
            // The cast gives null both for a source that isn't registered and for one that holds
            // another type.
            auto* typed = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("rename-library-item-new-name",
                                                                                    false));
            auto* shownTitle = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
                    "rename-library-item-dialog-title", false));
            if (typed == nullptr || shownTitle == nullptr) {
                // The dialog is rejected before leaving, so a failed lookup doesn't leave it open.
                ADD_FAILURE() << "the dialog's data sources";
                dialog.reject();
                return;
            }
            // Read before setValue below replaces the offered name.
            offered = typed->getValue();
            title = shownTitle->getValue();
            // Typed in the Cancel round too, which shows that a typed name is dropped there.
            typed->setValue(answer.name, nullptr);
            if (answer.ok)
                dialog.accept();
            else
                dialog.reject();
        });
        // Taken before the command, since the rename changes it: the third round expects "Renamed
        // Source" to be offered.
        const std::wstring current = std::wstring(document->clone_images[0]->name);
        ASSERT_EQ(shell->handle({"command", "CloneSourceOptions|RenameSourceImage"}), "");
        EXPECT_EQ(offered, current) << "the dialog offers the current name";
        EXPECT_NE(title.find(current), std::wstring::npos) << "the title names it";
        EXPECT_EQ(std::wstring(document->clone_images[0]->name), answer.expected);
        // The current source is recorded by name, so a rename has to update this copy along with
        // the image's own.
        EXPECT_EQ(std::wstring(document->clone_prefs.current_name), answer.expected);
    }
}

// Save As renames the document: the panel's title and its list of open
// documents show the new name at once, not only when a source is set.
TEST_F(CloneSourceWindow, SaveAsRenamesTheDocumentInThePanel) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("Panel|CloneSource");
    screen_check::Settle();
    Zantiq::Orvella::Palettes::SourceImagePalette* panel = Zantiq::Orvella::Palettes::SourceImagePalette::Existing();
    ASSERT_NE(panel, nullptr);
    // A copy, because Save As replaces file_name.
    const std::wstring before = std::wstring(document->file_name);
    auto listed = [&](const std::wstring& name) {
        for (unsigned long i = 0; i < panel->m_openFlyout.count(); ++i)
            if (panel->m_openFlyout.getValueAtIndex(i) == name) return true;
        return false;
    };
    // Without these two checks, the later ones that the old name is gone would pass even if the
    // panel had never shown it.
    ASSERT_TRUE(listed(before));
    ASSERT_NE(panel->m_currentDocument.getValue().find(before), std::wstring::npos);

    orvella_test::ScratchFolder scratch;
    window_test::ChosenFiles chosen;
    chosen.path = scratch.path() + "/Renamed Picture.rif";
    FilePanels::set(&chosen);
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    // The panels hold a pointer to the local chosen, so it is taken back before the assertions,
    // which may leave the test early.
    FilePanels::set(nullptr);
    // The message is built only on failure, so front() is never called on an empty list.
    ASSERT_TRUE(chosen.told.empty()) << chosen.told.front();
    // Only the last part of the path becomes the document's name, extension included.
    ASSERT_EQ(std::wstring(document->file_name), L"Renamed Picture.rif");
    EXPECT_NE(panel->m_currentDocument.getValue().find(L"Renamed Picture.rif"), std::wstring::npos)
        << std::string(QString::fromStdWString(panel->m_currentDocument.getValue()).toUtf8());
    EXPECT_EQ(panel->m_currentDocument.getValue().find(before), std::wstring::npos);
    EXPECT_TRUE(listed(L"Renamed Picture.rif"));
    EXPECT_FALSE(listed(before));
}

} // namespace
} // namespace clone_source_window_test
