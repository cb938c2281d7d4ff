// The Scripts items of the program (File > Scripts and the Scripts palette):
// Record Script, which is also Stop Recording; Playback Script, which plays
// the script kept last in the window; Export Script, which writes it as a
// script text that File > Open plays.
#pragma once

namespace Zantiq::Orvella::App {

void attach_script_menu_commands();

} // namespace Zantiq::Orvella::App
