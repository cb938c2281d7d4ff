// Later starts of the program with --sketchbook hand their request to the
// program running on the X server: each one opens the last book there and
// shows its page, also after the painter closed the page's window with Ctrl+W,
// and the running program goes on with the painter's other work: Ctrl+Q
// still asks about every changed document, and Ctrl+S on a movie writes the
// movie's file.
#include "app/frame_stack_commands.h"
#include "app/quit.h"
#include "app/request_server.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/window_fixture.h"
#include "databinding/data_source.h"
#include "document/documents.h"
#include "sketchbook/sketchbook.h"

#include "x11_environment.h"

#include <QProcess>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Orvella = Zantiq::Orvella;
using Orvella::Sketchbook::Sketchbook;

// What a start of the program printed and how it ended.
struct StartResult {
    bool finished = false;
    int exitCode = -1;
    std::string output;
};

class SketchbookRequestWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The last book is one of the test's own, opened as the program
        // opens it at launch (the last book, preference 1).
        bookPath = scratch.folder("books") + "/hour.sketchpad";
        Orvella::DataBinding::DataSource<std::wstring> mru("Sketchbook-MRU-URL", std::wstring(), true);
        mru.setValue(utf8_to_w(bookPath), nullptr);
        mru.finalize();
        Orvella::DataBinding::DataSource<short> atLaunch("Dialog-Prefs-AtLaunch", 1, true);
        atLaunch.setValue(1, nullptr);
        atLaunch.finalize();
        std::string error;
        ASSERT_TRUE(shell->listen(Orvella::App::RuntimeFolderPath(), error)) << error;
        bridge = std::make_unique<Orvella::App::EventLoopBridge>(*shell);
        bridge->watchRequests();
    }
    void TearDown() override {
        if (!x11_test::ServerRunning()) return;
        bridge.reset();
        if (shell) shell->server().close();
        Sketchbook& book = Sketchbook::getInstance();
        if (book.isOpen()) {
            (void)Sketchbook::saveBook(false);
            book.finalize();
            book.finalizeIO();
        }
        // Sketchbook mode is the request's: the next test starts a program
        // without it.
        relaunchAfter = true;
        WindowTest::TearDown();
    }
    // A second start of the built program with these arguments, run while
    // this program's loop turns (it answers the start's requests).
    StartResult Start(const QStringList& arguments) {
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        const QString program = QString::fromStdString((self.parent_path().parent_path() / "src" / "orvella").string());
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        start.setProcessEnvironment(environment);
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(program, arguments);
        StartResult result;
        if (!start.waitForStarted(10000)) {
            result.output = "did not start: " + start.errorString().toStdString();
            return result;
        }
        result.finished = QTest::qWaitFor([&] { return start.state() == QProcess::NotRunning; }, 60000);
        if (!result.finished) {
            start.kill();
            start.waitForFinished(5000);
        }
        result.exitCode = start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
        result.output = start.readAll().toStdString();
        screen_check::Settle();
        return result;
    }
    // The book's page is open in a window of its own and in front.
    ::testing::AssertionResult PageShown() {
        Sketchbook& book = Sketchbook::getInstance();
        if (!book.isOpen()) return ::testing::AssertionFailure() << "no book is open";
        if (book.getBookURL() != bookPath) return ::testing::AssertionFailure() << "the book is " << book.getBookURL();
        const std::vector<Picture::canvas*>& open = Orvella::Document::open_documents();
        Picture::canvas* page = book.currentCanvas;
        if (page == nullptr || std::find(open.begin(), open.end(), page) == open.end())
            return ::testing::AssertionFailure() << "no page of the book is open";
        if (Picture::canvas::GetCanvasMainBuffer() != page)
            return ::testing::AssertionFailure() << "the page is not the document in front";
        if (screen_check::AreaOf(page) == nullptr) return ::testing::AssertionFailure() << "the page has no window";
        return ::testing::AssertionSuccess();
    }

    // The document's view in front, with the keyboard focus.
    QWidget* FocusOn(Picture::canvas* c) {
        Registered<Orvella::App::IOpenDocuments>::get().makeCurrent(c);
        screen_check::Settle();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        area = screen_check::AreaOf(c);
        if (area == nullptr) return nullptr;
        view = area->view();
        view->setFocus();
        return view;
    }
    // A stroke across the middle of the document's view.
    void PaintOn(Picture::canvas* c) {
        ASSERT_NE(FocusOn(c), nullptr);
        document = c;
        ViewAtActualPixelsInFocus();
        Stroke(QPoint(-20, -4), QPoint(20, 6));
        screen_check::Settle();
        ASSERT_TRUE(bool(c->changes)) << "the stroke changed nothing";
    }

    std::string bookPath;
    std::unique_ptr<Orvella::App::EventLoopBridge> bridge;
};

// Open, close with Ctrl+W, open again, and again with the page open: every
// request opens the book's page, and the program stays up for the next.
TEST_F(SketchbookRequestWindow, EverySecondStartOpensTheBookAgainAfterItsPageWasClosed) {
    for (int round = 1; round <= 2; ++round) {
        const StartResult started = Start({QStringLiteral("--sketchbook")});
        ASSERT_TRUE(started.finished) << "round " << round;
        EXPECT_EQ(started.exitCode, 0) << "round " << round << ": " << started.output;
        EXPECT_EQ(started.output.find("answered"), std::string::npos) << started.output;
        ASSERT_TRUE(PageShown()) << "round " << round;

        // Ctrl+W closes the page's window; the book stays the program's.
        Picture::canvas* page = Sketchbook::getInstance().currentCanvas;
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QWidget* pageView = screen_check::AreaOf(page)->view();
        pageView->setFocus();
        QTest::keyClick(pageView, Qt::Key_W, Qt::ControlModifier);
        screen_check::Settle();
        const std::vector<Picture::canvas*>& open = Orvella::Document::open_documents();
        ASSERT_EQ(std::find(open.begin(), open.end(), page), open.end()) << "round " << round << ": Ctrl+W closed no page";
    }
    // A request while the page is open leaves it open and in front.
    ASSERT_TRUE(Start({QStringLiteral("--sketchbook")}).finished);
    ASSERT_TRUE(PageShown());
    const StartResult again = Start({QStringLiteral("--sketchbook")});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(PageShown());
}

// After a request the book's page is written by the book itself, but every
// other changed document is asked about before the program ends: the
// document painted before the request, and one made and painted after the
// page was closed. A cancel keeps the program and the painting.
TEST_F(SketchbookRequestWindow, CtrlQAfterARequestAsksAboutEveryChangedDocument) {
    Picture::canvas* before = document;
    PaintOn(before);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Start({QStringLiteral("--sketchbook")}).finished);
    ASSERT_TRUE(PageShown());

    struct Case {
        const char* what;
        std::function<Picture::canvas*()> painted;
    };
    const Case cases[] = {
        {"back to the document painted before the request", [&] { return before; }},
        {"a new document painted after the page was closed",
         [&] {
             QWidget* page = FocusOn(Sketchbook::getInstance().currentCanvas);
             if (page != nullptr) QTest::keyClick(page, Qt::Key_W, Qt::ControlModifier);
             screen_check::Settle();
             Picture::canvas* made = Orvella::App::NewHeadlessDocument(160, 120);
             if (made != nullptr) PaintOn(made);
             return made;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::canvas* changed = c.painted();
        ASSERT_NE(changed, nullptr);
        ASSERT_FALSE(HasFatalFailure());
        QString asked;
        WhenDialogsShow({[&asked](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box == nullptr || box->button(QMessageBox::Cancel) == nullptr) {
                ADD_FAILURE() << "not the save question: " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        }});
        QTest::keyClick(FocusOn(changed), Qt::Key_Q, Qt::ControlModifier);
        screen_check::Settle();
        EXPECT_TRUE(asked.contains(QString::fromStdWString(std::wstring(changed->name))))
            << "asked: " << asked.toStdString();
        ASSERT_EQ(terminations, 0) << "the program ended without asking";
        ASSERT_FALSE(were_done);
        const std::vector<Picture::canvas*>& open = Orvella::Document::open_documents();
        EXPECT_NE(std::find(open.begin(), open.end(), changed), open.end());
        EXPECT_TRUE(bool(changed->changes));
        EXPECT_TRUE(Sketchbook::getInstance().isOpen()) << "a cancelled quit keeps the book";
    }
}

// A movie open beside the book after a request: Ctrl+S writes its frame into
// the movie's file and marks it saved.
TEST_F(SketchbookRequestWindow, CtrlSOnAMovieBesideTheBookWritesTheMovie) {
    const std::string movie = scratch.folder("movies") + "/beside.frm";
    Orvella::App::NewMovieSettings settings;
    settings.document.name = "Beside";
    settings.document.width = 120;
    settings.document.height = 90;
    settings.document.paper = 0x00FFFFFFu;
    settings.frames = 3;
    Picture::canvas* made = Orvella::App::MakeMovie(settings, movie);
    ASSERT_NE(made, nullptr);
    Orvella::App::CloseHeadlessDocument(made);
    ASSERT_TRUE(Start({QStringLiteral("--sketchbook")}).finished);
    ASSERT_TRUE(PageShown());
    WhenDialogsShow({[](QDialog& dialog) { dialog.accept(); }}); // the frames shown at once
    ASSERT_EQ(shell->handle({"open", movie}), "");
    screen_check::Settle();
    Picture::canvas* shown = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->frame_stack, nullptr);
    PaintOn(shown);
    ASSERT_FALSE(HasFatalFailure());
    // The file dated a minute back: a write of it dates it now.
    const auto written = std::filesystem::last_write_time(movie) - std::chrono::minutes(1);
    std::filesystem::last_write_time(movie, written);
    QTest::keyClick(FocusOn(shown), Qt::Key_S, Qt::ControlModifier);
    screen_check::Settle();
    EXPECT_FALSE(bool(shown->changes)) << "the movie is still marked changed";
    EXPECT_TRUE(std::filesystem::last_write_time(movie) != written) << "Ctrl+S did not write the movie's file";
}

} // namespace
