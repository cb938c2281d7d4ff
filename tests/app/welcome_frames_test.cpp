// The welcome pages' online and offline frames: reading navigation links,
// the probe and its time-out, what is written into the pages, and the tip
// pages.
#include "app/welcome_frames.h"

#include "app/welcome_urls.h"
#include "platform/timer/run_loop.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace welcome_frames_test {
namespace {

using namespace Zantiq::Orvella::App;
using Zantiq::Orvella::Platform::RunLoop;
using orvella_test::ScopedSlot;

const char* sideName(WelcomeSide side) { return side == WelcomeSide::Left ? "L" : "R"; }

// Both pages, as the script statements they receive.
class RecordingPage : public IWelcomeFramePage {
public:
    bool hasControl(WelcomeSide side) override { return side == WelcomeSide::Left ? left : right; }
    void setJavascriptValue(WelcomeSide side, const std::string& name, const std::string& value) override {
        // A value and a call differ in the log by their ending: setting name to v on the left page
        // gives "L name=v", calling it gives "L name()".
        log.push_back(std::string(sideName(side)) + " " + name + "=" + value);
    }
    void callJavascriptFunction(WelcomeSide side, const std::string& name) override {
        log.push_back(std::string(sideName(side)) + " " + name + "()");
    }
    void navigate(WelcomeSide side, const std::string& path, const std::string& query) override {
        // Path and query are joined with nothing between them, so expected lines append lang()
        // straight after the path.
        log.push_back(std::string(sideName(side)) + " load " + path + query);
    }
    std::string resourcesFolder() override { return "/res/"; }
    // The address is ignored: one flag answers for every host.
    bool onlineFrameAllowed(const std::string&) override { return allowOnline; }
    std::string currentTipPage() override { return tip; }

    bool left = true;
    bool right = true;
    bool allowOnline = true;
    std::string tip;
    std::vector<std::string> log;
};

class RecordingProbe : public IWelcomeHostProbe {
public:
    // Never answers from inside start, which leaves the frames in the waiting state until reply()
    // or the time-out. The arguments are kept even when starts is false, and a later start
    // replaces the earlier callback.
    bool start(const std::string& host, void (*a)(bool, void*), void* c) override {
        hosts.push_back(host);
        answer = a;
        context = c;
        return starts;
    }
    // Needs an earlier start, as the callback is null until then. It can be called repeatedly,
    // which is how the tests deliver late and duplicate answers.
    void reply(bool reachable) const { answer(reachable, context); }

    bool starts = true;
    std::vector<std::string> hosts;
    void (*answer)(bool, void*) = nullptr;
    void* context = nullptr;
};

class WelcomeFramesTest : public ::testing::Test {
protected:
    // The loop member is already built when the constructor body runs and still exists in the
    // destructor body, so the earlier loop is put back before this one goes away.
    WelcomeFramesTest() { before = RunLoop::setCurrent(&loop); }
    ~WelcomeFramesTest() override { RunLoop::setCurrent(before); }

    void wait(double seconds) {
        // The cast drops any fraction smaller than the loop's own tick.
        loop.advanceBy(std::chrono::duration_cast<RunLoop::Duration>(std::chrono::duration<double>(seconds)));
    }
    // Matches a whole line, not part of one, and says nothing about order; tests that care about
    // order compare the entire log.
    bool logged(const std::string& line) const {
        return std::find(page.log.begin(), page.log.end(), line) != page.log.end();
    }
    // The language argument every address carries.
    static std::string lang() {
        // Built with the library's own helper instead of a literal, so the expectations hold
        // whatever language is in effect.
        std::string query;
        AppendLanguageCode(query, false);
        return query;
    }

    RunLoop loop{RunLoop::Clock::Virtual};
    RunLoop* before = nullptr;
    RecordingPage page;
    RecordingProbe probe;
    // Declared after probe, so it is destroyed first and the slot is released while the probe
    // still exists.
    ScopedSlot<WelcomeHostProbe> probeSlot{&probe};
};

TEST_F(WelcomeFramesTest, ALinkLoadsItsPagesAndProbesTheOnlineHost) {
    WelcomeFrames frames(page, 1, 5);
    ASSERT_TRUE(navigate_internal("orvella://right/WelcomeBook/WebRight.html;orvella://rightonline/"
                                  "news.example.org/feed/today;orvella://rightoffline/offline/right.html"));
    EXPECT_EQ(probe.hosts, std::vector<std::string>{"news.example.org"});
    // The frames count as online as soon as the probe has started, before any answer.
    EXPECT_TRUE(frames.targets().online);
    EXPECT_EQ(frames.targets().rightOnline, "news.example.org/feed/today" + lang());
    EXPECT_EQ(frames.targets().rightOffline, "offline/right.html" + lang());
    EXPECT_TRUE(logged("R load /res/WelcomeBook/WebRight.html" + lang()));
    // Online: written with "https://" in front; no answer within the time-out: offline.
    frames.WriteRightFrameTarget();
    EXPECT_TRUE(logged("R global_right_frame=https://news.example.org/feed/today" + lang()));
    page.log.clear();
    // The two waits bracket the 5 second time-out given to the constructor: 4.9 is just short of
    // it, 5.1 in total is past it.
    wait(4.9);
    EXPECT_TRUE(page.log.empty());
    wait(0.2);
    EXPECT_FALSE(frames.targets().online);
    // The link gave no left target, so the left page gets only its function call, without a value.
    // The right page comes first.
    EXPECT_EQ(page.log, (std::vector<std::string>{"R global_right_frame=offline/right.html" + lang(),
                                                  "R setRightFrame()", "L setLeftFrame()"}));
    // Going offline starts no further time-out: nothing repeats.
    page.log.clear();
    EXPECT_FALSE(frames.counter().timerPending());
    wait(60);
    EXPECT_TRUE(page.log.empty());
}

TEST_F(WelcomeFramesTest, TheProbesAnswerDecides) {
    {
        WelcomeFrames frames(page, 1, 5);
        navigate_internal("orvella://left/x.html;orvella://leftonline/tips.example.org:8443/a");
        EXPECT_EQ(probe.hosts.back(), "tips.example.org:8443");
        probe.reply(true);
        // A good answer must also stop the time-out; otherwise the 30 second wait below would turn
        // the frames offline.
        EXPECT_FALSE(frames.counter().timerPending());
        wait(30);
        EXPECT_TRUE(frames.targets().online);
    }
    {
        WelcomeFrames frames(page, 1, 5);
        navigate_internal("orvella://rightonline/a.example.org/;orvella://rightoffline/o.html");
        page.log.clear();
        probe.reply(false);
        // Offline at the next pass of the run loop, once.
        EXPECT_TRUE(page.log.empty());
        wait(0.001);
        EXPECT_FALSE(frames.targets().online);
        EXPECT_EQ(page.log.front(), "R global_right_frame=o.html" + lang());
        // The count is taken after the switch to offline, so a time-out still running would show
        // up as extra lines.
        const size_t lines = page.log.size();
        wait(30);
        EXPECT_EQ(page.log.size(), lines);
        // An answer to an older probe, or for frames that are gone, does nothing.
        probe.reply(false);
        wait(1);
        EXPECT_EQ(page.log.size(), lines);
    }
    ASSERT_NE(probe.answer, nullptr);
    // The recorder still holds the callback and context of frames destroyed at the end of the
    // block above, so this answer arrives with no live frames.
    probe.reply(false);
    EXPECT_EQ(WelcomeFrames::Live(), nullptr);
}

TEST_F(WelcomeFramesTest, OnlyHttpsFramesAndLocalOfflineFrames) {
    struct Case {
        const char* link;
        bool probes;
        const char* online;  // the left online target, without the language
        const char* offline; // the left offline target, without the language
    } cases[] = {
        // A plain address is probed and written over https.
        {"orvella://leftonline/x.example.org/p;orvella://leftoffline/tips/", true, "x.example.org/p", "tips/"},
        // Plain http or another scheme is dropped: only the offline address shows.
        {"orvella://leftonline/http://x.example.org/p;orvella://leftoffline/tips/", false, "tips/", "tips/"},
        {"orvella://leftonline/ftp://x.example.org/p;orvella://leftoffline/tips/", false, "tips/", "tips/"},
        {"orvella://leftonline/https://x.example.org/p", true, "https://x.example.org/p", ""},
        // Offline addresses stay on this machine.
        {"orvella://leftonline/x.example.org/p;orvella://leftoffline/http://y.example.org/", true,
         "x.example.org/p", ""},
        {"orvella://leftoffline/file:///res/tips/", false, "file:///res/tips/", "file:///res/tips/"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a host found afterwards came from this link.
        probe.hosts.clear();
        WelcomeFrames frames(page, 1, 5);
        navigate_internal(c.link);
        EXPECT_EQ(!probe.hosts.empty(), c.probes) << c.link;
        EXPECT_EQ(frames.targets().online, c.probes) << c.link;
        // The language is expected only behind a non-empty address: an empty target stays "" and
        // does not become a bare query.
        EXPECT_EQ(frames.targets().leftOnline, std::string(c.online) + (*c.online ? lang() : "")) << c.link;
        EXPECT_EQ(frames.targets().leftOffline, std::string(c.offline) + (*c.offline ? lang() : "")) << c.link;
    }
    // Views that load no online frames at all: no probe, offline at once.
    page.allowOnline = false;
    probe.hosts.clear();
    WelcomeFrames frames(page, 1, 5);
    // The same link as the first case in the table, which did probe; only the page's refusal
    // differs.
    navigate_internal("orvella://leftonline/x.example.org/p;orvella://leftoffline/tips/");
    EXPECT_TRUE(probe.hosts.empty());
    EXPECT_FALSE(frames.targets().online);
    page.log.clear();
    frames.WriteLeftFrameTarget();
    EXPECT_EQ(page.log, (std::vector<std::string>{"L global_left_frame=tips/" + lang(), "L setLeftFrame()"}));
}

TEST_F(WelcomeFramesTest, TheLeftOfflineFrameShowsTheCurrentTipPage) {
    page.tip = "tip3.html";
    WelcomeFrames frames(page, 1, 5);
    navigate_internal("orvella://leftoffline/offlineTips/");
    // The tip's file name goes between folder and language in the offline target only. The online
    // target, which falls back to the offline address here, keeps the bare folder.
    EXPECT_EQ(frames.targets().leftOffline, "offlineTips/tip3.html" + lang());
    EXPECT_EQ(frames.targets().leftOnline, "offlineTips/" + lang());
    // A probe that cannot start leaves the frames offline.
    probe.starts = false;
    navigate_internal("orvella://leftonline/a.example.org/");
    EXPECT_FALSE(frames.targets().online);
    EXPECT_FALSE(frames.counter().timerPending());
}

TEST_F(WelcomeFramesTest, ExpectedFramesLoadedTellBothPagesOnce) {
    WelcomeFrames frames(page, 1, 5);
    // Frames are waited for once a probe has started.
    frames.IFrameLoaded();
    EXPECT_TRUE(page.log.empty());
    navigate_internal("orvella://leftonline/a.example.org/");
    frames.IFrameLoaded();
    EXPECT_EQ(page.log, (std::vector<std::string>{"L setFrame()", "R setFrame()"}));
    frames.IFrameLoaded();
    EXPECT_EQ(page.log.size(), 2u);
    // Without a right view, the left one alone; an empty target writes nothing.
    page.right = false;
    page.log.clear();
    // Built while the first frames still exist; the link that follows reaches this newer object.
    // It expects two loads, so both calls together leave a single line.
    WelcomeFrames two(page, 2, 5);
    navigate_internal("orvella://leftonline/a.example.org/");
    page.log.clear();
    two.IFrameLoaded();
    two.IFrameLoaded();
    EXPECT_EQ(page.log, std::vector<std::string>{"L setFrame()"});
    page.log.clear();
    // Never given a link, so both targets are empty. The right side has no view and logs nothing;
    // the left still gets its function call.
    WelcomeFrames empty(page, 1, 5);
    empty.WriteRightFrameTarget();
    empty.WriteLeftFrameTarget();
    EXPECT_EQ(page.log, std::vector<std::string>{"L setLeftFrame()"});
}

TEST_F(WelcomeFramesTest, LinksWithoutFrameTargetsOnlyLoadPages) {
    WelcomeFrames frames(page, 1, 5);
    navigate_internal("orvella://left/About/AboutLeft.html;orvella://leftonline/;orvella://right/R.html");
    EXPECT_TRUE(probe.hosts.empty());
    // The right page loads first although the link names the left one first. An online entry with
    // nothing after its slash starts no probe.
    EXPECT_EQ(page.log, (std::vector<std::string>{"R load /res/R.html" + lang(),
                                                  "L load /res/About/AboutLeft.html" + lang()}));
}

TEST(WelcomeFrameLinks, TargetsHostsAndSchemes) {
    struct Case {
        const char* url;
        const char* prefix;
        bool local;
        const char* out;
    } targets[] = {
        {"orvella://right/a.html;orvella://rightonline/h/p", "orvella://right/", true, "/r/a.html"},
        {"orvella://right/a.html;orvella://rightonline/h/p", "orvella://rightonline/", false, "h/p"},
        {"orvella://right/;x", "orvella://right/", true, "keep"},
        {"orvella://left/a", "orvella://right/", true, "keep"},
        {"", "orvella://right/", true, "keep"},
    };
    for (const Case& c : targets) {
        // A marker that shows whether the output was touched: a missing prefix, an empty address
        // or an empty link must leave it as it was.
        std::string out = "keep";
        get_target_browser_url(c.url, c.prefix, out, c.local, "/r/");
        EXPECT_EQ(out, c.out) << c.url;
    }
    std::string out = "keep";
    get_target_browser_url(nullptr, "x", out, false, "");
    EXPECT_EQ(out, "keep");

    EXPECT_EQ(WelcomeProbeHost("https://h.org:99/a/b", false), "h.org:99");
    EXPECT_EQ(WelcomeProbeHost("h.org/a", true), "h.org");
    EXPECT_EQ(WelcomeProbeHost("h.org", false), "h.org");
    EXPECT_EQ(WelcomeProbeHost("/a", true), "");
    // Without a port 443 is used. Ports 0 and 65536 lie just outside the accepted range, and a
    // colon must be followed by digits alone. Brackets hold a name that itself contains colons and
    // are removed: "[::1]:99" gives "::1" and 99.
    struct Split {
        const char* host;
        bool ok;
        const char* name;
        int port;
    } splits[] = {{"h.org", true, "h.org", 443},     {"h.org:8080", true, "h.org", 8080},
                  {"[::1]:99", true, "::1", 99},     {"[::1]", true, "::1", 443},
                  {"h.org:0", false, "", 0},         {"h.org:65536", false, "", 0},
                  {"h.org:", false, "", 0},          {"h.org:8x", false, "", 0},
                  {":80", false, "", 0},             {"[::1", false, "", 0},
                  {"[::1]x", false, "", 0},          {"", false, "", 0}};
    for (const Split& c : splits) {
        std::string name;
        int port = 0;
        ASSERT_EQ(SplitWelcomeProbeHost(c.host, name, port), c.ok) << c.host;
        if (c.ok) EXPECT_EQ(name + ":" + std::to_string(port), std::string(c.name) + ":" + std::to_string(c.port));
    }
    for (const char* online : {"http://a", "https://a", "ftp://a"}) EXPECT_TRUE(IsOnlineProtocol(online));
    for (const char* local : {"file:///a", "HTTP://a", "", "httpx://"}) EXPECT_FALSE(IsOnlineProtocol(local));
    EXPECT_FALSE(IsOnlineProtocol(nullptr));
}

TEST(WelcomeTips, PagesAreTheHtmlFilesByName) {
    orvella_test::ScratchFolder dir("welcome_tips_");
    const std::filesystem::path tips = std::filesystem::path(dir.path()) / "offlineTips";
    // A folder whose name ends like a page, to show that only files are counted. The call also
    // creates offlineTips itself.
    std::filesystem::create_directories(tips / "sub.html");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the scan. The ending matches in any case, but ".htm" does not match.
    for (const char* name : {"b.HTML", "a.html", "c.htm", "notes.txt", "d.Html"}) std::ofstream(tips / name) << "x";
    WelcomeTutorials& tutorials = WelcomeTutorials::instance();
    EXPECT_EQ(tutorials.GetTutorials(dir.path() + "/"), 3);
    EXPECT_EQ(tutorials.pages(), (std::vector<std::string>{"a.html", "b.HTML", "d.Html"}));
    // Pages are numbered from 1; 0 and anything past the last give an empty name.
    EXPECT_EQ(tutorials.page(1), "a.html");
    EXPECT_EQ(tutorials.page(0), "");
    EXPECT_EQ(tutorials.page(4), "");
    EXPECT_EQ(tutorials.GetTutorials("/nonexistent/"), 0);
    // Three pages, stored page 3: the next start shows page 1.
    struct Case {
        // The next page is stored + 1 while that lies within 1 to count, otherwise 1: 1 of 3 gives
        // 2, 3 of 3 wraps to 1, and -4 or 7 start again at 1. With no pages the result is still 1.
        int stored, count, next;
    } steps[] = {{3, 3, 1}, {1, 3, 2}, {0, 3, 1}, {-4, 3, 1}, {7, 3, 1}, {1, 0, 1}};
    for (const Case& c : steps) EXPECT_EQ(NextTutorialPage(c.stored, c.count), c.next) << c.stored;
}

} // namespace
} // namespace welcome_frames_test
