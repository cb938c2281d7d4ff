// The web views with the real web engine (offscreen): the view controller
// that hands out a web view; the welcome screen's pages receiving the
// program's statements and element changes, their own-scheme links reaching
// the link table, and what never loads in a view; and the started program's
// Help > Welcome and Help > About.
#include "app/file_commands.h"
#include "app/recent_documents_host.h"
#include "app/web_control.h"
#include "app/welcome_screen.h"
#include "app/system_events.h"
#include "app_qt/branded_window_screen.h"
#include "app_qt/web_control_view_controller.h"
#include "app_qt/web_window.h"
#include "commands/menu_state.h"

#include "app_qt/window_fixture.h"
#include "support/test_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace web_views_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

constexpr int kWaitMs = 20000;

// Runs the event loop until `done` holds (true) or the time is up (false).
// The loop runs unbroken: the web engine's work between page and program
// goes through it, and a loop that sleeps between turns slows each load
// tenfold.
template <class Predicate> bool WaitUntil(Predicate done, int ms = kWaitMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll, limit;
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            met = true;
            loop.quit();
        }
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.setSingleShot(true);
    limit.start(ms);
    loop.exec();
    return met || done();
}

// The page's answer to a script, waited for.
QVariant Eval(QWebEnginePage* page, const QString& script) {
    struct Answer {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return answer->done; }, kWaitMs)) << script.toStdString();
    return answer->value;
}

// The web view of the welcome screen's page whose address holds `page`.
QWebEnginePage* ScreenPage(const char* page) {
    CWelcomeDialog* screen = WelcomeScreen();
    if (screen == nullptr) return nullptr;
    QWidget* window = BrandedWindowOnScreen(screen->GetCocoaWindowId());
    if (window == nullptr) return nullptr;
    for (QWebEngineView* view : window->findChildren<QWebEngineView*>())
        if (view->page() != nullptr && view->page()->url().toString().contains(QLatin1String(page))) return view->page();
    return nullptr;
}

// Waits until the screen's page has loaded and the program has answered
// its load (the artists page is written after every load). The page is
// asked only once it says it has loaded: scripts sent while it loads hold
// the load up.
QWebEnginePage* LoadedPage(const char* page) {
    QWebEnginePage* found = nullptr;
    const bool loaded = WaitUntil(
        [&] {
            found = ScreenPage(page);
            if (found == nullptr || found->isLoading()) return false;
            return Eval(found, QStringLiteral("typeof global_artists_page == 'string' && document.readyState"))
                       .toString() == QLatin1String("complete");
        },
        kWaitMs);
    EXPECT_TRUE(loaded) << page;
    return loaded ? found : nullptr;
}

std::vector<std::string> gLinks;
bool KeepLink(const char* url) {
    gLinks.push_back(url);
    return true;
}

TEST(WebControlViewController, HandsOutItsWebViewReadyMade) {
    QWidget parent;
    WebControlViewController controller(&parent);
    ASSERT_NE(controller.view(), nullptr);
    ASSERT_NE(controller.webView(), nullptr);
    EXPECT_EQ(controller.view()->parent(), &parent);
    EXPECT_EQ(controller.webView()->parent(), controller.view());
    EXPECT_EQ(controller.view()->layout()->indexOf(controller.webView()), 0);
    EXPECT_EQ(controller.webView(), controller.webView());
    // Another web view: the one before is released.
    QPointer<QWebEngineView> before = controller.webView();
    auto* replacement = new QWebEngineView;
    controller.setWebView(replacement);
    EXPECT_EQ(controller.webView(), replacement);
    EXPECT_EQ(replacement->parent(), controller.view());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
}

// A welcome screen over pages of the test's own, in a folder of its own.
class WelcomePages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterBrandedWindowScreen();
        RegisterWebViews();
    }
    void SetUp() override {
        Feature::Enable("Welcome-Book");
        scratch.folder("WelcomeBook");
        std::filesystem::copy_file(orvella_test::resource_path("WelcomeBook/Welcome.png"),
                                   scratch / std::string("WelcomeBook/Welcome.png"));
        scratch.write("WelcomeBook/layout.xml",
                      "<?xml version=\"1.0\"?><welcome>"
                      "<web platform=\"mac\" position=\"left\" x=\"10\" y=\"10\" width=\"400\" height=\"400\"/>"
                      "<web platform=\"mac\" position=\"right\" x=\"420\" y=\"10\" width=\"400\" height=\"400\"/>"
                      "</welcome>");
        scratch.write("WelcomeBook/WelcomeLeft.html",
                      "<html><body><select id=\"list\"></select><input type=\"checkbox\" id=\"box\">"
                      "<div id=\"text\"></div>"
                      "<a id=\"own\" href=\"orvella://test/one?x=1\">own</a>"
                      "<a id=\"upper\" href=\"ORVELLA://TEST/two\">upper</a>"
                      "<iframe id=\"online\" src=\"http://127.0.0.1:9/offer.html\"></iframe>"
                      "<iframe id=\"local\" src=\"Frame.html\"></iframe>"
                      "<script>var global_x = \"\"; function loadImage() {}</script></body></html>");
        scratch.write("WelcomeBook/Frame.html",
                      "<html><body><a id=\"inner\" href=\"orvella://test/frame\">in a frame</a></body></html>");
        scratch.write("WelcomeBook/WelcomeRight.html",
                      "<html><body><select id=\"templates\"></select><select id=\"workspaces\"></select>"
                      "<input type=\"checkbox\" id=\"showCheck\"><script>function loadImage() {}</script></body></html>");
        elsewhere.write("Evil.html", "<html><body><a id=\"own\" href=\"orvella://test/evil\">x</a></body></html>");
        CWebControl::ClearAssociations();
        const CWebControl::LinkAssociation row{"orvella://test/", &KeepLink};
        CWebControl::Associate(&row, 1);
        gLinks.clear();
        do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
        ASSERT_NE(WelcomeScreen(), nullptr);
        left = LoadedPage("WelcomeLeft.html");
        ASSERT_NE(left, nullptr);
    }
    void TearDown() override {
        dispose_welcome_screen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CWebControl::ClearAssociations();
        Feature::Finalize();
    }
    QString Text(const QString& script) { return Eval(left, script).toString(); }

    orvella_test::ScratchFolder scratch;
    orvella_test::ScratchFolder elsewhere;
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", scratch.path()};
    orvella_test::ScopedEnv views{"ORVELLA_NO_WEB_VIEWS", "0"};
    QWebEnginePage* left = nullptr;
};

TEST_F(WelcomePages, StatementsAndElementChangesReachThePage) {
    CWebControl* control = WelcomeScreen()->leftControl();
    ASSERT_NE(control, nullptr);
    // Any value arrives as exactly that text, however long.
    const std::string value = "say \"hi\" \\ back\nslash </script> caf\xC3\xA9 " + std::string(3000, 'u');
    EXPECT_TRUE(control->SetJavascriptValue("global_x", value));
    EXPECT_EQ(Text(QStringLiteral("global_x")).toStdString(), value);

    control->AddOptionToSelect("list", "<b>&amp; one");
    control->AddOptionToSelect("missing", "nowhere");
    control->AddOptionToSelect("list", "two");
    control->SetSelectValue("list", 1);
    control->SetCheckboxValue("box", true);
    control->SetElementText("text", "<i>not markup</i>");
    EXPECT_EQ(Text(QStringLiteral("document.querySelectorAll('option').length + ''")), "2");
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('list').options[0].text")), "<b>&amp; one");
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('list').selectedIndex + ''")), "1");
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('box').checked + ''")), "true");
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('text').textContent")), "<i>not markup</i>");
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('text').children.length + ''")), "0");
    // The program answered the load: the artists page, two digits.
    EXPECT_EQ(Text(QStringLiteral("global_artists_page")).size(), 2);
}

TEST_F(WelcomePages, OwnLinksReachTheLinkTableAndNothingElseLoads) {
    Eval(left, QStringLiteral("document.getElementById('own').click()"));
    ASSERT_TRUE(WaitUntil([] { return !gLinks.empty(); }, kWaitMs));
    EXPECT_EQ(gLinks[0], "orvella://test/one?x=1");
    // A link of the local frame counts too; the scheme in capitals is the scheme.
    Eval(left, QStringLiteral("document.getElementById('local').contentDocument.getElementById('inner').click()"));
    Eval(left, QStringLiteral("document.getElementById('upper').click()"));
    ASSERT_TRUE(WaitUntil([] { return gLinks.size() >= 3; }, kWaitMs));
    EXPECT_EQ(gLinks[1], "orvella://test/frame");
    EXPECT_EQ(gLinks[2], "orvella://test/two");
    // The page stays: own links never navigate.
    EXPECT_TRUE(left->url().toString().contains(QLatin1String("WelcomeLeft.html")));
    // No online frame loads.
    EXPECT_EQ(Text(QStringLiteral("document.getElementById('online').contentWindow.location.href")), "about:blank");
    // A page outside the program's folder does not load, so its links never run.
    const std::string outside = elsewhere / std::string("Evil.html");
    WelcomeScreen()->leftControl()->Navigate(outside, nullptr);
    (void)WaitUntil([] { return false; }, 300);
    EXPECT_FALSE(left->url().toString().contains(QLatin1String("Evil")));
    EXPECT_EQ(gLinks.size(), 3u);
}

// The started program with web views: Help > Welcome and Help > About.
class WelcomeProgram : public window_test::WindowTest {
protected:
    orvella_test::ScopedEnv views{"ORVELLA_NO_WEB_VIEWS", "0"};
    void Trigger(const char* key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        ASSERT_NE(action, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
    }
};

TEST_F(WelcomeProgram, HelpWelcomeShowsTheListsAndEscapeClosesIt) {
    ASSERT_EQ(WelcomeScreen(), nullptr) << "no welcome screen at a test's start";
    // The page's recent list is the program's: a saved picture shows by its name.
    const std::string saved = scratch.folder("recent") + "/welcome pick.png";
    ASSERT_TRUE(TheFileCommands().saveTo(document, saved));
    ASSERT_NO_FATAL_FAILURE(Trigger("MenuHelp|Welcome"));
    ASSERT_NE(WelcomeScreen(), nullptr);
    EXPECT_TRUE(::in_modal_menu_state);
    QWebEnginePage* right = LoadedPage("WelcomeRight.html");
    ASSERT_NE(right, nullptr);
    auto text = [&](const char* script) { return Eval(right, QString::fromUtf8(script)).toString().toStdString(); };
    EXPECT_EQ(text("document.getElementById('templates').options[0].text"), "Start from a template");
    EXPECT_EQ(text("document.getElementById('mru').options[0].text"), "Open a recent picture");
    EXPECT_EQ(text("document.getElementById('mru').options[1].text"), "welcome pick.png");
    EXPECT_EQ(text("document.getElementById('workspaces').options.length > 0 ? "
                   "document.getElementById('workspaces').options[document.getElementById('workspaces').selectedIndex].text"
                   " : ''"),
              "Default");
    EXPECT_EQ(text("document.getElementById('showCheck').checked + ''"), "true");
    QWebEnginePage* left = LoadedPage("WelcomeLeft.html");
    ASSERT_NE(left, nullptr);
    EXPECT_NE(Eval(left, QStringLiteral("document.getElementById('artwork').src")).toString().indexOf("WelcomeArtists/"),
              -1);

    // Escape typed into the page closes the screen; the menus come back.
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClick(typedInto, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return WelcomeScreen() == nullptr; }, kWaitMs));
    EXPECT_FALSE(::in_modal_menu_state);
    EXPECT_TRUE(enabled("MenuHelp|Welcome"));

    // Its window closing keeps the window's frame in the entry and clears the open mark.
    const std::string frame = document->getWindowFrameString().GetUTF8();
    ASSERT_TRUE(TheFileCommands().close(false));
    const FileIO::RecentDocuments::Entry& entry = TheRecentDocuments().list().entries().at(0);
    EXPECT_EQ(entry.path, saved);
    EXPECT_EQ(entry.frame, frame);
    EXPECT_NE(frame, "0,0,0,0");
    EXPECT_FALSE(entry.is_open);
}

TEST_F(WelcomeProgram, HelpAboutShowsTheVersionAndClosesWithItsWindow) {
    ASSERT_NO_FATAL_FAILURE(Trigger("MenuHelp|About"));
    ASSERT_NE(WelcomeScreen(), nullptr);
    EXPECT_EQ(WelcomeScreen()->screenType(), CWelcomeDialog::kAbout);
    QWebEnginePage* left = LoadedPage("AboutLeft.html");
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] { return Eval(left, QStringLiteral("document.getElementById('version').textContent")).toString().startsWith("Version "); },
        kWaitMs));
    // Closing its window (as the window system does) closes the screen.
    QWidget* window = BrandedWindowOnScreen(WelcomeScreen()->GetCocoaWindowId());
    ASSERT_NE(window, nullptr);
    window->close();
    ASSERT_TRUE(WaitUntil([] { return WelcomeScreen() == nullptr; }, kWaitMs));
    EXPECT_FALSE(::in_modal_menu_state);
}

TEST_F(WelcomeProgram, TheWelcomeRequestOpensTheScreenOnItsFirstTab) {
    // The first show request of a run only arms the later ones.
    if (!CanShowWelcomeScreen()) ASSERT_EQ(shell->handle({"welcome", ""}), "");
    ASSERT_EQ(WelcomeScreen(), nullptr);
    ASSERT_EQ(shell->handle({"welcome", ""}), "");
    ASSERT_TRUE(WaitUntil([] { return WelcomeScreen() != nullptr; }));
    EXPECT_EQ(WelcomeScreen()->screenType(), CWelcomeDialog::kWelcomeBook);
    QWebEnginePage* right = LoadedPage("WelcomeRight.html");
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->url().toString().contains(QLatin1String("tab=learn")));
    dispose_welcome_screen();
    EXPECT_FALSE(::in_modal_menu_state);
}

} // namespace
} // namespace web_views_test
