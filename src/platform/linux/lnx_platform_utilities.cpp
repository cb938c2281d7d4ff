// Platform utilities on Linux: the monotonic tick clock, xdg-open started with
// an argument vector (never through a shell) for addresses, and a name lookup
// standing in for the reachability probe of the maker's web site.
#include "platform/core/platform_utilities.h"

#include "platform/classic/events.h"
#include "platform/linux/lnx_spawn.h"
#include "platform/strings/text_encoding.h"

#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace {

const char kDefaultLauncher[] = "xdg-open";

UInt32 gSavedFlags = 0;

std::string& MakerHost() {
    static std::string host;
    return host;
}

std::string& Launcher() {
    static std::string command = kDefaultLauncher;
    return command;
}

// Characters legal in an address (RFC 2396: unreserved, reserved, the escape
// character and the fragment delimiter).
bool IsLegalAddressChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("-_.!~*'();/?:@&=+$,%#", c) != nullptr;
}

// Starts the launcher with the address and waits for it; true when it ran and
// exited with status 0.
bool RunLauncher(const std::string& address) {
    return Zantiq::Orvella::Platform::Linux::RunAndWait({Launcher(), address});
}

bool OpenAddress(const TKvoStringUTF8& url) {
    std::string escaped;
    if (!TKvoPlatformUtilities::PercentEscapeAddress(url, escaped)) return false;
    // No address at all, or text the launcher would read as one of its options.
    if (escaped.empty() || escaped[0] == '-') return false;
    return RunLauncher(escaped);
}

// Resolves the maker's host into the saved flags; an empty host name leaves
// them as they were.
void Probe() {
    const std::string& host = MakerHost();
    if (host.empty()) return;
    gSavedFlags = TKvoPlatformUtilities::HostNameResolves(host)
                      ? UInt32(TKvoPlatformUtilities::kReachabilityReachable)
                      : 0;
}

} // namespace

UInt32 TKvoPlatformUtilities::TickCount() {
    return ::TickCount();
}

bool TKvoPlatformUtilities::PercentEscapeAddress(const TKvoStringUTF8& address, std::string& escaped) {
    escaped.clear();
    std::string utf8;
    const CFStringRef text = address.GetCFStringRef();
    if (text && !KvoUTF16ToUTF8(text->units.data(), text->units.size(), utf8)) return false;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if (IsLegalAddressChar(c)) {
            escaped.push_back(char(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 15]);
        }
    }
    return true;
}

bool TKvoPlatformUtilities::OpenURLInBrowser(const TKvoStringUTF8& url) {
    return OpenAddress(url);
}

bool TKvoPlatformUtilities::OpenLocalURLInBrowser(const TKvoStringUTF8& url) {
    return OpenAddress(url);
}

bool TKvoPlatformUtilities::HostNameResolves(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int err = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    return err == 0;
}

bool TKvoPlatformUtilities::IsReachable(UInt32 flags) {
    return (flags & kReachabilityReachable) && !(flags & kReachabilityConnectionRequired);
}

UInt32 TKvoPlatformUtilities::GetSavedReachabilityFlags() {
    return gSavedFlags;
}

bool TKvoPlatformUtilities::CanAccessInternet() {
    Probe();
    return IsReachable(gSavedFlags);
}

bool TKvoPlatformUtilities::GetSavedInternetAccessStatus() {
    return IsReachable(gSavedFlags);
}

void TKvoPlatformUtilities::UpdateSavedInternetAccessStatus() {
    Probe();
}

void TKvoPlatformUtilities::SetMakerHostName(const std::string& host) {
    MakerHost() = host;
}

const std::string& TKvoPlatformUtilities::GetMakerHostName() {
    return MakerHost();
}

void TKvoPlatformUtilities::SetBrowserLauncher(const char* command) {
    Launcher() = (command && *command) ? command : kDefaultLauncher;
}

void* MachOFunctionPointerForCFMFunctionPointer(void* function) {
    return function;
}

void* CFMFunctionPointerForMachOFunctionPointer(void* function) {
    return function;
}
