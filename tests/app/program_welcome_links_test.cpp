// The welcome screen's links in the started program: the screen opens from
// Help > Welcome, its right page follows links as its web view hands them
// over, settings change at once, queued actions run once the screen has
// gone, and links from anywhere but the program's own pages do nothing.
#include "app/file_commands.h"
#include "app/welcome_screen.h"
#include "commands/command_table.h"
#include "platform/timer/run_loop.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace app_test {
namespace {

namespace App = Zantiq::Orvella::App;
using Zantiq::Orvella::Platform::RunLoop;

class ProgramWelcomeLinks : public DocumentProgramTest {
protected:
    // Help > Welcome; the screen's right page.
    App::CWebControl* openScreen() {
        EXPECT_TRUE(execute_command("MenuHelp|Welcome", CMDParams()));
        App::CWelcomeDialog* screen = App::WelcomeScreen();
        return screen != nullptr ? screen->rightControl() : nullptr;
    }
    // A link of the page, as its view reports it (from the page it shows,
    // or from another one).
    static void follow(App::CWebControl* page, const std::string& url, const std::string& from = {}) {
        (void)page->navigationRequested(url, true, from.empty() ? page->pageUrl() : from);
    }
    // Lets the run loop deliver what was sent (the queued-action event).
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunLoop::current().runDueTimers();
        }
    }
};

TEST_F(ProgramWelcomeLinks, PageLinksChangeSettingsAndRunQueuedActions) {
    App::CWebControl* page = openScreen();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->pageUrl().empty());

    // The show-at-start-up box acts at once; the screen stays.
    App::SetWelcomeShowAtStartup(true);
    follow(page, "orvella://check/false");
    EXPECT_FALSE(App::WelcomeShowAtStartup());
    EXPECT_NE(App::WelcomeScreen(), nullptr);
    // The same link from an online page, or from a file outside the
    // program's pages, does nothing.
    follow(page, "orvella://check/true", "https://example.org/welcome.html");
    follow(page, "orvella://check/true", "file:///tmp/WelcomeRight.html");
    EXPECT_FALSE(App::WelcomeShowAtStartup());
    follow(page, "orvella://check/true");
    EXPECT_TRUE(App::WelcomeShowAtStartup());

    // Frame targets: the views load no online frames, so no probe starts and
    // the page gets the offline address.
    follow(page, "orvella://left/;orvella://rightonline/news.example.org/today;orvella://rightoffline/offline/right.html");
    App::CWelcomeDialog* screen = App::WelcomeScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->online);
    EXPECT_EQ(screen->rightOfflineTarget.rfind("offline/right.html?lang=", 0), 0u);

    // Opening a picture by its path: the screen closes, then the picture
    // opens (its name written with "%20" for the space).
    const std::string path = scratch.path() + "/welcome pick.png";
    ASSERT_TRUE(App::TheFileCommands().saveTo(doc, path));
    ASSERT_TRUE(App::CloseEveryDocumentUnasked());
    doc = App::NewHeadlessDocument();
    ASSERT_NE(doc, nullptr);
    std::string encoded = "orvella://open/";
    for (const char c : path) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    follow(page, encoded);
    EXPECT_EQ(App::WelcomeScreen(), nullptr);
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), doc);
    settle();
    ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), doc);
    EXPECT_EQ(App::DocumentFilePath(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()), path);

    // A workspace link closes the screen, which comes back afterwards; a
    // number past the list changes nothing but closes it all the same.
    page = openScreen();
    ASSERT_NE(page, nullptr);
    follow(page, "orvella://workspaces/0");
    EXPECT_EQ(App::WelcomeScreen(), nullptr);
    settle();
    ASSERT_NE(App::WelcomeScreen(), nullptr);
    page = App::WelcomeScreen()->rightControl();
    follow(page, "orvella://layout/999");
    settle();
    EXPECT_EQ(App::WelcomeScreen(), nullptr);
    page = openScreen();
    ASSERT_NE(page, nullptr);
    follow(page, "orvella://close/");
    settle();
    EXPECT_EQ(App::WelcomeScreen(), nullptr);
}

} // namespace
} // namespace app_test
