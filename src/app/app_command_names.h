// The names by which palettes, custom palette items and menu tables reach the
// commands the shell runs (files, layers, selections, scripts, papers,
// preferences).
#pragma once

namespace Zantiq::Orvella::App {

// Adds the shell's rows to the command-name table (commands/item_names.h);
// false when a name is taken by another number (the command host is told).
bool AddAppCommandNames();

} // namespace Zantiq::Orvella::App
