// The text area's place in the program: text layers read from and written to
// native documents, copied, moved, drawn on the canvas and redrawn there.
#pragma once

namespace Zantiq::Orvella::Text {

// Registers the text area's answers with the areas below it (native
// documents, layer copies and moves, the Layers menu, the display) and its
// host for redraws; the program calls it once at start-up.
void install_text_layers();

} // namespace Zantiq::Orvella::Text
