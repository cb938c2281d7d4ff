// The palette of brush control panels on the program's data sources: one
// "shown" switch per panel that the Brush Controls palette's sections show
// by, the palette's own visibility switch, the substituted-tool question and
// the Dynamic Brush Properties command.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the palette and the tool question and binds the command.
void install_brush_panel_palette();
// Takes the panels' switch over from the palette once the palettes exist
// (start-up and every palette layout put in place).
void brush_panel_palette_ready();

} // namespace Zantiq::Orvella::App
