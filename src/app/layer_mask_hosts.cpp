// The program's side of layer masks: a new mask is made by the layers
// panel's create operation (so the panel hears of it), and the layer
// operations reach the masks area for making a mask, for the channel
// selection leaving a mask that goes and for the canvas's layer-mask entry.
#include "app/layer_mask_hosts.h"
#include "app/shell_parts.h"

#include "commands/command_table.h"
#include "commands/menu_commands.h"
#include "document/edit_area.h"
#include "platform/binding/data_binding_events.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "masks/layer_mask_commands.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"

namespace Zantiq::Orvella::App {

namespace {

class PanelLayerMaskCreation : public Masks::ILayerMaskCreation {
public:
    bool create(Picture::canvas* c, Picture::cruiser* layer, const Rect& a, const Rect& b, uint8_t fill) override {
        if (layer == nullptr || layer->mask != nullptr) return false;
        LayerOps::LayerMaskOperation make(c, layer, a, b, fill, LayerOps::MaskAction::create);
        const auto done = LayerOps::OrvellaLayersDataSource()->PerformOperation(make);
        return done.GetResult() == Layers::kOperationDone && layer->mask != nullptr;
    }
};

class MasksForLayerOperations : public LayerOps::ILayerMaskMaker {
public:
    bool create_layer_mask(Picture::cruiser* layer, const Rect& full, uint8_t fill) override {
        return Masks::create_layer_mask(layer, full, fill);
    }
    // The mask leaves: it is no longer shown, and the channel selection goes
    // back to the composite when it was on the mask.
    void mask_leaving(Picture::canvas* c, Picture::cruiser* layer) override {
        if (c == nullptr || layer == nullptr || layer->mask == nullptr) return;
        layer->mask->visible = false;
        Masks::set_floater_mask_visibility(layer);
        if (c->current_mask != nullptr && c->current_mask->mask == layer->mask) {
            mask_entry* composite = emptyqueue(&c->channels) ? nullptr : mask_entry::FromLink(c->channels.next);
            select_mask(c, composite, false);
        }
        Masks::update_canvas_view_mask();
    }
    bool delete_current_layer_mask(Picture::canvas* c) override {
        Picture::cruiser* l = c != nullptr ? c->selected_cruiser : nullptr;
        if (l == nullptr || l->mask == nullptr || c != Picture::canvas::GetCanvasMainBuffer() ||
            !layer_mask::IsLayerMaskSelected(l, c))
            return false;
        layer_mask_delete();
        return true;
    }
    mask_entry* layer_mask_channel(Picture::canvas* c) override {
        if (c == nullptr) return nullptr;
        for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
            if (mask_entry::FromLink(q)->type == mask_layer_mask) return mask_entry::FromLink(q);
        return nullptr;
    }
};

// A mask taken off through the layers panel's remove operation, so that the
// panel drops the layer's mask thumbnail.
class PanelLayerMaskRemoval : public Masks::ILayerMaskRemoval {
public:
    layer_mask* remove(Picture::canvas* c, Picture::cruiser* layer) override {
        if (c == nullptr || layer == nullptr || layer->mask == nullptr) return nullptr;
        LayerOps::LayerMaskOperation take(c, layer, Rect{0, 0, 0, 0}, Rect{0, 0, 0, 0}, 0,
                                                 LayerOps::MaskAction::remove);
        (void)LayerOps::OrvellaLayersDataSource()->PerformOperation(take);
        return take.detached();
    }
};

template <void (*Command)()> void RunOnDocument(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    Command();
    // The layer shows through its mask (or without it) at once.
    if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().invalidate(area);
}

void NewFromTransparency() { new_layer_mask_from_trans(nullptr); }

Picture::cruiser* CurrentLayer() {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return document != nullptr ? document->selected_cruiser : nullptr;
}

// Add is offered for a layer without a mask, from transparency for an image
// layer (whose mask, if any, is made again), the others for a layer with one.
bool WithoutMask(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    const Picture::cruiser* l = CurrentLayer();
    return l != nullptr && l->mask == nullptr;
}
bool ImageLayer(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    const Picture::cruiser* l = CurrentLayer();
    return l != nullptr && l->kind == Picture::kCruiserImage;
}
bool WithMask(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    const Picture::cruiser* l = CurrentLayer();
    return l != nullptr && l->mask != nullptr;
}
bool EnableUpdate(CMDUpdateParams& params) {
    if (!WithMask(params)) return false;
    params.checkState = CurrentLayer()->mask->enabled ? 1 : 2;
    return true;
}

// A mask button below the layers panel's list runs its menu command.
class MaskButton : public DataBinding::EventResponder {
public:
    MaskButton(const std::string& name, void (*run)(const CMDParams&)) : EventResponder(name), mRun(run) {}
    ~MaskButton() override { clear(); }
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) override {
        mRun(CMDParams(0, 0, "", "", ""));
    }

private:
    void (*mRun)(const CMDParams&);
};

} // namespace

void install_layer_mask_hosts() {
    PanelLayerMaskCreation& creation = TheShellParts().held<PanelLayerMaskCreation>();
    MasksForLayerOperations& maker = TheShellParts().held<MasksForLayerOperations>();
    PanelLayerMaskRemoval& removal = TheShellParts().held<PanelLayerMaskRemoval>();
    Masks::LayerMaskCreation::set(&creation);
    Masks::LayerMaskRemoval::set(&removal);
    LayerOps::LayerMaskMaker::set(&maker);
    Masks::attach_layer_mask_commands(true);
    attach_command("MenuLayers|Create_Layer_Mask", &RunOnDocument<&new_layer_mask>, &WithoutMask);
    attach_command("MenuLayers|Create_LM_From_Transp", &RunOnDocument<&NewFromTransparency>, &ImageLayer);
    attach_command("MenuLayers|Enable_Layer_Mask", &RunOnDocument<&layer_mask_enable>, &EnableUpdate);
    attach_command("MenuLayers|Apply_Layer_Mask", &RunOnDocument<&layer_mask_apply>, &WithMask);
    attach_command("MenuLayers|Delete_Layer_Mask", &RunOnDocument<&layer_mask_delete>, &WithMask);
    // The layers panel's mask buttons (its layout names their events).
    static MaskButton add("layers-mask-new", &RunOnDocument<&new_layer_mask>);
    static MaskButton enable("layers-mask-enable", &RunOnDocument<&layer_mask_enable>);
    static MaskButton apply("layers-mask-apply", &RunOnDocument<&layer_mask_apply>);
    static MaskButton remove("layers-mask-delete", &RunOnDocument<&layer_mask_delete>);
}

} // namespace Zantiq::Orvella::App
