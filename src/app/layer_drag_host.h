// The layer adjuster's side of the layer operations: its drags pick and move
// layers on the canvas, and its indicators read the layer switches.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the program's layer handles with the adjuster tools (once).
void install_layer_drag_host();

} // namespace Zantiq::Orvella::App
