/*
 * Turns menu commands and link requests into an address for the browser, and remembers why the
 * last attempt failed. The string-table and list lookups end in the overload that takes a target,
 * which checks an online address and the network, or finds a local page and builds its file
 * address. Both routes and the direct one finish in one step that escapes, checks and opens the
 * address. The failure reason lives in the single shared HelpLinks object and is overwritten by
 * the next attempt, so it has to be read or told before another link is opened.
 */
#include "commands/help_links.h"

#include "platform/core/platform_utilities.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/strings/system_language.h"
#include "resources/localized_resources.h"
#include "resources/string_lists.h"

#include <cstdio>
#include <string_view>
#include <sys/stat.h>

namespace Zantiq::Orvella::Commands {

namespace {

// 1 when a routing table file lists a default route (IPv4: destination
// 00000000; IPv6: destination all zeros with prefix length 00), 0 when it
// lists none, -1 when it cannot be read.
int tableHasDefaultRoute(const char* path, bool ipv6) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        char first[64], second[64];
        // The width 63 leaves room for the terminating zero in the 64-byte buffers. A line with
        // fewer than two words is skipped.
        if (std::sscanf(line, "%63s %63s", first, second) != 2) continue;
        // The two tables differ in layout: the IPv4 one has the interface name first and the
        // destination second, the IPv6 one starts with the destination and its prefix length.
        found = ipv6 ? std::string(first) == std::string(32, '0') && std::string(second) == "00"
                     : std::string(second) == "00000000";
    }
    std::fclose(f);
    return found ? 1 : 0;
}

// Without a default route no web host can be reached and the name lookup is
// not worth waiting for; tables that cannot be read decide nothing.
bool hasDefaultRoute() {
    const int v4 = tableHasDefaultRoute("/proc/net/route", false);
    const int v6 = tableHasDefaultRoute("/proc/net/ipv6_route", true);
    // One default route is enough. An IPv4 table without one (0) and an unreadable IPv6 table (-1)
    // give false; only when both are unreadable is the answer true without a route seen.
    return v4 == 1 || v6 == 1 || (v4 < 0 && v6 < 0);
}

} // namespace

bool ILinkOpener::Reachable(const std::string& host) {
    // The local route check comes before the name lookup, which may have to wait for an answer.
    if (host.empty() || !hasDefaultRoute()) return false;
    return TKvoPlatformUtilities::HostNameResolves(host);
}

bool ILinkOpener::Open(const std::string& address) {
    TKvoStringUTF8 url;
    url.FromUTF8(address.c_str());
    return TKvoPlatformUtilities::OpenURLInBrowser(url);
}

void ILinkOpener::Tell(const std::wstring& message) {
    std::fprintf(stderr, "orvella: %s\n", w_to_utf8(message).c_str());
}

std::string ILinkOpener::LanguageCode() {
    const std::string code = KvoUserLanguageCode();
    // A longer code is cut to its first two characters, so "de_DE" gives "de"; a code shorter than
    // two falls back to "en".
    return code.size() >= 2 ? code.substr(0, 2) : std::string("en");
}

std::string replace_url_tokens(const std::string& address, const std::string& language) {
    static const std::string kToken = "<LangCode>";
    std::string out = address;
    // The search resumes behind the inserted text, so a replacement is not scanned again and the
    // loop ends whatever the language string holds. A token at 10 replaced by "en" continues at
    // 12.
    for (std::size_t at = out.find(kToken); at != std::string::npos;
         at = out.find(kToken, at + language.size()))
        out.replace(at, kToken.size(), language);
    return out;
}

namespace {

const char kHelpHexDigits[] = "0123456789ABCDEF";

bool isHelpHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void appendEscaped(std::string& out, unsigned char c) {
    // The byte must be unsigned, or the shift could give a negative index. Byte 0xE9 splits into
    // 14 and 9 and is written as "%E9".
    out += '%';
    out += kHelpHexDigits[c >> 4];
    out += kHelpHexDigits[c & 15];
}

} // namespace

std::string escape_address(const std::string& address) {
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        // Both digits must lie inside the text, so a "%" among the last two characters is a plain
        // percent sign. In "100%.html" the next character is ".", so the sign becomes "%25".
        // Escaping a result again changes nothing.
        const bool startsEscape =
            c == '%' && i + 2 < address.size() && isHelpHexDigit(address[i + 1]) && isHelpHexDigit(address[i + 2]);
        // Control characters stay as they are: is_openable_address refuses them.
        if (c == ' ' || c >= 0x80 || std::string_view("\"<>\\^`{|}").find(char(c)) != std::string_view::npos ||
            (c == '%' && !startsEscape))
            appendEscaped(out, c);
        else
            out += char(c);
    }
    return out;
}

std::string file_address(const std::string& path) {
    std::string out = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            out += char(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The scheme's length including "://", or 0 for an address without one of
// the accepted schemes.
std::size_t schemeLength(const std::string& address) {
    // The comparison is case-sensitive: a scheme in capitals gives 0 and the address is refused.
    for (const char* scheme : {"https://", "http://", "file://"})
        if (startsWith(address, scheme)) return std::string(scheme).size();
    return 0;
}

} // namespace

bool is_openable_address(const std::string& address) {
    const std::size_t n = schemeLength(address);
    if (n == 0 || address.size() <= n) return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string address_host(const std::string& address) {
    const std::size_t n = schemeLength(address);
    if (n == 0 || startsWith(address, "file:")) return std::string();
    // The host ends at the first "/", "?" or "#". When there is none, the count is huge and substr
    // stops at the end of the text.
    std::string host = address.substr(n, address.find_first_of("/?#", n) - n);
    // Everything up to the last "@" is user information, not part of the host.
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // A bracketed IPv6 host holds colons itself, so it is taken out before the port is cut.
    // "[::1]:80" has "]" at 4 and gives the 3 characters "::1".
    if (!host.empty() && host.front() == '[') return host.substr(1, host.find(']') - 1);
    if (const std::size_t colon = host.find(':'); colon != std::string::npos) host.erase(colon);
    return host;
}

HelpLinks& HelpLinks::instance() {
    static HelpLinks links;
    return links;
}

bool HelpLinks::hand(const std::string& address) {
    // The check runs on the escaped text, the same text the opener receives. Spaces and non-ASCII
    // bytes have been turned into escapes by then, while control characters are still there to be
    // refused.
    const std::string escaped = escape_address(address);
    if (!is_openable_address(escaped)) {
        mLast = LinkFailure::Missing;
        return false;
    }
    if (!LinkOpener::get().Open(escaped)) {
        mLast = LinkFailure::Refused;
        return false;
    }
    mLast = LinkFailure::None;
    return true;
}

bool HelpLinks::openDirect(const std::string& address) { return hand(address); }

bool HelpLinks::open(const std::string& target, bool online) {
    ILinkOpener& opener = LinkOpener::get();
    if (online) {
        // The tokens are replaced before the host is taken, because a token may stand in the host
        // name. An empty target stays empty, has no host and ends as Missing.
        const std::string address = target.empty() ? target : replace_url_tokens(target, opener.LanguageCode());
        // Online pages are web pages only.
        if (address_host(address).empty() || !is_openable_address(escape_address(address))) {
            mLast = LinkFailure::Missing;
            return false;
        }
        // The skip option is asked first, so no name lookup is made when it is on.
        if (!opener.SkipNetworkCheck() && !opener.Reachable(address_host(address))) {
            mLast = LinkFailure::NoNetwork;
            return false;
        }
        return hand(address);
    }
    // A page of the bundle in the interface language ("Help/index.html").
    // The target is UTF-8 text: a page named with accented letters is found.
    TKvoStringUTF8 name, path;
    name.FromUTF8(target.c_str());
    struct stat info;
    // The order matters: path is examined only after the resource lookup has succeeded. A
    // directory of that name is refused as well, since only a regular file counts as a page.
    if (target.empty() || !getLocalizedResource(name, path, true) ||
        ::stat(path.GetUTF8(), &info) != 0 || !S_ISREG(info.st_mode)) {
        mLast = LinkFailure::Missing;
        return false;
    }
    return hand(file_address(path.GetUTF8()));
}

bool HelpLinks::open(const std::wstring& group, const std::wstring& key, bool online) {
    const std::wstring text = Platform::String::Table::instance()->getString(group, key);
    return open(w_to_utf8(text), online);
}

bool HelpLinks::open(short list, short index, bool online) {
    std::wstring text;
    if (!GetIndexString(text, list, index)) {
        mLast = LinkFailure::Missing;
        return false;
    }
    return open(w_to_utf8(text), online);
}

void HelpLinks::tellFailure() {
    switch (mLast) {
    case LinkFailure::None: return;
    case LinkFailure::NoNetwork:
        LinkOpener::get().Tell(L"This page is online, and no network connection is available. "
                               L"Connect to the internet and try again.");
        return;
    case LinkFailure::Missing: LinkOpener::get().Tell(L"This page is not available."); return;
    case LinkFailure::Refused:
        LinkOpener::get().Tell(L"The page could not be opened: no web browser answered.");
        return;
    }
}

} // namespace Zantiq::Orvella::Commands

using Zantiq::Orvella::Commands::HelpLinks;

bool do_html_help(const std::wstring& group, const std::wstring& key, bool online) {
    return HelpLinks::instance().open(group, key, online);
}
bool do_html_help(short list, short index, bool online) {
    return HelpLinks::instance().open(list, index, online);
}
bool do_html_help(const std::string& target, bool online) {
    return HelpLinks::instance().open(target, online);
}
void do_online_videos() { (void)do_html_help(L"TokenizedURL", L"OnlineVideos", true); }
void do_online_support() {
    std::wstring text;
    // A missing list entry ends here silently, and a failed opening is not reported to the user
    // either.
    if (GetIndexString(text, 400, 57)) (void)HelpLinks::instance().openDirect(w_to_utf8(text));
}
bool goto_xqz_online(const std::string& url) { return HelpLinks::instance().openDirect(url); }
bool goto_xqz_offline(const std::string& url) { return HelpLinks::instance().openDirect(url); }

namespace {

// Opens the first page that can be opened; tells the user why none could.
template <class First, class Second> void openEither(First first, Second second) {
    HelpLinks& links = HelpLinks::instance();
    if (first()) return;
    // The reason is saved before the second attempt, which overwrites it. If the first page fails
    // for lack of a network and the second is Missing, the user is told about the network.
    const bool offline = links.lastFailure() == Zantiq::Orvella::Commands::LinkFailure::NoNetwork;
    if (second()) return;
    // The online page is the one that counts when neither opened.
    if (offline) links.noteFailure(Zantiq::Orvella::Commands::LinkFailure::NoNetwork);
    links.tellFailure();
}

void openOne(bool opened) {
    if (!opened) HelpLinks::instance().tellFailure();
}

} // namespace

void CMDLicense(const CMDParams&) { openOne(do_html_help(L"TokenizedURL", L"License", false)); }
void CMDCopyright(const CMDParams&) { openOne(do_html_help(L"TokenizedURL", L"Copyright", false)); }
void CMDHelp(const CMDParams&) {
    openEither([] { return do_html_help(L"TokenizedURL", L"Help", true); },
               [] { return do_html_help(short(601), short(1), false); });
}
void CMDGettingStarted(const CMDParams&) {
    openEither([] { return do_html_help(L"TokenizedURL", L"GettingStarted", true); },
               [] { return do_html_help(short(601), short(14), false); });
}
void CMDTechSupport(const CMDParams&) {
    // The local page comes first here, so the network is needed only when that page cannot be
    // opened.
    openEither([] { return do_html_help(short(601), short(2), false); },
               [] { return do_html_help(L"TokenizedURL", L"TechSupport", true); });
}
void CMDUserGuide(const CMDParams&) {
    openEither([] { return do_html_help(short(601), short(12), false); },
               [] { return do_html_help(L"TokenizedURL", L"UserGuide", true); });
}
// The tutorials page of the string list, else the shipped address of the
// string table.
void CMDHelpTutorials(const CMDParams&) {
    openEither([] { return do_html_help(short(601), short(3), true); },
               [] { return do_html_help(L"TokenizedURL", L"Tutorials", true); });
}
void CMDHelpOrvellaVideos(const CMDParams&) {
    openOne(do_html_help(L"TokenizedURL", L"OnlineVideos", true));
}
void CMDFineArtPrints(const CMDParams&) {
    const std::wstring address = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"URL", L"Print");
    openOne(goto_xqz_online(w_to_utf8(address)));
}
