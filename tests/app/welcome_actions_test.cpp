// The welcome pages' links: which row takes a link, what is queued and what
// acts at once, and the checks of every argument before anything happens.
#include "app/welcome_actions.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace welcome_actions_test {
namespace {

using namespace Zantiq::Orvella::App;
using orvella_test::ScopedSlot;

// The screen: open until disposed; keeps what was queued.
class RecordingScreen : public IWelcomeLinkScreen {
public:
    bool isOpen() override { return open; }
    void dispose() override {
        open = false;
        // Counted, so that a screen closed twice for one link is noticed.
        ++disposed;
    }
    void queue(const std::string& u, uint8_t k, WelcomeHandler h) override {
        // Keeps only the latest entry. A null handler after a link means that nothing was queued.
        url = u;
        kind = k;
        handler = h;
    }
    void setTab(int t) override { tab = t; }

    // Runs the queued action, as the queued-action event does.
    bool runQueued() { return handler != nullptr && handler(url.c_str()); }

    bool open = true;
    int disposed = 0;
    std::string url;
    uint8_t kind = 0;
    WelcomeHandler handler = nullptr;
    // -1 means that no link has chosen a tab.
    int tab = -1;
};

// The program's side: lists the test sets, and a log of what ran.
class RecordingTargets : public IWelcomeActionTargets {
public:
    void newDocument() override { log.push_back("new"); }
    void openWithPanel() override { log.push_back("open-panel"); }
    bool openPath(const std::string& path) override {
        log.push_back("open " + path);
        return true;
    }
    void chooseBrushTool() override { log.push_back("tool 1"); }
    void openPhotoPainting() override { log.push_back("photo"); }
    // The test's own lists are handed out, so a test decides which numbers in a link are valid.
    std::vector<std::string> recentDocuments() override { return recent; }
    bool openRecent(int n) override {
        log.push_back("recent " + std::to_string(n));
        return true;
    }
    std::vector<Template> templates() override { return templateList; }
    bool openTemplate(const std::string& path) override {
        log.push_back("template " + path);
        return true;
    }
    std::vector<std::string> workspaceNames() override { return workspaces; }
    bool selectWorkspace(const std::string& name) override {
        log.push_back("workspace " + name);
        return true;
    }
    int paletteLayoutCount() override { return layouts; }
    void switchPaletteLayout(int n) override { log.push_back("layout " + std::to_string(n)); }
    void colourManagement() override { log.push_back("colour"); }
    void brushTracking() override { log.push_back("tracking"); }
    bool helpPage(short list, short index) override {
        log.push_back("help " + std::to_string(list) + "/" + std::to_string(index));
        return true;
    }
    bool helpTarget(const std::string& target) override {
        log.push_back("help " + target);
        return true;
    }
    bool whatsNew() override {
        log.push_back("whatsnew");
        return true;
    }
    void specialKey(char key) override { log.push_back(std::string("key ") + key); }
    // Decides whether the exit link may quit.
    bool documentsOpen() override { return documents; }
    void quit() override { log.push_back("quit"); }
    bool openInBrowser(const std::string& address) override {
        log.push_back("browser " + address);
        return true;
    }
    void setShowAtStartup(bool on) override { log.push_back(on ? "show on" : "show off"); }
    void setAutomaticUpdateChecks(bool on) override { log.push_back(on ? "updates on" : "updates off"); }
    std::string contentFolder() override { return {}; }
    // Counted and not logged, so that the comparisons of the log see only actions that really ran.
    void refused(const std::string&) override { ++refusals; }

    std::vector<std::string> log;
    std::vector<std::string> recent;
    std::vector<Template> templateList;
    std::vector<std::string> workspaces;
    int layouts = 0;
    bool documents = false;
    int refusals = 0;
};

class WelcomeActions : public ::testing::Test {
protected:
    // Follows a link as the web control does.
    bool follow(const std::string& url) {
        // A link without a row gives false here; the handler's own result is ignored, as a refused
        // argument still counts as a link that was followed.
        const WelcomeHandler handler = FindWelcomeLink(url.c_str());
        if (handler == nullptr) return false;
        (void)handler(url.c_str());
        return true;
    }
    // An open screen with nothing queued, and an empty log.
    void fresh() {
        // Assigned in place: the slot keeps pointing to the same object, which is open again and
        // has an empty queue.
        screen = RecordingScreen();
        targets.log.clear();
    }
    // Follows a link, then runs what it queued.
    void followAndRun(const std::string& url) {
        ASSERT_TRUE(follow(url)) << url;
        // ASSERT_ leaves only this helper, not the calling test. It keeps a missing handler from
        // being run; the caller goes on and compares the log.
        ASSERT_NE(screen.handler, nullptr) << url;
        (void)screen.runQueued();
    }

    RecordingScreen screen;
    RecordingTargets targets;
    // The slots come after the objects they point to, so they are destroyed first.
    ScopedSlot<WelcomeLinkScreen> screenSlot{&screen};
    ScopedSlot<WelcomeActionTargets> targetsSlot{&targets};
};

TEST_F(WelcomeActions, QueuedLinksCloseTheScreenAndRunAfterwards) {
    // The kind tells whether the screen comes back after the action: help pages and the news
    // reopen it, while links that start work or open a setting leave it closed. An empty list
    // means that the link was queued and closed the screen but had nothing to do, as "devtools/"
    // without a key.
    struct Case {
        const char* url;
        uint8_t kind;
        std::vector<std::string> ran;
    } cases[] = {
        {"orvella://new/", kWelcomeStayClosed, {"new", "tool 1"}},
        {"orvella://open/", kWelcomeStayClosed, {"open-panel", "tool 1"}},
        {"orvella://open_pp/", kWelcomeStayClosed, {"photo"}},
        {"orvella://color/", kWelcomeStayClosed, {"colour"}},
        {"orvella://tracking/", kWelcomeStayClosed, {"tracking"}},
        {"orvella://color_tutor/", kWelcomeReopen, {"help 601/4"}},
        {"orvella://whatsnew/", kWelcomeReopen, {"whatsnew"}},
        {"orvella://devtools/x", kWelcomeStayClosed, {"key x"}},
        {"orvella://devtools/", kWelcomeStayClosed, {}},
        {"orvella://quickstart/", kWelcomeReopen, {"help 601/14"}},
        {"orvella://guidebook", kWelcomeReopen, {"help 601/12"}},
        {"orvella://videos", kWelcomeReopen, {"help HTML/Videos/VideosRight.html"}},
        {"orvella://workspace/", kWelcomeStayClosed, {}},
    };
    for (const Case& c : cases) {
        fresh();
        followAndRun(c.url);
        EXPECT_EQ(screen.disposed, 1) << c.url;
        EXPECT_EQ(screen.kind, c.kind) << c.url;
        // The link is queued as a whole; its argument is read only when the action runs.
        EXPECT_EQ(screen.url, c.url);
        EXPECT_EQ(targets.log, c.ran) << c.url;
    }
}

TEST_F(WelcomeActions, ImmediateLinksKeepTheScreenOpen) {
    // For "check" and "update" the argument is compared only at its start, so "truex" still
    // switches on, while "no" switches off. For "openurl" the address is what follows "url=", and
    // it is passed on undecoded, with its blank. A tab of -1 means that the link left the tab
    // alone.
    struct Case {
        const char* url;
        std::vector<std::string> ran;
        int tab;
    } cases[] = {
        {"orvella://check/false", {"show off"}, -1},
        {"orvella://check/true", {"show on"}, -1},
        {"orvella://check/t", {}, -1}, // a single character changes nothing
        {"orvella://update/truex", {"updates on"}, -1},
        {"orvella://update/no", {"updates off"}, -1},
        {"orvella://updatenavigationstate/gallery", {}, 3},
        {"orvella://updatenavigationstate/x", {}, -1},
        {"orvella://openurlXurl=https://example.org/a b", {"browser https://example.org/a b"}, -1},
        {"orvella://openurlXhttps://example.org/", {}, -1}, // no "url="
        {"orvella://openurl", {}, -1},
        // Only web addresses go to the browser.
        {"orvella://openurlXurl=file:///etc/passwd", {}, -1},
        {"orvella://openurlXurl=--help", {}, -1},
        // "orvella://layout" without the slash passes the table but is queued by no row.
        {"orvella://layout5", {}, -1},
    };
    for (const Case& c : cases) {
        fresh();
        ASSERT_TRUE(follow(c.url)) << c.url;
        EXPECT_TRUE(screen.open) << c.url;
        // Together with the open screen this is what makes a link immediate: it neither closes the
        // screen nor leaves anything for later.
        EXPECT_EQ(screen.handler, nullptr) << c.url;
        EXPECT_EQ(targets.log, c.ran) << c.url;
        EXPECT_EQ(screen.tab, c.tab) << c.url;
    }
    // The one link here that closes the screen without queueing an action for afterwards.
    follow("orvella://close/");
    EXPECT_FALSE(screen.open);
    EXPECT_EQ(screen.handler, nullptr);
}

TEST_F(WelcomeActions, TheTableOrderDecidesWhichRowTakesALink) {
    // A new or removed row has to be counted here as well, which draws attention to its place in
    // the order.
    EXPECT_EQ(WelcomeLinkRows().size(), 24u);
    // "orvella://openurl" stands before "orvella://open/"; "orvella://open_pp/"
    // is queued as photo painting, not as an open of a path "_pp/".
    followAndRun("orvella://open_pp/");
    EXPECT_EQ(targets.log, std::vector<std::string>{"photo"});
    // The scheme in capitals, an unknown link, or another scheme: no row.
    for (const char* url : {"ORVELLA://new/", "orvella://nothing/", "https://new/", ""})
        EXPECT_EQ(FindWelcomeLink(url), nullptr) << url;
    EXPECT_EQ(FindWelcomeLink(nullptr), nullptr);
    // Without a screen nothing is queued.
    screen = RecordingScreen();
    screen.open = false;
    // The row is still found; it is the handler that does nothing once the screen is closed.
    ASSERT_TRUE(follow("orvella://new/"));
    EXPECT_EQ(screen.handler, nullptr);
    EXPECT_EQ(screen.disposed, 0);
}

TEST_F(WelcomeActions, ListNumbersMustNameAnEntryOfTheList) {
    targets.recent = {"/a.rif", "/b.rif", "/c.rif"};
    // The second entry has a valid number but a name with a slash in it, so the name is checked
    // apart from the number.
    targets.templateList = {{"Portrait", "/t/Portrait.rif"}, {"../evil", "/t/../evil.rif"}};
    targets.workspaces = {"Default", "Mine", ".."};
    targets.layouts = 2;
    // Recent documents and templates count from 1, workspaces and layouts from 0. With three
    // recent documents 3 is valid and 4 is not; with two layouts 1 is valid and 2 is not. Text
    // after the digits is ignored, and a number too large for an int is simply out of range. A
    // refused recent document still chooses the brush tool. An empty workspace argument is refused
    // and not read as 0.
    struct Case {
        const char* url;
        std::vector<std::string> ran;
    } cases[] = {
        {"orvella://mru/2", {"recent 2", "tool 1"}},
        {"orvella://mru/3x", {"recent 3", "tool 1"}},
        {"orvella://mru/4", {"tool 1"}},
        {"orvella://mru/0", {"tool 1"}},
        {"orvella://mru/-1", {"tool 1"}},
        {"orvella://mru/99999999999999999999", {"tool 1"}},
        {"orvella://mru/", {"tool 1"}},
        {"orvella://template/1", {"template /t/Portrait.rif"}},
        {"orvella://template/0", {}},
        {"orvella://template/2", {}}, // a name that is no plain name
        {"orvella://template/3", {}},
        {"orvella://workspaces/0", {"workspace Default"}},
        {"orvella://workspaces/1", {"workspace Mine"}},
        {"orvella://workspaces/2", {}}, // ".." is never a workspace
        {"orvella://workspaces/3", {}},
        {"orvella://workspaces/", {}},
        {"orvella://layout/1", {"layout 1"}},
        {"orvella://layout/2", {}},
        {"orvella://layout/-1", {}},
        {"orvella://layout/ 0", {"layout 0"}},
    };
    for (const Case& c : cases) {
        fresh();
        followAndRun(c.url);
        EXPECT_EQ(targets.log, c.ran) << c.url;
        // The screen closes when the link is followed, before its number is looked at, so a
        // refused number closes it too.
        EXPECT_EQ(screen.disposed, 1) << c.url;
    }
    // Workspaces reopen the screen afterwards; a recent document does not.
    screen = RecordingScreen();
    followAndRun("orvella://workspaces/0");
    EXPECT_EQ(screen.kind, kWelcomeReopen);
    screen = RecordingScreen();
    followAndRun("orvella://mru/1");
    EXPECT_EQ(screen.kind, kWelcomeStayClosed);
    // fresh() does not clear this count, so it covers the whole test.
    EXPECT_GT(targets.refusals, 0);
}

TEST_F(WelcomeActions, ExitQuitsOnlyWithoutDocuments) {
    followAndRun("orvella://exit/");
    EXPECT_EQ(targets.log, std::vector<std::string>{"quit"});
    targets.log.clear();
    targets.documents = true;
    screen = RecordingScreen();
    // The link is queued and closes the screen as before; whether documents are open matters only
    // when the action runs.
    followAndRun("orvella://exit/");
    EXPECT_TRUE(targets.log.empty());
    EXPECT_FALSE(screen.open);
}

TEST_F(WelcomeActions, PathsOpenOnlyWhenTheyDecodeWhole) {
    // Escapes are read in either case, so %2F and %2f give the same slash. A broken escape or an
    // encoded NUL refuses the whole path: nothing is opened up to that point, and the panel does
    // not appear instead. The brush tool is chosen all the same. A single character after the
    // slash counts as no path, and two are enough for one.
    struct Case {
        const char* url;
        std::vector<std::string> ran;
    } cases[] = {
        {"orvella://open/%2Ftmp%2Fa%20b.rif", {"open /tmp/a b.rif", "tool 1"}},
        {"orvella://open/%2ftmp%2fa%20b.rif", {"open /tmp/a b.rif", "tool 1"}},
        {"orvella://open/x", {"open-panel", "tool 1"}}, // one character: the panel
        {"orvella://open/ab", {"open ab", "tool 1"}},
        {"orvella://open/a%zz", {"tool 1"}},
        {"orvella://open/a%2", {"tool 1"}},
        {"orvella://open/a%00b", {"tool 1"}},
    };
    for (const Case& c : cases) {
        fresh();
        followAndRun(c.url);
        EXPECT_EQ(targets.log, c.ran) << c.url;
    }
    // A link of 2,000 characters is kept cut to 1,023 in the queue, and a
    // path that decodes longer than 1,023 bytes opens nothing.
    std::string longest = "orvella://open/" + std::string(2000, 'a');
    screen = RecordingScreen();
    ASSERT_TRUE(follow(longest));
    // The cut applies to the whole link, so its 15 characters of scheme and action leave 1,008 of
    // the path.
    EXPECT_EQ(screen.url.size(), kWelcomeUrlMost);
    std::string decoded;
    EXPECT_TRUE(DecodeWelcomePath(std::string(1023, 'a'), decoded));
    // The call before filled the string with 1,023 characters, so finding it empty below shows
    // that a failure clears the output.
    EXPECT_FALSE(DecodeWelcomePath(std::string(1024, 'a'), decoded));
    EXPECT_TRUE(decoded.empty());
    // Here %41 becomes one byte, "A", so 1,023 characters decode to 1,021.
    EXPECT_TRUE(DecodeWelcomePath(std::string(1020, 'a') + "%41", decoded));
    EXPECT_EQ(decoded.back(), 'A');
}

TEST(WelcomeActionArguments, NumbersAndNames) {
    // Leading blanks and one sign are taken, then digits up to the first other character; without
    // digits the result is 0. Values outside the range of int stop at its ends instead of
    // wrapping, so 9999999999 gives INT_MAX and can never turn into a small valid list number.
    struct Case {
        const char* text;
        int value;
    } numbers[] = {{"12", 12},   {"  -3x", -3},          {"+7", 7},           {"", 0},
                   {"abc", 0},   {"2147483647", INT_MAX}, {"9999999999", INT_MAX},
                   {"-9999999999", -INT_MAX - 1}};
    for (const Case& c : numbers) EXPECT_EQ(WelcomeNumber(c.text), c.value) << c.text;
    // A null text reads as 0, like an empty one.
    EXPECT_EQ(WelcomeNumber(nullptr), 0);
    for (const char* good : {"Default", "My Workspace", "a.b"}) EXPECT_TRUE(IsPlainListName(good)) << good;
    // These are std::string so that the name with a NUL keeps its three bytes. As a C string it
    // would end after "a", which is a good name.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainListName(bad)) << bad;
}

} // namespace
} // namespace welcome_actions_test
