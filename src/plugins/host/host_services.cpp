// The plug-in host's services.
#include "plugins/host/host_services.h"

namespace Zantiq::Orvella::PluginHost {

HostServices& host_services() {
    static HostServices* const made = new HostServices;
    return *made;
}

SuiteTables& suite_tables() { return host_services().suites; }

} // namespace Zantiq::Orvella::PluginHost
