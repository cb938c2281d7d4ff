// A suite's row in the suite table: its name, highest version, function count
// and table builders. Each suite's header declares its rows, one line opening
// each (`inline constexpr SuiteRow k...Row{`), and the build collects them
// into the table (plugins/host/CMakeLists.txt), so that a new suite is its own
// header and source alone.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Plugins::Host {

struct SuiteRow {
    const char* name;
    int32_t highest_version;
    int slot_count; // the table's functions
    // Builders of the plain and the bridged table; null for a suite this
    // host does not offer yet (asking for it fails like an unknown name).
    const void* (*plain)();
    const void* (*bridged)();
};

} // namespace Zantiq::Orvella::Plugins::Host
