#include "remote/remote_preferences.h"

#include <algorithm>
#include <string>

#include "app/framework_dialogs.h"
#include "app/ux_bridge.h"
#include "platform/strings/string_conversions.h"
#include "remote/access_code.h"

namespace Zantiq::Orvella::Remote {

// The port line is read as a stream reads a number: blanks first skipped, a
// sign, then digits up to the first character that cannot go on; a line
// that begins with no number reads as 0. Above 1024 it is the port, else
// the default port. Past 65535 it is refused rather than cut to 16 bits.
bool read_port_text(const std::wstring& text, int& port, std::string& error) {
    size_t at = text.find_first_not_of(L" \t\n\r\f\v");
    long long value = 0;
    if (at != std::wstring::npos) {
        bool negative = false;
        if (text[at] == L'+' || text[at] == L'-') negative = text[at++] == L'-';
        for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
            value = std::min<long long>(value * 10 + (text[at] - L'0'), 1000000);
        if (negative) value = -value;
    }
    if (value > 65535) {
        error = "the port must be a number up to 65535 (1024 and below choose the usual port, " +
                std::to_string(WebServerConfiguration::DefaultPort) + ")";
        return false;
    }
    port = value > 1024 ? int(value) : WebServerConfiguration::DefaultPort;
    return true;
}

CompanionAppsPage::CompanionAppsPage(const RemoteConnection& connection) {
    const RemoteSettings saved = connection.savedSettings();
    mEnabled.setValue(connection.running() || saved.enabled, nullptr);
    mName.setValue(utf8_to_w(saved.serviceName), nullptr);
    mPort.setValue(std::to_wstring(saved.port), nullptr);
    std::string code = connection.accessCode(), ignored;
    if (code.empty()) code = load_or_make_access_code(access_code_path(), ignored);
    mCode.setValue(utf8_to_w(code), nullptr);
}

bool CompanionAppsPage::wanted(RemoteSettings& settings, std::string& code, std::string& error) const {
    settings.enabled = mEnabled.getValue();
    settings.serviceName = w_to_utf8(mName.getValue());
    code = w_to_utf8(mCode.getValue());
    return read_port_text(mPort.getValue(), settings.port, error);
}

// A new random code replaces the one on the page; OK keeps it.
void CompanionAppsPage::onNewCode(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    const std::string code = random_access_code();
    if (!code.empty()) mCode.setValue(utf8_to_w(code), nullptr);
}

void show_remote_connection_dialog() {
    RemoteConnection* connection = RemoteConnection::current();
    if (!connection || !App::UXBridge::sInstance) return;
    CompanionAppsPage page(*connection);
    if (App::RunFrameworkDialog(kCompanionAppsLayout) != 1) return;
    RemoteSettings settings;
    std::string code, error;
    if (!page.wanted(settings, code, error) || !connection->applySettings(settings, code, error))
        App::TellUser(utf8_to_w("The remote connection settings were not applied: " + error));
}

} // namespace Zantiq::Orvella::Remote
