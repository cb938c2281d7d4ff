// The content panels' library commands in the program on screen: New Library
// from the Papers palette's menu proposes a free name and makes the typed
// library with a copy of the selected paper; Default Paper Library asks
// before it resets, and the question's Cancel leaves the library alone; Hide
// Item greys the chosen paper's row and Show All brings it back; the Window
// menu shows the Looks palette with its library menu.
#include "window_fixture.h"

#include "content/types/typed_libraries.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>

namespace library_panels_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

class LibraryPanelsWindow : public WindowTest {
protected:
    // Answers the question box that shows next with its button of that role.
    void AnswerQuestion(QMessageBox::ButtonRole role) {
        WhenDialogShows([role](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box) {
                ADD_FAILURE() << "no question box but " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == role) return button->click();
            ADD_FAILURE() << "no button of the role";
            dialog.reject();
        });
    }
};

TEST_F(LibraryPanelsWindow, NewLibraryAndRestoreFromThePapersMenu) {
    Content::PaperLibrary* shipped = Content::PaperLibrary::Current();
    ASSERT_NE(shipped, nullptr);
    Content::LibraryItem* selected = shipped->GetSelected(false);
    ASSERT_NE(selected, nullptr);
    QString proposed;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Libraries/New Library"));
        QLineEdit* name = dialog.findChild<QLineEdit*>();
        if (!name) {
            ADD_FAILURE() << "no name field";
            dialog.reject();
            return;
        }
        proposed = name->text();
        name->setText(QStringLiteral("Desk Papers"));
        Q_EMIT name->editingFinished();
        dialog.accept();
    });
    PaletteMenu("Papers", QStringLiteral("New Library"));
    EXPECT_EQ(proposed, QStringLiteral("Papers 1"));
    Content::Library* made = Content::PaperLibrary::Collection().GetLibraryByKey(L"Desk Papers");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->ItemCount(), 1u);
    EXPECT_EQ(made->GetItem(std::size_t(0))->GetKey(), selected->GetKey());
    EXPECT_EQ(Content::PaperLibrary::Current(), shipped);

    // A paper of the user's in the installed library; restoring asks, and
    // Cancel keeps it, OK resets the library to what was installed.
    ASSERT_NE(shipped->AddNewItem(L"Mine", L"Default.paper"), nullptr);
    for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::AcceptRole}) {
        WhenDialogShows([&](QDialog& chooser) {
            EXPECT_EQ(chooser.objectName(), QStringLiteral("Libraries/Select Library"));
            AnswerQuestion(role);
            chooser.accept();
        });
        PaletteMenu("Papers", QStringLiteral("Default Paper Library"));
        EXPECT_EQ(shipped->GetItem(L"Mine") != nullptr, role == QMessageBox::RejectRole);
    }
}

TEST_F(LibraryPanelsWindow, HideItemGreysThePapersRowAndShowAllBringsItBack) {
    Menu("Panel|Papers");
    QDockWidget* dock = window().palette("Papers");
    ASSERT_NE(dock, nullptr);
    auto* rows = dock->findChild<QListWidget*>();
    ASSERT_NE(rows, nullptr);
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    ASSERT_GE(rows->count(), 2);
    const int hidden = rows->currentRow();
    ASSERT_GE(hidden, 0);
    PaletteMenu("Papers", QStringLiteral("Hide Item"));
    EXPECT_FALSE(papers->GetItem(std::size_t(hidden))->IsVisible());
    ASSERT_EQ(rows->count(), int(papers->ItemCount())) << "the rows follow the library";
    EXPECT_FALSE(rows->item(hidden)->flags() & Qt::ItemIsEnabled) << "the hidden paper shows disabled";
    EXPECT_NE(rows->currentRow(), hidden) << "the choice moved to a shown neighbour";
    PaletteMenu("Papers", QStringLiteral("Show All"));
    EXPECT_TRUE(papers->GetItem(std::size_t(hidden))->IsVisible());
    EXPECT_TRUE(rows->item(hidden)->flags() & Qt::ItemIsEnabled);
}

TEST_F(LibraryPanelsWindow, TheWindowMenuShowsTheLooksPaletteWithItsLibraryMenu) {
    QDockWidget* dock = window().palette("Looks");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|LookLibrary");
    screen_check::Settle();
    EXPECT_TRUE(dock->isVisible());
    QStringList texts;
    for (QMenu* menu : dock->findChildren<QMenu*>())
        for (QAction* action : menu->actions()) texts << action->text();
    for (const char* text : {"New Library", "Hide Item", "Import Look Library", "List"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << ": " << texts.join(", ").toStdString();
}

} // namespace
} // namespace library_panels_window_test
