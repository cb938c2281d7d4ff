// Saving a movie in the window on an X server: Save As goes through the movie
// save dialog and writes an animated GIF of every frame (or the frame shown,
// or numbered files) as a copy, while the document stays the movie with its
// own file; Save writes the painted frame back into the movie's file. What
// was painted is in the movie's file when it is opened again.
#include "app_qt/window_fixture.h"
#include "document/documents.h"
#include "app/frame_stack_commands.h"
#include "fileio/frame_stack_access.h"

#include "x11_environment.h"

#include <QImageReader>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Orvella = Zantiq::Orvella;

constexpr uint32_t kWhite = 0x00FFFFFFu;

class MovieSaveWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
        WindowTest::SetUp();
    }
    // A four-frame white movie at `path`, made, closed and opened again as
    // the painter opens one, in front at actual pixels on its first frame.
    void OpenNewMovie(const std::string& path) {
        Orvella::App::NewMovieSettings settings;
        settings.document.name = "Anim";
        settings.document.width = 120;
        settings.document.height = 90;
        settings.document.paper = kWhite;
        settings.frames = 4;
        ASSERT_NE(Orvella::App::MakeMovie(settings, path), nullptr);
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        ShowMovie(path);
    }
    void ShowMovie(const std::string& path) {
        // The frames shown at once: as the dialog offers.
        WhenDialogsShow({[](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Open Frame Stack"));
            dialog.accept();
        }});
        ASSERT_EQ(shell->handle({"open", path}), "");
        screen_check::Settle();
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        ASSERT_NE(document->frame_stack, nullptr);
        ASSERT_EQ(document->frame_stack->header.frame_count, 4);
        area = screen_check::AreaOf(document);
        ASSERT_NE(area, nullptr);
        view = area->view();
        ViewAtActualPixelsInFocus();
    }
    // A stroke across the picture along row y.
    void PaintAcross(int y) { DragOn(view, At(20, y), At(100, y), {}, 16); }
    int Frame() const { return document->frame_stack->current_frame; }
    // The name the document's tab and title show.
    std::string Name() const { return std::string(document->name.GetUTF8()); }
    // Works the movie save dialog: picks the choice of that text and sets
    // the frames a second.
    static std::function<void(QDialog&)> SaveMovieAs(const QString& choice, const QString& rate = {}) {
        return [choice, rate](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Save Movie"));
            QRadioButton* picked = nullptr;
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                if (radio->text() == choice) picked = radio;
            if (picked == nullptr) {
                ADD_FAILURE() << "no choice \"" << choice.toStdString() << "\" in " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            picked->click();
            if (!rate.isEmpty()) {
                const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
                if (fields.size() == 1) {
                    fields[0]->setText(rate);
                    Q_EMIT fields[0]->editingFinished();
                } else
                    ADD_FAILURE() << fields.size() << " fields in the movie save dialog";
            }
            dialog.accept();
        };
    }
    // Types the name into the save panel and presses Return in it.
    static std::function<void(QDialog&)> SaveAt(const std::string& path) {
        return [path](QDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                ADD_FAILURE() << "not a save panel: " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            name->setText(QString::fromStdString(path));
            QTest::keyClick(name, Qt::Key_Return);
        };
    }
    // A message the program should not need to give.
    std::function<void(QDialog&)> Unexpected() {
        return [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) told = box->text().toStdString();
            dialog.reject();
        };
    }
    static std::filesystem::file_time_type Written(const std::string& path) {
        return std::filesystem::last_write_time(path);
    }
    std::string told;
};

// The painter's hour: frame 2 painted, Save As an animated GIF, painted
// again, Ctrl+S, closed: the movie's file holds both strokes, the GIF every
// frame, and the document was the movie throughout.
TEST_F(MovieSaveWindow, SaveAsAnimatedGifKeepsTheMovieAndSaveWritesItsFrames) {
    const std::string folder = scratch.folder("movies");
    const std::string movie = folder + "/anim1.frm", gif = folder + "/anim2.gif";
    OpenNewMovie(movie);
    ASSERT_FALSE(HasFatalFailure());
    Menu("MenuOther|Next_FrameNode");
    ASSERT_EQ(Frame(), 1);
    PaintAcross(25);
    ASSERT_NE(DocumentPixel(60, 25), kWhite) << "the stroke painted nothing";
    ASSERT_TRUE(bool(document->changes));

    WhenDialogsShow({SaveMovieAs(QStringLiteral("An animated GIF of every frame"), QStringLiteral("5")), SaveAt(gif),
                     Unexpected()});
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    EXPECT_EQ(told, "");
    // The document is still the movie, on the frame painted, and saved.
    EXPECT_EQ(Name(), "anim1.frm");
    EXPECT_EQ(std::string(document->getFullPathPOSIX().GetUTF8()), movie);
    ASSERT_NE(document->frame_stack, nullptr);
    EXPECT_EQ(Frame(), 1);
    EXPECT_FALSE(bool(document->changes));
    EXPECT_NE(DocumentPixel(60, 25), kWhite);
    // The GIF holds the four frames, frame 2 with the stroke, at 5 a second.
    QImageReader reader(QString::fromStdString(gif));
    ASSERT_TRUE(reader.canRead()) << gif << " was not written";
    EXPECT_EQ(reader.imageCount(), 4);
    const QImage first = reader.read();
    EXPECT_EQ(reader.nextImageDelay(), 200);
    const QImage second = reader.read();
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(first.pixel(60, 25) & 0xFFFFFFu, kWhite);
    EXPECT_NE(second.pixel(60, 25) & 0xFFFFFFu, kWhite);

    // Painted again and saved with Ctrl+S: the movie's file is written, not
    // the GIF.
    const auto gifWritten = Written(gif);
    const auto movieWritten = Written(movie);
    PaintAcross(65);
    ASSERT_NE(DocumentPixel(60, 65), kWhite);
    ASSERT_TRUE(bool(document->changes));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    screen_check::Settle();
    EXPECT_EQ(told, "");
    EXPECT_FALSE(bool(document->changes));
    EXPECT_EQ(Written(gif), gifWritten);
    EXPECT_NE(Written(movie), movieWritten) << "Ctrl+S did not write the movie's file";

    // Closed and opened again: frame 2 holds both strokes, frame 1 neither.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    screen_check::Settle();
    EXPECT_EQ(told, "") << "the saved movie was asked about";
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr) << "Ctrl+W left the movie open";
    ShowMovie(movie);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(DocumentPixel(60, 25), kWhite);
    Menu("MenuOther|Next_FrameNode");
    ASSERT_EQ(Frame(), 1);
    EXPECT_NE(DocumentPixel(60, 25), kWhite) << "the first stroke was lost";
    EXPECT_NE(DocumentPixel(60, 65), kWhite) << "the second stroke was lost";
}

// The movie save dialog's other choices write their copies and leave the
// movie as it was; a cancel in the dialog or the panel saves nothing and
// leaves the painted frame unsaved.
TEST_F(MovieSaveWindow, TheOtherChoicesAndACancelLeaveTheMovieItsOwn) {
    const std::string folder = scratch.folder("choices");
    const std::string movie = folder + "/walk.frm";
    OpenNewMovie(movie);
    ASSERT_FALSE(HasFatalFailure());
    Menu("MenuOther|Next_FrameNode");
    PaintAcross(45);
    ASSERT_NE(DocumentPixel(60, 45), kWhite);

    // Cancelled in the dialog, then in the save panel: nothing is written,
    // and the frame is still to be saved.
    WhenDialogsShow({[](QDialog& dialog) { dialog.reject(); }});
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    EXPECT_TRUE(bool(document->changes));
    WhenDialogsShow({SaveMovieAs(QStringLiteral("The frame shown, as a picture")),
                     [](QDialog& dialog) { dialog.reject(); }});
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "only the movie's file is there";

    struct Case {
        QString choice;
        std::string name;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {QStringLiteral("The frame shown, as a picture"), "frame2.png", {"frame2.png"}},
        {QStringLiteral("The frame shown, as a picture"), "frame2.rif", {"frame2.rif"}},
        {QStringLiteral("Numbered files, one for each frame"),
         "walk_001.png",
         {"walk_001.png", "walk_002.png", "walk_003.png", "walk_004.png"}},
    };
    for (const Case& c : cases) {
        WhenDialogsShow({SaveMovieAs(c.choice), SaveAt(folder + "/" + c.name), Unexpected()});
        Menu("MenuFile|Save_As");
        screen_check::Settle();
        EXPECT_EQ(told, "") << c.name;
        EXPECT_EQ(Name(), "walk.frm") << c.name;
        EXPECT_EQ(std::string(document->getFullPathPOSIX().GetUTF8()), movie) << c.name;
        EXPECT_EQ(Frame(), 1) << c.name;
        EXPECT_FALSE(bool(document->changes)) << c.name;
        for (const std::string& name : c.written) {
            if (name.ends_with(".rif")) {
                // A document of the frame: opened, it shows the stroke.
                Picture::canvas* movieDocument = document;
                ASSERT_EQ(shell->handle({"open", folder + "/" + name}), "");
                screen_check::Settle();
                document = Picture::canvas::GetCanvasMainBuffer();
                ASSERT_NE(document, movieDocument);
                EXPECT_EQ(document->frame_stack, nullptr);
                EXPECT_NE(DocumentPixel(60, 45), kWhite) << name;
                Orvella::App::CloseHeadlessDocument(document);
                document = movieDocument;
                Registered<Orvella::App::IOpenDocuments>::get().makeCurrent(document);
                screen_check::Settle();
                ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);
                continue;
            }
            const QImage picture(QString::fromStdString(folder + "/" + name));
            ASSERT_FALSE(picture.isNull()) << name << " was not written";
            // The second picture of each is frame 2, with the stroke.
            const bool painted = name == "frame2.png" || name == "walk_002.png";
            EXPECT_EQ((picture.pixel(60, 45) & 0xFFFFFFu) != kWhite, painted) << name;
        }
    }
    // An animated GIF needs a GIF's name: another is refused with a word.
    WhenDialogsShow({SaveMovieAs(QStringLiteral("An animated GIF of every frame")), SaveAt(folder + "/walk.png"),
                     Unexpected()});
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    EXPECT_NE(told.find(".gif"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists(folder + "/walk.png"));
    EXPECT_EQ(Name(), "walk.frm");
}

// The movie save dialog offers the rate last chosen; an animated GIF takes 1
// to 60 frames a second, each frame shown for its share of a second, and a
// rate beyond is refused with a word, writes nothing and is not the rate
// offered next.
TEST_F(MovieSaveWindow, AnAnimatedGifTakesOneToSixtyFramesASecondAndTheLastRateChosenIsOfferedAgain) {
    const std::string folder = scratch.folder("rates");
    OpenNewMovie(folder + "/rates.frm");
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        QString chosen, offered;
        int delay; // milliseconds a frame, or -1 for no GIF
    } cases[] = {
        {QStringLiteral("60"), QString(), 20}, // what an earlier Save As in the program left
        {QStringLiteral("61"), QStringLiteral("60"), -1},
        {QStringLiteral("1"), QStringLiteral("60"), 1000},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const std::string gif = folder + "/rates" + std::to_string(k++) + ".gif";
        QString offered;
        const auto pick = SaveMovieAs(QStringLiteral("An animated GIF of every frame"), c.chosen);
        told.clear();
        std::vector<std::function<void(QDialog&)>> answers = {[&](QDialog& dialog) {
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            if (fields.size() == 1) offered = fields[0]->text();
            pick(dialog);
        }};
        if (c.delay >= 0) answers.push_back(SaveAt(gif));
        answers.push_back(Unexpected());
        WhenDialogsShow(answers);
        Menu("MenuFile|Save_As");
        screen_check::Settle();
        if (!c.offered.isEmpty()) EXPECT_EQ(offered.toStdString(), c.offered.toStdString());
        if (c.delay < 0) {
            EXPECT_NE(told.find("1 to 60 frames a second"), std::string::npos) << told;
            EXPECT_FALSE(std::filesystem::exists(gif));
            continue;
        }
        EXPECT_EQ(told, "");
        QImageReader reader(QString::fromStdString(gif));
        ASSERT_TRUE(reader.canRead()) << gif << " was not written";
        EXPECT_EQ(reader.imageCount(), 4);
        ASSERT_FALSE(reader.read().isNull());
        EXPECT_EQ(reader.nextImageDelay(), c.delay);
    }
}

} // namespace
