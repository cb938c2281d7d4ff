// Small services of the desktop the older layer asks for: the character of a
// virtual key, the double-click interval, mouse-event coalescing, the user's
// boolean defaults, the full-screen background window, the software updater
// and the help. On Linux the program is updated by the system's package
// manager and has no help viewer of the system to call: the updater answers
// that it is not available, and help pages open in the user's browser through
// xdg-open (started with an argument vector, never a shell).
#pragma once

#include "platform/core/registered.h"
#include "platform/linux/lnx_spawn.h"

#include <map>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Utility::CocoaKitchenSink {

// The lower-case character the key gives on the US English layout without
// modifiers; false, character untouched, for a key that gives none.
bool ConvertVirtualKey(const unsigned char& virtualKey, unsigned char* character);
// The double-click interval in ticks (1/60 s), truncated.
unsigned long GetDblTime();
// Switches the window system's coalescing of mouse moves and drags.
void SetMouseCoalescingEnabled(bool on);

} // namespace Zantiq::Orvella::Utility::CocoaKitchenSink

namespace Zantiq::Orvella::App {

// The window system behind these services. Default (headless): a double-click
// interval of half a second, nothing to coalesce, no screens for a window.
class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;
    virtual double doubleClickSeconds() { return 0.5; }
    virtual void setMouseCoalescing(bool) {}
    // Shows the dark window behind the others in full-screen mode, or moves
    // it back behind them when it exists.
    virtual void showBackgroundWindow() {}
};

// Starts a desktop program with an argument vector (argv[0] the program,
// looked up on PATH) and waits for it; true when it ran and exited with 0.
// Default: posix_spawnp, no shell in between. Tests register their own.
class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;
    virtual bool launch(const std::vector<std::string>& argv);
    // The same, waiting at most `seconds`: a program that stays open (a mail
    // program showing its new message) is left running.
    virtual Platform::Linux::RunOutcome launchAtMost(const std::vector<std::string>& argv, double seconds);
};

// Opens a local file or folder with the user's preferred program
// ("xdg-open PATH"); false for a path that is not absolute or does not exist,
// or when the launcher failed.
bool OpenWithDesktop(const std::string& path);

// The software updater. Default: none on this system (the package manager
// updates the program), so nothing is checked and nobody is asked.
class IUpdater {
public:
    virtual ~IUpdater() = default;
    virtual bool available() { return false; }
    // Whether the updater checks by itself now and then.
    virtual bool automaticallyChecksForUpdates() { return false; }
    virtual void checkForUpdates(bool /*interactive*/) {}
};

// What an updater calls when it has found an update and when its window has
// gone: the callbacks given to UpdaterInitialize, when set.
void UpdaterReportFound();
void UpdaterReportDismissed();

// The user's boolean defaults, kept in $XDG_CONFIG_HOME/Orvella/
// UserDefaults.xml. Every change is written at once through a temporary file
// that replaces the old one in one rename. A damaged file is reported, kept
// aside as "UserDefaults.xml.damaged" and read as empty.
class UserDefaults {
public:
    // The store of the current configuration folder, read on first use (and
    // again when the folder has changed).
    static UserDefaults& Instance();

    explicit UserDefaults(std::string path);
    bool get(const std::string& key) const;
    bool exists(const std::string& key) const;
    // False when the file could not be written (the value is kept all the
    // same for this run).
    bool set(const std::string& key, bool value);
    bool remove(const std::string& key);
    const std::string& path() const { return mPath; }

private:
    void read();
    bool write() const;

    std::string mPath;
    std::map<std::string, bool> mValues;
};

} // namespace Zantiq::Orvella::App

// The user defaults by NUL-terminated key; an absent key reads as false. A
// null or empty key is never stored.
void SetUserDefault(const char* key, bool value);
bool GetUserDefault(const char* key);
void RemoveUserDefault(const char* key);
bool UserDefaultExists(const char* key);

// The full-screen background window; nothing when fullScreen is false.
void ShowBackgroundWindow(bool fullScreen);
// Opens the program's help pages ("Help/index.html" of the resources) in the
// browser; false, with a plain message, when there are none or they could
// not be opened.
bool callHelpBook();

// The updater bridge: the callbacks run when an update is found and when the
// updater's window goes. Without an updater nothing is ever found; an
// interactive check then says plainly that checking is not available.
void UpdaterInitialize(void (*updateFound)(), void (*updateDismissed)());
void UpdaterCheckForUpdates(bool interactive);
// Relaunches after an update; nothing sets a relaunch, so nothing happens.
void UpdaterRelaunch();
