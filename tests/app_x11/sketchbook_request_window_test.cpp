// Later starts of the program with --sketchbook hand their request to the
// program running on the X server: each one opens the last book there and
// shows its page, also after the painter closed the page's window with Ctrl+W,
// and the running program goes on with the painter's other work.
#include "app/request_server.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/window_fixture.h"
#include "databinding/data_source.h"
#include "document/documents.h"
#include "sketchbook/sketchbook.h"

#include "x11_environment.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
