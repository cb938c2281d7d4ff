// The program's side of layer masks: masks made through the layers panel's
// operation, and what the layer operations ask of the masks area.
#pragma once

namespace Zantiq::Orvella::App {

// Registers both (called with the channel hosts).
void install_layer_mask_hosts();

} // namespace Zantiq::Orvella::App
