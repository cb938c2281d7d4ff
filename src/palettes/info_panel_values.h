// The values the info panel shows beside the document: the pointer's picture
// point, the rectangle of the layer, path or selection being edited, how
// colour values read (actual values, percentages or hexadecimal) and what its
// preview shows (the canvas or the page layout), with the menu items that
// choose the two modes.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Palettes {

// How the info panel shows colour values.
enum : short { kInfoActualValues = 0, kInfoPercentages = 1, kInfoHexadecimal = 2 };
// What the info panel previews.
enum : short { kInfoPreviewCanvas = 0, kInfoPreviewLayout = 1 };

void InfoPal_SetMousePt(Point point);
Point InfoPal_GetMousePt();
void InfoPal_SetSelRect(const Rect& rect);
Rect InfoPal_GetSelRect();

// A new colour mode (the same one changes nothing) sets the check marks of
// the three mode items and tells the panel's controls. A mode outside 0 to 2
// is refused: the items could show no check for it.
void InfoPalSetRGBMode(short mode);
inline void InfoPal_SetRGBMode(short mode) { InfoPalSetRGBMode(mode); }
short InfoPal_GetRGBMode();
// The preview mode, stored even when unchanged; the panel's controls are
// told and the thumbnails are refreshed. A mode other than 0 or 1 is refused.
void InfoPal_SetPreviewMode(short mode);
short InfoPal_GetPreviewMode();

// Binds the info panel menu's mode items ("MenuInfoRGB|...",
// "MenuInfoPal|...") to the setters.
void AttachInfoPanelCommands();

} // namespace Zantiq::Orvella::Palettes
