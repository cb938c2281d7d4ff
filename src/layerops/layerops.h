// Entry of the layer operations: start-up installs the panel side of the
// layer list, the layer-list script tokens and the item readers the panel's
// rows use.
#pragma once

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::LayerOps {

// Installs the default panel side (made on first use) as the layers model's
// view, the script's view of the layer tree, the readers of the panel's
// items and the token handlers; the brush merge-mode list shows and changes
// `brush`. Safe to call more than once.
void layerops_init(Brush::IChosenBrush& brush);

} // namespace Zantiq::Orvella::LayerOps
