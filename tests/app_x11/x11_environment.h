// The X server of the on-screen program's tests that need a real one: a
// private Xvfb started for the run (the server picks its display number),
// and the one QApplication on Qt's X11 platform over it (without OpenGL and
// without a session bus). Without Xvfb the application is made on the
// offscreen platform and the tests are skipped.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11_test {

// Whether the private server runs (and the application is on it).
bool ServerRunning();
// Its display name (":N"); empty when it does not run.
const std::string& DisplayName();

// A test's own connection to the server, to set and remove the root
// window's properties as a colour daemon does.
class RootProperties {
public:
    RootProperties();
    ~RootProperties();
    RootProperties(const RootProperties&) = delete;
    RootProperties& operator=(const RootProperties&) = delete;

    // Sets `name` to `data` as 8-bit CARDINAL data (or as 32-bit words, as
    // no profile is stored).
    void set(const std::string& name, const std::vector<uint8_t>& data, bool words = false);
    void remove(const std::string& name);

private:
    uint32_t atom(const std::string& name);
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = 0;
};

} // namespace x11_test
