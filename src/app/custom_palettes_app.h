// The program's custom palettes: their organiser's view of them, their save
// at quit, the Window menu's show/hide command and their load at start-up.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the palettes' services, binds the Window menu's list, attaches
// "MenuWindow|ToggleCustomPalette" and loads "CustomPalettes.pal".
void init_custom_palettes();

} // namespace Zantiq::Orvella::App
