// The welcome page's links with the real web engine in the started program:
// a box ticked on the page changes the setting at once, a workspace pick
// closes the screen and brings it back after its action, and the page's
// Close link closes it.
#include "app/welcome_screen.h"
#include "app_qt/branded_window_screen.h"
#include "platform/timer/run_loop.h"

#include "app_qt/window_fixture.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace welcome_links_test {
namespace {

using namespace Zantiq::Orvella::App;

constexpr int kLinkWaitMs = 20000;

// Turns the event loop unbroken until `done` holds or the time is up; the
// program's own timers (on the tests' virtual clock) move on with it, as
// the queued action comes back through one.
template <class Predicate> bool RunUntil(Predicate done) {
    QEventLoop loop;
    QTimer poll;
    QTimer limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        Zantiq::Orvella::Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(1));
        if (done()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.setSingleShot(true);
    limit.start(kLinkWaitMs);
    if (!done()) loop.exec();
    return done();
}

class WelcomeLinksProgram : public window_test::WindowTest {
protected:
    orvella_test::ScopedEnv views{"ORVELLA_NO_WEB_VIEWS", "0"};

    void openScreen() {
        window().refreshCommandStates();
        QAction* action = window().action("MenuHelp|Welcome");
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_NE(WelcomeScreen(), nullptr);
    }
    // The right page once it has loaded and the program has filled it.
    QWebEnginePage* rightPage() {
        QWebEnginePage* page = nullptr;
        const bool ready = RunUntil([&] {
            page = nullptr;
            CWelcomeDialog* screen = WelcomeScreen();
            QWidget* window = screen != nullptr ? BrandedWindowOnScreen(screen->GetCocoaWindowId()) : nullptr;
            if (window == nullptr) return false;
            for (QWebEngineView* view : window->findChildren<QWebEngineView*>())
                if (view->page() != nullptr && view->page()->url().toString().contains("WelcomeRight.html"))
                    page = view->page();
            return page != nullptr && !page->isLoading() && answer(page, "typeof global_artists_page") == "string";
        });
        EXPECT_TRUE(ready);
        return ready ? page : nullptr;
    }
    static std::string answer(QWebEnginePage* page, const char* script) {
        auto result = std::make_shared<std::pair<bool, QString>>();
        page->runJavaScript(QString::fromUtf8(script), [result](const QVariant& value) {
            *result = {true, value.toString()};
        });
        EXPECT_TRUE(RunUntil([&] { return result->first; })) << script;
        return result->second.toStdString();
    }
};

TEST_F(WelcomeLinksProgram, PageLinksRunTheirActions) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    QWebEnginePage* page = rightPage();
    ASSERT_NE(page, nullptr);

    // Unticking "Show this screen at start-up" turns the setting off at once.
    SetWelcomeShowAtStartup(true);
    answer(page, "document.getElementById('showCheck').click(); 'done'");
    ASSERT_TRUE(RunUntil([] { return !WelcomeShowAtStartup(); }));
    EXPECT_NE(WelcomeScreen(), nullptr);

    // Picking the first workspace closes the screen; it opens again once the
    // workspace action has run.
    // Watched from before the pick: the page may be gone when the answer comes.
    const QPointer<QWebEnginePage> before(page);
    answer(page, "var w = document.getElementById('workspaces'); w.selectedIndex = 0;"
                 "w.dispatchEvent(new Event('change')); 'done'");
    ASSERT_TRUE(RunUntil([&] { return before.isNull() && WelcomeScreen() != nullptr; }));
    EXPECT_STREQ(CWelcomeDialog::s_QueuedAction.url, "orvella://workspaces/0");

    // The page's Close link closes it, and nothing comes back.
    page = rightPage();
    ASSERT_NE(page, nullptr);
    answer(page, "document.getElementById('closeLink').click(); 'done'");
    ASSERT_TRUE(RunUntil([] { return WelcomeScreen() == nullptr; }));
    QTest::qWait(200);
    EXPECT_EQ(WelcomeScreen(), nullptr);
    SetWelcomeShowAtStartup(true);
}

} // namespace
} // namespace welcome_links_test
