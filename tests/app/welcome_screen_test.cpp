// The welcome screen over the shipped pages, with views that keep what the
// screen asks of them: at most one screen, the three types and their pages,
// the layout's frames, the lists and variables the page-complete handlers
// write, the keys, closing and the queued action, the artists and tip pages.
#include "app/welcome_screen.h"

#include "app/feature.h"
#include "app/pref_records.h"
#include "app/welcome_actions.h"
#include "app/welcome_urls.h"
#include "app/system_events.h"
#include "commands/menu_state.h"
#include "platform/strings/string_table.h"
#include "platform/timer/run_loop.h"
#include "platform/xml/xml_document.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace welcome_screen_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;
using orvella_test::ScopedSlot;

struct ViewLog {
    std::vector<std::string> lines;
    bool has(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    int count(const std::string& text) const {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

class RecordingView : public IWebView {
public:
    explicit RecordingView(ViewLog& log) : mLog(log) {}
    void navigate(const std::string& url, bool) override { mLog.lines.push_back("navigate " + url); }
    void reload() override {}
    void runJavaScript(const std::string& script) override { mLog.lines.push_back(script); }
    void show(bool) override {}

private:
    ViewLog& mLog;
};

// The left view is made first by the screen's order (right control, then
// left, as the frames are created); each view's events are kept.
class RecordingViews : public IWebViews {
public:
    std::unique_ptr<IWebView> create(uintptr_t, const Rect& frame, bool, IWebViewEvents* events) override {
        const bool left = frame.left < 100;
        (left ? leftEvents : rightEvents) = events;
        return std::make_unique<RecordingView>(left ? leftLog : rightLog);
    }
    ViewLog leftLog, rightLog;
    IWebViewEvents* leftEvents = nullptr;
    IWebViewEvents* rightEvents = nullptr;
};

int gNewDocuments = 0;
bool NewDocument(const char*) {
    ++gNewDocuments;
    return true;
}

class Actions : public IWelcomeActions {
public:
    WelcomeHandler newDocumentAction() override { return &NewDocument; }
    int rescanTutorials() override { return tutorials; }
    void writeRightFrameTarget(CWelcomeDialog&) override { ++rightTargets; }
    int tutorials = 0;
    int rightTargets = 0;
};

class Host : public IWelcomeScreenHost {
public:
    void installKeyMonitor(void (*k)(int)) override { key = k; }
    void removeKeyMonitor() override { key = nullptr; }
    bool optionKeyDown() override { return option; }
    void (*key)(int) = nullptr;
    bool option = false;
};

class Lists : public IWelcomeActionTargets {
public:
    std::vector<std::string> recentDocuments() override { return paths; }
    std::vector<std::string> paths;
};

class WelcomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::String::Table::finalize();
        Feature::Finalize();
        Feature::Enable("Welcome-Book");
        const std::vector<uint8_t> defaults = DefaultPrefsRecord();
        std::copy(defaults.begin(), defaults.end(), prefs);
        gNewDocuments = 0;
        CWelcomeDialog::s_QueuedAction = {};
    }
    void TearDown() override {
        dispose_welcome_screen();
        Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(10));
        Feature::Finalize();
        Platform::String::Table::finalize();
    }
    // The left and right pages as loaded, as the views report them.
    void LoadPages() {
        ASSERT_NE(WelcomeScreen(), nullptr);
        views.leftEvents->frameLoaded(WelcomeScreen()->leftControl()->pageUrl());
        views.rightEvents->frameLoaded(WelcomeScreen()->rightControl()->pageUrl());
    }
    static int16_t ArtistsPage() { return int16_t(RecordU16(prefs, 698)); }

    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    orvella_test::ScopedEnv language{"LANG", "en_US.UTF-8"};
    RecordingViews views;
    Actions actions;
    Host host;
    Lists lists;
    ScopedSlot<WebViews> viewSlot{&views};
    ScopedSlot<WelcomeActions> actionSlot{&actions};
    ScopedSlot<WelcomeScreenHost> hostSlot{&host};
    ScopedSlot<WelcomeActionTargets> listSlot{&lists};
};

TEST_F(WelcomeScreenTest, OneScreenAtATimeWithThePagesOfItsType) {
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    CWelcomeDialog* screen = WelcomeScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->shown());
    EXPECT_TRUE(::in_modal_menu_state);
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true); // a second one: nothing
    do_welcome_screen(CWelcomeDialog::kAbout, true);
    EXPECT_EQ(WelcomeScreen(), screen);
    // The shipped layout's frames.
    EXPECT_EQ(screen->leftFrame().left, 12);
    EXPECT_EQ(screen->leftFrame().right, 312);
    EXPECT_EQ(screen->rightFrame().left, 324);
    EXPECT_EQ(screen->rightFrame().bottom, 512);
    EXPECT_EQ(screen->enterAction(), "orvella://new/");
    ASSERT_EQ(views.leftLog.lines.size(), 1u);
    EXPECT_NE(views.leftLog.lines[0].find("/WelcomeBook/WelcomeLeft.html?lang="), std::string::npos);
    EXPECT_TRUE(views.rightLog.has("/WelcomeBook/WelcomeRight.html?lang="));
    EXPECT_TRUE(views.rightLog.has("&twoletterlang=") && views.rightLog.has("&tab=learn") &&
                views.rightLog.has("&showstartup=true"));
    dispose_welcome_screen();
    EXPECT_EQ(WelcomeScreen(), nullptr);
    EXPECT_FALSE(::in_modal_menu_state);

    // The about screen opens even when the welcome book is off; the book then does not.
    Feature::Finalize();
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    EXPECT_EQ(WelcomeScreen(), nullptr);
    do_welcome_screen(CWelcomeDialog::kAbout, true);
    ASSERT_NE(WelcomeScreen(), nullptr);
    EXPECT_EQ(WelcomeScreen()->screenType(), CWelcomeDialog::kAbout);
    EXPECT_TRUE(views.leftLog.has("/About/AboutLeft.html"));
    // The about page gets the version, then its copyright function.
    views.leftEvents->frameLoaded(WelcomeScreen()->leftControl()->pageUrl());
    EXPECT_TRUE(views.leftLog.has("global_version = \""));
    EXPECT_TRUE(views.leftLog.has("reloadCopyright();"));
}

TEST_F(WelcomeScreenTest, PagesAreFilledWhenTheyHaveLoaded) {
    lists.paths = {"/home/ann/Pictures/Portrait of a very long named subject in oils.rif", "/tmp/sketch.png"};
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    ASSERT_NO_FATAL_FAILURE(LoadPages());
    const ViewLog& right = views.rightLog;
    // The first artwork ever shown (the left page loaded first), then no more.
    EXPECT_TRUE(views.leftLog.has("global_glory_index = \"-1\";"));
    EXPECT_TRUE(right.has("global_glory_index = \"0\";"));
    EXPECT_EQ(prefs[697], 0);
    // Lists: each with its prompt first, recent names shortened in the middle.
    EXPECT_TRUE(right.has("getElementById(\"mru\")") && right.has("\"Open a recent picture\""));
    EXPECT_TRUE(right.has("\"Start from a template\""));
    EXPECT_TRUE(right.has("getElementById(\"MRU1\")") && right.has("getElementById(\"MRU2\")"));
    EXPECT_FALSE(right.has("getElementById(\"MRU3\")"));
    EXPECT_TRUE(right.has("..."));
    EXPECT_FALSE(right.has("Portrait of a very long named subject in oils.rif"));
    EXPECT_TRUE(right.has("\"sketch.png\"")); // the file name, not the path
    EXPECT_FALSE(right.has("/tmp/sketch.png")); // nor its folder
    EXPECT_TRUE(right.has("getElementById(\"showCheck\");if(e)e.checked=true"));
    EXPECT_EQ(actions.rightTargets, 1);
    EXPECT_TRUE(right.has("getElementById(\"workspaces\");if(!e||!e.options)return;var o=e.options.item("));
    // The right page's lists are written once; the artists page after every load.
    const int options = right.count("createElement(\"option\")");
    views.rightEvents->frameLoaded(WelcomeScreen()->rightControl()->pageUrl());
    EXPECT_EQ(right.count("createElement(\"option\")"), options);
    EXPECT_EQ(right.count("global_artists_page = "), 2);
    views.leftEvents->frameLoaded(WelcomeScreen()->leftControl()->pageUrl());
    EXPECT_EQ(views.leftLog.count("global_artists_page = "), 2);
    EXPECT_EQ(views.leftLog.count("loadImage();"), 2);
}

TEST_F(WelcomeScreenTest, KeysCloseTheScreenAndReturnQueuesANewDocument) {
    // The queued action runs when the queued-action event comes back, after
    // the closing code has returned.
    InstallAppleEventHandlers();
    auto eventsComeBack = [] { Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(10)); };
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    ASSERT_NE(host.key, nullptr);
    host.key(kWelcomeKeyEscape);
    EXPECT_EQ(WelcomeScreen(), nullptr);
    EXPECT_EQ(host.key, nullptr); // the monitor goes with the screen
    eventsComeBack();
    EXPECT_EQ(gNewDocuments, 0);

    for (int key : {kWelcomeKeyReturn, kWelcomeKeyEnter}) {
        const int before = gNewDocuments;
        do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
        ASSERT_NE(host.key, nullptr);
        host.key(key);
        EXPECT_EQ(WelcomeScreen(), nullptr);
        EXPECT_EQ(CWelcomeDialog::s_QueuedAction.kind, WelcomeQueuedAction::kRunOnly);
        EXPECT_EQ(gNewDocuments, before) << "not while the closing code runs";
        eventsComeBack();
    }
    EXPECT_EQ(gNewDocuments, 2);
    // A second event for the same closing runs nothing again.
    SendAppleEvent(kOrvellaEventClass, kAEQueuedAction, typeNull, nullptr, 0);
    eventsComeBack();
    UninstallAppleEventHandlers();
    EXPECT_EQ(gNewDocuments, 2);
    EXPECT_EQ(WelcomeScreen(), nullptr);
}

TEST_F(WelcomeScreenTest, AQueuedActionOfKindOneOpensTheScreenAgain) {
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    CWelcomeDialog::s_QueuedAction.set("orvella://whatsnew/", WelcomeQueuedAction::kRunThenReopen, 1, &NewDocument);
    dispose_welcome_screen();
    CWelcomeDialog::DoQueuedAction();
    EXPECT_EQ(gNewDocuments, 1);
    ASSERT_NE(WelcomeScreen(), nullptr);
    EXPECT_EQ(WelcomeScreen()->screenType(), CWelcomeDialog::kAbout);
    // A new screen clears the record's kind.
    EXPECT_EQ(CWelcomeDialog::s_QueuedAction.kind, WelcomeQueuedAction::kNothing);
    // A URL longer than the record is cut.
    CWelcomeDialog::s_QueuedAction.set(std::string(3000, 'u').c_str(), 2, 0, nullptr);
    EXPECT_EQ(std::string(CWelcomeDialog::s_QueuedAction.url).size(), 1023u);
}

TEST_F(WelcomeScreenTest, ClosingWithOptionHeldTurnsTheStartUpShowingOff) {
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    host.option = true;
    dispose_welcome_screen();
    EXPECT_FALSE(WelcomeShowAtStartup());
    host.option = false;
    SetWelcomeShowAtStartup(true);
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    dispose_welcome_screen();
    EXPECT_TRUE(WelcomeShowAtStartup());
}

TEST_F(WelcomeScreenTest, EveryOpeningShowsTheNextArtistsPage) {
    // Two artists folders are shipped; the stored page starts at 5.
    ASSERT_EQ(ArtistsPage(), 5);
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
        pages.push_back(ArtistsPage());
        dispose_welcome_screen();
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(WelcomeScreenTest, StartUpMovesToTheNextTipPage) {
    const struct {
        int stored, count, next;
    } cases[] = {{0, 3, 1}, {1, 3, 2}, {2, 3, 3}, {3, 3, 1}, {-4, 3, 1}, {2, 0, 1}};
    for (const auto& c : cases) {
        SetRecordU16(prefs, 706, uint16_t(c.stored));
        actions.tutorials = c.count;
        prep_welcome(L"");
        EXPECT_EQ(int16_t(RecordU16(prefs, 706)), c.next) << c.stored << " of " << c.count;
    }
}

TEST_F(WelcomeScreenTest, PreloadingBuildsAScreenOnlyOnce) {
    CWelcomeDialog::s_WelcomeScreenWasPreloaded = false;
    preload_welcome_screen();
    EXPECT_EQ(WelcomeScreen(), nullptr);
    EXPECT_TRUE(CWelcomeDialog::s_WelcomeScreenWasPreloaded);
    const int16_t page = ArtistsPage();
    preload_welcome_screen();
    EXPECT_EQ(ArtistsPage(), page); // no screen was built again
}

TEST_F(WelcomeScreenTest, TheUpdaterHidesAShownScreenAndBringsItBack) {
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    updater_welcome_window_hide();
    EXPECT_EQ(WelcomeScreen(), nullptr);
    updater_welcome_window_show();
    EXPECT_NE(WelcomeScreen(), nullptr);
    dispose_welcome_screen();
    updater_welcome_window_show(); // only once
    EXPECT_EQ(WelcomeScreen(), nullptr);
}

// Opening on a tab keeps the tab: the right page names it, and later
// openings show it until another is chosen.
TEST_F(WelcomeScreenTest, ATabChosenForTheScreenStaysForLaterOpenings) {
    orvella_test::AtScopeExit backToLearn([] { SetWelcomeTab(kWelcomeTabLearn); });
    const struct {
        int tab;
        const char* query;
    } cases[] = {{kWelcomeTabGallery, "&tab=gallery"}, {kWelcomeTabStart, "&tab=start"}, {kWelcomeTabLearn, "&tab=learn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        views.rightLog.lines.clear();
        do_welcome_screen_tab(c.tab, true);
        ASSERT_NE(WelcomeScreen(), nullptr);
        EXPECT_EQ(WelcomeTab(), c.tab);
        EXPECT_TRUE(views.rightLog.has(c.query));
        dispose_welcome_screen();
        views.rightLog.lines.clear();
        do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
        EXPECT_TRUE(views.rightLog.has(c.query)) << "the next opening";
        dispose_welcome_screen();
    }
}

TEST_F(WelcomeScreenTest, LayoutNumbersAndAMissingPicture) {
    orvella_test::ScratchFolder scratch;
    scratch.folder("WelcomeBook");
    std::filesystem::copy_file(orvella_test::resource_path("WelcomeBook/Welcome.png"),
                               scratch / std::string("WelcomeBook/Welcome.png"));
    scratch.write("WelcomeBook/layout.xml",
                  "<?xml version=\"1.0\"?><welcome>"
                  "<web platform=\"win\" position=\"left\" x=\"1\" y=\"1\" width=\"50\" height=\"50\"/>"
                  "<web platform=\"mac\" position=\"left\" x=\"abc\" y=\"99999\" width=\"40\" height=\"30\"/>"
                  "<web platform=\"mac\" position=\"middle\" x=\"32767\" y=\"10\" width=\"100\" height=\"20\"/>"
                  "</welcome>");
    orvella_test::ScopedEnv here{"ORVELLA_RESOURCES", scratch.path()};
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    CWelcomeDialog* screen = WelcomeScreen();
    ASSERT_NE(screen, nullptr);
    // Unreadable numbers read as 0; a side other than "left" is the right one, kept within 16 bits.
    EXPECT_EQ(screen->leftFrame().left, 0);
    EXPECT_EQ(screen->leftFrame().top, 0);
    EXPECT_EQ(screen->leftFrame().right, 40);
    EXPECT_EQ(screen->rightFrame().left, 32767);
    EXPECT_EQ(screen->rightFrame().right, 32767);
    // No room for the right view: only the left one is made.
    EXPECT_EQ(screen->rightControl(), nullptr);
    ASSERT_NE(screen->leftControl(), nullptr);
    dispose_welcome_screen();

    // Without its picture the screen is not built.
    std::filesystem::remove(scratch / std::string("WelcomeBook/Welcome.png"));
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    EXPECT_EQ(WelcomeScreen(), nullptr);
    EXPECT_FALSE(::in_modal_menu_state);
}

} // namespace
} // namespace welcome_screen_test
