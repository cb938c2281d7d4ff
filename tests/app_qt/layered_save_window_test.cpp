// Saving a layered document as a picture in the program on screen: File >
// Save of a document whose file is a PNG asks first; Cancel writes nothing,
// Flatten writes the picture and leaves the document changed (so Close asks
// again), and keeping the layers shows the save panel with the native
// document's name, which then holds the layers and is the document's file;
// Save As a picture with Flatten of a layered document just opened from its
// native file leaves it changed too.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "rip/combine_methods.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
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

// Save As a .psd of a document with a layer of a method PSD has no mode for:
// the question names the method and its nearest mode and offers writing the
// layers as the PSD holds them beside flattening; Flatten writes the
// picture alone, the other writes every layer.
TEST_F(LayeredSaveWindow, SavingAsPsdSaysWhatChangesAndFlattenFlattens) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("MenuLayers|New_Layer");
    auto* gel = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(gel, nullptr);
    gel->composite_method = Umbral::MergeModes::alg_dye_absorption;
    const std::string psd = scratch.path() + "/view.psd";
    QString question;
    const auto readQuestion = [&question](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) question = box->text();
    };
    const auto then = [](std::function<void(QDialog&)> first, std::function<void(QDialog&)> second) {
        return [first, second](QDialog& dialog) {
            first(dialog);
            second(dialog);
        };
    };
    WhenDialogsShow({SaveAt(psd), then(readQuestion, ClickButton(QStringLiteral("Flatten")))});
    Menu("MenuFile|Save_As");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_EQ(shownDialogs[1], QStringLiteral("LayeredSaveQuestion"));
    EXPECT_TRUE(question.contains(QStringLiteral("Gel as Multiply"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("cannot hold"))) << question.toStdString();
    Orvella::Formats::ReadResult read = Orvella::Formats::ReadPictureFile(psd);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.layers.empty()) << "Flatten writes no layers";
    EXPECT_TRUE(bool(document->changes));

    const std::string layered = scratch.path() + "/layered.psd";
    WhenDialogsShow({SaveAt(layered), ClickButton(QStringLiteral("Save Layers as .psd"))});
    Menu("MenuFile|Save_As");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    read = Orvella::Formats::ReadPictureFile(layered);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.picture.layers.size(), 2u) << "the canvas and the layer";
    EXPECT_TRUE(bool(document->changes)) << "the Gel method is kept only in the document";
}

// Save As a .jpg of a layered document asks whether to flatten first, then
// the quality, then the image maps; the quality chosen is the writer's.
TEST_F(LayeredSaveWindow, SaveAsJpegAsksLayersThenQualityThenMaps) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    Menu("MenuLayers|New_Layer");
    const float kept = Orvella::App::JpegSettings().quality;
    const std::string jpg = scratch.path() + "/view.jpg";
    const auto chooseHighest = [](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        if (input == nullptr) {
            ADD_FAILURE() << "the quality question did not show";
            dialog.reject();
            return;
        }
        input->setTextValue(input->comboBoxItems().back());
        input->accept();
    };
    WhenDialogsShow({SaveAt(jpg), ClickButton(QStringLiteral("Flatten")), chooseHighest,
                     [](QDialog& dialog) { dialog.accept(); }});
    Menu("MenuFile|Save_As");
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 4u);
    EXPECT_EQ(shownDialogs[1], QStringLiteral("LayeredSaveQuestion"));
    EXPECT_EQ(shownDialogs[2], QStringLiteral("JpegQualityQuestion"));
    EXPECT_FLOAT_EQ(Orvella::App::JpegSettings().quality, 1.0f);
    EXPECT_TRUE(std::filesystem::exists(jpg));
    Orvella::App::JpegSettings().quality = kept;
}

} // namespace
} // namespace layered_save_window_test
