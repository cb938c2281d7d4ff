// The application object and its delegate, apart from the window system:
// the delegate runs the start-up sequence once launching has finished, queues
// the files the system asks to open before then, answers the termination
// question and runs the shut-down; the application object turns key events
// into classic key records, drives script playback from the idle table and
// tells the idle table about every user event. The window system's side (the
// Qt event loop in the executable) calls these.
#pragma once

#include "platform/classic/events.h"
#include "platform/core/registered.h"

#include <functional>
#include <string>
#include <vector>

// True until a file was handed over at launch; start-up shows the welcome
// screen only while it is set.
extern bool gShowWelcome;

namespace Zantiq::Orvella::App {

// A key event as the window system reports it.
struct KeyEventInput {
    std::u16string characters;                  // as typed
    std::u16string charactersIgnoringModifiers; // used when characters is empty
    uint16_t keyCode = 0;                       // hardware key code
    uint32_t modifierFlags = 0;                 // the kKey* bits below
    bool down = true;
    bool repeat = false;
};
constexpr uint32_t kKeyCapsLock = 0x10000;
constexpr uint32_t kKeyShift = 0x20000;
constexpr uint32_t kKeyControl = 0x40000;
constexpr uint32_t kKeyOption = 0x80000;
constexpr uint32_t kKeyCommand = 0x100000;

// The classic character and key codes of a key event: false unless its
// characters are exactly one Mac Roman character.
bool ZelvAppConvertKeyEventToCodes(const KeyEventInput& event, unsigned short& charCode, unsigned short& keyCode);
// Fills a classic key record (what 3, or 5 for a repeat; the character in the
// low byte of message, the key code above it; classic modifier bits). False
// when the event gives no single Mac Roman character.
bool ZelvAppConvertKeyEventToEventRecord(const KeyEventInput& event, EventRecord& record);

// How the application is asked to terminate: the shell registers its event
// loop's ending (Registered<IApplicationTermination>); by default nothing
// happens.
class IApplicationTermination {
public:
    virtual ~IApplicationTermination() = default;
    // Ends the event loop once the current event has finished.
    virtual void terminate() {}
};
// Asks the application to terminate after the current event (the quit
// command, once its quit check agreed).
void ZelvAppQuit();

// The application object's additions to the event flow.
class ZelvApplication {
public:
    // Asks the idle table for a tick at once and registers the script
    // playback step with it.
    ZelvApplication();
    ~ZelvApplication();
    ZelvApplication(const ZelvApplication&) = delete;
    ZelvApplication& operator=(const ZelvApplication&) = delete;

    // One script playback step: 0 while a full playback runs (again at the
    // next tick), -1 when none does (parked until the user acts).
    int handleIdleScript();
    // A key-down that the window system gave to no text field: the classic
    // key handling, once per event (an event stamped at or before the last
    // one handled is skipped). timestamp is in seconds.
    void keyDown(const KeyEventInput& event, double timestamp);
    // Every event: the idle table counts the user's activity (window-system
    // event types: key down 10, left mouse down 1, ...).
    void eventReceived(int eventType);

    double lastMenuActionTimestamp() const { return mLastMenuActionTimestamp; }

private:
    double mLastMenuActionTimestamp = -1;
};

// The delegate: start-up, the files of the launch, termination.
class ApplicationDelegate {
public:
    // What start-up runs (Zantiq::Orvella::App::loadOrvella by default) and how the
    // delegate asks the application to terminate once the current event has
    // finished (nothing by default).
    using Loader = std::function<bool()>;
    using Terminator = std::function<void()>;
    explicit ApplicationDelegate(Loader loader = {}, Terminator terminate = {});

    // Runs start-up; on success opens the files queued meanwhile, in the order
    // received; on failure asks the application to terminate.
    bool applicationDidFinishLaunching();
    // A file the system asks to open: queued while start-up has not finished
    // (and the welcome screen then stays closed), opened at once afterwards.
    bool openFile(const std::string& path);
    // The termination question: true to terminate now, false to cancel.
    bool applicationShouldTerminate();
    // The shut-down once termination was accepted.
    void applicationWillTerminate();
    // Whether closing the last window quits (never in this edition).
    static bool applicationShouldTerminateAfterLastWindowClosed();

    bool isFullScreen() const { return mFullScreen; }
    void setFullScreen(bool on) { mFullScreen = on; }
    bool isAppRunning() const { return mAppStarted; }
    void setAppStarted(bool on) { mAppStarted = on; }
    const std::vector<std::string>& autoOpenFiles() const { return mAutoOpenFiles; }

private:
    Loader mLoader;
    Terminator mTerminate;
    std::vector<std::string> mAutoOpenFiles;
    bool mFullScreen = false;
    bool mAppStarted = false;
};

} // namespace Zantiq::Orvella::App
