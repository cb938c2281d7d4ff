#include "remote/remote_preferences.h"

#include "app/framework_dialogs.h"
#include "app/ux_bridge.h"
#include "platform/strings/string_conversions.h"
#include "remote/access_code.h"

namespace Zantiq::Orvella::Connect {

bool read_port_text(const std::wstring& text, int& port, std::string& error) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        port = WebServerConfiguration::DefaultPort;
        return true;
    }
    const std::wstring digits = text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    long value = 0;
    bool ok = digits.size() <= 5;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') ok = false;
        if (ok) value = value * 10 + (c - L'0');
    }
    if (!ok || value <= 1024 || value > 65535) {
        error = "the port must be a number from 1025 to 65535";
        return false;
    }
    port = int(value);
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

} // namespace Zantiq::Orvella::Connect
