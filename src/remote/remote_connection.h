// The remote connection's settings and its life in the program: off on a
// fresh install, turned on and off by the user (Preferences > Companion
// Apps), started by the last start-up step when on, stopped at the quit.
// The settings live in a file of their own beside the access code, never in
// the preferences.
#pragma once

#include "app/missing_services.h"
#include "remote/service_announcement.h"
#include "remote/web_server.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Platform {
class RunLoopTimer;
}

namespace Zantiq::Orvella::Connect {

struct RemoteSettings {
    bool enabled = false;
    int port = WebServerConfiguration::DefaultPort;
};

// The settings file under the user's configuration folder.
std::string remote_settings_path();
// Reads "enabled=0|1" and "port=N" lines; a missing file gives the defaults.
// False, with error set and settings left as they were, for a malformed
// file or a port outside 1024 to 65535.
bool read_remote_settings(const std::string& path, RemoteSettings& settings, std::string& error);
bool write_remote_settings(const std::string& path, const RemoteSettings& settings, std::string& error);

class RemoteConnection : public App::IRemoteConnection {
public:
    RemoteConnection();
    ~RemoteConnection() override;

    // Start-up: takes over the Companion Apps command and starts the server
    // when the settings say so.
    void connect() override;
    void disconnect() override;

    // The user's switch: saves the setting, then starts or stops. False,
    // with error set, when saving or starting failed (the service is off).
    bool setEnabled(bool on, std::string& error);
    bool running() const { return mServer.running(); }
    int port() const { return mServer.port(); }
    const std::string& accessCode() const { return mCode; }
    // The address to listen on (tests: the loopback address only).
    void setBindAddress(const std::string& address) { mBindAddress = address; }
    // A port for this run, overriding the settings (tests: 0 for any free one).
    void setPortOverride(int port) { mPortOverride = port; }
    // Replaces the announcer (tests); null announces nothing.
    void setAnnouncer(std::unique_ptr<IServiceAnnouncer> announcer) { mAnnouncer = std::move(announcer); }
    // Why the running connection is not announced; empty when it is.
    const std::string& announceError() const { return mAnnounceError; }
    // What the user is told of the running connection: address, port, code
    // and whether devices can find it.
    std::string describe() const;
    // Copies the program's lists for the replies (main thread).
    void refreshState();

    static RemoteConnection* current();

private:
    bool start(const RemoteSettings& settings, std::string& error);
    void stop();

    WebServer mServer;
    std::string mCode;
    std::string mBindAddress;
    int mPortOverride = -1;
    std::shared_ptr<Platform::RunLoopTimer> mRefresh;
    std::unique_ptr<IServiceAnnouncer> mAnnouncer = make_avahi_announcer();
    std::string mAnnounceError;
};

// The Companion Apps question: shows the state and the access code and asks
// to turn the connection on or off.
void show_remote_connection_dialog();

} // namespace Zantiq::Orvella::Connect
