// The welcome pages' links and their actions: the link table, the queue of
// the actions that run once the screen has closed, and the checks every
// link's argument passes before anything happens.
#include "app/welcome_actions.h"

#include "app/missing_services.h"
#include "app/welcome_frames.h"
#include "app/welcome_urls.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {

namespace {

IWelcomeActionTargets& welcomeTargets() { return WelcomeActionTargets::get(); }

bool welcomeStartsWith(const char* url, const char* prefix) {
    return std::strncmp(url, prefix, std::strlen(prefix)) == 0;
}

// The link's text after prefix (the caller has matched the prefix).
const char* welcomeArgument(const char* url, const char* prefix) { return url + std::strlen(prefix); }

// A number argument that must name entry 1 to count (or 0 to count - 1
// when fromZero) of a list the page shows; -1 when it names none.
int welcomeListIndex(const char* argument, std::size_t count, bool fromZero) {
    // WelcomeNumber turns an empty text into 0, which is a real entry when counting from 0, so it
    // is sorted out first. For a list of 3 the range is 1 to 3, or 0 to 2 with fromZero; an empty
    // list gives a range that no number fits.
    if (*argument == '\0') return -1;
    const long n = WelcomeNumber(argument);
    const long first = fromZero ? 0 : 1;
    const long last = fromZero ? long(count) - 1 : long(count);
    return n >= first && n <= last ? int(n) : -1;
}

// ---- the queued actions (they run after the screen has closed)

bool welcome_file_new(const char*) {
    welcomeTargets().newDocument();
    welcomeTargets().chooseBrushTool();
    return true;
}

// The brush tool is chosen and true returned whatever file_open did; a refused path is reported
// inside file_open.
bool welcome_file_open(const char* url) {
    (void)file_open(url, "orvella://open/", true);
    welcomeTargets().chooseBrushTool();
    return true;
}

bool welcome_open_photopainting(const char*) {
    welcomeTargets().openPhotoPainting();
    return true;
}

bool welcome_open_template(const char* url) {
    const std::vector<IWelcomeActionTargets::Template> list = welcomeTargets().templates();
    const int n = welcomeListIndex(welcomeArgument(url, "orvella://template/"), list.size(), false);
    if (n < 0) {
        welcomeTargets().refused("no such template in the welcome list");
        return false;
    }
    const IWelcomeActionTargets::Template& chosen = list[size_t(n - 1)];
    if (!IsPlainListName(chosen.name) || chosen.path.empty()) {
        welcomeTargets().refused("the template's name is not a plain file name");
        return false;
    }
    return welcomeTargets().openTemplate(chosen.path);
}

bool welcome_do_color_management(const char*) {
    welcomeTargets().colourManagement();
    return true;
}

bool welcome_do_brush_tracking(const char*) {
    welcomeTargets().brushTracking();
    return true;
}

bool welcome_do_cm_tutor(const char*) { return welcomeTargets().helpPage(601, 4); }
bool welcome_do_quickstart(const char*) { return welcomeTargets().helpPage(601, 14); }
bool welcome_do_guidebook(const char*) { return welcomeTargets().helpPage(601, 12); }
bool welcome_do_whats_new(const char*) { return welcomeTargets().whatsNew(); }

bool welcome_do_dev_tools(const char* url) {
    const char* key = welcomeArgument(url, "orvella://devtools/");
    if (*key == '\0') return false;
    welcomeTargets().specialKey(*key);
    return true;
}

// No entry gives -1 and entries count from 1, so n > 0 is the whole test here. The brush tool is
// chosen even after a refusal, but the result tells whether a document opened.
bool welcome_file_mru(const char* url) {
    const std::size_t count = welcomeTargets().recentDocuments().size();
    const int n = welcomeListIndex(welcomeArgument(url, "orvella://mru/"), count, false);
    bool opened = false;
    if (n > 0)
        opened = welcomeTargets().openRecent(n);
    else
        welcomeTargets().refused("no such entry in the recent documents");
    welcomeTargets().chooseBrushTool();
    return opened;
}

bool welcome_open_workspace(const char* url) {
    const std::vector<std::string> names = welcomeTargets().workspaceNames();
    const int n = welcomeListIndex(welcomeArgument(url, "orvella://workspaces/"), names.size(), true);
    if (n < 0) {
        welcomeTargets().refused("no such workspace in the welcome list");
        return false;
    }
    if (!IsPlainListName(names[size_t(n)])) {
        welcomeTargets().refused("the workspace's name is not a plain folder name");
        return false;
    }
    return welcomeTargets().selectWorkspace(names[size_t(n)]);
}

bool welcome_switch_layout(const char* url) {
    const int count = welcomeTargets().paletteLayoutCount();
    const int n = welcomeListIndex(welcomeArgument(url, "orvella://layout/"), size_t(count < 0 ? 0 : count), true);
    if (n < 0) {
        welcomeTargets().refused("no such palette layout");
        return false;
    }
    welcomeTargets().switchPaletteLayout(n);
    return true;
}

// Does nothing itself: the link's effect is that welcome_do_internal_action closes the screen when
// it queues this.
bool welcome_do_workspace(const char*) { return true; }

bool welcome_exit_orvella(const char*) {
    WelcomeLinkScreen::get().dispose();
    if (!welcomeTargets().documentsOpen()) welcomeTargets().quit();
    return true;
}

// contentFolder ends in "/", so the file name is joined directly. An empty folder skips the stat
// call, which would otherwise look below the current directory, and selects VideosRight.html, as a
// missing Intro.flv does.
bool welcome_do_video_browser(const char*) {
    const std::string folder = welcomeTargets().contentFolder();
    struct stat info;
    const bool intro = !folder.empty() && ::stat((folder + "Videos/Intro.flv").c_str(), &info) == 0;
    return welcomeTargets().helpTarget(std::string("HTML/Videos/") + (intro ? "VideosLeft.html" : "VideosRight.html"));
}

// A link that waits for the screen to close: the prefix to match, whether the screen opens again
// afterwards (kind), and the action to run.
struct WelcomeQueuedRow {
    const char* prefix;
    uint8_t kind;
    WelcomeHandler handler;
};

// Compared in this order; the first prefix that begins the link is queued.
const WelcomeQueuedRow kWelcomeQueuedRows[] = {
    {"orvella://new/", kWelcomeStayClosed, &welcome_file_new},
    {"orvella://open/", kWelcomeStayClosed, &welcome_file_open},
    {"orvella://open_pp/", kWelcomeStayClosed, &welcome_open_photopainting},
    {"orvella://template/", kWelcomeStayClosed, &welcome_open_template},
    {"orvella://color/", kWelcomeStayClosed, &welcome_do_color_management},
    {"orvella://tracking/", kWelcomeStayClosed, &welcome_do_brush_tracking},
    {"orvella://color_tutor/", kWelcomeReopen, &welcome_do_cm_tutor},
    {"orvella://whatsnew/", kWelcomeReopen, &welcome_do_whats_new},
    {"orvella://devtools/", kWelcomeStayClosed, &welcome_do_dev_tools},
    {"orvella://mru/", kWelcomeStayClosed, &welcome_file_mru},
    {"orvella://workspaces/", kWelcomeReopen, &welcome_open_workspace},
    {"orvella://layout/", kWelcomeStayClosed, &welcome_switch_layout},
    {"orvella://quickstart/", kWelcomeReopen, &welcome_do_quickstart},
    {"orvella://exit/", kWelcomeStayClosed, &welcome_exit_orvella},
    {"orvella://workspace/", kWelcomeStayClosed, &welcome_do_workspace},
    {"orvella://guidebook", kWelcomeReopen, &welcome_do_guidebook},
    {"orvella://videos", kWelcomeReopen, &welcome_do_video_browser},
};

// ---- the link table's handlers

bool welcome_do_internal_action(const char* url) {
    // Links sent here by WelcomeLinkRows are matched again in kWelcomeQueuedRows, so a new queued
    // link needs a row in both tables. One that is only in the first returns false and leaves the
    // screen open.
    IWelcomeLinkScreen& screen = WelcomeLinkScreen::get();
    if (!screen.isOpen()) return false;
    for (const WelcomeQueuedRow& row : kWelcomeQueuedRows) {
        if (!welcomeStartsWith(url, row.prefix)) continue;
        // An owned copy, because the link's text lives in HandleCallback's local buffer and is
        // gone by the time the action runs.
        std::string kept(url);
        if (kept.size() > kWelcomeUrlMost) kept.resize(kWelcomeUrlMost);
        // Queued before dispose, since closing the screen is what sets the queued action off.
        screen.queue(kept, row.kind, row.handler);
        screen.dispose();
        return true;
    }
    return false;
}

bool welcome_close_dialog(const char*) {
    WelcomeLinkScreen::get().dispose();
    return true;
}

bool welcome_open_external_url(const char* url) {
    // At least one character after "orvella://openurl" and the address.
    const std::size_t prefixLength = std::strlen("orvella://openurl");
    if (std::strlen(url) < prefixLength + 2) return false;
    std::string rest(url + prefixLength);
    if (rest.size() > 511) rest.resize(511);
    const std::size_t at = rest.find("url=");
    if (at == std::string::npos) return false;
    const std::string address = rest.substr(at + 4);
    // Only web pages go to the browser, never a local file or a program.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        welcomeTargets().refused("only web addresses open in the browser");
        return false;
    }
    return welcomeTargets().openInBrowser(address);
}

// "true..." or anything else, when at least two characters follow prefix.
bool welcomeSettingArgument(const char* url, const char* prefix, bool& on) {
    // on is left unchanged when the argument is too short, and the callers then change no setting.
    // "true/" gives true, "false" and "no" give false, and "1" is too short.
    const char* argument = welcomeArgument(url, prefix);
    if (std::strlen(argument) < 2) return false;
    on = std::strncmp(argument, "true", 4) == 0;
    return true;
}

bool welcome_show_checked(const char* url) {
    bool on = false;
    if (!welcomeSettingArgument(url, "orvella://check/", on)) return false;
    welcomeTargets().setShowAtStartup(on);
    return true;
}

bool welcome_updates_checked(const char* url) {
    bool on = false;
    if (!welcomeSettingArgument(url, "orvella://update/", on)) return false;
    welcomeTargets().setAutomaticUpdateChecks(on);
    return true;
}

bool welcome_update_navigation(const char* url) {
    const char* name = welcomeArgument(url, "orvella://updatenavigationstate/");
    if (std::strlen(name) < 2) return false;
    WelcomeLinkScreen::get().setTab(GetTabFromString(name));
    return true;
}

} // namespace

const std::vector<WelcomeLinkRow>& WelcomeLinkRows() {
    static const std::vector<WelcomeLinkRow> rows = {
        {"orvella://new/", &welcome_do_internal_action},
        {"orvella://openurl", &welcome_open_external_url},
        {"orvella://open/", &welcome_do_internal_action},
        {"orvella://open_pp/", &welcome_do_internal_action},
        {"orvella://close/", &welcome_close_dialog},
        {"orvella://right/", &navigate_internal},
        {"orvella://left/", &navigate_internal},
        {"orvella://template/", &welcome_do_internal_action},
        {"orvella://check/", &welcome_show_checked},
        {"orvella://update/", &welcome_updates_checked},
        {"orvella://color/", &welcome_do_internal_action},
        {"orvella://tracking/", &welcome_do_internal_action},
        {"orvella://color_tutor/", &welcome_do_internal_action},
        {"orvella://whatsnew/", &welcome_do_internal_action},
        {"orvella://devtools/", &welcome_do_internal_action},
        {"orvella://mru/", &welcome_do_internal_action},
        {"orvella://workspaces/", &welcome_do_internal_action},
        {"orvella://layout", &welcome_do_internal_action},
        {"orvella://videos", &welcome_do_internal_action},
        {"orvella://guidebook", &welcome_do_internal_action},
        {"orvella://workspace/", &welcome_do_internal_action},
        {"orvella://quickstart/", &welcome_do_internal_action},
        {"orvella://exit/", &welcome_do_internal_action},
        {"orvella://updatenavigationstate/", &welcome_update_navigation},
    };
    return rows;
}

WelcomeHandler WelcomeNewDocumentAction() { return &welcome_file_new; }

WelcomeHandler FindWelcomeLink(const char* url) {
    if (url == nullptr) return nullptr;
    for (const WelcomeLinkRow& row : WelcomeLinkRows())
        if (welcomeStartsWith(url, row.prefix)) return row.handler;
    return nullptr;
}

int WelcomeNumber(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Held one above INT_MAX so that the most negative int can still be reached; a positive
        // value is brought down to INT_MAX below. Capping inside the loop keeps the number from
        // wrapping round: "4294967297" becomes 2147483647, not 1.
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

namespace {

int welcomeHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The bytes are gathered in decoded and moved to out only when the whole text is good, so a
// failure leaves out empty. "a%20b" gives "a b", while "a%2" and "a%zz" fail. text and out must be
// different strings, as out is cleared first.
bool DecodeWelcomePath(const std::string& text, std::string& out) {
    out.clear();
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
        } else {
            const int high = i + 1 < text.size() ? welcomeHexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? welcomeHexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            decoded += char(high * 16 + low);
            i += 2;
        }
        // Each pass adds exactly one byte, so back() is valid here and an over-long path stops as
        // soon as it passes the limit. An escaped "/" is allowed, unlike in the web control's
        // webFilePath.
        if (decoded.back() == '\0' || decoded.size() > kWelcomeUrlMost) return false;
    }
    out = std::move(decoded);
    return true;
}

bool file_open(const std::string& path, bool /*flag*/) {
    // At most 2,048 bytes of it are looked at; longer never decodes short enough.
    if (path.size() > 2048) {
        welcomeTargets().refused("the path is too long");
        return false;
    }
    std::string decoded;
    // An empty path decodes without error, so it has to be turned away separately.
    if (!DecodeWelcomePath(path, decoded) || decoded.empty()) {
        welcomeTargets().refused("the path is not a well-formed file path");
        return false;
    }
    return welcomeTargets().openPath(decoded);
}

// Returns true in every case; whether the file opened is known only to the inner call. With the
// prefix alone, or one character after it, the Open panel comes up.
bool file_open(const char* url, const char* prefix, bool flag) {
    const std::size_t prefixLength = std::strlen(prefix);
    if (std::strlen(url) > prefixLength + 1) {
        std::string path(url + prefixLength);
        if (path.size() > kWelcomeUrlMost) path.resize(kWelcomeUrlMost);
        (void)file_open(path, flag);
    } else {
        welcomeTargets().openWithPanel();
    }
    return true;
}

bool IsPlainListName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is given because the set holds a NUL; without it the string would end there and
    // a NUL in the name would pass.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// n counts from 1, so entry 1 is list[0]. The range is tested here although welcome_file_mru has
// checked it, because the list is fetched anew and may be shorter by now.
bool IWelcomeActionTargets::openRecent(int n) {
    const std::vector<std::string> list = recentDocuments();
    if (n < 1 || size_t(n) > list.size()) return false;
    return openPath(list[size_t(n - 1)]);
}

// Only reports; the caller still has to stop the action itself.
void IWelcomeActionTargets::refused(const std::string& why) {
    Registered<IShellReporter>::get().report("Welcome page link refused: " + why);
}

} // namespace Zantiq::Orvella::App
