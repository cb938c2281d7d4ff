/*
 * Runs the remote connection: it loads and saves its settings, starts and stops the web server and
 * its announcement, and feeds both the server and the Preferences page. Settings go through a
 * small text file that is checked on reading, while the access code is kept separately. A
 * successful start loads the code, publishes a first snapshot, opens the server, sets a one-second
 * refresh and then announces the service; stop undoes this and can be called when nothing runs.
 * Reports from the announcer's thread are posted to the main thread, where they find the
 * connection through one global pointer.
 */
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
#include "app/missing_services.h"
#include "databinding/data_source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::Remote {

namespace {

// Set by the constructor and cleared by the destructor. Callbacks that may run late look the
// connection up here instead of holding a pointer to it.
RemoteConnection* gRemoteConnection = nullptr;

std::string remoteConfigFolder() {
    std::string code = access_code_path();
    return code.empty() ? std::string() : code.substr(0, code.rfind('/'));
}

// Without the interface bridge there is no message box to show, so the text goes to standard
// error.
void tellUser(const std::string& text) {
    if (App::UXBridge::sInstance) {
        App::Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(text.c_str()));
    } else {
        std::fprintf(stderr, "orvella: %s\n", text.c_str());
    }
}

void CMDCompanionAppsRemote(const CMDParams&) { show_remote_connection_dialog(); }

} // namespace

// An empty name passes, since it stands for the host's name. Refusing control characters also
// keeps a line break out of the settings file, where the name must fit on one line.
bool valid_service_name(const std::string& name, std::string& why) {
    if (name.size() > kMaxServiceName) {
        why = "is longer than " + std::to_string(kMaxServiceName) + " bytes";
        return false;
    }
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            why = "holds a control character";
            return false;
        }
        // One UTF-8 character: its lead byte says how many bytes follow.
        const size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // Refuses a stray continuation byte, the lead bytes C0 and C1, and a character cut off by
        // the end of the name. For C3 A9, more is 1 and i + more is 1, below the size of 2, so it
        // passes; C3 alone gives 1 >= 1 and is refused.
        if (more == 4 || (more > 0 && c < 0xC2) || i + more >= name.size()) {
            why = "is not UTF-8 text";
            return false;
        }
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) {
                why = "is not UTF-8 text";
                return false;
            }
        i += more + 1;
    }
    return true;
}

std::string remote_settings_path() {
    std::string folder = remoteConfigFolder();
    return folder.empty() ? std::string() : folder + "/remote-connection";
}

bool read_remote_settings(const std::string& path, RemoteSettings& settings, std::string& error) {
    std::ifstream in(path);
    if (!in) return true; // never saved: the defaults
    // Filled apart from the caller's settings and copied over only at the end, so a bad line
    // halfway through leaves the caller's values whole.
    RemoteSettings read;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        // The limits stop a file of another kind early. Blank lines count towards the 16, and the
        // longest valid name line, 5 + 63 = 68 bytes, stays below 80.
        if (++lines > 16 || line.size() > 80) {
            error = path + " is not a remote connection settings file";
            return false;
        }
        if (line.empty()) continue;
        if (line == "enabled=1" || line == "enabled=0") {
            read.enabled = line.back() == '1';
        } else if (line.rfind("name=", 0) == 0) {
            std::string why;
            if (!valid_service_name(line.substr(5), why)) {
                error = "the remote connection's service name " + why;
                return false;
            }
            read.serviceName = line.substr(5);
        } else if (line.rfind("port=", 0) == 0 && line.size() > 5 && line.size() <= 10 &&
                   line.find_first_not_of("0123456789", 5) == std::string::npos) {
            // At most five digits get here, so the value is 99999 at most and atoi cannot
            // overflow. When a key is repeated, the last line wins.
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

// The name and port are written as given, so callers must pass values that read_remote_settings
// will accept.
bool write_remote_settings(const std::string& path, const RemoteSettings& settings, std::string& error) {
    if (path.empty()) {
        error = "no configuration folder for the remote connection";
        return false;
    }
    if (!make_private_folder(path.substr(0, path.rfind('/')), error)) return false;
    // The new text is written beside the real file and renamed over it, so a failed write leaves
    // the previous settings in place.
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (out) out << "enabled=" << (settings.enabled ? 1 : 0) << "\nport=" << settings.port << "\n";
        // An empty name gets no line; reading the file back then gives the empty default.
        if (out && !settings.serviceName.empty()) out << "name=" << settings.serviceName << "\n";
        // The flush brings out errors on buffered data, such as a full disk, before the rename.
        // The enclosing block closes the stream first.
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

// What the Preferences page shows of the running connection.
struct RemoteConnection::ShownState {
    DataBinding::DataSource<std::wstring> address{"local-host-ip", L"0.0.0.0", false};
    DataBinding::DataSource<std::wstring> port{"local-host-port", L"0", false};
    DataBinding::DataSource<std::wstring> host{"local-host-name", L"", false};
    DataBinding::DataSource<std::wstring> state{"connection-state", L"", false};
};

RemoteConnection::RemoteConnection() { gRemoteConnection = this; }

RemoteConnection::~RemoteConnection() {
    stop();
    // The check leaves the pointer alone when a later connection has taken it over.
    if (gRemoteConnection == this) gRemoteConnection = nullptr;
}

RemoteConnection* RemoteConnection::current() { return gRemoteConnection; }

// Must run on the main thread, as copy_program_state asserts. Each call publishes a whole new
// snapshot; one already handed out is not altered.
void RemoteConnection::refreshState() { mServer.publishState(copy_program_state()); }

void RemoteConnection::connect() {
    // The shown values must exist before publishShownState, which does nothing without them. The
    // first call fills in the "off" texts.
    if (!mShown) mShown = std::make_unique<ShownState>();
    publishShownState();
    attach_command("MenuPreferences|CompanionApps", &CMDCompanionAppsRemote, nullptr);
    // Looks the connection up at each command, so the callback does nothing once the connection is
    // gone or stopped.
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
    // Whether devices can find it shows on the connection's page, once the
    // daemon has answered; nothing at start-up waits for it.
    if (settings.enabled && !start(settings, error)) tellUser("The remote connection could not start: " + error);
}

void RemoteConnection::disconnect() {
    // Stopping comes before the shown values are dropped, because stop still writes the "off"
    // state to them.
    stop();
    mShown.reset();
    API::Shutdown();
}

bool RemoteConnection::setEnabled(bool on, std::string& error) {
    RemoteSettings settings;
    // A damaged file does not block the switch: the defaults take its place and are written back,
    // and the read error is cleared.
    if (!read_remote_settings(remote_settings_path(), settings, error)) settings = RemoteSettings{};
    error.clear();
    settings.enabled = on;
    if (!write_remote_settings(remote_settings_path(), settings, error)) return false;
    if (!on) {
        stop();
        return true;
    }
    // A running connection is left as it is, without a restart.
    if (running() || start(settings, error)) return true;
    // A service that did not start is not left switched on.
    settings.enabled = false;
    // The outcome of this save goes into its own string, so the caller still gets the reason the
    // start failed.
    std::string ignored;
    (void)write_remote_settings(remote_settings_path(), settings, ignored);
    return false;
}

bool RemoteConnection::start(const RemoteSettings& settings, std::string& error) {
    // Read anew at each start, so a code saved while the connection was off takes effect here.
    // Without a code the server is not started.
    mCode = load_or_make_access_code(access_code_path(), error);
    if (mCode.empty()) return false;
    WebServerConfiguration& config = mServer.Configuration();
    // The override starts at -1, which means the saved port. An override of 0 counts as set and
    // asks for any free port; mServer.port() then tells which one was taken.
    config.port = mPortOverride >= 0 ? mPortOverride : settings.port;
    config.bindAddress = mBindAddress;
    config.passcode = mCode;
    // Published before the server opens, so the first request already finds the lists.
    refreshState();
    if (!mServer.Start(error)) return false;
    // The lists follow the program while it runs: copied on the main thread
    // every second, and after each remote command.
    mRefresh = Platform::RunLoop::current().scheduleTimer(1.0, true, [this] { refreshState(); });
    // A connection that devices cannot find still runs: it is reached by
    // its address, and the user is told why it is not announced.
    mAnnounceError.clear();
    mAnnouncePending = false;
    if (!mAnnouncer) {
        mAnnounceError = "nothing announces it";
    } else {
        // The daemon's later reports (a name conflict, the daemon gone) come
        // from its thread: the main thread takes them in.
        mAnnouncer->setChangeListener([] {
            // The listener is set before publish so that an early report is not lost. The
            // connection is looked up only when the posted task runs, as it may have been
            // destroyed in between.
            API::postToMainThread([] {
                if (RemoteConnection* connection = RemoteConnection::current()) connection->announcementChanged();
            });
        });
        if (!mAnnouncer->publish(settings.serviceName, static_cast<uint16_t>(mServer.port()), mAnnounceError)) {
            if (mAnnounceError.empty()) mAnnounceError = "the announcement failed";
        } else {
            mAnnouncePending = mAnnouncer->pending();
            mAnnouncedName = mAnnouncer->announcedName();
            if (mAnnounceError.empty()) mAnnounceError = mAnnouncer->problem();
        }
    }
    publishShownState();
    return true;
}

void RemoteConnection::announcementChanged() {
    // A report posted before a stop can arrive after it; it is dropped here, so it cannot bring
    // back the state that stop cleared.
    if (!running() || !mAnnouncer) return;
    const bool pending = mAnnouncer->pending();
    const std::string problem = mAnnouncer->problem();
    const std::string name = mAnnouncer->announcedName();
    // Reports that change nothing end here, without touching the page or repeating a message.
    if (pending == mAnnouncePending && problem == mAnnounceError && name == mAnnouncedName) return;
    // Only an announcement that devices could see and that went away is
    // told beyond the page; the first outcome shows on the page alone.
    const bool wasAnnounced = !mAnnouncePending && mAnnounceError.empty() && !mAnnouncedName.empty();
    if (wasAnnounced && !problem.empty())
        Registered<App::IShellReporter>::get().report(
            "The remote connection is no longer announced: " + problem);
    mAnnouncePending = pending;
    mAnnounceError = problem;
    mAnnouncedName = name;
    publishShownState();
}

void RemoteConnection::publishShownState() {
    if (!mShown) return;
    const bool on = running();
    const std::string address = on ? host_ipv4_address() : std::string("0.0.0.0");
    // Zero-filled, and gethostname is given one byte less, so the text is terminated even if a
    // long host name is cut.
    char host[256] = {};
    mShown->address.setValue(utf8_to_w(address), nullptr);
    mShown->port.setValue(on ? std::to_wstring(port()) : std::wstring(L"0"), nullptr);
    mShown->host.setValue(on && gethostname(host, sizeof host - 1) == 0 ? utf8_to_w(host) : std::wstring(), nullptr);
    mShown->state.setValue(utf8_to_w(on ? describe() : std::string("The remote connection is off.")), nullptr);
}

RemoteSettings RemoteConnection::savedSettings() const {
    RemoteSettings settings;
    std::string error;
    if (!read_remote_settings(remote_settings_path(), settings, error)) settings = RemoteSettings{};
    return settings;
}

// The checks come first, so a bad name or port changes nothing on disk. The code is stored before
// the settings, so a refused code leaves the settings file untouched.
bool RemoteConnection::applySettings(const RemoteSettings& wanted, const std::string& code, std::string& error) {
    error.clear();
    std::string why;
    if (!valid_service_name(wanted.serviceName, why)) {
        error = "the service name " + why;
        return false;
    }
    if (wanted.port <= 1024 || wanted.port > 65535) {
        error = "the port " + std::to_string(wanted.port) + " is outside 1025 to 65535";
        return false;
    }
    // Read before the new settings are written, since the comparison below needs the old name and
    // port.
    const RemoteSettings before = savedSettings();
    std::string codeBefore = mCode;
    // mCode is empty until a start has loaded it; the stored code is then the one to compare with.
    if (codeBefore.empty()) {
        std::string ignored;
        codeBefore = load_or_make_access_code(access_code_path(), ignored);
    }
    // An empty code means keep the present one, and entering the same code again does not count as
    // a change.
    const bool newCode = !code.empty() && code != codeBefore;
    if (newCode && !set_access_code(access_code_path(), code, error)) return false;
    if (!write_remote_settings(remote_settings_path(), wanted, error)) return false;
    if (!wanted.enabled) {
        stop();
        return true;
    }
    const bool changed = newCode || wanted.serviceName != before.serviceName || wanted.port != before.port;
    // With the port going from 5000 to 5001, changed is true and the running server restarts. With
    // nothing changed it stays up, but a stopped one still goes on to start.
    if (running() && !changed) return true;
    // A change of name, code or port takes both down and starts them again.
    if (running()) stop();
    if (start(wanted, error)) return true;
    // Only the switch is turned off: the wanted name and port stay saved for the next try.
    RemoteSettings off = wanted;
    off.enabled = false;
    std::string ignored;
    (void)write_remote_settings(remote_settings_path(), off, ignored);
    return false;
}

std::string RemoteConnection::describe() const {
    std::string address = host_ipv4_address();
    // Without a known host address the text reads "at port N"; otherwise the port follows the
    // address after a colon.
    std::string text = "The remote connection is on, at " + (address.empty() ? std::string("port ") : address + ":") +
                       std::to_string(port()) + ". Its access code is " + mCode + ".";
    if (mAnnouncePending)
        text += " It is being announced on the local network.";
    else if (mAnnounceError.empty() && !mAnnouncedName.empty())
        text += " Devices find it as \"" + mAnnouncedName + "\".";
    if (!mAnnounceError.empty())
        text += "\n\nIt is not announced on the local network (" + mAnnounceError +
                "): enter the address on the device.";
    return text;
}

void RemoteConnection::stop() {
    if (mAnnouncer) {
        // The listener goes first, so that withdrawing the announcement does not come back as a
        // change. The announcer itself is kept for the next start.
        mAnnouncer->setChangeListener(nullptr);
        mAnnouncer->withdraw();
    }
    mAnnounceError.clear();
    mAnnouncedName.clear();
    mAnnouncePending = false;
    // The timer's callback holds a bare pointer to this object, so the timer must be ended before
    // the object goes away; the destructor relies on this.
    if (mRefresh) mRefresh->invalidate();
    mRefresh.reset();
    mServer.Stop();
    // Comes after the server has stopped, because the shown texts depend on running(). mCode is
    // left in place, so accessCode() still returns the last code.
    publishShownState();
}

} // namespace Zantiq::Orvella::Remote
