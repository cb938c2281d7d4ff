// What the colour controls' palette actions read: the colour area's rows of
// the palette dispatch table.
#pragma once

namespace Zantiq::Orvella::Color {

// Adds the colour controls' rows to the palette dispatch table
// (commands/palette_dispatch.h); false when a number already reads another
// kind of value (the command host is told).
bool AddColorPaletteActionRows();

} // namespace Zantiq::Orvella::Color
