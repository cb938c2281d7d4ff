// The welcome pages' frames: each page may hold a frame that shows online
// content when the content server can be reached, and offline pages of the
// resources (for the left page a rotating set of tips) when it cannot. A
// navigation link names the pages to load and, for each side, an online
// and an offline address; the host of the online one is probed, and a
// time-out or a "not reachable" answer switches both frames to offline.
//
// Online frames come only over https: an address given without a scheme is
// written with "https://" in front, any other scheme is dropped. Offline
// addresses must be local (no scheme, or "file:").
#pragma once

#include "platform/core/registered.h"
#include "platform/timer/run_loop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

enum class WelcomeSide { Left, Right };

// The frames' addresses and whether the online ones are in use.
struct WelcomeFrameTargets {
    bool online = false;
    std::string leftOnline, leftOffline, rightOnline, rightOffline;
    // The online address came without a scheme and is written with
    // "https://" in front.
    bool leftBare = true;
    bool rightBare = true;
};

// Whether a host answers: a connection to it (its port, else 443) within a
// time-out. Default: no probe can start (a program without networking).
class IWelcomeHostProbe {
public:
    virtual ~IWelcomeHostProbe() = default;
    // Starts the probe; `answer` is called once, later, on the main thread,
    // with the result and `context`. A new probe replaces a pending one
    // (whose answer never comes). False when none could start.
    virtual bool start(const std::string& /*host*/, void (* /*answer*/)(bool, void*), void* /*context*/) {
        return false;
    }
};
using WelcomeHostProbe = Registered<IWelcomeHostProbe>;

// The two pages as the frames see them.
class IWelcomeFramePage {
public:
    virtual ~IWelcomeFramePage() = default;
    virtual bool hasControl(WelcomeSide side) = 0;
    // name = "value" in the page's script.
    virtual void setJavascriptValue(WelcomeSide side, const std::string& name, const std::string& value) = 0;
    virtual void callJavascriptFunction(WelcomeSide side, const std::string& name) = 0;
    // Loads a local page with its query text ("?lang=...").
    virtual void navigate(WelcomeSide side, const std::string& path, const std::string& query) = 0;
    // The resources folder, ending with "/".
    virtual std::string resourcesFolder() = 0;
    // Whether the views would load this online address in a frame.
    virtual bool onlineFrameAllowed(const std::string& address) = 0;
    // The file name of the current offline tip page; empty when none.
    virtual std::string currentTipPage() = 0;
    // The targets or the online flag changed.
    virtual void targetsChanged(const WelcomeFrameTargets&) {}
};

// Counts the online frames loaded and runs the time-out after which the
// frames go offline.
class WelcomeFrameCounter {
public:
    explicit WelcomeFrameCounter(std::function<void()> timedOut);
    ~WelcomeFrameCounter();
    WelcomeFrameCounter(const WelcomeFrameCounter&) = delete;
    WelcomeFrameCounter& operator=(const WelcomeFrameCounter&) = delete;

    // A pending time-out is removed first; 0 seconds fires at the next pass
    // of the run loop.
    void StartTimer(int seconds);
    void StopTimer();
    bool timerPending() const;
    void Reset(bool start, int expected, int seconds);
    // One more online frame loaded; true when that makes the expected number.
    bool frameLoaded();
    int count() const { return mCount; }
    int expected() const { return mExpected; }

private:
    std::function<void()> mTimedOut;
    std::shared_ptr<Platform::RunLoopTimer> mTimer;
    int mCount = 0;
    int mExpected = 0;
};

// One welcome screen's frames.
class WelcomeFrames {
public:
    // expectedFrames: online frames to wait for; timeoutSeconds: how long
    // to wait for the probe's answer.
    WelcomeFrames(IWelcomeFramePage& page, int expectedFrames, int timeoutSeconds);
    ~WelcomeFrames();
    WelcomeFrames(const WelcomeFrames&) = delete;
    WelcomeFrames& operator=(const WelcomeFrames&) = delete;

    // A navigation link ("orvella://right/..." or "orvella://left/..."):
    // loads the pages it names and, when it names frame addresses, probes
    // the online host. True.
    bool navigate(const char* url);
    // Starts the probe and sets the four targets; each pointer may be null.
    // True when the probe started.
    bool IsServerReachable(const std::string* leftOnline, const std::string* leftOffline, bool leftBare,
                           const std::string* rightOnline, const std::string* rightOffline, bool rightBare);
    // The probe's answer.
    void serverReached(bool reachable);
    // Both frames to their offline addresses.
    void GoOffline();
    std::string WriteTarget(WelcomeSide side, const std::string& variable, const std::string& address, bool bare);
    void WriteLeftFrameTarget();
    void WriteRightFrameTarget();
    // A frame with an online address finished loading.
    void IFrameLoaded();

    const WelcomeFrameTargets& targets() const { return mTargets; }
    WelcomeFrameTargets& targets() { return mTargets; }
    const WelcomeFrameCounter& counter() const { return mCounter; }

    // The frames of the welcome screen that is open (made last), or null.
    static WelcomeFrames* Live();

private:
    IWelcomeFramePage& mPage;
    WelcomeFrameTargets mTargets;
    WelcomeFrameCounter mCounter;
    int mExpected;
    int mTimeoutSeconds;
    unsigned mProbe = 0; // the pending probe's number, 0 for none
    WelcomeFrames* mBefore = nullptr;
};

// The probe's answer for the frames that started probe number `context`;
// an answer for frames that are gone, or for an older probe, does nothing.
void ServerWasReachedCallback(bool reachable, void* context);

// The value of a target of a navigation link: the text after prefix (found
// anywhere in url) up to the next ";" or the end; with local, the
// resources folder in front. out stays as it is when the prefix is missing
// or the value empty.
void get_target_browser_url(const char* url, const char* prefix, std::string& out, bool local,
                            const std::string& resourcesFolder);
// Whether an address begins with "http://", "https://" or "ftp://".
bool IsOnlineProtocol(const char* url);
// The host a probe asks for: after the scheme (unless bare), up to the
// first "/"; may carry ":port".
std::string WelcomeProbeHost(const std::string& address, bool bare);
// The name and port a probe of that host connects to: "name", "name:port",
// "[v6 address]:port"; without a port, 443 (https). False for an empty
// name or a port that is no number from 1 to 65535.
bool SplitWelcomeProbeHost(const std::string& host, std::string& name, int& port);

// The offline tip pages: the ".html" files (any letter case) of the
// folder "offlineTips" under the resources folder, by name.
class WelcomeTutorials {
public:
    static WelcomeTutorials& instance();
    // Rescans the folder; the number of pages.
    int GetTutorials(const std::string& resourcesFolder);
    const std::vector<std::string>& pages() const { return mPages; }
    // The file name of page `page` (from 1); empty outside 1 to the count.
    std::string page(int page) const;

private:
    std::vector<std::string> mPages;
};

// The tip page after `stored` of `count` (from 1, round again).
int NextTutorialPage(int stored, int count);

// The link table's handler of "orvella://right/" and "orvella://left/":
// the open welcome screen's frames follow the link. True.
bool navigate_internal(const char* url);

} // namespace Zantiq::Orvella::App
