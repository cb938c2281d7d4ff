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

namespace Zantiq::Orvella::Remote {

struct RemoteSettings {
    bool enabled = false;
    int port = WebServerConfiguration::DefaultPort;
    // The name devices see the program under; empty: the host's name.
    std::string serviceName;
    bool operator==(const RemoteSettings&) const = default;
};

// DNS-SD names are one label of at most 63 bytes.
constexpr size_t kMaxServiceName = 63;
// Whether the name can be announced: at most kMaxServiceName bytes of UTF-8
// with no control characters; why not, otherwise.
bool valid_service_name(const std::string& name, std::string& why);

// The settings file under the user's configuration folder.
std::string remote_settings_path();
// Reads "enabled=0|1", "port=N" and "name=TEXT" lines; a missing file gives
// the defaults. False, with error set and settings left as they were, for a
// malformed file, a port outside 1025 to 65535 or a name that cannot be
// announced.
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
    // The Preferences page's OK: saves the settings and the access code
    // (empty: kept), then starts, stops or, when the name, the code or the
    // port changed while it runs, restarts the server and the announcement.
    // False, with error set and nothing saved, for a name or code that
    // cannot be used; false, with error set, when it could not start (the
    // service is then saved as off).
    bool applySettings(const RemoteSettings& wanted, const std::string& code, std::string& error);
    // The settings as saved (the defaults when the file is damaged).
    RemoteSettings savedSettings() const;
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
    // The name it is announced under (after a conflict, another one).
    const std::string& announcedName() const { return mAnnouncedName; }
    // Whether the daemon has yet to say if the running connection is announced.
    bool announcePending() const { return mAnnouncePending; }
    // The announcer reported a change (main thread): the state shown follows.
    void announcementChanged();
    // What the user is told of the running connection: address, port, code
    // and whether devices can find it.
    std::string describe() const;
    // Copies the program's lists for the replies (main thread).
    void refreshState();

    static RemoteConnection* current();

private:
    bool start(const RemoteSettings& settings, std::string& error);
    void stop();
    // The shown state: "local-host-ip", "local-host-port", "local-host-name"
    // and "connection-state".
    void publishShownState();
    struct ShownState;

    WebServer mServer;
    std::string mCode;
    std::string mBindAddress;
    int mPortOverride = -1;
    std::shared_ptr<Platform::RunLoopTimer> mRefresh;
    std::unique_ptr<IServiceAnnouncer> mAnnouncer = make_avahi_announcer();
    std::string mAnnounceError;
    std::string mAnnouncedName;
    bool mAnnouncePending = false;
    std::unique_ptr<ShownState> mShown;
};

// Preferences > Companion Apps: the page of the connection's settings (on or
// off, service name, access code, port) with its state; OK applies them.
void show_remote_connection_dialog();

} // namespace Zantiq::Orvella::Remote
