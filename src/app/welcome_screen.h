// The welcome screen: a borderless branded window with two web views side by
// side, a left and a right local page from the resources folder, of one of
// three types (welcome book, about, content). At most one exists. Page links
// of the program's own scheme go through the link table (web_control.h); an
// action chosen on the page is queued, the screen closes, and the action runs
// when the queued-action event comes back.
#pragma once

#include "app/branded_window.h"
#include "app/web_control.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

class CWelcomeDialog;

// A page action: takes the action's URL text; true when handled.
using WelcomeHandler = bool (*)(const char* url);

// The action to run after the screen has closed.
struct WelcomeQueuedAction {
    enum Kind : uint8_t { kNothing = 0, kRunThenReopen = 1, kRunOnly = 2 };
    char url[1024] = {};
    uint8_t kind = kNothing;
    int16_t reopenType = 0;
    bool (*handler)(const char* url) = nullptr;

    // Fills the record; the URL is cut to 1,023 bytes.
    void set(const char* text, uint8_t what, int16_t reopen, bool (*run)(const char*));
};

// The frames of the pages (online or offline content). The screen owns one
// per opening, made by the registered IWelcomeFrames.
class CIFrameCallback {
public:
    virtual ~CIFrameCallback() = default;
    // One frame with an online address finished loading.
    virtual void IFrameLoaded() {}
};

// The link vocabulary of the pages and the frames behind them. Default: no
// links (own-scheme links do nothing) and no frames.
class IWelcomeActions {
public:
    virtual ~IWelcomeActions() = default;
    // The rows the screen registers with CWebControl::Associate at each opening.
    virtual std::vector<CWebControl::LinkAssociation> linkTable() { return {}; }
    // The frame callback of a new screen (null: none).
    virtual std::unique_ptr<CIFrameCallback> makeFrameCallback(CWelcomeDialog&) { return nullptr; }
    // Write the current frame address of a side into its page.
    virtual void writeLeftFrameTarget(CWelcomeDialog&) {}
    virtual void writeRightFrameTarget(CWelcomeDialog&) {}
    // Rescans the offline tip pages; their number.
    virtual int rescanTutorials() { return 0; }
    // What Return and Enter queue: a new document (null: nothing).
    virtual WelcomeHandler newDocumentAction() { return nullptr; }
};
using WelcomeActions = Registered<IWelcomeActions>;

// The on-screen side: the keys pressed while the screen is open. Default:
// no keyboard (headless).
class IWelcomeScreenHost {
public:
    virtual ~IWelcomeScreenHost() = default;
    // Calls `key` with kWelcomeKeyReturn, kWelcomeKeyEnter or
    // kWelcomeKeyEscape for those keys until removed.
    virtual void installKeyMonitor(void (*/*key*/)(int)) {}
    virtual void removeKeyMonitor() {}
    // Whether the key that turns the show-at-start-up setting off on
    // closing (Alt) is held.
    virtual bool optionKeyDown() { return false; }
};
using WelcomeScreenHost = Registered<IWelcomeScreenHost>;
constexpr int kWelcomeKeyReturn = 36;
constexpr int kWelcomeKeyEnter = 76;
constexpr int kWelcomeKeyEscape = 53;

class CWelcomeDialog : public CBrandedWindow {
public:
    enum ScreenType : int16_t { kWelcomeBook = 0, kAbout = 1, kContent = 2 };

    CWelcomeDialog();
    ~CWelcomeDialog() override;

    using CBrandedWindow::Init;
    bool DoDialog(bool show) override;
    bool GetPath(std::string& folder) override;
    bool LoadLayout(file_name_id id, TextItem* items) override;
    void DisplayText(CGContextRef, TextItem*, int) override {}
    void GetString(file_name_id id, std::string& name) override;
    void ProcessXML(Platform::XML::Document& document, void* context) override;
    virtual void Init();
    virtual void LoadText() {}
    void Show(bool visible);

    // The resources folder, ending in "/"; false when it does not exist.
    static bool GetHTMLPath(std::string& folder);
    static void DoQueuedAction();
    static WelcomeQueuedAction s_QueuedAction;
    static bool s_WelcomeScreenWasPreloaded;

    static void WriteMRUList(CWebControl* control);
    static void WriteTemplateList(CWebControl* control);
    static void WriteWorkspaceList(CWebControl* control);
    static void WriteVersionNumber(CWebControl* control);

    // The page controls (null when the layout gives no frame for that side).
    CWebControl* leftControl() const { return mLeft.get(); }
    CWebControl* rightControl() const { return mRight.get(); }
    CIFrameCallback* frameCallback() const { return mFrameCallback.get(); }
    int16_t screenType() const { return mType; }
    void setScreenType(int16_t type) { mType = type; }
    bool shown() const { return mShown; }
    const Rect& leftFrame() const { return mLeftFrame; }
    const Rect& rightFrame() const { return mRightFrame; }
    const std::string& enterAction() const { return mEnterAction; }
    const std::string& escapeAction() const { return mEscapeAction; }

    // The online and offline frames' state (kept by IWelcomeActions).
    bool online = false;
    std::string leftOnlineTarget, leftOfflineTarget, rightOnlineTarget, rightOfflineTarget;
    bool leftOnlineBare = true;
    bool rightOnlineBare = true;
    int macFrameCount = 1;
    int onlineTimeoutSeconds = 5;

    // Page-complete handlers of the two views.
    static void LeftPageComplete(const char* url);
    static void RightPageComplete(const char* url);

private:
    void writeArtwork(CWebControl* control);
    void writeArtistsPage(CWebControl* control);

    std::unique_ptr<CWebControl> mRight;
    std::unique_ptr<CWebControl> mLeft;
    std::unique_ptr<CIFrameCallback> mFrameCallback;
    std::string mEnterAction, mEscapeAction;
    Rect mLeftFrame{};
    Rect mRightFrame{};
    int16_t mType = kWelcomeBook;
    bool mShown = false;
    bool mPageFilled = false;
};

// The one welcome screen, or null.
CWelcomeDialog* WelcomeScreen();
void do_welcome_screen(int16_t type, bool show);
void do_welcome_screen_tab(int tab, bool show);
void dispose_welcome_screen();
void preload_welcome_screen();
void updater_welcome_window_hide();
void updater_welcome_window_show();
void prep_welcome(const std::wstring& text);
// Help > Welcome (the welcome book) and Help > About (the about screen).
void attach_welcome_commands();

// Whether the start-up showing is turned off for this process (the
// environment variable ORVELLA_NO_WELCOME set to anything but "0"): test
// starts of the program and batch runs.
bool WelcomeAtLaunchSuppressed();

// Settings of the preference record.
bool WelcomeShowAtStartup();
void SetWelcomeShowAtStartup(bool on);
// The welcome tab ("welcome-tab" data source).
int WelcomeTab();
void SetWelcomeTab(int tab);

} // namespace Zantiq::Orvella::App
