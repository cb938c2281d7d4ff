// The layer operations' work on a layer's path selections, joined to the
// path selections at start-up.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the layer operations' path-selection host.
void install_path_selection_hosts();

} // namespace Zantiq::Orvella::App
