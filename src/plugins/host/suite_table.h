// The suite table of the basic suite that plug-ins get in every message: suites by name and highest version, acquired through xqzAcquireSuite. Each suite's table
// is built on first request and kept for the whole run, in a plain and a
// bridged form (modules loaded from a file get the bridged one).
#pragma once

#include <cstdint>
#include <new>

#include "platform/classic/mac_types.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::PluginHost {

struct SuiteRow {
    const char* name;
    int32_t highest_version;
    int slot_count; // the table's functions
    // Builders of the plain and the bridged table; null for a suite this
    // host does not offer yet (asking for it fails like an unknown name).
    const void* (*plain)();
    const void* (*bridged)();
};

// The rows in the order names are tried.
inline constexpr int kSuiteRows = 29;
const SuiteRow* suite_rows();

// 0 and the table in `table`; 'PARM' without `table`; 'STE?' (table null)
// for an unknown name, a version above the row's, or a table that could not
// be allocated.
int32_t xqzAcquireSuite(const char* name, int32_t version, const void** table);
int32_t xqzAcquireSuiteCFM(const char* name, int32_t version, const void** table);
// Tables live for the whole run: releasing does nothing and returns 0.
int32_t xqzReleaseSuite(const void* table);
int32_t xqzReleaseSuiteCFM(const void* table);

// The records handed to built-in modules and to modules loaded from a file.
XqzBasicSuite* basic_suite();
XqzBasicSuite* basic_suite_cfm();

// A plug-in's rectangle as the host's, and back.
inline Rect rect_of(const XqzRect& r) { return Rect{r.top, r.left, r.bottom, r.right}; }
inline XqzRect xqz_of(const Rect& r) { return XqzRect{r.top, r.left, r.bottom, r.right}; }

// A table built once from `functions` and kept: null when it cannot be
// allocated (the next request tries again).
template <class Suite>
const void* keep_table(Suite*& kept, const Suite& functions) {
    if (kept == nullptr) kept = new (std::nothrow) Suite(functions);
    return kept;
}

} // namespace Zantiq::Orvella::PluginHost
