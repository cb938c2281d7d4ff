// The Layers menu's commands that the layer operations carry out: New Layer,
// Delete Layer, Group, Ungroup and the four thumbnail sizes of the layers
// panel (the size in use is marked).
#pragma once

namespace Zantiq::Orvella::App {

void attach_layer_commands();

} // namespace Zantiq::Orvella::App
