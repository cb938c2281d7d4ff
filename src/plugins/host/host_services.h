// The plug-in host's services: what the host keeps for the whole run, the
// tables of the suites it hands plug-ins among them. One, made when the
// program registers the plug-in host at start-up (or at the first request
// before that) and never destroyed: plug-ins keep the tables they were
// handed, and calls made while the program's statics are torn down still
// find them.
#pragma once

#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::PluginHost {

struct HostServices {
    SuiteTables suites;
};

HostServices& host_services();

} // namespace Zantiq::Orvella::PluginHost
