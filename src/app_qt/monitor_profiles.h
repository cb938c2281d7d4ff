// The monitors' colour profiles on X11, which the documents are shown
// through. A colour daemon (colord, for one) publishes the profile of each
// monitor on the X root window, by the ICC Profiles in X convention: the
// first monitor's in `_ICC_PROFILE`, the next ones' in `_ICC_PROFILE_1`,
// `_ICC_PROFILE_2`... (8-bit CARDINAL data, the ICC file as it is). They are
// read at start, and again whenever one of those properties changes on the
// root window (its PropertyNotify events) or a screen comes or goes. On
// every other platform (the offscreen one, Wayland) the display is sRGB.
#pragma once

#include "colormgmt/cm_profile.h"

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace Zantiq::Orvella::App {

// The root window property that holds the profile of monitor `index` (0 the
// primary).
std::string MonitorProfileProperty(unsigned index);

// A connection of its own to an X server, for the profiles on its root
// window and their changes.
class X11MonitorProfiles {
public:
    // Connects to the display named (null: $DISPLAY's); without a server
    // there is no connection.
    explicit X11MonitorProfiles(const char* display = nullptr);
    ~X11MonitorProfiles();
    X11MonitorProfiles(const X11MonitorProfiles&) = delete;
    X11MonitorProfiles& operator=(const X11MonitorProfiles&) = delete;

    bool connected() const;
    // The connection's socket, to watch for events; -1 without one.
    int descriptor() const;
    // The profiles of the first `monitors` monitors (at least one), in
    // order: empty data where none is published, and what cannot be a
    // profile at all (not 8-bit data, larger than a profile may be) with
    // its reason.
    std::vector<ColorMgmt::MonitorProfile> read(unsigned monitors);
    // Takes the events that have arrived: true when one of the properties
    // read last changed since.
    bool changed();

private:
    uint32_t atom(unsigned index);

    xcb_connection_t* mConnection = nullptr;
    uint32_t mRoot = 0;
    // The properties' atoms by monitor, interned as first read, and the
    // request that read each last: a change the server made before it is
    // in what that request read.
    std::vector<uint32_t> mAtoms;
    std::vector<uint32_t> mReadAt;
};

// On X11, shows the documents through the monitors' profiles and follows
// their changes; elsewhere nothing.
void RegisterMonitorProfiles();

} // namespace Zantiq::Orvella::App
