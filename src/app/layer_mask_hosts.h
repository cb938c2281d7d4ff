// The program's side of layer masks. The Layers menu's mask commands, masks
// made and removed through the layers panel's operations, and what the layer
// operations ask of the masks area.
#pragma once

namespace Zantiq::Orvella::App {

// Registers them and attaches the menu items (called with the channel hosts).
void install_layer_mask_hosts();

} // namespace Zantiq::Orvella::App
