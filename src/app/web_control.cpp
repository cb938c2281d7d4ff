/*
 * Shows local HTML pages in a web view and carries traffic both ways between program and page.
 * Outgoing calls build a JavaScript statement, with text quoted by JavaScriptStringLiteral and
 * bare names checked by IsScriptName, and pass it to runScript, which does nothing while there is
 * no view. Incoming navigations go through ClassifyNavigation: a page loads or is refused, and an
 * own-scheme link from a trusted page goes to HandleCallback and the shared link table. Initialize
 * makes the view on first use.
 */
#include "app/web_control.h"
#include "app/shell_parts.h"

#include "app/welcome_screen.h"
#include "platform/strings/kvo_string.h"
#include "resources/localized_resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Zantiq::Orvella::App {

namespace {

// The link associations and the trusted folder a caller set.
struct WebControlLinks {
    std::vector<CWebControl::LinkAssociation> rows;
    std::string trustedFolder;
};

std::vector<CWebControl::LinkAssociation>& linkTable() { return TheShellParts().held<WebControlLinks>().rows; }

std::string& trustedFolderOverride() {
    return TheShellParts().held<WebControlLinks>().trustedFolder;
}

bool webStartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

// "file://" addresses as paths: percent escapes decoded, "." and ".."
// steps resolved, query and fragment dropped. False for anything else, or
// for an escaped NUL or separator.
bool webFilePath(const std::string& url, std::string& path) {
    if (!webStartsWithNoCase(url, "file://")) return false;
    std::string rest = url.substr(7);
    if (rest.empty() || rest[0] != '/') return false; // a host part is not ours
    // Cut before decoding, so an escaped "%3F" or "%23" stays part of the file name instead of
    // starting a query or fragment.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A "%" without two hexadecimal digits after it is kept as an ordinary character.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(uint8_t(rest[i + 1])) &&
            std::isxdigit(uint8_t(rest[i + 2]))) {
            const char pair[3] = {rest[i + 1], rest[i + 2], 0};
            const char byte = char(std::strtol(pair, nullptr, 16));
            // An escaped separator or NUL is no name of ours.
            if (byte == 0 || byte == '/' || byte == '\\') return false;
            decoded += byte;
            i += 2;
        } else {
            decoded += rest[i];
        }
    }
    // Rebuilds the path step by step: "/a/./b//../c" gives a, then b, then drops b and adds c, so
    // the result is "/a/c". A ".." at the root has nothing to drop and stays at the root, and a
    // trailing slash is lost.
    std::vector<std::string> steps;
    std::size_t start = 1;
    while (start <= decoded.size()) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string step = decoded.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    path.clear();
    for (const std::string& step : steps) path += "/" + step;
    if (path.empty()) path = "/";
    return true;
}

} // namespace

// Works byte by byte, so UTF-8 text passes through unchanged apart from the two line separators.
// The \x form has exactly two digits in JavaScript, so a digit that follows in the text cannot
// join the escape.
std::string JavaScriptStringLiteral(const std::string& text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = uint8_t(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3C"; break;
        default:
            // U+2028 and U+2029 end a line inside a script.
            if (c == 0xE2 && i + 2 < text.size() && uint8_t(text[i + 1]) == 0x80 &&
                (uint8_t(text[i + 2]) == 0xA8 || uint8_t(text[i + 2]) == 0xA9)) {
                out += uint8_t(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

// partStart is true where a new dotted part must begin, so "a.b1" passes while ".a", "a..b", "a."
// and "1a" fail. The name goes into a script unquoted, so this check is what keeps other script
// text out.
bool IsScriptName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    bool partStart = true;
    for (const char c : name) {
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
            continue;
        }
        const bool letter = std::isalpha(uint8_t(c)) || c == '_' || c == '$';
        if (!letter && !(std::isdigit(uint8_t(c)) && !partStart)) return false;
        partStart = false;
    }
    return !partStart;
}

// Both sides go through webFilePath, so they are compared in the same resolved form. The closing
// slash added to the folder keeps "/r/html2/a" out of "/r/html", and the size test leaves out the
// folder itself. An empty folder trusts nothing.
bool IsTrustedPage(const std::string& url, const std::string& trustedFolder) {
    std::string path, folder;
    if (trustedFolder.empty() || !webFilePath(url, path)) return false;
    if (!webFilePath("file://" + trustedFolder, folder)) return false;
    if (folder.back() != '/') folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

WebNavigation ClassifyNavigation(const std::string& url, const std::string& trustedFolder) {
    if (webStartsWithNoCase(url, "orvella:")) return WebNavigation::OwnLink;
    if (url == "about:blank") return WebNavigation::Load;
    if (IsTrustedPage(url, trustedFolder)) return WebNavigation::Load;
    return WebNavigation::Refuse;
}

void CWebControl::SetTrustedFolder(const std::string& folder) {
    trustedFolderOverride() = folder;
}

std::string CWebControl::TrustedFolder() {
    // An empty result, when no folder is set and the welcome dialog gives none, makes
    // IsTrustedPage refuse every page.
    if (!trustedFolderOverride().empty()) return trustedFolderOverride();
    std::string folder;
    return CWelcomeDialog::GetHTMLPath(folder) ? folder : std::string();
}

CWebControl::CWebControl() = default;

CWebControl::CWebControl(CWelcomeDialog* owner, const Rect& frame)
    : mFrame(frame), mWidth(int16_t(frame.right - frame.left)), mHeight(int16_t(frame.bottom - frame.top)),
      mOwner(owner) {}

CWebControl::~CWebControl() = default;

bool CWebControl::Associate(const LinkAssociation* rows, int count) {
    if (rows == nullptr || count <= 0) return true;
    std::vector<LinkAssociation>& table = linkTable();
    for (int i = 0; i < count; ++i) {
        LinkAssociation row{};
        std::strncpy(row.prefix, rows[i].prefix, sizeof row.prefix - 1);
        row.prefix[sizeof row.prefix - 1] = 0;
        row.handler = rows[i].handler;
        // A row the table holds already would never be reached again: the
        // screen registers its rows at every opening, and the table stays
        // as long as the first registration made it.
        const bool known = std::any_of(table.begin(), table.end(), [&](const LinkAssociation& old) {
            return old.handler == row.handler && std::strcmp(old.prefix, row.prefix) == 0;
        });
        // The same prefix with another handler is still added, but HandleCallback stops at the
        // first match, so the earlier row wins.
        if (!known) table.push_back(row);
    }
    return true;
}

// The handler gets a copy cut to 1023 bytes that lives only for the call, so one that needs the
// link later must store it. Matching is case-sensitive and ends at the first row that fits, even
// if its handler is null. Returning right after the call lets a handler change the table without
// upsetting the loop.
void CWebControl::HandleCallback(const char* url) {
    const std::vector<LinkAssociation>& table = linkTable();
    if (url == nullptr || table.empty()) return;
    char copy[1024];
    std::strncpy(copy, url, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    for (const LinkAssociation& row : table) {
        const std::size_t n = std::strlen(row.prefix);
        if (std::strncmp(row.prefix, copy, n) != 0) continue;
        if (row.handler) row.handler(copy);
        return;
    }
}

int CWebControl::AssociationCount() {
    return int(linkTable().size());
}

void CWebControl::ClearAssociations() {
    linkTable().clear();
}

// Tries again at each call while there is no view. The view gets this control as its event
// receiver and is owned by it, so the control has to stay in place while the view lives.
bool CWebControl::Initialize() {
    if (!mView) {
        const uintptr_t window = mOwner ? mOwner->GetCocoaWindowId() : 0;
        mView = WebViews::get().create(window, mFrame, mScroll, this);
    }
    return mView != nullptr;
}

bool CWebControl::Show(bool visible) {
    Initialize();
    if (mView && visible) mView->show(true);
    return visible;
}

bool CWebControl::Navigate(const std::string& path, const std::string* query) {
    Initialize();
    // A file address of the path; the query ("?...") is resolved against it.
    std::string url = "file://";
    for (const char c : path) {
        const unsigned char u = uint8_t(c);
        // Characters that would change the address, such as "?", "#" and "%", are escaped with the
        // rest, so "My Page?.html" becomes "My%20Page%3F.html" and webFilePath decodes it back.
        if (std::isalnum(u) || std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr) {
            url += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            url += escaped;
        }
    }
    if (query != nullptr && !query->empty()) url += (*query)[0] == '?' ? *query : "?" + *query;
    // Recorded even when there is no view to load it.
    mPageUrl = url;
    if (mView) mView->navigate(url, mScroll);
    return true;
}

void CWebControl::Refresh() {
    if (mView) mView->reload();
}

void CWebControl::SetPageCompleteCallback(void (*load)(const char*), void (*navigate)()) {
    // Callbacks are kept only once a view exists, so call this after Initialize, Show or Navigate
    // has made one.
    if (!mView) return;
    mLoad = load;
    mNavigate = navigate;
}

void CWebControl::runScript(const std::string& script) {
    if (mView) mView->runJavaScript(script);
}

// The function wrapper keeps e and o out of the page's global names. True means the statement was
// handed over, not that the element was found.
bool CWebControl::AddOptionToSelect(const std::string& selectId, const std::string& text) {
    runScript("(function(){var e=document.getElementById(" + JavaScriptStringLiteral(selectId) +
              ");if(!e)return;var o=document.createElement(\"option\");o.appendChild(document.createTextNode(" +
              JavaScriptStringLiteral(text) + "));e.appendChild(o);})();");
    return true;
}

// An index that no option has, such as -1, makes item() return null and clears the selection.
bool CWebControl::SetSelectValue(const std::string& selectId, int index) {
    runScript("(function(){var e=document.getElementById(" + JavaScriptStringLiteral(selectId) +
              ");if(!e||!e.options)return;var o=e.options.item(" + std::to_string(index) +
              ");if(o)o.selected=true;else e.selectedIndex=-1;})();");
    return true;
}

bool CWebControl::SetCheckboxValue(const char* id, bool checked) {
    if (id == nullptr) return true;
    runScript("(function(){var e=document.getElementById(" + JavaScriptStringLiteral(id) + ");if(e)e.checked=" +
              (checked ? "true" : "false") + ";})();");
    return true;
}

// The name stands bare in the statement, so it must pass IsScriptName; the value may hold any text
// because it is quoted.
bool CWebControl::SetJavascriptValue(const std::string& name, const std::string& value) {
    if (!IsScriptName(name)) return false;
    runScript(name + " = " + JavaScriptStringLiteral(value) + ";");
    return true;
}

bool CWebControl::CallJavascriptFunction(const std::string& name) {
    if (!IsScriptName(name)) return false;
    runScript(name + "();");
    return true;
}

bool CWebControl::SetElementText(const std::string& id, const std::string& text) {
    // As text, never as markup.
    runScript("(function(){var e=document.getElementById(" + JavaScriptStringLiteral(id) +
              ");if(e)e.textContent=" + JavaScriptStringLiteral(text) + ";})();");
    return true;
}

// An own link returns false even when its handler ran, since the link is an action and there is
// nothing to load. The folder is read once, so both checks use the same one.
bool CWebControl::navigationRequested(const std::string& url, bool, const std::string& pageUrl) {
    const std::string folder = TrustedFolder();
    switch (ClassifyNavigation(url, folder)) {
    case WebNavigation::OwnLink:
        // Actions come only from the program's own pages. No frame of a view
        // loads anything but those pages, so a link of any of its frames
        // counts when the view shows one.
        if (IsTrustedPage(pageUrl, folder)) HandleCallback(url.c_str());
        return false;
    case WebNavigation::Load: return true;
    case WebNavigation::Refuse: return false;
    }
    return false;
}

void CWebControl::frameLoaded(const std::string& url) {
    if (mLoad) mLoad(url.c_str());
}

void CWebControl::navigationStarted() {
    if (mNavigate) mNavigate();
}

} // namespace Zantiq::Orvella::App
