// The picture suite ("XQZ Picture Suite"), through which plug-ins read and write the active document's pixels
// (colour, media, temporary, depth and composite planes) by pixel, row,
// column and tile, read the composite below a plug-in layer, convert
// coordinates and open paint undo. Every picture a plug-in hands in must be
// the active document's canvas or one of its layers, and every count,
// rectangle and buffer is checked before a pixel moves.
#pragma once

#include "picture/picture_forward.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzPictureInit();
const void* xqzPictureInitCFM();

// The suite table's row.
inline constexpr SuiteRow kPictureSuiteRow{kXqzPictureSuite, 2, 34, xqzPictureInit,
                                           xqzPictureInitCFM};
// The functions in slot order, for tests and the bridged table.
const XqzPictureSuite& picture_suite_functions();

// The base picture a plug-in layer renders from (kept by the plug-in layers;
// null removes it).
void set_floater_base_picture(Picture::cruiser_plugin* layer, Picture::picture* base);
Picture::picture* floater_base_picture(Picture::cruiser_plugin* layer);
// Drops what is kept for a layer being destroyed (by its address alone).
void forget_floater_base_picture(const void* layer);

// A handle that is a plug-in layer of the active document, or null.
Picture::cruiser_plugin* document_plugin_layer(const void* handle);
// What lies below the layer along a row of the active document, in canvas
// coordinates, white off the canvas; 'PARM' when part of it was off.
int32_t composite_below_row(Picture::cruiser_plugin* layer, int v, int h, int count, uint32_t* buffer);

} // namespace Zantiq::Orvella::Plugins::Host
