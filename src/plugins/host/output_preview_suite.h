// The output preview suite ("XQZ Output Preview"), through which plug-ins register output previews.
#pragma once

#include <string>

#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzOutputPreviewInit();
const void* xqzOutputPreviewInitCFM();

// The suite table's row.
inline constexpr SuiteRow kOutputPreviewSuiteRow{kXqzOutputPreviewSuite, 1, 3, xqzOutputPreviewInit,
                                                 xqzOutputPreviewInitCFM};
// Registers an output preview named by the data's name (read no further than
// the record holds); 'PARM' without data or name.
int32_t xqzAddOutputPreview(void* plugin_ref, const XqzAddOutputPreviewData* data);
// A plug-in's NUL-terminated wide name, read no further than one character
// past what a record keeps (so a cut name is told from one that fits).
std::u32string bounded_name(const int32_t* name);

} // namespace Zantiq::Orvella::Plugins::Host
