// The suite table and suite acquisition.
#include "plugins/host/suite_table.h"

#include <cstring>
#include <new>

#include "plugins/host/art_material_suite.h"
#include "plugins/host/art_suites.h"
#include "plugins/host/basic_suites.h"
#include "plugins/host/brush_suite_host.h"
#include "plugins/host/lens_dialog_suite.h"
#include "plugins/host/edge_host_suite.h"
#include "plugins/host/glass_dialog_suite.h"
#include "plugins/host/lens_host_suite.h"
#include "plugins/host/metaball_host_suite.h"
#include "plugins/host/output_preview_suite.h"
#include "plugins/host/pack_suite.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/side_dialog_suite.h"

namespace Zantiq::Orvella::PluginHost {
namespace {

const SuiteRow kRows[kSuiteRows] = {
    {"AI Mac Plugin Suite", 2, 2, xqzMacPluginInit, xqzMacPluginInitCFM},
    {"AI Plugin Suite", 2, 12, xqzPluginInit, xqzPluginInitCFM},
    {kXqzArtSuite, 2, 16, xqzArtInit, xqzArtInitCFM},
    {kXqzMatchingArtSuite, 2, 2, xqzMatchingArtInit, xqzMatchingArtInitCFM},
    {kXqzArtMaterialSuite, 1, 12, xqzArtMaterialInit, xqzArtMaterialInitCFM},
    {kXqzPathSuite, 2, 10, xqzPathInit, xqzPathInitCFM},
    {kXqzPathStyleSuite, 2, 3, xqzPathStyleInit, xqzPathStyleInitCFM},
    {kXqzFloaterSuite, 1, 21, xqzFloaterInit, xqzFloaterInitCFM},
    {kXqzBrushSuite, kXqzBrushSuiteVersion, 34, xqzBrushInit, xqzBrushInitCFM},
    {kXqzOutputPreviewSuite, 1, 3, xqzOutputPreviewInit, xqzOutputPreviewInitCFM},
    {kXqzPictureSuite, 2, 34, xqzPictureInit, xqzPictureInitCFM},
    {"AI Block Suite", 2, 9, xqzBlockInit, xqzBlockInitCFM},
    {kXqzDocumentViewSuite, 2, 9, xqzDocumentViewInit, xqzDocumentViewInitCFM},
    {"AI File Format Suite", 4, 7, xqzFileFormatInit, xqzFileFormatInitCFM},
    {kXqzGroupSuite, 2, 2, xqzGroupInit, xqzGroupInitCFM},
    {"AI Mac File Format Suite", 2, 4, xqzMacFileFormatInit, xqzMacFileFormatInitCFM},
    {kXqzLayerSuite, 4, 22, xqzLayerInit, xqzLayerInitCFM},
    {"AI User Suite", 2, 11, xqzUserInit, xqzUserInitCFM},
    {"AI Mac User Suite", 3, 3, xqzMacUserInit, xqzMacUserInitCFM},
    {"AI XQZ User Suite", 1, 5, xqzXQZUserInit, xqzXQZUserInitCFM},
    {kXqzPackSuite, 1, 9, xqzOrvellaPackInit, xqzOrvellaPackInitCFM},
    {kXqzLensHostSuite, kXqzLensHostSuiteVersion, 5, xqzLensHostInit, xqzLensHostInitCFM},
    {kXqzSideDialogSuite, kXqzSideDialogSuiteVersion, 1, xqzSideDialogInit, xqzSideDialogInitCFM},
    {kXqzLensDialogSuite, kXqzLensDialogSuiteVersion, 1, xqzLensDialogInit, xqzLensDialogInitCFM},
    {kXqzLensToolsDialogSuite, kXqzLensToolsDialogSuiteVersion, 1, xqzLensToolsDialogInit, xqzLensToolsDialogInitCFM},
    {kXqzEdgeHostSuite, kXqzEdgeHostSuiteVersion, 2, xqzEdgeHostInit, xqzEdgeHostInitCFM},
    {kXqzMetalMapSuite, kXqzMetalMapSuiteVersion, 3, xqzMetalMapInit, xqzMetalMapInitCFM},
    {kXqzGlassDialogSuite, kXqzGlassDialogSuiteVersion, 1, xqzGlassDialogInit, xqzGlassDialogInitCFM},
    {kXqzMetalDialogSuite, kXqzMetalDialogSuiteVersion, 1, xqzMetalDialogInit, xqzMetalDialogInitCFM},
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

XqzBasicSuite* basic_suite() { return suite_tables().basic(false); }
XqzBasicSuite* basic_suite_cfm() { return suite_tables().basic(true); }

SuiteTables::SuiteTables()
    : mBasic{xqzAcquireSuite, xqzReleaseSuite}, mBridgedBasic{xqzAcquireSuiteCFM, xqzReleaseSuiteCFM} {}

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

} // namespace Zantiq::Orvella::PluginHost
