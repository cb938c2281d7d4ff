// The links of the welcome pages: the table of the program's own
// "orvella://" addresses that the welcome screen registers with its web
// views, and what each one does. A few act at once while the screen stays
// open (settings, the tab, closing, a web address); the others are queued:
// the screen closes and the action runs once the screen has gone.
//
// A link's argument follows its prefix. Every argument is checked before
// anything happens: numbers must name an entry of the list the page shows,
// names from those lists must be plain names, paths must decode whole.
// Links reach this table only from the program's own local pages (the web
// control refuses them from anywhere else).
#pragma once

#include "platform/core/registered.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

// A link's action: takes the link's text, true when it acted.
using WelcomeHandler = bool (*)(const char* url);

struct WelcomeLinkRow {
    const char* prefix;
    WelcomeHandler handler;
};

// The link table in its order (the first row whose prefix begins a link
// wins; "orvella://open/" stands after "orvella://openurl", which it would
// otherwise swallow).
const std::vector<WelcomeLinkRow>& WelcomeLinkRows();
// The handler of the first row whose prefix begins url, or null.
WelcomeHandler FindWelcomeLink(const char* url);
// What Return and Enter on the screen queue: a new document.
WelcomeHandler WelcomeNewDocumentAction();

// Makes the links, the queued actions and the frames those of the welcome
// screen (at start-up).
void install_welcome_actions();

// The most of a link the queued-action record keeps (the rest is cut).
inline constexpr std::size_t kWelcomeUrlMost = 1023;
// Kinds of a queued action: run it and open the welcome screen again, or
// run it and leave the screen closed.
inline constexpr uint8_t kWelcomeReopen = 1;
inline constexpr uint8_t kWelcomeStayClosed = 2;

// The welcome screen as its links see it. Default: no screen is open.
class IWelcomeLinkScreen {
public:
    virtual ~IWelcomeLinkScreen() = default;
    virtual bool isOpen() { return false; }
    // Closes the screen; its queued action (if any) runs afterwards.
    virtual void dispose() {}
    // Stores the action to run once the screen has closed.
    virtual void queue(const std::string& /*url*/, uint8_t /*kind*/, WelcomeHandler /*handler*/) {}
    // The tab the right page shows.
    virtual void setTab(int /*tab*/) {}
};
using WelcomeLinkScreen = Registered<IWelcomeLinkScreen>;

// What the actions do in the program. Default: a program without documents,
// lists or commands, where nothing opens (the shell registers its own).
class IWelcomeActionTargets {
public:
    virtual ~IWelcomeActionTargets() = default;
    // File New with its dialog; File Open with its panel.
    virtual void newDocument() {}
    virtual void openWithPanel() {}
    // Opens the file at path as a document; false when it did not open.
    virtual bool openPath(const std::string& /*path*/) { return false; }
    // The brush tool becomes current.
    virtual void chooseBrushTool() {}
    // A clone source made from a picture the user picks (photo painting).
    virtual void openPhotoPainting() {}
    // The recent documents, most recent first (their paths), and opening
    // entry n (from 1). Default: none; the program's are the File menu's
    // Open Recent list.
    virtual std::vector<std::string> recentDocuments() { return {}; }
    virtual bool openRecent(int n);
    // The document templates, in the list's order: their display names
    // and paths; opening one as a new untitled document.
    struct Template {
        std::string name;
        std::string path;
    };
    virtual std::vector<Template> templates() { return {}; }
    virtual bool openTemplate(const std::string& /*path*/) { return false; }
    // The workspaces by folder name, in the workspace manager's order.
    virtual std::vector<std::string> workspaceNames() { return {}; }
    virtual bool selectWorkspace(const std::string& /*name*/) { return false; }
    // The stock palette layouts and arranging the palettes by one.
    virtual int paletteLayoutCount() { return 0; }
    virtual void switchPaletteLayout(int /*n*/) {}
    // Canvas > Colour Management and Preferences > Brush Tracking.
    virtual void colourManagement() {}
    virtual void brushTracking() {}
    // A help page of string list `list`, entry `index`; a bundle page.
    virtual bool helpPage(short /*list*/, short /*index*/) { return false; }
    virtual bool helpTarget(const std::string& /*target*/) { return false; }
    // The help book's what's-new page.
    virtual bool whatsNew() { return false; }
    // The welcome page's developer key.
    virtual void specialKey(char /*key*/) {}
    // Whether any document is open; the Quit command.
    virtual bool documentsOpen() { return false; }
    virtual void quit() {}
    // Hands a web address to the default browser.
    virtual bool openInBrowser(const std::string& /*address*/) { return false; }
    // The show-at-start-up preference and the updater's automatic checks.
    virtual void setShowAtStartup(bool /*on*/) {}
    virtual void setAutomaticUpdateChecks(bool /*on*/) {}
    // The installed content folder (ending with "/"); empty when unknown.
    virtual std::string contentFolder() { return {}; }
    // One line about a link that was refused (the shell's reporter).
    virtual void refused(const std::string& why);
};
using WelcomeActionTargets = Registered<IWelcomeActionTargets>;

// A link's number in the manner of atoi (leading blanks, a sign, digits up
// to the first other character; none gives 0), held to the int range.
int WelcomeNumber(const char* text);

// A path of a link, percent-decoded ("%20" a space, digits in either
// case). False, with out empty, when the decoded path would be longer than
// kWelcomeUrlMost bytes, when an escape is not "%" and two hexadecimal
// digits, or when it decodes to a NUL byte.
bool DecodeWelcomePath(const std::string& text, std::string& out);
// Opens a link's path: decoded as above, then opened as a document; false
// when it does not decode or does not open.
bool file_open(const std::string& path, bool flag);
// The path after prefix in url, opened as above when more than one
// character follows; else the Open panel. True.
bool file_open(const char* url, const char* prefix, bool flag);

// A name the page's lists give (a workspace or a template) is used only
// when it is one plain name: not empty, no "/", "\\" or NUL, not "." or "..".
bool IsPlainListName(const std::string& name);

} // namespace Zantiq::Orvella::App
