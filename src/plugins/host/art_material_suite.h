// The art material suite ("XQZ Art Material Suite"), through which plug-ins
// fill their own buffers with the current paper grain, gradient, pattern,
// weave and clone source (in colour or as luminance), read the two current
// colours, hold a weave open across reads and move the rectangle the
// gradient is laid out over. Every record and rectangle is checked before a
// byte is written.
#pragma once

#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzArtMaterialInit();
const void* xqzArtMaterialInitCFM();

// The suite table's row.
inline constexpr SuiteRow kArtMaterialSuiteRow{kXqzArtMaterialSuite, 1, 12, xqzArtMaterialInit,
                                               xqzArtMaterialInitCFM};
// The functions in slot order, for tests.
const XqzArtMaterialSuite& art_material_suite_functions();

} // namespace Zantiq::Orvella::Plugins::Host
