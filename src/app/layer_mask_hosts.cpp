// The program's side of layer masks: a new mask is made by the layers
// panel's create operation (so the panel hears of it), and the layer
// operations reach the masks area for making a mask, for the channel
// selection leaving a mask that goes and for the canvas's layer-mask entry.
#include "app/layer_mask_hosts.h"

#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::App {

namespace {

class PanelLayerMaskCreation : public masks::ILayerMaskCreation {
public:
    bool create(canvas* c, cruiser* layer, const Rect& a, const Rect& b, uint8_t fill) override {
        if (layer == nullptr || layer->mask != nullptr) return false;
        LayerOperations::LayerMaskOperation make(c, layer, a, b, fill, LayerOperations::MaskAction::create);
        const auto done = LayerOperations::OrvellaLayersDataSource()->PerformOperation(make);
        return done.GetResult() == DataBinding::Layers::kOperationDone && layer->mask != nullptr;
    }
};

class MasksForLayerOperations : public LayerOperations::ILayerMaskMaker {
public:
    bool create_layer_mask(cruiser* layer, const Rect& full, uint8_t fill) override {
        return masks::create_layer_mask(layer, full, fill);
    }
    // The mask leaves: it is no longer shown, and the channel selection goes
    // back to the composite when it was on the mask.
    void mask_leaving(canvas* c, cruiser* layer) override {
        if (c == nullptr || layer == nullptr || layer->mask == nullptr) return;
        layer->mask->visible = false;
        masks::set_floater_mask_visibility(layer);
        if (c->current_mask != nullptr && c->current_mask->mask == layer->mask) {
            mask_entry* composite = emptyqueue(&c->channels) ? nullptr : mask_entry::FromLink(c->channels.next);
            select_mask(c, composite, false);
        }
        masks::update_canvas_view_mask();
    }
    mask_entry* layer_mask_channel(canvas* c) override {
        if (c == nullptr) return nullptr;
        for (queue* q = c->channels.next; q != &c->channels; q = q->next)
            if (mask_entry::FromLink(q)->type == mask_layer_mask) return mask_entry::FromLink(q);
        return nullptr;
    }
};

} // namespace

void install_layer_mask_hosts() {
    static PanelLayerMaskCreation creation;
    static MasksForLayerOperations maker;
    masks::LayerMaskCreation::set(&creation);
    LayerOperations::LayerMaskMaker::set(&maker);
}

} // namespace Zantiq::Orvella::App
