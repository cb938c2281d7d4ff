/*
 * Builds the query text that tells a page the interface language, the tab, the online state and
 * the start-up setting, and resolves tokenized addresses. The Append functions share one helper
 * that adds a key once; some test for the key themselves first, to spare a lookup. The two-letter
 * code is worked out on first use and kept in the shell's parts, where both the queries and the
 * token replacement get it.
 */
#include "app/welcome_urls.h"
#include "app/shell_parts.h"

#include "app/pref_records.h"
#include "commands/help_links.h"
#include "platform/core/platform_utilities.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/localized_resources.h"

#include <strings.h>

namespace Zantiq::Orvella::App {

namespace XML = Platform::XML;

// The search covers the whole text, so a key that forms the end of another one counts as present.
// The value goes in unencoded and must already suit a URL.
void AppendQueryArgument(std::string& url, const std::string& key, const std::string& value) {
    const std::string assigned = key + "=";
    if (url.find(assigned) != std::string::npos) return;
    // "a.html" with tab and "start" becomes "a.html?tab=start"; the next key is joined with '&'.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += assigned;
    url += value;
}

void AppendLanguageCode(std::string& url, bool twoLetter) {
    // Looked up only when the argument is still missing.
    if (url.find("lang=") != std::string::npos) return;
    AppendQueryArgument(url, "lang", twoLetter ? getUILanguageTwoLetterCode() : std::string(getUILanguageFolder()));
}

void AppendTwoLetterLanguageCode(std::string& url) {
    if (url.find("twoletterlang=") != std::string::npos) return;
    AppendQueryArgument(url, "twoletterlang", getUILanguageTwoLetterCode());
}

void AppendTabArgument(std::string& url, int tab) { AppendQueryArgument(url, "tab", GetTabStringFromTab(tab)); }

void AppendOnlineStatus(std::string& url, bool online) { AppendQueryArgument(url, "isonline", online ? "true" : "false"); }

void AppendOnlineStatus(std::string& url) {
    // Tested here as well as in the helper, so the connectivity check is skipped when the argument
    // is already there.
    if (url.find("isonline=") != std::string::npos) return;
    AppendOnlineStatus(url, TKvoPlatformUtilities::CanAccessInternet());
}

void AppendShowStartup(std::string& url) {
    AppendQueryArgument(url, "showstartup", prefs[kPrefsShowWelcome] != 0 ? "true" : "false");
}

int GetTabFromString(const std::string& name) {
    if (name == "start") return kWelcomeTabStart;
    if (name == "gallery") return kWelcomeTabGallery;
    // Unknown names land on learn, as unknown numbers do in GetTabStringFromTab, so both
    // directions give a usable tab.
    return kWelcomeTabLearn;
}

std::string GetTabStringFromTab(int tab) {
    switch (tab) {
    case kWelcomeTabStart: return "start";
    case kWelcomeTabGallery: return "gallery";
    default: return "learn";
    }
}

std::string LanguageCodeFromMap(const XML::Document& map, const std::string& folderName) {
    if (map.root == nullptr) return {};
    for (const XML::Node* child : map.root->children) {
        if (child->name != "language") continue;
        const std::string& lproj = child->attributes["lproj"];
        const std::string& folder = child->attributes["folder"];
        // A row lacking either attribute is passed over. The first match wins, ignoring case: a
        // row with lproj "German" and folder "de" turns "german" into "de".
        if (lproj.empty() || folder.empty()) continue;
        if (::strcasecmp(lproj.c_str(), folderName.c_str()) == 0) return folder;
    }
    return {};
}

namespace {
// The language code the welcome links use, found on the first request.
struct WelcomeLanguageCode {
    std::string code;
};
} // namespace

std::string getUILanguageTwoLetterCode() {
    std::string& cached = TheShellParts().held<WelcomeLanguageCode>().code;
    if (!cached.empty()) return cached;
    // The folder name serves as the key for the map and as the fallback: without a bundle, a
    // readable map or a match, it stays the cached answer for later calls.
    cached = std::string(getUILanguageFolder());
    const CFBundle* bundle = CFBundleGetMainBundle();
    if (bundle != nullptr && !bundle->resourcesFolder.empty()) {
        XML::Document map;
        if (map.load(TKvoStringUTF8(bundle->resourcesFolder + "/Framework/LanguageMap.xml"))) {
            const std::string code = LanguageCodeFromMap(map, cached);
            if (!code.empty()) cached = code;
        }
    }
    return cached;
}

void ParseUrlReplaceTokens(std::string& url, const std::string& code) { url = Commands::replace_url_tokens(url, code); }

void ParseUrlReplaceTokens(std::string& url) {
    // Text without the token returns before the language lookup, which may have to load the map
    // file.
    if (url.find("<LangCode>") == std::string::npos) return;
    ParseUrlReplaceTokens(url, getUILanguageTwoLetterCode());
}

bool CChannelTag::GetURL(const wchar_t* key, std::string& url) {
    bool found = false;
    const std::wstring text = Platform::String::Table::instance()->getString(L"TokenizedURL", key, found);
    // On failure url keeps its old content, so callers must go by the result.
    if (!found || text.empty()) return false;
    url = w_to_utf8(text);
    ParseUrlReplaceTokens(url);
    return true;
}

} // namespace Zantiq::Orvella::App
