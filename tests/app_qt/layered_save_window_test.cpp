// Saving a layered document as a picture in the program on screen: File >
// Save of a document whose file is a PNG asks first; Cancel writes nothing,
// Flatten writes the picture and leaves the document changed (so Close asks
// again), and keeping the layers shows the save panel with the native
// document's name, which then holds the layers and is the document's file;
// Save As a picture with Flatten of a layered document just opened from its
// native file leaves it changed too.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "picture/canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace layered_save_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class LayeredSaveWindow : public WindowTest {
protected:
    // The window's own panels, as the program registered them, are what the
    // next test finds again.
    void SetUp() override {
        WindowTest::SetUp();
        windowPanels = Orvella::App::FilePanels::set(nullptr);
        (void)Orvella::App::FilePanels::set(windowPanels);
    }
    void TearDown() override {
        Orvella::App::FilePanels::set(windowPanels);
        WindowTest::TearDown();
    }
    Orvella::App::IFilePanels* windowPanels = nullptr;
    // Saves to `path` in the save panel; the name it offered is kept.
    std::function<void(QDialog&)> SaveAt(const std::string& path) {
        return [this, path](QDialog& dialog) {
            auto* panel = qobject_cast<QFileDialog*>(&dialog);
            if (panel == nullptr) {
                ADD_FAILURE() << "the save panel did not show";
                dialog.reject();
                return;
            }
            const QStringList offered = panel->selectedFiles();
            if (!offered.isEmpty()) suggested = offered.front().toStdString();
            panel->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(panel, "accept");
        };
    }
    std::string suggested;
};

TEST_F(LayeredSaveWindow, SavingLayersAsAPictureAsksAndKeepsThemWhenAsked) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("MenuLayers|New_Layer");
    ASSERT_NE(document->children.next, &document->children);
    // The document's file becomes a PNG as a played line makes it: nobody
    // asked, the picture is flattened and the document stays changed.
    const std::string png = scratch.path() + "/view.png";
    Orvella::App::TheFileCommands().noteChosen(png);
    ASSERT_TRUE(Orvella::App::TheFileCommands().saveTo(document, png));
    ASSERT_TRUE(bool(document->changes));
    const std::string flattened = orvella_test::ScratchFolder::read(png);

    // File > Save asks; Cancel writes nothing.
    WhenDialogsShow({ClickButton(QStringLiteral("Cancel"))});
    Menu("MenuFile|Save");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs, std::vector<QString>{QStringLiteral("LayeredSaveQuestion")});
    EXPECT_EQ(orvella_test::ScratchFolder::read(png), flattened);
    EXPECT_TRUE(bool(document->changes));

    // Flatten writes the picture; the document stays changed, so Close asks.
    (void)scratch.write("view.png", "not yet written");
    WhenDialogsShow({ClickButton(QStringLiteral("Flatten"))});
    Menu("MenuFile|Save");
    EXPECT_EQ(orvella_test::ScratchFolder::read(png), flattened);
    EXPECT_TRUE(bool(document->changes));
    WhenDialogsShow({ClickButton(QStringLiteral("Cancel"))});
    Menu("MenuFile|Close");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 3u) << "Close asked about the changes";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document) << "cancelled: the document stays open";

    // Keeping the layers: the save panel offers the native document.
    const std::string rif = scratch.path() + "/view.rif";
    WhenDialogsShow({ClickButton(QStringLiteral("Save as Orvella Document…")), SaveAt(rif)});
    Menu("MenuFile|Save");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 5u);
    EXPECT_EQ(std::filesystem::path(suggested).filename(), "view.rif");
    EXPECT_TRUE(std::filesystem::exists(rif));
    EXPECT_EQ(Orvella::App::DocumentFilePath(document), rif);
    EXPECT_FALSE(bool(document->changes));
}

TEST_F(LayeredSaveWindow, FlatteningADocumentJustOpenedLeavesItChanged) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("MenuLayers|New_Layer");
    const std::string rif = scratch.path() + "/kept.rif";
    ASSERT_TRUE(Orvella::App::TheFileCommands().saveTo(document, rif));
    ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    ASSERT_TRUE(Orvella::App::TheFileCommands().openPath(rif));
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->children.next, &document->children) << "the layer came back";
    ASSERT_FALSE(bool(document->changes)) << "as opened";
    // Save As a picture, the layers flattened: they are only in the
    // document (and the native file) now, which Close must ask about.
    const std::string png = scratch.path() + "/kept.png";
    WhenDialogsShow({SaveAt(png), ClickButton(QStringLiteral("Flatten"))});
    Menu("MenuFile|Save_As");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_EQ(shownDialogs[1], QStringLiteral("LayeredSaveQuestion"));
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(bool(document->changes)) << "the flattened layers are unsaved";
}

} // namespace
} // namespace layered_save_window_test
