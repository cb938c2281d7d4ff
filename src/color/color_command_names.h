// The names by which palettes, custom palette items and menu tables reach the
// colour commands (current colours, colour sets and their sort orders), and
// what the colour controls' palette actions read.
#pragma once

namespace Zantiq::Orvella::Color {

// Adds the colour area's rows to the command-name table
// (commands/item_names.h); false when a name is taken by another number (the
// command host is told).
bool AddColorCommandNames();
// Adds the colour controls' rows to the palette dispatch table
// (commands/palette_dispatch.h); false when a number already reads another
// kind of value (the command host is told).
bool AddColorPaletteActionRows();

} // namespace Zantiq::Orvella::Color
