// Preferences > Companion Apps: the page of the remote connection's settings
// (on or off, the name devices see, the access code, the port) beside its
// state, edited in working copies that OK applies at once, so that a change
// of name or code restarts the server and the announcement once.
#pragma once

#include "databinding/data_source.h"
#include "platform/binding/data_binding_events.h"
#include "remote/remote_connection.h"

#include <string>

namespace Zantiq::Orvella::Remote {

inline constexpr const wchar_t* kCompanionAppsLayout = L"Preferences/Companion Apps";

// Reads the page's port line: empty gives the default port; otherwise
// digits only, 1025 to 65535 (a larger number is refused, never wrapped).
bool read_port_text(const std::wstring& text, int& port, std::string& error);

class CompanionAppsPage {
public:
    // The working copies start from the saved settings and the kept code.
    explicit CompanionAppsPage(const RemoteConnection& connection);
    CompanionAppsPage(const CompanionAppsPage&) = delete;
    CompanionAppsPage& operator=(const CompanionAppsPage&) = delete;

    // What the user left on the page; false, with error set, for a port
    // line that is not one.
    bool wanted(RemoteSettings& settings, std::string& code, std::string& error) const;

private:
    void onNewCode(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    DataBinding::DataSource<bool> mEnabled{"broadcast-service-enabled", false, false};
    DataBinding::DataSource<std::wstring> mName{"connection-service-name", L"", false};
    DataBinding::DataSource<std::wstring> mCode{"connection-passcode", L"", false};
    DataBinding::DataSource<std::wstring> mPort{"connection-port", L"", false};
    DataBinding::EventHandler<CompanionAppsPage> mNewCode{"connection-new-code", this, &CompanionAppsPage::onNewCode};
};

} // namespace Zantiq::Orvella::Remote
