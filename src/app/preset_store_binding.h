// The program's preset records: the named settings blocks of the preset
// record layer (the grid settings among them) kept in the workspace's
// presets file.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the workspace presets file as the preset record store; the
// store takes the workspace folder of this start-up.
void install_preset_record_store();
// Takes the store and the name dialog out again at the program's end, so a
// later part of the process started on its own writes no presets file of a
// finished start.
void uninstall_preset_record_store();

} // namespace Zantiq::Orvella::App
