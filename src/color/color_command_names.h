// The names by which palettes, custom palette items and menu tables reach the
// colour commands (current colours, colour sets and their sort orders).
#pragma once

namespace Zantiq::Orvella::Color {

// Adds the colour area's rows to the command-name table
// (commands/item_names.h); false when a name is taken by another number (the
// command host is told).
bool AddColorCommandNames();

} // namespace Zantiq::Orvella::Color
