// File > New in the program on screen: the framework's New dialog opens with
// the next untitled name and the size and resolution of the document the
// program starts with, and the
// document it makes has the size, resolution and name typed into it;
// cancelled, no document is made. A document opened and closed before takes
// its tab with it: the next new document's view is as large as the first.
#include "window_fixture.h"

#include "document/documents.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace Picture = Zantiq::Orvella::Picture;

namespace file_new_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;

class FileNewWindow : public WindowTest {
protected:
    // The dialog's text fields in their order: name, width, height, resolution.
    static QList<QLineEdit*> Fields(QDialog& dialog) { return dialog.findChildren<QLineEdit*>(); }
    static void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
};

TEST_F(FileNewWindow, TheDialogMakesTheDocumentTypedIntoIt) {
    const Picture::canvas* before = document;
    QString widthShown, heightShown, resolutionShown;
    WhenDialogsShow({[&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("File New Dialog"));
        const QList<QLineEdit*> fields = Fields(dialog);
        if (fields.size() != 4) {
            ADD_FAILURE() << fields.size() << " text fields";
            dialog.reject();
            return;
        }
        EXPECT_TRUE(fields[0]->text().startsWith(QStringLiteral("Untitled"))) << fields[0]->text().toStdString();
        widthShown = fields[1]->text();
        heightShown = fields[2]->text();
        resolutionShown = fields[3]->text();
        Type(fields[0], QStringLiteral("Sketch"));
        Type(fields[1], QStringLiteral("320"));
        Type(fields[2], QStringLiteral("200"));
        Type(fields[3], QStringLiteral("150"));
        dialog.accept();
    }});
    Menu("MenuFile|New");
    ASSERT_EQ(dialogsShown, 1) << "the New dialog did not open";
    // The document the program started with, 72 per inch: a recording made
    // on either replays alike.
    EXPECT_EQ(widthShown, QString::number(before->width));
    EXPECT_EQ(heightShown, QString::number(before->height));
    EXPECT_TRUE(resolutionShown.startsWith(QStringLiteral("72"))) << resolutionShown.toStdString();
    EXPECT_NEAR(before->resolution, 72.0, 0.01);
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, before);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 320);
    EXPECT_EQ(made->height, 200);
    EXPECT_NEAR(made->resolution, 150.0, 0.01);
    EXPECT_EQ(Orvella::App::DocumentName(made), "Sketch");
}

TEST_F(FileNewWindow, CancelledMakesNoDocument) {
    const size_t open = Orvella::Document::open_documents().size();
    WhenDialogsShow({[](QDialog& dialog) { dialog.reject(); }});
    Menu("MenuFile|New");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_EQ(Orvella::Document::open_documents().size(), open);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);
}

// File > Close takes the document's tab away at once (before the event loop
// deletes its window), so that whatever opens next, a script's next line
// included, finds only the tabs of open documents and comes up filling the
// document area as the first one did.
TEST_F(FileNewWindow, AClosedDocumentLeavesNoTabAndTheNextNewViewIsAsLarge) {
    QWidget* first = screen_check::AreaOf(document)->view();
    const QSize launched = first->size();
    auto* area = window().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const std::string path = scratch.path() + "/closed.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    screen_check::Settle();
    ASSERT_EQ(area->subWindowList().size(), 2);
    Menu("MenuFile|Close");
    screen_check::Settle();
    EXPECT_EQ(area->subWindowList().size(), 1) << "the closed document's tab is gone";
    ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    WhenDialogsShow({[](QDialog& dialog) { dialog.accept(); }});
    Menu("MenuFile|New");
    screen_check::Settle();
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(screen_check::AreaOf(made)->view()->size(), launched);
}

} // namespace
} // namespace file_new_window_test
