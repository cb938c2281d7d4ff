// The suite table and suite acquisition.
#include "plugins/host/suite_table.h"

#include <cstring>
#include <new>

#include "plugins/host/output_preview_suite.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layer_suite.h"

namespace Zantiq::Orvella::PluginHost {
namespace {

const SuiteRow kRows[kSuiteRows] = {
    {"AI Mac Plugin Suite", 2, 2, nullptr, nullptr},
    {"AI Plugin Suite", 2, 12, nullptr, nullptr},
    {"AI Art Suite", 2, 16, nullptr, nullptr},
    {"AI Matching Art Suite", 2, 2, nullptr, nullptr},
    {"XQZ Art Material Suite", 1, 12, nullptr, nullptr},
    {"AI Path Suite", 2, 10, nullptr, nullptr},
    {"AI Path Style Suite", 2, 3, nullptr, nullptr},
    {kXqzFloaterSuite, 1, 21, xqzFloaterInit, xqzFloaterInitCFM},
    {"XQZ Go Plugin Brush", 2, 34, nullptr, nullptr},
    {kXqzOutputPreviewSuite, 1, 3, xqzOutputPreviewInit, xqzOutputPreviewInitCFM},
    {kXqzPictureSuite, 2, 34, xqzPictureInit, xqzPictureInitCFM},
    {"AI Block Suite", 2, 9, nullptr, nullptr},
    {"AI Document View Suite", 2, 9, nullptr, nullptr},
    {"AI File Format Suite", 4, 7, nullptr, nullptr},
    {"AI Group Suite", 2, 2, nullptr, nullptr},
    {"AI Mac File Format Suite", 2, 4, nullptr, nullptr},
    {"AI Layer Suite", 4, 22, nullptr, nullptr},
    {"AI User Suite", 2, 11, nullptr, nullptr},
    {"AI Mac User Suite", 3, 3, nullptr, nullptr},
    {"AI XQZ User Suite", 1, 5, nullptr, nullptr},
    {"XQZ Orvella Pack Suite", 1, 9, nullptr, nullptr},
};

int32_t acquire(const char* name, int32_t version, const void** table, bool bridged) {
    if (table == nullptr) return kXqzBadParameter;
    *table = nullptr;
    if (name == nullptr) return kXqzNoSuchSuite;
    for (const SuiteRow& row : kRows) {
        if (std::strcmp(row.name, name) != 0 || version > row.highest_version) continue;
        const void* (*build)() = bridged ? row.bridged : row.plain;
        if (build == nullptr) return kXqzNoSuchSuite;
        const void* built = build();
        if (built == nullptr) return kXqzNoSuchSuite;
        *table = built;
        return kXqzNoError;
    }
    return kXqzNoSuchSuite;
}

} // namespace

const SuiteRow* suite_rows() { return kRows; }

int32_t xqzAcquireSuite(const char* name, int32_t version, const void** table) {
    return acquire(name, version, table, false);
}
int32_t xqzAcquireSuiteCFM(const char* name, int32_t version, const void** table) {
    return acquire(name, version, table, true);
}
int32_t xqzReleaseSuite(const void*) { return kXqzNoError; }
int32_t xqzReleaseSuiteCFM(const void*) { return kXqzNoError; }

XqzBasicSuite* basic_suite() {
    static XqzBasicSuite suite = {xqzAcquireSuite, xqzReleaseSuite};
    return &suite;
}
XqzBasicSuite* basic_suite_cfm() {
    static XqzBasicSuite suite = {xqzAcquireSuiteCFM, xqzReleaseSuiteCFM};
    return &suite;
}

} // namespace Zantiq::Orvella::PluginHost
