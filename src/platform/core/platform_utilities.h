// Small operating-system services behind static functions: the tick clock,
// opening an address in the user's browser, and whether the maker's web site
// can be reached (with the last answer kept for cheap queries).
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

#include <string>

class TKvoPlatformUtilities {
public:
    // Reachability flags kept from the last probe.
    enum : UInt32 {
        kReachabilityReachable = 0x2,
        kReachabilityConnectionRequired = 0x4,
    };

    // Ticks of 1/60 s since the system started.
    static UInt32 TickCount();

    // Opens the address in the user's default browser; true on success.
    static bool OpenURLInBrowser(const TKvoStringUTF8& url);
    static bool OpenLocalURLInBrowser(const TKvoStringUTF8& url);

    // Probes the maker's web site now, saves the flags and answers whether it
    // is reachable.
    static bool CanAccessInternet();
    // The answer for the saved flags, without a probe.
    static bool GetSavedInternetAccessStatus();
    // Probes and saves the flags.
    static void UpdateSavedInternetAccessStatus();

    // Whether the host name resolves to an address (a name lookup); false
    // for an empty name.
    static bool HostNameResolves(const std::string& host);

    // Reachable: flag 0x2 set and flag 0x4 (connection required) clear.
    static bool IsReachable(UInt32 flags);
    static UInt32 GetSavedReachabilityFlags();

    // Host name of the maker's web site (a product setting; empty by default,
    // and an empty name cannot be probed).
    static void SetMakerHostName(const std::string& host);
    static const std::string& GetMakerHostName();

    // The program that opens addresses ("xdg-open" by default; null or empty
    // restores it). It is started with the address as its only argument.
    static void SetBrowserLauncher(const char* command);

    // Escapes, as UTF-8 percent escapes, every character that is not legal in
    // an address (RFC 2396); false when the text has no UTF-8 form.
    static bool PercentEscapeAddress(const TKvoStringUTF8& address, std::string& escaped);
};

// Function-pointer conversions kept for older plug-in interfaces: both answer
// their argument unchanged.
void* MachOFunctionPointerForCFMFunctionPointer(void* function);
void* CFMFunctionPointerForMachOFunctionPointer(void* function);
