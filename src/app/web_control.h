// The bridge between the program and the local HTML pages it shows in web
// views (the welcome screen): script statements and page element changes
// going to the page, links of the program's own "orvella" scheme and frame
// loads coming back. CWebControl builds every statement itself, so the page
// side is one operation (run a script); the web view is made by the
// registered IWebViews (on screen: the web engine; headless: none, and every
// page operation does nothing).
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

class CWelcomeDialog;

// What a web view tells its control.
class IWebViewEvents {
public:
    virtual ~IWebViewEvents() = default;
    // A navigation is about to start: true lets it go on. Own-scheme links
    // are handled here (and refused as navigations).
    virtual bool navigationRequested(const std::string& url, bool mainFrame, const std::string& pageUrl) = 0;
    // A frame finished loading (its address); a load started (reported 0.05 s later).
    virtual void frameLoaded(const std::string& url) = 0;
    virtual void navigationStarted() = 0;
};

// One web view inside a window of the program.
class IWebView {
public:
    virtual ~IWebView() = default;
    virtual void navigate(const std::string& url, bool scroll) = 0;
    virtual void reload() = 0;
    // Runs the script in the page's main frame, answer ignored.
    virtual void runJavaScript(const std::string& script) = 0;
    virtual void show(bool visible) = 0;
};

// Makes web views. Default: a program without a web engine (none).
class IWebViews {
public:
    virtual ~IWebViews() = default;
    // A view placed at the frame (window coordinates, top left origin) of the
    // branded window with that id; null when none can be made.
    virtual std::unique_ptr<IWebView> create(uintptr_t /*window*/, const Rect& /*frame*/, bool /*scroll*/,
                                             IWebViewEvents* /*events*/) {
        return nullptr;
    }
};
using WebViews = Registered<IWebViews>;

// The text as a JavaScript string literal in double quotes: backslashes,
// quotes, control characters, line and paragraph separators and "<" escaped,
// so no text can end the literal or the script.
std::string JavaScriptStringLiteral(const std::string& text);
// Whether the text is a plain script name (letters, digits, "_", "$", not
// starting with a digit; dotted parts allowed): only such names are written
// into statements.
bool IsScriptName(const std::string& name);

class CWebControl : public IWebViewEvents {
public:
    // One row of the process-wide link table.
    struct LinkAssociation {
        char prefix[256];
        bool (*handler)(const char* url);
    };

    CWebControl();
    CWebControl(CWelcomeDialog* owner, const Rect& frame);
    ~CWebControl() override;
    CWebControl(const CWebControl&) = delete;
    CWebControl& operator=(const CWebControl&) = delete;

    // Appends the rows (prefixes cut to 255 bytes); the table only grows.
    static bool Associate(const LinkAssociation* rows, int count);
    // The handler of the first row whose prefix begins the URL gets it.
    static void HandleCallback(const char* url);
    static int AssociationCount();
    // Empties the table (tests only).
    static void ClearAssociations();

    // Creates the web view when there is none; true when it exists afterwards.
    bool Initialize();
    bool Show(bool visible);
    // Loads the local page, with the query ("?..." text) when given.
    bool Navigate(const std::string& path, const std::string* query);
    void Refresh();
    void SetPageCompleteCallback(void (*load)(const char*), void (*navigate)());

    bool AddOptionToSelect(const std::string& selectId, const std::string& text);
    bool SetSelectValue(const std::string& selectId, int index);
    bool SetCheckboxValue(const char* id, bool checked);
    // name = "value"; false (nothing runs) when the name is no plain script name.
    bool SetJavascriptValue(const std::string& name, const std::string& value);
    // name(); false for a name that is no plain script name.
    bool CallJavascriptFunction(const std::string& name);
    bool SetElementText(const std::string& id, const std::string& text);

    bool HasView() const { return mView != nullptr; }
    const Rect& frame() const { return mFrame; }
    CWelcomeDialog* owner() const { return mOwner; }
    // The address last given to Navigate.
    const std::string& pageUrl() const { return mPageUrl; }

    // IWebViewEvents
    bool navigationRequested(const std::string& url, bool mainFrame, const std::string& pageUrl) override;
    void frameLoaded(const std::string& url) override;
    void navigationStarted() override;

    // The folder whose pages may use own-scheme links (ending in "/"):
    // the program's resources folder unless a test set another.
    static void SetTrustedFolder(const std::string& folder);
    static std::string TrustedFolder();

private:
    void runScript(const std::string& script);

    Rect mFrame{};
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    bool mScroll = false;
    CWelcomeDialog* mOwner = nullptr;
    std::unique_ptr<IWebView> mView;
    void (*mLoad)(const char*) = nullptr;
    void (*mNavigate)() = nullptr;
    std::string mPageUrl;
};

// Whether a navigation may go on in a web view: own-scheme links never
// navigate; pages load only from the trusted folder (file: addresses),
// about:blank and in-page anchors; online addresses never load in a view.
enum class WebNavigation { Load, OwnLink, Refuse };
WebNavigation ClassifyNavigation(const std::string& url, const std::string& trustedFolder);
// Whether the address is a file: address inside the folder (after removing
// "." and ".." steps, query and fragment).
bool IsTrustedPage(const std::string& url, const std::string& trustedFolder);

} // namespace Zantiq::Orvella::App
