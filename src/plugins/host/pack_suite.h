// The pack suite ("XQZ Orvella Pack Suite"), which writes parts of the
// composite below a plug-in layer as JPEG, GIF or TIFF files with their
// options and one GIF colour table shared by several parts. Every layer,
// name, code and part is checked before anything is read or allocated.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/picture_description.h"
#include "formats/quantizer.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzOrvellaPackInit();
const void* xqzOrvellaPackInitCFM();

// The suite table's row.
inline constexpr SuiteRow kOrvellaPackSuiteRow{kXqzPackSuite, 1, 9, xqzOrvellaPackInit,
                                               xqzOrvellaPackInitCFM};
const XqzPackSuite& pack_suite_functions();

// What the pack suite keeps between calls: the export options it writes
// with, and the colour table being built while one is started.
struct PackState {
    Formats::WriteOptions options;
    std::optional<Formats::ColorQuantizer> shared_table;
};
PackState& pack_state();

// The most rows or columns a part may have (what a document can have).
inline constexpr int kMostPartSide = 32767;

} // namespace Zantiq::Orvella::Plugins::Host
