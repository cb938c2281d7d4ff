#include "remote/remote_connection.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "remote/access_code.h"
#include "remote/connect_api.h"
#include "remote/live_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace Zantiq::Orvella::Connect {

namespace {

RemoteConnection* gRemoteConnection = nullptr;

std::string remoteConfigFolder() {
    std::string code = access_code_path();
    return code.empty() ? std::string() : code.substr(0, code.rfind('/'));
}

void tellUser(const std::string& text) {
    if (App::UXBridge::sInstance) {
        App::Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(text.c_str()));
    } else {
        std::fprintf(stderr, "orvella: %s\n", text.c_str());
    }
}

void CMDCompanionAppsRemote(const CMDParams&) { show_remote_connection_dialog(); }

} // namespace

std::string remote_settings_path() {
    std::string folder = remoteConfigFolder();
    return folder.empty() ? std::string() : folder + "/remote-connection";
}

bool read_remote_settings(const std::string& path, RemoteSettings& settings, std::string& error) {
    std::ifstream in(path);
    if (!in) return true; // never saved: the defaults
    RemoteSettings read;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (++lines > 16 || line.size() > 64) {
            error = path + " is not a remote connection settings file";
            return false;
        }
        if (line.empty()) continue;
        if (line == "enabled=1" || line == "enabled=0") {
            read.enabled = line.back() == '1';
        } else if (line.rfind("port=", 0) == 0 && line.size() > 5 && line.size() <= 10 &&
                   line.find_first_not_of("0123456789", 5) == std::string::npos) {
            read.port = std::atoi(line.c_str() + 5);
            if (read.port <= 1024 || read.port > 65535) {
                error = "the remote connection's port " + line.substr(5) + " is outside 1025 to 65535";
                return false;
            }
        } else {
            error = path + " has an unknown line: " + line;
            return false;
        }
    }
    settings = read;
    return true;
}

bool write_remote_settings(const std::string& path, const RemoteSettings& settings, std::string& error) {
    if (path.empty()) {
        error = "no configuration folder for the remote connection";
        return false;
    }
    std::string folder = path.substr(0, path.rfind('/'));
    if (!folder.empty() && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (out) out << "enabled=" << (settings.enabled ? 1 : 0) << "\nport=" << settings.port << "\n";
        if (!out || !out.flush()) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

RemoteConnection::RemoteConnection() { gRemoteConnection = this; }

RemoteConnection::~RemoteConnection() {
    stop();
    if (gRemoteConnection == this) gRemoteConnection = nullptr;
}

RemoteConnection* RemoteConnection::current() { return gRemoteConnection; }

void RemoteConnection::refreshState() { mServer.publishState(copy_program_state()); }

void RemoteConnection::connect() {
    attach_command("MenuPreferences|CompanionApps", &CMDCompanionAppsRemote, nullptr);
    API::setAfterCommand([] {
        if (RemoteConnection* connection = RemoteConnection::current(); connection && connection->running())
            connection->refreshState();
    });
    RemoteSettings settings;
    std::string error;
    if (!read_remote_settings(remote_settings_path(), settings, error)) {
        tellUser("The remote connection stays off: " + error);
        return;
    }
    if (settings.enabled && !start(settings, error)) tellUser("The remote connection could not start: " + error);
    else if (running() && !mAnnounceError.empty()) tellUser(describe());
}

void RemoteConnection::disconnect() {
    stop();
    API::Shutdown();
}

bool RemoteConnection::setEnabled(bool on, std::string& error) {
    RemoteSettings settings;
    if (!read_remote_settings(remote_settings_path(), settings, error)) settings = RemoteSettings{};
    error.clear();
    settings.enabled = on;
    if (!write_remote_settings(remote_settings_path(), settings, error)) return false;
    if (!on) {
        stop();
        return true;
    }
    if (running() || start(settings, error)) return true;
    // A service that did not start is not left switched on.
    settings.enabled = false;
    std::string ignored;
    (void)write_remote_settings(remote_settings_path(), settings, ignored);
    return false;
}

bool RemoteConnection::start(const RemoteSettings& settings, std::string& error) {
    mCode = load_or_make_access_code(access_code_path(), error);
    if (mCode.empty()) return false;
    WebServerConfiguration& config = mServer.Configuration();
    config.port = mPortOverride >= 0 ? mPortOverride : settings.port;
    config.bindAddress = mBindAddress;
    config.passcode = mCode;
    refreshState();
    if (!mServer.Start(error)) return false;
    // The lists follow the program while it runs: copied on the main thread
    // every second, and after each remote command.
    mRefresh = Platform::RunLoop::current().scheduleTimer(1.0, true, [this] { refreshState(); });
    // A connection that devices cannot find still runs: it is reached by
    // its address, and the user is told why it is not announced.
    mAnnounceError.clear();
    if (!mAnnouncer) {
        mAnnounceError = "nothing announces it";
    } else if (!mAnnouncer->publish("", static_cast<uint16_t>(mServer.port()), mAnnounceError)) {
        if (mAnnounceError.empty()) mAnnounceError = "the announcement failed";
    }
    return true;
}

std::string RemoteConnection::describe() const {
    std::string address = host_ipv4_address();
    std::string text = "The remote connection is on, at " + (address.empty() ? std::string("port ") : address + ":") +
                       std::to_string(port()) + ". Its access code is " + mCode + ".";
    if (!mAnnounceError.empty())
        text += "\n\nIt is not announced on the local network (" + mAnnounceError +
                "): enter the address on the device.";
    return text;
}

void RemoteConnection::stop() {
    if (mAnnouncer) mAnnouncer->withdraw();
    mAnnounceError.clear();
    if (mRefresh) mRefresh->invalidate();
    mRefresh.reset();
    mServer.Stop();
}

void show_remote_connection_dialog() {
    RemoteConnection* connection = RemoteConnection::current();
    if (!connection || !App::UXBridge::sInstance) return;
    std::string error;
    if (connection->running()) {
        std::wstring text = utf8_to_w(connection->describe() + "\n\nKeep it on?");
        if (App::Gantry<Framework::IMessageBox>()->ask(text, 5) != 1 && !connection->setEnabled(false, error))
            tellUser("The remote connection setting could not be saved: " + error);
        return;
    }
    std::wstring text = L"The remote connection is off. Turning it on lets a companion device on the local "
                        L"network that knows the access code choose brushes, content and commands.\n\nTurn it on?";
    if (App::Gantry<Framework::IMessageBox>()->ask(text, 5) != 1) return;
    if (!connection->setEnabled(true, error)) {
        tellUser("The remote connection could not start: " + error);
        return;
    }
    tellUser(connection->describe());
}

} // namespace Zantiq::Orvella::Connect
