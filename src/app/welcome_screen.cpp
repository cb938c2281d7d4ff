/*
 * Opens, fills and closes the one branded window that shows the welcome book, about and content
 * pages in up to two web views. do_welcome_screen builds the dialog, reads the frames from the
 * layout and sends the views to local pages. Page state goes in through the query text and, once a
 * page has loaded, through values written by the page-complete callbacks. Those callbacks are
 * static, so they find the dialog through the shared state record. Closing destroys the dialog
 * first and then posts an event whose handling runs the queued action, so an action can open a new
 * screen.
 */
#include "app/welcome_screen.h"

#include "app/application_defaults.h"
#include "app/feature.h"
#include "app/platform_environment.h"
#include "app/pref_records.h"
#include "app/system_events.h"
#include "app/templates.h"
#include "app/welcome_actions.h"
#include "app/welcome_urls.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "app/missing_services.h"
#include "app/platform_services.h"
#include "app/shell_parts.h"
#include "prefs/prefs_dialog_host.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "resources/alerts.h"
#include "resources/localized_resources.h"
#include "resources/string_lists.h"
#include "workspace/workspace_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {

namespace XML = Platform::XML;

namespace {

// Byte offsets into the preference record. The artwork flag is a single byte read straight from
// prefs, while the two page numbers are 16-bit values that go through the signed helpers below.
constexpr std::size_t kPrefsFirstArtwork = 697;
constexpr std::size_t kPrefsArtistsPage = 698;
constexpr std::size_t kPrefsTutorialPage = 706;

// The welcome screen's own state, kept by the shell's parts: the one open
// screen, the tab its pages open on, and whether the updater's hiding closed
// a screen that was showing (its showing then opens it again).
struct WelcomeScreenState {
    CWelcomeDialog* open = nullptr;
    bool shownBeforeHiding = false;
    // Read when the right page's query is built, so a change made while a screen is open takes
    // effect at the next opening.
    int tab = 0;
};

WelcomeScreenState& welcomeState() { return TheShellParts().held<WelcomeScreenState>(); }

int welcomeDefault(const char* key, int fallback) {
    return ApplicationDefaults::Instance()->ValueForKey_Internal<int>(key, fallback);
}

// The record hands back an unsigned word; the cast restores the sign, so a stored 65535 reads as
// -1.
int16_t welcomePrefS16(std::size_t offset) {
    return int16_t(RecordU16(prefs, offset));
}

void setWelcomePrefS16(std::size_t offset, int value) {
    SetRecordU16(prefs, offset, uint16_t(int16_t(value)));
}

// A layout number: decimal, signed 16-bit; anything else reads as 0.
int16_t welcomeLayoutNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "120px" gives 120, while "px" leaves
    // end at the start and gives 0. A value such as 40000 becomes 0 rather than being cut to 16
    // bits, which would turn it negative.
    if (end == text.c_str() || value < INT16_MIN || value > INT16_MAX) return 0;
    return int16_t(value);
}

// The sum of two 16-bit layout numbers fits in an int, so an edge past the range stops at the
// limit instead of wrapping: 30000 + 10000 gives 32767.
int16_t welcomeClamp16(int value) {
    return int16_t(std::max<int>(INT16_MIN, std::min<int>(INT16_MAX, value)));
}

bool welcomeFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks at direct children without descending. stat follows symbolic links, so a link to a folder
// counts too. A folder that can't be opened gives 0.
int welcomeCountSubfolders(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ++count;
    }
    ::closedir(dir);
    return count;
}

// A string that can't be found comes back empty, which Init checks before using it as a folder
// name.
std::string welcomeIndexString(short index) {
    TKvoStringUTF8 text;
    return GetIndexString(text, 9880, index) ? std::string(text.GetUTF8()) : std::string();
}

// The page text after the page path: only the query ("?...").
std::string welcomeQueryOnly(std::string withPath, const std::string& path) {
    // An empty path must leave here: find would keep matching it at position 0 and erase nothing,
    // so the loop below would not end.
    if (path.empty()) return withPath;
    // With the path "/r/AboutLeft.html", the text "/r/AboutLeft.html?lang=en" is reduced to
    // "?lang=en".
    for (std::size_t at = withPath.find(path); at != std::string::npos; at = withPath.find(path))
        withPath.erase(at, path.size());
    return withPath;
}

// The comparison is case-sensitive and needs a non-null url; the page-complete callbacks test for
// null before they get here.
bool welcomeIsOnlineUrl(const char* url) {
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0 ||
           std::strncmp(url, "ftp://", 6) == 0;
}

std::string welcomeShortened(const std::string& name, const char* pixelKey, int pixelDefault, const char* charKey,
                             int charDefault) {
    // Negative settings are raised to 0 before the cast, since -1 as an unsigned number would
    // become a limit of over four billion.
    const unsigned limit =
        getMaxCharacters(::utf8_to_w(name), unsigned(std::max(0, welcomeDefault(pixelKey, pixelDefault))),
                         unsigned(std::max(0, welcomeDefault(charKey, charDefault))));
    return truncate_file_name(TKvoStringUTF8(name), limit).GetUTF8();
}

void welcomeNoNavigate() {}

void welcomeKeyPressed(int key) {
    if (welcomeState().open == nullptr) return;
    if (key == kWelcomeKeyReturn || key == kWelcomeKeyEnter) {
        // Queued before the close, because dispose_welcome_screen posts the event that consumes
        // the record. A null handler is acceptable: DoQueuedAction tests it before the call.
        CWelcomeDialog::s_QueuedAction.set("", WelcomeQueuedAction::kRunOnly, 0, WelcomeActions::get().newDocumentAction());
        dispose_welcome_screen();
    } else if (key == kWelcomeKeyEscape) {
        // Nothing is queued here, so unless a page had already queued an action, the event that
        // follows finds kNothing and runs nothing.
        dispose_welcome_screen();
    }
}

} // namespace

WelcomeQueuedAction CWelcomeDialog::s_QueuedAction;
bool CWelcomeDialog::s_WelcomeScreenWasPreloaded = false;

void WelcomeQueuedAction::set(const char* text, uint8_t what, int16_t reopen, bool (*run)(const char*)) {
    // Clearing the whole buffer and copying at most 1,023 bytes keeps the last byte zero, which
    // strncpy alone would not ensure for a long text. The text must not point into this record's
    // own url, since that is wiped before the copy.
    std::memset(url, 0, sizeof url);
    if (text != nullptr) std::strncpy(url, text, sizeof url - 1);
    kind = what;
    reopenType = reopen;
    handler = run;
}

bool WelcomeShowAtStartup() {
    return prefs[kPrefsShowWelcome] != 0;
}

void SetWelcomeShowAtStartup(bool on) {
    prefs[kPrefsShowWelcome] = on ? 1 : 0;
}

int WelcomeTab() {
    return welcomeState().tab;
}

void SetWelcomeTab(int tab) {
    welcomeState().tab = tab;
}

bool WelcomeAtLaunchSuppressed() {
    const char* value = std::getenv("ORVELLA_NO_WELCOME");
    // Unset, empty and exactly "0" leave the showing on; other values, even "00" or "no", suppress
    // it.
    return value != nullptr && *value != 0 && std::strcmp(value, "0") != 0;
}

CWelcomeDialog* WelcomeScreen() {
    return welcomeState().open;
}

CWelcomeDialog::CWelcomeDialog() {
    macFrameCount = welcomeDefault("WelcomeBook-Mac-Frame-Count", 1);
    (void)welcomeDefault("WelcomeBook-Win-Frame-Count", 1);
    onlineTimeoutSeconds = welcomeDefault("WelcomeBook-Online-Timeout-Seconds", 5);
    ::modal_menu_state(true);
    // Set by an ordinary opening as well as by a preload, so preload_welcome_screen has nothing to
    // do once a screen has existed.
    s_WelcomeScreenWasPreloaded = true;
    // Drops an action left over from an earlier screen, so that closing this one without a choice
    // runs nothing.
    s_QueuedAction.kind = WelcomeQueuedAction::kNothing;
    // The frame count and the timeout are set before this call, so the maker of the callback can
    // read them from the dialog.
    mFrameCallback = WelcomeActions::get().makeFrameCallback(*this);
}

CWelcomeDialog::~CWelcomeDialog() {
    ::modal_menu_state(false);
    // Key presses are cut off before the views go. The views are released before the frame
    // callback, so it outlives the pages whose frames report to it.
    WelcomeScreenHost::get().removeKeyMonitor();
    mRight.reset();
    mLeft.reset();
    mFrameCallback.reset();
}

bool CWelcomeDialog::GetHTMLPath(std::string& folder) {
    TKvoStringUTF8 path;
    const bool exists = getNonLocalizedResource(TKvoStringUTF8(""), path);
    // folder is filled, and given its closing slash, even when the result is false; DoDialog
    // relies on that by ignoring the result. An empty path returns before back(), which needs at
    // least one character.
    folder = path.GetUTF8();
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    return exists;
}

bool CWelcomeDialog::GetPath(std::string& folder) {
    return GetHTMLPath(folder);
}

// An id outside the three cases reports an error and leaves name untouched.
void CWelcomeDialog::GetString(file_name_id id, std::string& name) {
    switch (id) {
    case kLayoutFile: name = "layout.xml"; return;
    case kPictureFile: name = "Welcome.png"; return;
    case kSubFolder: name = mType == kAbout ? "About" : mType == kWelcomeBook ? "WelcomeBook" : ""; return;
    }
    ::error("Unknown file type.");
}

// The id passed in is ignored: this window loads the same layout file whatever the caller asks
// for.
bool CWelcomeDialog::LoadLayout(file_name_id, TextItem* items) {
    return CBrandedWindow::LoadLayout(kLayoutFile, items);
}

void CWelcomeDialog::Init() {
    (void)LoadLayout(kLayoutFile, &mItems[0]);
    LoadImages();
    std::string folder;
    int count = 0;
    if (GetHTMLPath(folder)) {
        const std::string artists = welcomeIndexString(8);
        if (!artists.empty()) count = welcomeCountSubfolders(folder + artists);
    }
    const int16_t page = welcomePrefS16(kPrefsArtistsPage);
    // Moves on by one page per opening and wraps: with 3 subfolders, 3 is followed by 1. With a
    // count of 0, a stored page of 0 or more becomes 1. This runs before DoDialog, so the pages of
    // this opening already get the new number.
    setWelcomePrefS16(kPrefsArtistsPage, page < count ? page + 1 : 1);
}

void CWelcomeDialog::ProcessXML(XML::Document& document, void* context) {
    CBrandedWindow::ProcessXML(document, context);
    if (document.root == nullptr) return;
    bool keysRead = false;
    for (XML::Node* child : document.root->children) {
        if (child->name == "web" && child->attributes["platform"] == "mac") {
            // A position other than "left", or a missing one, means the right side. When a side
            // appears twice, the later element overwrites the earlier frame.
            Rect& frame = child->attributes["position"] == "left" ? mLeftFrame : mRightFrame;
            const int16_t x = welcomeLayoutNumber(child->attributes["x"]);
            const int16_t y = welcomeLayoutNumber(child->attributes["y"]);
            const int16_t w = welcomeLayoutNumber(child->attributes["width"]);
            const int16_t h = welcomeLayoutNumber(child->attributes["height"]);
            frame.left = x;
            frame.top = y;
            frame.right = welcomeClamp16(x + w);
            frame.bottom = welcomeClamp16(y + h);
        } else if (child->name == "shortcut-keys" && !keysRead) {
            // The first shortcut-keys element settles the matter; a later one is skipped even if
            // this one holds no keys.
            keysRead = true;
            for (XML::Node* key : child->children) {
                if (key->name != "key") continue;
                if (key->attributes["value"] == "enter") mEnterAction = key->attributes["action"];
                if (key->attributes["value"] == "escape") mEscapeAction = key->attributes["action"];
            }
        }
    }
}

bool CWelcomeDialog::DoDialog(bool show) {
    // The base is passed false whatever show says, which leaves the showing to the Show call at
    // the end, after the views have been given their pages. On failure do_welcome_screen disposes
    // of the dialog.
    if (!CBrandedWindow::DoDialog(false)) return false;
    auto hasArea = [](const Rect& r) { return r.right - r.left > 0 && r.bottom - r.top > 0; };
    // A side the layout doesn't mention keeps its zero frame, has no area and gets no view, which
    // is why later code tests both pointers.
    if (hasArea(mRightFrame)) mRight = std::make_unique<CWebControl>(this, mRightFrame);
    if (hasArea(mLeftFrame)) mLeft = std::make_unique<CWebControl>(this, mLeftFrame);
    const std::vector<CWebControl::LinkAssociation> links = WelcomeActions::get().linkTable();
    // The links are registered before either Navigate call, so they are in place when a page
    // loads.
    CWebControl::Associate(links.data(), int(links.size()));

    std::string folder;
    (void)GetHTMLPath(folder);
    std::string sub;
    GetString(kSubFolder, sub);
    if (!sub.empty()) folder += sub + "/";
    static const char* const kLeft[3] = {"WelcomeLeft.html", "AboutLeft.html", "ContentLeft.html"};
    static const char* const kRight[3] = {"WelcomeRight.html", "AboutRight.html", "ContentRight.html"};
    // Keeps the index inside the two three-entry tables; a type outside 0 to 2 falls back to the
    // welcome book's page names.
    const int type = mType >= 0 && mType <= 2 ? mType : 0;
    const std::string leftPath = folder + kLeft[type];
    std::string rightPath = folder + kRight[type];
    // A Redirect.html beside the welcome book's pages takes the place of the right page; the other
    // two types don't look for one.
    if (type == kWelcomeBook && welcomeFileExists(folder + "Redirect.html")) rightPath = folder + "Redirect.html";

    if (mLeft) {
        std::string query = leftPath;
        AppendLanguageCode(query, false);
        // The plain '&' relies on AppendLanguageCode having put a '?' in before it.
        if (Feature::Enabled("FlurrinPlugin_ui")) query += "&inapp=y";
        query = welcomeQueryOnly(query, leftPath);
        mLeft->Initialize();
        mLeft->SetPageCompleteCallback(&CWelcomeDialog::LeftPageComplete, &welcomeNoNavigate);
        mLeft->Navigate(leftPath, &query);
    }
    if (mRight) {
        std::string query = rightPath;
        // lang has to go in before twoletterlang: AppendLanguageCode looks for "lang=", which
        // "twoletterlang=" contains, so in the reverse order it would add nothing.
        AppendLanguageCode(query, false);
        AppendTwoLetterLanguageCode(query);
        AppendTabArgument(query, welcomeState().tab);
        AppendOnlineStatus(query);
        AppendShowStartup(query);
        query = welcomeQueryOnly(query, rightPath);
        mRight->Initialize();
        // Set before Navigate, so that the completion of a page that loads quickly isn't missed.
        mRight->SetPageCompleteCallback(&CWelcomeDialog::RightPageComplete, &welcomeNoNavigate);
        mRight->Navigate(rightPath, &query);
    }
    WelcomeScreenHost::get().installKeyMonitor(&welcomeKeyPressed);
    if (show) {
        Show(true);
        // Set here and not in Show, so shown() tells whether the screen was opened visibly, which
        // updater_welcome_window_hide depends on.
        mShown = true;
    }
    // This is not a plain success flag: a hidden opening returns false, and do_welcome_screen then
    // disposes of the screen at once.
    return show;
}

void CWelcomeDialog::Show(bool visible) {
    if (visible) (void)DrawWindow(255);
    if (mRight) mRight->Show(visible);
    if (mLeft) mLeft->Show(visible);
}

void CWelcomeDialog::writeArtwork(CWebControl* control) {
    // The stored flag is used up by the first page that gets here: it receives "-1", and later
    // ones receive "0". The value must be in the page before loadImage is called.
    control->SetJavascriptValue("global_glory_index", prefs[kPrefsFirstArtwork] != 0 ? "-1" : "0");
    control->CallJavascriptFunction("loadImage");
    prefs[kPrefsFirstArtwork] = 0;
}

void CWelcomeDialog::writeArtistsPage(CWebControl* control) {
    // The longest result, "-32768" with its terminator, takes 7 bytes. Page 7 is written as "07".
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", int(welcomePrefS16(kPrefsArtistsPage)));
    control->SetJavascriptValue("global_artists_page", digits);
}

void CWelcomeDialog::LeftPageComplete(const char* url) {
    CWelcomeDialog* screen = welcomeState().open;
    if (screen == nullptr || !screen->mLeft || url == nullptr) return;
    CWebControl* control = screen->mLeft.get();
    // The page names are tested before the address scheme, so a matching name decides the branch
    // even for an online address.
    if (std::strstr(url, "WelcomeLeft.html")) {
        screen->writeArtwork(control);
        WriteTemplateList(control);
        WriteMRUList(control);
        WriteWorkspaceList(control);
    } else if (std::strstr(url, "AboutLeft.html")) {
        WriteVersionNumber(control);
        control->CallJavascriptFunction("reloadCopyright");
    } else if (std::strstr(url, "WebLeft.html")) {
        WelcomeActions::get().writeLeftFrameTarget(*screen);
    } else if (welcomeIsOnlineUrl(url)) {
        if (screen->mFrameCallback) screen->mFrameCallback->IFrameLoaded();
    }
    // The handlers above may have closed the screen.
    if (welcomeState().open == screen && screen->mLeft) screen->writeArtistsPage(screen->mLeft.get());
}

void CWelcomeDialog::RightPageComplete(const char* url) {
    CWelcomeDialog* screen = welcomeState().open;
    if (screen == nullptr || !screen->mRight || url == nullptr) return;
    CWebControl* control = screen->mRight.get();
    if (std::strstr(url, "WelcomeRight.html") || std::strstr(url, "Tab2.html")) {
        // Done once per dialog. The lists grow by appended options, so a second run on the same
        // page would double their entries.
        if (!screen->mPageFilled) {
            screen->mPageFilled = true;
            screen->writeArtwork(control);
            WriteTemplateList(control);
            WriteMRUList(control);
            WriteWorkspaceList(control);
            WelcomeActions::get().writeRightFrameTarget(*screen);
            control->SetCheckboxValue("showCheck", WelcomeShowAtStartup());
            control->SetCheckboxValue("CheckUpdates", GetUserDefault(PrefsDialog::kAutomaticUpdateChecksKey));
        }
    } else if (std::strstr(url, "WebRight.html")) {
        WelcomeActions::get().writeRightFrameTarget(*screen);
    } else if (welcomeIsOnlineUrl(url)) {
        if (screen->mFrameCallback) screen->mFrameCallback->IFrameLoaded();
    }
    if (welcomeState().open == screen && screen->mRight) screen->writeArtistsPage(screen->mRight.get());
}

void CWelcomeDialog::WriteMRUList(CWebControl* control) {
    if (control == nullptr) return;
    control->AddOptionToSelect("mru", welcomeIndexString(10));
    // The list the page's "orvella://mru/" links open from, shown by file name.
    const std::vector<std::string> paths = WelcomeActionTargets::get().recentDocuments();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // "/docs/plan.txt" gives "plan.txt". Without a slash, find_last_of returns npos, and npos
        // + 1 is 0, so the whole text is kept.
        const std::string name = paths[i].substr(paths[i].find_last_of('/') + 1);
        const std::string shown =
            welcomeShortened(name, "Maximum-MRU-Pixel-Length", 180, "Maximum-MRU-Name-Length", 25);
        control->AddOptionToSelect("mru", shown);
        // The first five names also go into the elements MRU1 to MRU5, which count from 1 while i
        // starts at 0.
        if (i < 5) control->SetElementText("MRU" + std::to_string(i + 1), shown);
    }
}

void CWelcomeDialog::WriteTemplateList(CWebControl* control) {
    if (control == nullptr) return;
    control->AddOptionToSelect("templates", welcomeIndexString(11));
    // Template names are cut by character count alone, without the pixel limit that documents and
    // workspaces have.
    const unsigned limit = unsigned(std::max(0, welcomeDefault("Maximum-Template-Name-Length", 25)));
    for (const auto& item : template_vector())
        control->AddOptionToSelect("templates", truncate_file_name(item->name, limit).GetUTF8());
}

void CWelcomeDialog::WriteWorkspaceList(CWebControl* control) {
    if (control == nullptr) return;
    const CWorkspaceManager* manager = CWorkspaceManager::Existing();
    std::vector<TKvoStringUTF8> names;
    std::string current;
    // Without a manager the names stay empty, so no option is added and the index passed at the
    // end is 0.
    if (manager != nullptr) {
        names = manager->GetWorkspaceNames();
        current = manager->GetCurrentWSFolderName().GetUTF8();
    }
    // names.size() stands for "not found", so the first match wins, and without a match the index
    // passed on is one past the last name. The comparison uses the full name, because two long
    // names can shorten to the same text.
    std::size_t selected = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i].GetUTF8();
        control->AddOptionToSelect("workspaces", welcomeShortened(name, "Maximum-Workspace-Pixel-Length", 180,
                                                                  "Maximum-Workspace-Name-Length", 25));
        if (selected == names.size() && name == current) selected = i;
    }
    control->SetSelectValue("workspaces", int(selected));
}

void CWelcomeDialog::WriteVersionNumber(CWebControl* control) {
    if (control == nullptr) return;
    control->SetJavascriptValue("global_version", getEnvVariable("FileVersionStr"));
}

void CWelcomeDialog::DoQueuedAction() {
    // Taken once: a second queued-action event (two closings before the
    // first event came back) runs nothing again.
    const WelcomeQueuedAction action = s_QueuedAction;
    s_QueuedAction.kind = WelcomeQueuedAction::kNothing;
    // The local copy matters here: a handler that opens a screen makes its constructor clear
    // s_QueuedAction.kind, yet the reopening below must still follow the action that was taken.
    if (action.kind != WelcomeQueuedAction::kNothing && action.handler != nullptr) action.handler(action.url);
    // The handler's result plays no part in this. If the handler has already opened a screen, the
    // call does nothing.
    if (action.kind == WelcomeQueuedAction::kRunThenReopen) do_welcome_screen(action.reopenType, true);
}

void do_welcome_screen(int16_t type, bool show) {
    // The about screen opens even with Welcome-Book off, though Chromeless-Mode stops it like the
    // others. A call made while a screen is open is ignored, whatever type it asks for.
    if (type != CWelcomeDialog::kAbout && !Feature::Enabled("Welcome-Book")) return;
    if (welcomeState().open != nullptr || Feature::Enabled("Chromeless-Mode")) return;
    auto* screen = new CWelcomeDialog;
    // Stored before Init and DoDialog, so that a page completing during the opening finds its
    // screen.
    welcomeState().open = screen;
    // The type must be known first: GetString picks the subfolder by it, and DoDialog picks the
    // page names.
    screen->setScreenType(type);
    screen->Init();
    if (!screen->DoDialog(show)) dispose_welcome_screen();
}

void do_welcome_screen_tab(int tab, bool show) {
    // The tab is stored even if the call below opens nothing; it then applies to the next opening.
    SetWelcomeTab(tab);
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, show);
}

void dispose_welcome_screen() {
    // Tested ahead of the null check, so a held key turns the setting off even when no screen is
    // open.
    if (WelcomeScreenHost::get().optionKeyDown()) SetWelcomeShowAtStartup(false);
    CWelcomeDialog* screen = welcomeState().open;
    if (screen == nullptr) return;
    // Cleared before the delete, so page callbacks that arrive during destruction find no screen
    // and return.
    welcomeState().open = nullptr;
    delete screen;
    SendAppleEvent(kOrvellaEventClass, kAEQueuedAction, typeNull, nullptr, 0);
}

void preload_welcome_screen() {
    // An open screen has set this flag in its constructor, so the dispose call below can't close
    // one that is in use. If do_welcome_screen refuses to open, the flag stays false and a later
    // call tries again.
    if (CWelcomeDialog::s_WelcomeScreenWasPreloaded) return;
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, false);
    dispose_welcome_screen();
}

void updater_welcome_window_hide() {
    WelcomeScreenState& state = welcomeState();
    // Leaves shownBeforeHiding as it is, so a second hide, after the first has closed the screen,
    // doesn't cancel the reopening.
    if (state.open == nullptr) return;
    const bool shown = state.open->shown();
    if (shown) dispose_welcome_screen();
    state.shownBeforeHiding = shown;
}

void updater_welcome_window_show() {
    WelcomeScreenState& state = welcomeState();
    if (!state.shownBeforeHiding) return;
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
    // Cleared after one use, so a further show without a new hide opens nothing.
    state.shownBeforeHiding = false;
}

void prep_welcome(const std::wstring&) {
    const int count = WelcomeActions::get().rescanTutorials();
    const int16_t page = welcomePrefS16(kPrefsTutorialPage);
    // Steps through the tutorial pages and wraps: with a count of 4, page 3 goes to 4 and page 4
    // to 1. A stored page of 0 or below also restarts at 1, as does an empty set.
    setWelcomePrefS16(kPrefsTutorialPage, page > 0 && page < count ? page + 1 : 1);
}

void attach_welcome_commands() {
    attach_command("MenuHelp|Welcome", [](const CMDParams&) { do_welcome_screen(CWelcomeDialog::kWelcomeBook, true); },
                   nullptr);
    attach_command("MenuHelp|About", [](const CMDParams&) { do_welcome_screen(CWelcomeDialog::kAbout, true); }, nullptr);
}

} // namespace Zantiq::Orvella::App

void Zantiq::Orvella::App::IEventTargets::showWelcomeScreen() {
    do_welcome_screen(CWelcomeDialog::kWelcomeBook, true);
}
void Zantiq::Orvella::App::IEventTargets::welcomeQueuedAction() {
    CWelcomeDialog::DoQueuedAction();
}
// prep_welcome leaves its parameter unnamed and unread, so the text passed has no effect.
void Zantiq::Orvella::App::IStartupSubsystems::prepareWelcome() {
    prep_welcome(L"");
}
