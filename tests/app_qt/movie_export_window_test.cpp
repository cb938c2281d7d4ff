// Movie > Export Numbered Files in the program on screen: a five-frame movie,
// each frame painted its own colour, is written as five numbered pictures
// through the save panel, each showing its frame, with nothing to tell, and
// the movie shows the frame it showed before; so too after the painter closed
// a menu with Escape.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "fileio/frame_stack_access.h"
#include "script/replay_paths.h"

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include <filesystem>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace movie_export_window_test {
namespace {

using window_test::WindowTest;

class MovieExportWindow : public WindowTest {};

// Types `path` into the save panel and presses its Save button, as a user does.
void SaveAs(QDialog& dialog, const std::string& path) {
    auto* panel = qobject_cast<QFileDialog*>(&dialog);
    if (panel == nullptr) {
        ADD_FAILURE() << "not a save panel: " << dialog.objectName().toStdString();
        dialog.reject();
        return;
    }
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
        ADD_FAILURE() << "no name field";
        panel->reject();
        return;
    }
    name->setText(QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
}

// Page Up steps to the next frame and Page Down to the one before, Home to
// the first and End to the last, as the keys are typed on the movie.
TEST_F(MovieExportWindow, ThePageKeysStepThroughTheFrames) {
    const std::string folder = scratch.folder("keys");
    struct MovieFile : Zantiq::Orvella::App::IFilePanels {
        std::string path;
        std::string chooseFileToSave(const std::string&) override { return path; }
    } movieFile;
    movieFile.path = folder + "/keys.frm";
    auto* panels = Zantiq::Orvella::App::FilePanels::set(&movieFile);
    const std::string made =
        PlayLines("movie.txt", "new_3 \"Keys\" width 40 height 30 resolution 72.00000 width_unit 1 height_unit 1 "
                               "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 1 frames 4\n");
    Zantiq::Orvella::App::FilePanels::set(panels);
    ASSERT_EQ(made, "");
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->frame_stack, nullptr);
    area = screen_check::AreaOf(document);
    ASSERT_NE(area, nullptr);
    view = area->view();
    window().activateWindow();
    view->setFocus();
    struct Step {
        Qt::Key key;
        int frame;
    };
    const Step steps[] = {{Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 1},
                          {Qt::Key_End, 3},    {Qt::Key_Home, 0},   {Qt::Key_PageDown, 0}};
    for (const Step& step : steps) {
        QTest::keyClick(view, step.key);
        screen_check::Settle();
        EXPECT_EQ(document->frame_stack->current_frame, step.frame) << step.key;
    }
    EXPECT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());
    document = nullptr;
}

TEST_F(MovieExportWindow, EveryFrameIsWrittenAsANumberedPicture) {
    const std::string folder = scratch.folder("numbered");
    // The played line may name a file in the folder.
    struct Roots {
        explicit Roots(const std::string& folder) { Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder}); }
        ~Roots() { Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots(); }
    } roots(folder);
    constexpr int kFrames = 5;
    // The movie's own file is named by a stand-in panel; the export's by the
    // program's own.
    struct MovieFile : Zantiq::Orvella::App::IFilePanels {
        std::string path;
        std::string chooseFileToSave(const std::string&) override { return path; }
    } movieFile;
    movieFile.path = folder + "/walk.frm";
    auto* panels = Zantiq::Orvella::App::FilePanels::set(&movieFile);
    const std::string made =
        PlayLines("movie.txt", "new_3 \"Walk\" width 40 height 30 resolution 72.00000 width_unit 1 height_unit 1 "
                               "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 1 frames 5\n");
    Zantiq::Orvella::App::FilePanels::set(panels);
    ASSERT_EQ(made, "");
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->frame_stack, nullptr);
    const uint32_t colours[kFrames] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFF00u, 0x0000FFFFu};
    for (int k = 0; k < kFrames; ++k) {
        if (k > 0) Menu("MenuOther|Next_FrameNode");
        std::vector<uint32_t> row(40, colours[k]);
        for (int y = 0; y < 30; ++y) ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 40, row.data()));
        document->changes = true;
    }
    Menu("MenuOther|First_FrameNode");
    Menu("MenuOther|Next_FrameNode");
    ASSERT_EQ(document->frame_stack->current_frame, 1);

    // The painter opened the Movie menu and closed it again with Escape: the
    // menu goes at the key's press, and the window system hands the release
    // to the menu that is gone, so the program never hears it.
    QMenu* movieMenu = nullptr;
    for (QMenu* menu : window().findChildren<QMenu*>())
        if (menu->title().remove(QLatin1Char('&')) == QStringLiteral("Movie")) movieMenu = menu;
    ASSERT_NE(movieMenu, nullptr);
    movieMenu->popup(window().mapToGlobal(QPoint(40, 40)));
    screen_check::Settle();
    ASSERT_TRUE(movieMenu->isVisible());
    QTest::keyPress(movieMenu, Qt::Key_Escape);
    screen_check::Settle();
    ASSERT_FALSE(movieMenu->isVisible());

    // The save panel, and a message the export should not need to give.
    QString told;
    WhenDialogsShow({[&](QDialog& d) { SaveAs(d, folder + "/walk_001.png"); },
                     [&](QDialog& d) {
                         if (auto* box = qobject_cast<QMessageBox*>(&d)) told = box->text();
                         d.reject();
                     }});
    Menu("MenuMovie|Export_Numbered_Files");
    EXPECT_EQ(told.toStdString(), "");
    for (int k = 0; k < kFrames; ++k) {
        const std::string path = folder + "/walk_00" + std::to_string(k + 1) + ".png";
        const QImage picture(QString::fromStdString(path));
        ASSERT_FALSE(picture.isNull()) << path << " was not written";
        EXPECT_EQ(picture.size(), QSize(40, 30));
        EXPECT_EQ(picture.pixel(20, 15) & 0x00FFFFFFu, colours[k]) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/walk_006.png"));
    EXPECT_EQ(document->frame_stack->current_frame, 1) << "the movie shows the frame it showed";
    EXPECT_EQ(DocumentPixel(5, 5), colours[1]);
}

} // namespace
} // namespace movie_export_window_test
