// Help and online links: finds what to open (a string-table entry, an entry
// of an indexed string list, or a given address), checks the network for an
// online page, and hands the address to the system's browser through the
// registered ILinkOpener (by default the platform's open-address service). Only web ("http:", "https:") and local file
// ("file:") addresses are opened, never anything the opener could read as
// one of its options.
#pragma once

#include "commands/command_table.h"
#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Commands {

class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // Whether the host of an online address can be reached. The default
    // resolves the host name.
    virtual bool Reachable(const std::string& host);
    // Hands a checked address to the default browser. The default asks the
    // platform's open-address service (TKvoPlatformUtilities).
    virtual bool Open(const std::string& address);
    // One message for the user (a page that cannot be opened). The default
    // writes it to standard error.
    virtual void Tell(const std::wstring& message);
    // True when online links skip the network check.
    virtual bool SkipNetworkCheck() { return false; }
    // The two-letter code of the interface language ("en").
    virtual std::string LanguageCode();
};
using LinkOpener = Registered<ILinkOpener>;

// Why the last link did not open.
enum class LinkFailure { None, NoNetwork, Missing, Refused };

class HelpLinks {
public:
    static HelpLinks& instance();
    // The string-table entry key of group; true when a page was handed over.
    bool open(const std::wstring& group, const std::wstring& key, bool online);
    // Entry index of the indexed string list.
    bool open(short list, short index, bool online);
    // The target itself: an address (online) or a bundle resource name (local).
    bool open(const std::string& target, bool online);
    // The address as it is: no network check, no token replacement.
    bool openDirect(const std::string& address);
    LinkFailure lastFailure() const { return mLast; }
    void noteFailure(LinkFailure failure) { mLast = failure; }
    // Tells the user why the last link did not open (nothing after success).
    void tellFailure();

private:
    bool hand(const std::string& address);
    LinkFailure mLast = LinkFailure::None;
};

// Every "<LangCode>" replaced by the language code.
std::string replace_url_tokens(const std::string& address, const std::string& language);
// A web address made safe for the browser: spaces, non-ASCII bytes and the
// printable characters no address may hold are written as "%XX" escapes, and a "%"
// that starts no escape becomes "%25". The address's own "/", "?" and "#"
// keep their meaning, and escapes already written stay as they are.
std::string escape_address(const std::string& address);
// The "file:" address of a local path: every byte of the path except
// letters, digits, "-", ".", "_", "~" and "/" is escaped, so a page named
// "a#b.html", "100%.html" or with accented letters opens that file.
std::string file_address(const std::string& path);
// The host name of a web address; empty when it has none.
std::string address_host(const std::string& address);
// True for an "http:", "https:" or "file:" address with something after the scheme.
bool is_openable_address(const std::string& address);

} // namespace Zantiq::Orvella::Commands

bool do_html_help(const std::wstring& group, const std::wstring& key, bool online);
bool do_html_help(short list, short index, bool online);
bool do_html_help(const std::string& target, bool online);
void do_online_videos();
void do_online_support();
bool goto_xqz_online(const std::string& url);
bool goto_xqz_offline(const std::string& url);

// The Help menu and the print-service item.
void CMDLicense(const CMDParams&);
void CMDCopyright(const CMDParams&);
void CMDHelp(const CMDParams&);
void CMDGettingStarted(const CMDParams&);
void CMDTechSupport(const CMDParams&);
void CMDUserGuide(const CMDParams&);
void CMDHelpTutorials(const CMDParams&);
void CMDHelpOrvellaVideos(const CMDParams&);
void CMDFineArtPrints(const CMDParams&);
