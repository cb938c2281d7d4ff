// The liquid brushes' store procedures, each of which paints a whole dab in
// two passes through the engine's span walk, first computing every covered
// pixel's new value into the engine's work buffer from the picture as it was
// before the dab, then writing the buffer back. Plain C, as an outside
// plug-in's would be.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The suites the store procedures call, set at lock.
extern const XqzBrushSuite* liquid_brush_suite;
extern const XqzPictureSuite* liquid_picture_suite;
// Memory for the paint a dab's samples reach; without it they are read through the picture suite.
extern const XqzBlockSuite* liquid_block_suite;

// The store procedure of brush `brush` (1 to 11), null for any other.
XqzStoreProc liquid_store_proc(uint32_t brush);

#ifdef __cplusplus
}
#endif
