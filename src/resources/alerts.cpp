// Alerts and the alert log: the alert text is taken from the "Str#" category
// (or given; a text missing from the table shows a plain message, never its
// key), its "^0" to "^3" markers are replaced by the alert parameters, and it
// is shown through the registered presenter or, with alerts off, appended to
// "alert_log.txt" in the user's data folder.
#include "resources/alerts.h"

#include "platform/linux/lnx_file_ops.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const CParamText::kPlaceholder = "{9BC6E721-A464-489C-98BC-050823E13038}";

CParamText g_Params;
TKvoStringUTF8 gAlertLogPathName;

namespace {

using Zantiq::Orvella::Resources::AlertPresenterSlot;
using Zantiq::Orvella::Platform::String::Table;

TKvoStringUTF8 fromUTF8(const char* text) {
    TKvoStringUTF8 s;
    s.FromUTF8(text ? text : "");
    return s;
}

TKvoStringUTF8 decimal(int value) {
    TKvoStringUTF8 s;
    s.FromInt(value);
    return s;
}

// What an alert whose text is missing from the string table shows: a plain
// message of its own (never the key), itself a "Str#" entry; the program's
// own words when the table lacks that too.
const char* const kMissingTextKey = "alertTextMissing";

TKvoStringUTF8 missingAlertText() {
    bool found = false;
    const std::wstring text = Table::instance()->getString(L"Str#", utf8_to_w(kMissingTextKey), found);
    if (found) return TKvoStringUTF8(text);
    return fromUTF8("The action could not be completed, and the message that explains why is missing from "
                    "the program's texts. The alert log names the missing message.");
}

// The "Str#" entry of list and index, with its key. A missing entry gives
// the missing-text message and key instead, and the alert log records which
// key was missing.
TKvoStringUTF8 indexedAlertText(short list, short index, std::string& key) {
    TKvoStringUTF8 keyText = decimal(list);
    keyText += fromUTF8("_");
    keyText += decimal(index);
    key = keyText.GetUTF8();
    bool found = false;
    const std::wstring text = Table::instance()->getString(L"Str#", static_cast<std::wstring>(keyText), found);
    if (found) return TKvoStringUTF8(text);
    log_alert_message(("the text of alert " + key + " is missing").c_str());
    key = kMissingTextKey;
    return missingAlertText();
}

// The alert's key and finished text: the given text (the key is then the
// bare list number), or the "Str#" entry of list and index when it is
// empty; the parameters substituted either way.
TKvoStringUTF8 alertText(short list, short index, const TKvoStringUTF8& text, std::string& key) {
    TKvoStringUTF8 result;
    if (text.IsEmpty()) {
        result = indexedAlertText(list, index, key);
    } else {
        result = text;
        key = decimal(list).GetUTF8();
    }
    g_Params.Parse(result);
    return result;
}

void logText(const TKvoStringUTF8& text) {
    LogAlertMessage(static_cast<std::wstring>(text));
}

// The text form of the message box.
short showText(const TKvoStringUTF8& text, int style) {
    return static_cast<short>(AlertPresenterSlot::get().showMessage(static_cast<std::wstring>(text), style));
}

// The keyed form.
short showKeyed(const std::string& key, int style, const char* b1, const char* b2, const char* b3) {
    return static_cast<short>(AlertPresenterSlot::get().showKeyedMessage(key, style, b1, b2, b3));
}

// Styles of the one-button and choice kinds shared by stop and caution alerts.
bool plainKindStyle(short kind, int& style) {
    switch (kind) {
    case 0:
        style = 1;
        return true;
    case 1:
        style = 2;
        return true;
    case 2:
        style = 5;
        return true;
    default:
        return false;
    }
}

// The plug-in template "pluginAlert" with "{1}" to "{4}" replaced by the four
// characters of code, most significant first.
TKvoStringUTF8 pluginText(int code) {
    TKvoStringUTF8 text = Table::instance()->getString(L"Str#", L"pluginAlert");
    const unsigned int bits = static_cast<unsigned int>(code);
    static const char* const kMarkers[] = {"{1}", "{2}", "{3}", "{4}"};
    for (int i = 0; i < 4; ++i) {
        const char byte = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
        text.Replace(fromUTF8(kMarkers[i]), TKvoStringUTF8(byte), 0);
    }
    return text;
}

// Formats the one-string pattern with the name, at most 255 bytes. Only "%s"
// (the name) and "%%" are expanded; any other conversion is copied as it
// stands, so a pattern from the table can never read arguments that were not
// passed.
std::string formatWithName(const std::string& pattern, const char* name) {
    const std::string value = name ? name : "";
    std::string out;
    for (std::size_t i = 0; i < pattern.size() && out.size() < 255; ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                out += value;
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    if (out.size() > 255) out.resize(255);
    return out;
}

// The user's data folder for the program, ending with "/"; empty when no home
// is known.
std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = Zantiq::Orvella::Platform::Linux::HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/Orvella/";
}

// The alert of list and index (with `text`) shown by show(message, key);
// without alerts, its text logged instead and 1, the first button.
template <class Show>
short ShowAlertOrLog(short list, short index, const TKvoStringUTF8& text, Show&& show) {
    std::string key;
    const TKvoStringUTF8 message = alertText(list, index, text, key);
    if (NoAlerts()) {
        logText(message);
        return 1;
    }
    return show(message, key);
}

} // namespace

// ---- parameters ----

void CParamText::Parse(TKvoStringUTF8& text) const {
    static const TKvoStringUTF8 placeholder = fromUTF8(kPlaceholder);
    static const char* const kMarkers[] = {"^0", "^1", "^2", "^3"};
    for (int n = 0; n < 4; ++n) {
        if (mParams[n] == placeholder) continue;
        text.Replace(fromUTF8(kMarkers[n]), mParams[n], 0);
    }
}

void _ParamText(const TKvoStringUTF8& p0, const TKvoStringUTF8& p1, const TKvoStringUTF8& p2,
                const TKvoStringUTF8& p3) {
    g_Params.mParams[0] = p0;
    g_Params.mParams[1] = p1;
    g_Params.mParams[2] = p2;
    g_Params.mParams[3] = p3;
}

// ---- alerts by list and index ----

short stop_alert(short index) {
    return stop_alert(1, index, TKvoStringUTF8(), 0);
}

short stop_alert(short list, short index, const TKvoStringUTF8& text, short kind) {
    return ShowAlertOrLog(list, index, text, [kind](const TKvoStringUTF8& message, const std::string& key) -> short {
        int style = 0;
        if (plainKindStyle(kind, style)) return showText(message, style);
        if (kind == 3) return showKeyed(key, 9, "DontSave", "Save", "Cancel");
        return 0; // no caller passes another kind
    });
}

short caution_alert(short list, short index, const TKvoStringUTF8& text, short kind) {
    return ShowAlertOrLog(list, index, text, [kind](const TKvoStringUTF8& message, const std::string& key) -> short {
        int style = 0;
        if (plainKindStyle(kind, style)) return showText(message, style);
        if (kind == 4) return showKeyed(key, 5, "Build", "Cancel", "");
        if (kind == 5) return showKeyed(key, 5, "LoadNozzle", "Cancel", "");
        return 0;
    });
}

short note_alert(short list, short index, const TKvoStringUTF8& text, short flag) {
    return ShowAlertOrLog(list, index, text, [flag](const TKvoStringUTF8& message, const std::string&) -> short {
        return flag == 0 ? showText(message, 1) : 0;
    });
}

void error(const char* message) {
    if (NoAlerts()) {
        log_alert_message(message ? message : "");
        return;
    }
    stop_alert(0, 0, fromUTF8(message), 0);
}

void error_scripting(int index) {
    std::string key;
    showText(indexedAlertText(32, static_cast<short>(index), key), 1);
}

// ---- plug-in alerts ----

short note_alert_plugin(short, int code, char* message) {
    TKvoStringUTF8 text = pluginText(code);
    // Plug-ins hand their texts over in the system encoding.
    if (message && *message) text += TKvoStringUTF8(std::string(message));
    if (NoAlerts()) {
        logText(text);
        return 1;
    }
    return showText(text, 1);
}

int unimplemented_msg(short, int code, char* name) {
    TKvoStringUTF8 text = pluginText(code);
    unsigned char pattern[256] = {0};
    GetIndexString(pattern, 27, 3);
    const std::string line =
        formatWithName(std::string(reinterpret_cast<const char*>(pattern + 1), pattern[0]), name);
    if (!line.empty()) text += TKvoStringUTF8(line);
    if (NoAlerts())
        logText(text);
    else
        showText(text, 1);
    return kUnimplementedCode;
}

int xqzUnimplemented() {
    char name[] = "CALLBACK";
    return unimplemented_msg(8, kUnimplementedCode, name);
}

int xqzUnimplementedSilent() {
    return kUnimplementedCode;
}

// ---- the alert log ----

TKvoStringUTF8& GetAlertLogPathName() {
    if (gAlertLogPathName.IsEmpty()) {
        const std::string folder = userDataFolder();
        if (!folder.empty()) gAlertLogPathName.FromUTF8((folder + "alert_log.txt").c_str());
    }
    return gAlertLogPathName;
}

void ResetAlertLogPathName() {
    gAlertLogPathName.Empty();
}

int log_alert_message(const char* text) {
    const char* line = text ? text : "";
    const std::string path = GetAlertLogPathName().GetUTF8();
    std::FILE* file = nullptr;
    int problem = 0;
    if (path.empty()) {
        problem = ENOENT;
    } else {
        // The data folder may not exist yet on a fresh account.
        const std::string folder = path.substr(0, path.find_last_of('/'));
        Zantiq::Orvella::Platform::Linux::MakeFolders(folder, 0700);
        file = std::fopen(path.c_str(), "a+");
        if (!file) problem = errno;
    }
    if (!file) {
        std::fprintf(stderr, "alert log \"%s\" cannot be opened (%s); Alert: %s\n",
                     path.empty() ? "alert_log.txt" : path.c_str(), std::strerror(problem), line);
        return EOF;
    }
    std::fputs("Alert: ", file);
    std::fputs(line, file);
    std::fputc('\n', file);
    if (std::fclose(file) == 0) return 0;
    std::fprintf(stderr, "alert log \"%s\" could not be written (%s); Alert: %s\n", path.c_str(),
                 std::strerror(errno), line);
    return EOF;
}

void LogAlertMessage(const std::wstring& text) {
    log_alert_message(w_to_mb(text).c_str());
}

// Without a presenter the text is logged and the first button taken.
signed char Zantiq::Orvella::Resources::IAlertPresenter::showMessage(const std::wstring& text, int) {
    LogAlertMessage(text);
    return 1;
}

// Without a presenter the key's text is logged as it stands.
signed char Zantiq::Orvella::Resources::IAlertPresenter::showKeyedMessage(const std::string& key, int,
                                                                         const std::string&, const std::string&,
                                                                         const std::string&) {
    LogAlertMessage(Table::instance()->getString(L"Str#", utf8_to_w(key)));
    return 1;
}
