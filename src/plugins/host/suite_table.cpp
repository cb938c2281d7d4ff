// The suite table and suite acquisition.
#include "plugins/host/suite_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "plugins/host/suite_rows.inc"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// The rows the suites' headers declare, in the headers' order.
constexpr SuiteRow kDeclaredRows[] = {ORVELLA_DECLARED_SUITE_ROWS};

// The byte order of names, which strcmp follows too.
constexpr bool named_before(const SuiteRow& a, const SuiteRow& b) {
    // string_view compares in a constant expression, which strcmp is not guaranteed to do; both
    // order bytes as unsigned, so the sort made here suits the search in acquire.
    return std::string_view(a.name) < std::string_view(b.name);
}

// The rows sorted by name, so that a name is found in a few comparisons.
constexpr auto kRows = [] {
    std::array<SuiteRow, std::size(kDeclaredRows)> rows{};
    std::copy(std::begin(kDeclaredRows), std::end(kDeclaredRows), rows.begin());
    std::sort(rows.begin(), rows.end(), named_before);
    return rows;
}();
// Sorting puts equal names side by side, so checking neighbours is enough. Without this, acquire
// would find the first of two equal rows and never the second.
static_assert(std::adjacent_find(kRows.begin(), kRows.end(),
                                 [](const SuiteRow& a, const SuiteRow& b) {
                                     return !named_before(a, b);
                                 }) == kRows.end(),
              "two suite rows declare the same name");

int32_t acquire(const char* name, int32_t version, const void** table, bool bridged) {
    // The result is cleared right after this check, so each later failure leaves the caller with
    // null.
    if (table == nullptr) return kXqzBadParameter;
    *table = nullptr;
    if (name == nullptr) return kXqzNoSuchSuite;
    // Gives the first row whose name is not below `name`, which may be a different name or the
    // end; hence the checks that follow.
    auto row =
        std::lower_bound(kRows.begin(), kRows.end(), name, [](const SuiteRow& r, const char* n) {
            return std::strcmp(r.name, n) < 0;
        });
    // The end test must come first, as the end cannot be dereferenced. With a highest version of
    // 2, a request for 1 gets the same table as 2, and 3 is refused.
    if (row == kRows.end() || std::strcmp(row->name, name) != 0 || version > row->highest_version)
        return kXqzNoSuchSuite;
    const void* (*build)() = bridged ? row->bridged : row->plain;
    if (build == nullptr) return kXqzNoSuchSuite;
    const void* built = build();
    // A failed build is not remembered here, so asking again calls the builder again.
    if (built == nullptr) return kXqzNoSuchSuite;
    *table = built;
    return kXqzNoError;
}

} // namespace

std::span<const SuiteRow> suite_rows() {
    return kRows;
}

int32_t xqzAcquireSuite(const char* name, int32_t version, const void** table) {
    return acquire(name, version, table, false);
}
int32_t xqzAcquireSuiteCFM(const char* name, int32_t version, const void** table) {
    return acquire(name, version, table, true);
}
int32_t xqzReleaseSuite(const void*) { return kXqzNoError; }
int32_t xqzReleaseSuiteCFM(const void*) { return kXqzNoError; }

XqzBasicSuite* basic_suite() { return suite_tables().basic(false); }
XqzBasicSuite* basic_suite_cfm() { return suite_tables().basic(true); }

// mKept gets its full size here and is not resized later, so the entry pointers from kept_under
// stay valid.
SuiteTables::SuiteTables()
    : mBasic{xqzAcquireSuite, xqzReleaseSuite}, mBridgedBasic{xqzAcquireSuiteCFM,
                                                              xqzReleaseSuiteCFM},
      mKept(kRows.size()) {}

// Entries are claimed from the front, so the first null key marks the end of those in use. A null
// `key` must not be passed, since null means free. A claimed entry stays claimed even if its table
// could not be made, and the next request finds it again.
SuiteTables::Kept* SuiteTables::kept_under(const void* key) {
    for (Kept& kept : mKept) {
        if (kept.key == key) return &kept;
        if (kept.key == nullptr) {
            kept.key = key;
            return &kept;
        }
    }
    return nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Host
