// Closing a document of plug-in layers and opening its file again, in the
// program on screen: a painted layer given a Bevel layer and a liquid
// metal layer from the Layers menu, saved with File > Save As, one
// step undone, closed with Ctrl+W and its changes discarded, then opened
// again with Ctrl+O. Closing disposes the undo steps that hold the bevel
// layer's base after the layers themselves. The opened document holds what
// was saved and the screen shows it; it takes a stroke, its steps undo, and
// it closes again.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "document/documents.h"
#include "picture/canvas.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace close_then_open_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class CloseThenOpenWindow : public WindowTest {
protected:
    // The Layers menu's item of a plug-in layer kind, as the menu shows it.
    QAction* LayerKindItem(const QString& text) {
        for (QAction* title : window().menuBar()->actions()) {
            if (title->menu() == nullptr || title->text().remove(QLatin1Char('&')) != QStringLiteral("Layers"))
                continue;
            Q_EMIT title->menu()->aboutToShow();
            for (QAction* item : title->menu()->actions())
                if (item->text().remove(QLatin1Char('&')) == text) return item;
        }
        ADD_FAILURE() << "no Layers item " << text.toStdString();
        return nullptr;
    }
    // The file panel answered with `path`.
    static std::function<void(QDialog&)> FileAt(const std::string& path) {
        return [path](QDialog& dialog) {
            auto* panel = qobject_cast<QFileDialog*>(&dialog);
            if (panel == nullptr) {
                ADD_FAILURE() << "no file panel: " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            panel->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(panel, "accept");
        };
    }
    // Each item of the document's layer list, from the bottom: its kind and name.
    static std::vector<std::string> LayerList(Picture::canvas* c) {
        std::vector<std::string> out;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
            const Picture::cruiser* item = Picture::cruiser::FromLink(q);
            out.push_back(std::to_string(item->kind) + " " + (item->name.GetUTF8() ? item->name.GetUTF8() : ""));
        }
        return out;
    }
    void TearDown() override {
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        WindowTest::TearDown();
    }
};

TEST_F(CloseThenOpenWindow, APluginLayerDocumentClosedWithItsChangesDiscardedOpensAgain) {
    NewDocumentInView(160, 100);
    ASSERT_EQ(PlayLines("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"
                                     "color red 40 green 90 blue 160\n"),
              "");
    Menu("MenuLayers|New_Layer");
    DragOn(view, At(20, 50), At(140, 50), {}, 20);
    screen_check::Settle();

    // Bevel makes the painted layer a bevel layer; its window is answered OK.
    QAction* bevel = LayerKindItem(QStringLiteral("Bevel"));
    ASSERT_NE(bevel, nullptr);
    WhenDialogsShow({ClickButton(QStringLiteral("OK"))});
    bevel->trigger();
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 1u);
    ASSERT_EQ(LayerList(document), std::vector<std::string>{"3 Layer 1"});
    // The metal layer: a new layer, its window beside the document (which
    // holds the program until it closes) answered OK.
    QAction* metal = LayerKindItem(QStringLiteral("Liquid Metal"));
    ASSERT_NE(metal, nullptr);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
    bool answered = false;
    QTimer beside;
    QObject::connect(&beside, &QTimer::timeout, [&] {
        if (Orvella::Effects::SemiModalDialog::current() == nullptr) return;
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (QPushButton* ok = dialog->isVisible() ? DialogButton(*dialog, QStringLiteral("OK")) : nullptr) {
                beside.stop();
                answered = true;
                ok->click();
                return;
            }
    });
    beside.start(5);
    metal->trigger();
    beside.stop();
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_TRUE(answered) << "the metal window beside the document";
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    ASSERT_EQ(LayerList(document).size(), 2u);
    EXPECT_EQ(Mismatch(), "");

    // Save As, then one step undone: the document differs from its file.
    const std::string path = scratch.path() + "/plugin layers.rif";
    WhenDialogsShow({FileAt(path)});
    Menu("MenuFile|Save_As");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(Orvella::App::DocumentFilePath(document), path);
    const std::vector<std::string> saved = LayerList(document);
    const std::vector<uint32_t> savedComposite = screen_check::Composite(document);
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    ASSERT_TRUE(bool(document->changes));

    // Ctrl+W asks about the changes; Discard closes the document.
    Picture::canvas* closing = document;
    const size_t asked = shownDialogs.size();
    WhenDialogsShow({ClickButton(QStringLiteral("Discard"))});
    QTest::keyClick(&window(), Qt::Key_W, Qt::ControlModifier);
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), asked + 1) << "Close asked about the changes";
    for (Picture::canvas* open : Orvella::Document::open_documents()) ASSERT_NE(open, closing) << "closed";

    // Ctrl+O of the saved file: the document as it was saved, on screen.
    WhenDialogsShow({FileAt(path)});
    QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(Orvella::App::DocumentFilePath(document), path);
    EXPECT_EQ(LayerList(document), saved);
    EXPECT_EQ(screen_check::Composite(document), savedComposite);
    EXPECT_FALSE(bool(document->changes));
    area = screen_check::AreaOf(document);
    ASSERT_NE(area, nullptr);
    view = area->view();
    ViewAtActualPixelsInFocus();
    EXPECT_EQ(Mismatch(), "");

    // A new layer of the opened document takes a stroke; both undo, and the
    // document closes again, its changes discarded.
    Menu("MenuLayers|New_Layer");
    const int steps = Steps();
    DragOn(view, At(20, 80), At(140, 80), {}, 20);
    screen_check::Settle();
    EXPECT_EQ(Steps(), steps + 1);
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(screen_check::Composite(document), savedComposite);
    EXPECT_EQ(Mismatch(), "");
    closing = document;
    WhenDialogsShow({ClickButton(QStringLiteral("Discard"))});
    Menu("MenuFile|Close");
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    for (Picture::canvas* open : Orvella::Document::open_documents()) EXPECT_NE(open, closing) << "closed again";
}

} // namespace
} // namespace close_then_open_window_test
