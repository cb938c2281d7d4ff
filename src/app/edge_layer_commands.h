// The edge effect layers' items in the program.
#pragma once

namespace Zantiq::Orvella::App {

// Attaches Plugins|Burn, Plugins|Tear and Plugins|Bevel_World: each makes a
// layer of its kind over the current layer.
void attach_edge_layer_commands();

} // namespace Zantiq::Orvella::App
