// The welcome pages' online and offline frames: reading a navigation link,
// probing the online host with a time-out, writing the chosen addresses
// into the pages, and the offline tip pages.
#include "app/welcome_frames.h"
#include "app/shell_parts.h"

#include "app/welcome_urls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {

namespace {

WelcomeFrames* sLiveWelcomeFrames = nullptr;
// Shared by all screens, so two of them do not use the same probe number; the first probe gets 1,
// which leaves 0 free for "none".
unsigned sLastWelcomeProbe = 0;

bool welcomeFrameHasPrefix(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// An online address as the page gave it: a bare one (no scheme) stays
// bare; one with a scheme is kept only over https.
bool welcomeOnlineAddressUsable(std::string& address, bool& bare) {
    if (address.empty()) return false;
    if (address.find("://") == std::string::npos) return true;
    bare = false;
    return welcomeFrameHasPrefix(address, "https://");
}

// An offline address must stay on this machine.
bool welcomeOfflineAddressUsable(const std::string& address) {
    const std::size_t scheme = address.find("://");
    return scheme == std::string::npos || welcomeFrameHasPrefix(address, "file://");
}

// The address a frame is written with.
std::string welcomeFrameAddress(const std::string& address, bool bare) {
    return bare ? "https://" + address : address;
}

} // namespace

// ---- the counter and its time-out

WelcomeFrameCounter::WelcomeFrameCounter(std::function<void()> timedOut) : mTimedOut(std::move(timedOut)) {}

// The timer's handler captures this object, so a pending timer must not outlive it.
WelcomeFrameCounter::~WelcomeFrameCounter() { StopTimer(); }

void WelcomeFrameCounter::StartTimer(int seconds) {
    StopTimer();
    const double interval = seconds > 0 ? double(seconds) : 0.0;
    mTimer = Platform::RunLoop::current().scheduleTimer(interval, false, [this] {
        // Cleared before the handler runs, so that timerPending() is false in there and a timer
        // the handler starts is not dropped afterwards.
        mTimer.reset();
        mTimedOut();
    });
}

void WelcomeFrameCounter::StopTimer() {
    if (mTimer) mTimer->invalidate();
    mTimer.reset();
}

bool WelcomeFrameCounter::timerPending() const { return mTimer && mTimer->isValid(); }

// With start false, a running timer is left alone and seconds is not used; a caller that wants a
// new time-out calls StartTimer() next.
void WelcomeFrameCounter::Reset(bool start, int expected, int seconds) {
    mCount = 0;
    mExpected = expected;
    if (start) StartTimer(seconds);
}

// True only at the exact number, so once per round: with 2 expected, three loads give false, true,
// false. Before the first Reset() the expected number is 0, and no load reports.
bool WelcomeFrameCounter::frameLoaded() { return ++mCount == mExpected; }

// ---- the frames

WelcomeFrames::WelcomeFrames(IWelcomeFramePage& page, int expectedFrames, int timeoutSeconds)
    : mPage(page), mCounter([this] { GoOffline(); }), mExpected(expectedFrames),
      mTimeoutSeconds(timeoutSeconds < 0 ? 0 : timeoutSeconds), mBefore(sLiveWelcomeFrames) {
    sLiveWelcomeFrames = this;
}

WelcomeFrames::~WelcomeFrames() {
    mCounter.StopTimer();
    if (sLiveWelcomeFrames == this) sLiveWelcomeFrames = mBefore;
}

WelcomeFrames* WelcomeFrames::Live() { return sLiveWelcomeFrames; }

bool WelcomeFrames::navigate(const char* url) {
    const std::string folder = mPage.resourcesFolder();
    std::string right, left, leftOnline, leftOffline, rightOnline, rightOffline;
    get_target_browser_url(url, "orvella://right/", right, true, folder);
    get_target_browser_url(url, "orvella://left/", left, true, folder);
    get_target_browser_url(url, "orvella://leftonline/", leftOnline, false, folder);
    get_target_browser_url(url, "orvella://leftoffline/", leftOffline, false, folder);
    get_target_browser_url(url, "orvella://rightonline/", rightOnline, false, folder);
    get_target_browser_url(url, "orvella://rightoffline/", rightOffline, false, folder);

    // A link that names only pages leaves the targets and a pending probe as they are.
    if (!leftOnline.empty() || !leftOffline.empty() || !rightOnline.empty() || !rightOffline.empty()) {
        bool leftBare = true;
        bool rightBare = true;
        if (leftOnline.find("channeltag") != std::string::npos) {
            leftOnline.clear();
            CLeftChannelTag().GetURL(leftOnline);
            leftBare = false;
        }
        if (rightOnline.find("channeltag") != std::string::npos) {
            rightOnline.clear();
            CRightChannelTag().GetURL(rightOnline);
            rightBare = false;
        }
        // Plain http, other schemes and addresses the views would not load
        // are dropped; so are offline addresses that leave the machine.
        if (!welcomeOnlineAddressUsable(leftOnline, leftBare) ||
            !mPage.onlineFrameAllowed(welcomeFrameAddress(leftOnline, leftBare)))
            leftOnline.clear();
        if (!welcomeOnlineAddressUsable(rightOnline, rightBare) ||
            !mPage.onlineFrameAllowed(welcomeFrameAddress(rightOnline, rightBare)))
            rightOnline.clear();
        if (!welcomeOfflineAddressUsable(leftOffline)) leftOffline.clear();
        if (!welcomeOfflineAddressUsable(rightOffline)) rightOffline.clear();
        // Online is assumed as soon as the probe has started; a "not reachable" answer or the
        // time-out withdraws it later. If no probe starts, the offline addresses apply at once.
        // Empty addresses go in as null, which is how the callee tells that one was not given.
        mTargets.online = IsServerReachable(leftOnline.empty() ? nullptr : &leftOnline,
                                            leftOffline.empty() ? nullptr : &leftOffline, leftBare,
                                            rightOnline.empty() ? nullptr : &rightOnline,
                                            rightOffline.empty() ? nullptr : &rightOffline, rightBare);
        mPage.targetsChanged(mTargets);
    }

    const std::pair<WelcomeSide, const std::string*> pages[] = {{WelcomeSide::Right, &right},
                                                                 {WelcomeSide::Left, &left}};
    for (const auto& [side, path] : pages) {
        if (path->empty() || !mPage.hasControl(side)) continue;
        // AppendLanguageCode() works on a whole address, so it is given a copy of the path, and
        // then the path is cut off again, which leaves just the added query. For "/r/a.html" nine
        // characters go.
        std::string query = *path;
        AppendLanguageCode(query, false);
        query.erase(0, path->size());
        mPage.navigate(side, *path, query);
    }
    return true;
}

bool WelcomeFrames::IsServerReachable(const std::string* leftOnline, const std::string* leftOffline, bool leftBare,
                                      const std::string* rightOnline, const std::string* rightOffline,
                                      bool rightBare) {
    bool started = false;
    std::string probe;
    bool probeBare = false;
    // One probe serves both sides: the left address if there is one, else the right. With neither,
    // host stays empty, no probe starts and the result is false.
    if (leftOnline != nullptr && !leftOnline->empty()) {
        probe = *leftOnline;
        probeBare = leftBare;
    } else if (rightOnline != nullptr) {
        probe = *rightOnline;
        probeBare = rightBare;
    }
    const std::string host = WelcomeProbeHost(probe, probeBare);
    if (!host.empty()) {
        // The number, not a pointer to this object, travels as the context, so an answer that
        // comes after the frames are gone has nothing stale to follow.
        mProbe = ++sLastWelcomeProbe;
        started = WelcomeHostProbe::get().start(host, &ServerWasReachedCallback,
                                                reinterpret_cast<void*>(uintptr_t(mProbe)));
        mCounter.Reset(false, mExpected, 0);
        if (started)
            mCounter.StartTimer(mTimeoutSeconds);
        else
            mProbe = 0;
    }

    mTargets.leftOnline.clear();
    mTargets.leftOffline.clear();
    if (leftOffline != nullptr) {
        mTargets.leftOffline = *leftOffline + mPage.currentTipPage();
        AppendLanguageCode(mTargets.leftOffline, false);
        mTargets.leftOnline = *leftOffline;
        AppendLanguageCode(mTargets.leftOnline, false);
        mTargets.leftBare = false;
    }
    if (leftOnline != nullptr) {
        mTargets.leftOnline = *leftOnline;
        AppendLanguageCode(mTargets.leftOnline, false);
        mTargets.leftBare = leftBare;
    }
    mTargets.rightOnline.clear();
    mTargets.rightOffline.clear();
    if (rightOffline != nullptr) {
        mTargets.rightOffline = *rightOffline;
        AppendLanguageCode(mTargets.rightOffline, false);
        mTargets.rightOnline = mTargets.rightOffline;
        mTargets.rightBare = false;
    }
    if (rightOnline != nullptr) {
        mTargets.rightOnline = *rightOnline;
        AppendLanguageCode(mTargets.rightOnline, false);
        mTargets.rightBare = rightBare;
    }
    return started;
}

// A good answer only stops the time-out and does not turn online back on, so one that comes after
// GoOffline() changes no frame.
void WelcomeFrames::serverReached(bool reachable) {
    mProbe = 0;
    if (reachable) {
        mCounter.StopTimer();
        return;
    }
    // Offline at the next pass of the run loop, once: going offline starts
    // no further time-out.
    if (!mTargets.online) {
        mCounter.StopTimer();
        return;
    }
    // Starting the zero timer removes the pending time-out, so GoOffline() runs once and not a
    // second time when the full wait is over.
    mCounter.Reset(false, mExpected, 0);
    mCounter.StartTimer(0);
}

void WelcomeFrames::GoOffline() {
    // Set before anything is written, as both write methods choose the address by this flag.
    mTargets.online = false;
    mProbe = 0;
    mPage.targetsChanged(mTargets);
    WriteRightFrameTarget();
    WriteLeftFrameTarget();
    mCounter.Reset(false, mExpected, 0);
}

std::string WelcomeFrames::WriteTarget(WelcomeSide side, const std::string& variable, const std::string& address,
                                       bool bare) {
    if (!mPage.hasControl(side) || address.empty()) return {};
    const std::string value = welcomeFrameAddress(address, bare);
    mPage.setJavascriptValue(side, variable, value);
    return value;
}

void WelcomeFrames::WriteLeftFrameTarget() {
    if (mTargets.online)
        WriteTarget(WelcomeSide::Left, "global_left_frame", mTargets.leftOnline, mTargets.leftBare);
    else
        WriteTarget(WelcomeSide::Left, "global_left_frame", mTargets.leftOffline, false);
    // Called whenever the page exists, even if no address was written; the right side calls its
    // function only after a write.
    if (mPage.hasControl(WelcomeSide::Left)) mPage.callJavascriptFunction(WelcomeSide::Left, "setLeftFrame");
}

void WelcomeFrames::WriteRightFrameTarget() {
    const std::string written =
        mTargets.online
            ? WriteTarget(WelcomeSide::Right, "global_right_frame", mTargets.rightOnline, mTargets.rightBare)
            : WriteTarget(WelcomeSide::Right, "global_right_frame", mTargets.rightOffline, false);
    if (!written.empty()) mPage.callJavascriptFunction(WelcomeSide::Right, "setRightFrame");
}

void WelcomeFrames::IFrameLoaded() {
    if (!mCounter.frameLoaded()) return;
    for (WelcomeSide side : {WelcomeSide::Left, WelcomeSide::Right})
        if (mPage.hasControl(side)) mPage.callJavascriptFunction(side, "setFrame");
}

void ServerWasReachedCallback(bool reachable, void* context) {
    WelcomeFrames* frames = WelcomeFrames::Live();
    const auto probe = unsigned(reinterpret_cast<uintptr_t>(context));
    if (frames == nullptr || probe == 0 || probe != sLastWelcomeProbe) return;
    frames->serverReached(reachable);
}

// ---- reading links

void get_target_browser_url(const char* url, const char* prefix, std::string& out, bool local,
                            const std::string& resourcesFolder) {
    if (url == nullptr || prefix == nullptr || *prefix == '\0') return;
    const char* at = std::strstr(url, prefix);
    if (at == nullptr) return;
    const char* value = at + std::strlen(prefix);
    const char* end = std::strchr(value, ';');
    const std::size_t length = end != nullptr ? std::size_t(end - value) : std::strlen(value);
    // An empty value with local set would otherwise yield the resources folder itself, and
    // navigate() would load that.
    if (length == 0) return;
    out = (local ? resourcesFolder : std::string()) + std::string(value, length);
}

bool IsOnlineProtocol(const char* url) {
    if (url == nullptr) return false;
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0 ||
           std::strncmp(url, "ftp://", 6) == 0;
}

std::string WelcomeProbeHost(const std::string& address, bool bare) {
    std::string rest = address;
    if (!bare) {
        const std::size_t scheme = rest.find("://");
        if (scheme != std::string::npos) rest.erase(0, scheme + 3);
    }
    return rest.substr(0, rest.find('/'));
}

bool SplitWelcomeProbeHost(const std::string& host, std::string& name, int& port) {
    name.clear();
    port = 443;
    std::string portText;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) return false;
        // For "[::1]:8443" the bracket closes at 4, name is the 3 characters "::1" and rest is
        // ":8443".
        name = host.substr(1, close - 1);
        const std::string rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        // An IPv6 address needs its brackets: "fe80::1" splits at the first colon into "fe80" and
        // ":1", and the digit test below refuses it.
        const std::size_t colon = host.find(':');
        name = host.substr(0, colon);
        if (colon != std::string::npos) {
            portText = host.substr(colon + 1);
            if (portText.empty()) return false;
        }
    }
    if (name.empty()) return false;
    if (!portText.empty()) {
        // Five digits at most keep std::stoi within the range of int, so it does not throw;
        // "70000" gets this far and fails the range test.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return false;
        port = std::stoi(portText);
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

// ---- offline tip pages

WelcomeTutorials& WelcomeTutorials::instance() {
    return TheShellParts().held<WelcomeTutorials>();
}

int WelcomeTutorials::GetTutorials(const std::string& resourcesFolder) {
    mPages.clear();
    if (resourcesFolder.empty()) return 0;
    const std::string folder = resourcesFolder + "offlineTips/";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat info;
            // stat() follows links, so a link to a file counts; "." and ".." drop out as folders.
            if (::stat((folder + name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos) continue;
            std::string extension = name.substr(dot + 1);
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            if (extension == "HTML") mPages.push_back(name);
        }
        ::closedir(dir);
    }
    // The folder's listing order differs between file systems: by name, so
    // the pages rotate the same way everywhere.
    std::sort(mPages.begin(), mPages.end());
    return int(mPages.size());
}

std::string WelcomeTutorials::page(int page) const {
    if (page < 1 || std::size_t(page) > mPages.size()) return {};
    return mPages[std::size_t(page - 1)];
}

// With 3 pages, 1 gives 2, 2 gives 3 and 3 gives 1; a stored 0 or a number past the count also
// starts again at 1, even when there are no pages.
int NextTutorialPage(int stored, int count) { return stored > 0 && stored < count ? stored + 1 : 1; }

bool navigate_internal(const char* url) {
    // Without an open screen the link is dropped; the result is true either way.
    if (WelcomeFrames* frames = WelcomeFrames::Live()) return frames->navigate(url);
    return true;
}

} // namespace Zantiq::Orvella::App
