// The suite table of the basic suite that plug-ins get in every message: suites by name and highest version, acquired through xqzAcquireSuite. Each suite's table
// is built on first request and kept for the whole run by the host's
// services, in a plain and a bridged form (modules loaded from a file get the
// bridged one).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "platform/classic/mac_types.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

// The rows of the suites the host offers, each suite's once, in the byte order
// of their names (the order names are searched in).
std::span<const SuiteRow> suite_rows();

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

// The tables of the suites handed to plug-ins: the two basic suites and each
// suite's plain and bridged table, made on the first request. A table stays
// at its address for as long as the owner lives (the whole run): plug-ins
// keep the tables they were handed, past releases and new starts.
class SuiteTables {
public:
    SuiteTables();
    SuiteTables(const SuiteTables&) = delete;
    SuiteTables& operator=(const SuiteTables&) = delete;

    // The basic suite of built-in modules, or the bridged one of modules
    // loaded from a file.
    XqzBasicSuite* basic(bool bridged) { return bridged ? &mBridgedBasic : &mBasic; }

    // The table kept under `key` in its plain or bridged form; `make` (a new
    // Suite, or null when it cannot be allocated) runs on the first request
    // and again after a failed one. Null when the table cannot be had.
    template <class Suite, class Make>
    const void* keep(const void* key, bool bridged, Make make) {
        Kept* kept = kept_under(key);
        if (kept == nullptr) return nullptr;
        Table& table = bridged ? kept->bridged : kept->plain;
        if (table == nullptr)
            table = Table(static_cast<Suite*>(make()), [](void* made) { delete static_cast<Suite*>(made); });
        return table.get();
    }

private:
    using Table = std::unique_ptr<void, void (*)(void*)>;
    struct Kept {
        const void* key = nullptr;
        Table plain{nullptr, nullptr};
        Table bridged{nullptr, nullptr};
    };
    // The entry of `key`, claimed on its first request; null once every
    // entry (one for each row) is claimed by another key.
    Kept* kept_under(const void* key);

    XqzBasicSuite mBasic;
    XqzBasicSuite mBridgedBasic;
    std::vector<Kept> mKept; // one for each row, made with the tables
};

// The plug-in host's suite tables, kept by its services.
SuiteTables& suite_tables();

// The table copied from `functions`, kept under their address: null when it
// cannot be allocated (the next request tries again).
template <class Suite>
const void* keep_table(const Suite& functions, bool bridged) {
    return suite_tables().keep<Suite>(&functions, bridged,
                                      [&functions] { return new (std::nothrow) Suite(functions); });
}

} // namespace Zantiq::Orvella::Plugins::Host
