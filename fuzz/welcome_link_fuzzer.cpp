// A welcome page's link from outside bytes, followed as the web control
// follows it, over recording stand-ins for the screen, the program and the
// pages: no link may reach a list entry the list does not hold, open a path
// that did not decode whole, or write a frame address that is neither
// https nor local; the readers of its parts stay in their bounds.
#include "app/welcome_actions.h"
#include "app/welcome_frames.h"
#include "platform/timer/run_loop.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::App;

// Stands in for a welcome screen that is always open. It runs nothing when a link is queued. It
// keeps the newest url and handler, so that the test body can call the handler itself afterwards.
class FuzzWelcomeScreen : public IWelcomeLinkScreen {
public:
    bool isOpen() override { return true; }
    void queue(const std::string& u, uint8_t, WelcomeHandler h) override {
        url = u;
        handler = h;
    }
    std::string url;
    WelcomeHandler handler = nullptr;
};

class FuzzWelcomeTargets : public IWelcomeActionTargets {
public:
    void newDocument() override {}
    void openWithPanel() override {}
    // A path that arrives here has to be non-empty, at most kWelcomeUrlMost bytes long and without
    // a NUL, which would cut it short wherever it is read as a C string. Returning false makes
    // each open count as failed.
    bool openPath(const std::string& path) override {
        if (path.empty() || path.size() > kWelcomeUrlMost || path.find('\0') != std::string::npos) std::abort();
        return false;
    }
    void chooseBrushTool() override {}
    void openPhotoPainting() override {}
    std::vector<std::string> recentDocuments() override { return {"/a", "/b"}; }
    // Recent entries are counted from 1: with the two paths listed above, 1 and 2 are accepted,
    // while 0 or 3 aborts.
    bool openRecent(int n) override {
        if (n < 1 || n > 2) std::abort();
        return false;
    }
    // The second row is bait, a name with a parent-folder step in it. openTemplate aborts on its
    // path, so a link that names "../x" must be turned down before it gets there.
    std::vector<Template> templates() override { return {{"T", "/t/T.rif"}, {"../x", "/x.rif"}}; }
    bool openTemplate(const std::string& path) override {
        if (path != "/t/T.rif") std::abort();
        return false;
    }
    // The name ".." is listed for the same reason: being in the list is not enough for it to be
    // selected.
    std::vector<std::string> workspaceNames() override { return {"Default", ".."}; }
    bool selectWorkspace(const std::string& name) override {
        if (name != "Default") std::abort();
        return false;
    }
    int paletteLayoutCount() override { return 3; }
    // Layouts are counted from 0, unlike recent documents, so the count of 3 allows 0, 1 and 2.
    void switchPaletteLayout(int n) override {
        if (n < 0 || n > 2) std::abort();
    }
    void colourManagement() override {}
    void brushTracking() override {}
    bool helpPage(short, short) override { return false; }
    bool helpTarget(const std::string&) override { return false; }
    bool whatsNew() override { return false; }
    void specialKey(char) override {}
    bool documentsOpen() override { return true; }
    void quit() override {}
    bool openInBrowser(const std::string& address) override {
        if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) std::abort();
        return false;
    }
    void setShowAtStartup(bool) override {}
    void setAutomaticUpdateChecks(bool) override {}
    std::string contentFolder() override { return {}; }
    void refused(const std::string&) override {}
};

class FuzzWelcomePage : public IWelcomeFramePage {
public:
    bool hasControl(WelcomeSide) override { return true; }
    void setJavascriptValue(WelcomeSide, const std::string&, const std::string& value) override {
        const bool https = value.rfind("https://", 0) == 0;
        if (!https && value.find("://") != std::string::npos && value.rfind("file://", 0) != 0) std::abort();
    }
    void callJavascriptFunction(WelcomeSide, const std::string&) override {}
    void navigate(WelcomeSide, const std::string& path, const std::string&) override {
        if (path.rfind("/res/", 0) != 0) std::abort();
    }
    std::string resourcesFolder() override { return "/res/"; }
    bool onlineFrameAllowed(const std::string&) override { return true; }
    std::string currentTipPage() override { return "tip.html"; }
};

class FuzzWelcomeProbe : public IWelcomeHostProbe {
public:
    // Nothing is connected here. The callback and its context are stored and true is returned,
    // which leaves the probe unanswered until the test body calls the callback.
    bool start(const std::string& host, void (*a)(bool, void*), void* c) override {
        if (host.empty() || host.find('/') != std::string::npos) std::abort();
        answer = a;
        context = c;
        return true;
    }
    void (*answer)(bool, void*) = nullptr;
    void* context = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Platform::RunLoop;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The handlers take C strings, so the link ends at the first NUL, or runs over the whole input
    // when there is none. This keeps link and link.c_str() equal in the checks below.
    const std::string link = bytes.substr(0, bytes.find('\0'));

    FuzzWelcomeScreen screen;
    FuzzWelcomeTargets targets;
    FuzzWelcomePage page;
    FuzzWelcomeProbe probe;
    // On the virtual clock, the ten seconds advanced below pass without any real waiting.
    RunLoop loop(RunLoop::Clock::Virtual);
    RunLoop* loopBefore = RunLoop::setCurrent(&loop);
    IWelcomeLinkScreen* screenBefore = WelcomeLinkScreen::set(&screen);
    IWelcomeActionTargets* targetsBefore = WelcomeActionTargets::set(&targets);
    IWelcomeHostProbe* probeBefore = WelcomeHostProbe::set(&probe);
    {
        WelcomeFrames frames(page, 1, 5);
        // The first row whose prefix begins the link takes it.
        const WelcomeHandler handler = FindWelcomeLink(link.c_str());
        WelcomeHandler expected = nullptr;
        // A plain search in table order gives the expected handler independently of
        // FindWelcomeLink, so when two prefixes both match, the earlier row has to win.
        for (const WelcomeLinkRow& row : WelcomeLinkRows())
            if (link.compare(0, std::string(row.prefix).size(), row.prefix) == 0) {
                expected = row.handler;
                break;
            }
        if (handler != expected) std::abort();
        if (handler != nullptr) {
            std::string kept = link.substr(0, kWelcomeUrlMost);
            (void)handler(kept.c_str());
            // Set only if the handler queued the link instead of finishing at once. The queued
            // step then runs here with the url that was stored, which must still fit the length
            // limit.
            if (screen.handler != nullptr) {
                if (screen.url.size() > kWelcomeUrlMost) std::abort();
                (void)screen.handler(screen.url.c_str());
            }
        }
        // The input's length picks the probe's result, success for an even number of bytes, so
        // both outcomes are reached. The answer comes before time is advanced and while frames
        // still exists.
        if (probe.answer != nullptr) probe.answer(bytes.size() % 2 == 0, probe.context);
        loop.advanceBy(std::chrono::seconds(10));
        frames.WriteLeftFrameTarget();
        frames.WriteRightFrameTarget();
        frames.IFrameLoaded();
        // After the probe's answer, ten seconds of loop time and both frame writes, no timer may
        // be left waiting.
        if (frames.counter().timerPending()) std::abort();
    }

    // The readers of a link's parts.
    std::string decoded;
    // A decoded path may not be longer than the link it came from. A refusal must leave the output
    // empty, so that a caller cannot pick up a half-decoded path.
    if (DecodeWelcomePath(link, decoded)) {
        if (decoded.size() > link.size() || decoded.size() > kWelcomeUrlMost || decoded.find('\0') != std::string::npos)
            std::abort();
    } else if (!decoded.empty()) {
        std::abort();
    }
    // The starting text shows whether the reader wrote anything. If it did, the result must be
    // non-empty and hold no ';'.
    std::string out = "unchanged";
    get_target_browser_url(link.c_str(), "orvella://right/", out, false, "");
    if (out != "unchanged" && (out.empty() || out.find(';') != std::string::npos)) std::abort();
    if (WelcomeProbeHost(link, bytes.size() % 3 == 0).find('/') != std::string::npos) std::abort();
    std::string name;
    int port = 0;
    // The name and port are checked only after a successful split; the port must then lie between
    // 1 and 65535.
    if (SplitWelcomeProbeHost(link, name, port) && (name.empty() || port < 1 || port > 65535)) std::abort();
    (void)WelcomeNumber(link.c_str());

    WelcomeHostProbe::set(probeBefore);
    WelcomeActionTargets::set(targetsBefore);
    WelcomeLinkScreen::set(screenBefore);
    RunLoop::setCurrent(loopBefore);
    return 0;
}
