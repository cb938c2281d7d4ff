// The layer command switches, recomputed after every layer notification.
#include "layerops/layer_enablers.h"

#include "layerops/layer_operation.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::LayerOps {

// Recomputes two on/off values that say which layer commands are available, from the active canvas
// and its current layer, each time the layers data source notifies it.
LayerEnablers::LayerEnablers()
    : mLayersUI("enable-layers-UI", false, false), mDeleteLayer("enable-delete-layer", false, false) {
    OrvellaLayersDataSource()->registerForChangeNotifications(this, true);
}

// The listener leaves the layers data source as it goes.
LayerEnablers::~LayerEnablers() = default;

void LayerEnablers::onSourceChanged(const DataBinding::IDataSource*) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        mLayersUI.setValue(false, nullptr);
        mDeleteLayer.setValue(false, nullptr);
        return;
    }
    // A kind outside 0 to 9 matches neither branch, so the switch keeps the value it had.
    const int kind = GetCruiserType(c->selected_cruiser);
    if (kind >= 0 && kind <= 8)
        mLayersUI.setValue(true, nullptr);
    else if (kind == 9)
        mLayersUI.setValue(false, nullptr);
    const Picture::cruiser* current = c->selected_cruiser;
    // Without a current layer its flags are not read; a locked one also turns deletion off.
    mDeleteLayer.setValue(current != nullptr && (current->flags & Picture::kCruiserLocked) == 0, nullptr);
}

} // namespace Zantiq::Orvella::LayerOps
