// The edit commands reach the program through this host: the canvas's
// selection, the selected layers (taken out with their undo), the channel or
// layer mask being edited, the running watercolour and the layers panel.
#include "app/edit_command_host.h"
#include "app/shell_parts.h"

#include <vector>

#include "canvasedit/channel_edits.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "document/edit_commands.h"
#include "layerops/attribute_operations.h"
#include "layerops/layer_picking.h"
#include "layerops/list_operations.h"
#include "layers/layer_tree.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_lattice.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "selection/selection_fill.h"
#include "selection/selection_state.h"
#include "selection/whole_selection.h"

namespace Zantiq::Orvella::App {

namespace {

// The selected layers that go whole: open groups are walked through, a
// selected layer goes with whatever it holds.
void CollectSelectedLayers(Picture::cruiser_group* group, std::vector<Picture::cruiser*>& out) {
    Utility::queue* head = &group->children;
    for (Utility::queue* link = head->next; link != head; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (item->kind == Picture::kCruiserGroup && item->is_open)
            CollectSelectedLayers(static_cast<Picture::cruiser_group*>(item), out);
        else if (item->selected)
            out.push_back(item);
        else if (Layers::is_container(item))
            CollectSelectedLayers(static_cast<Picture::cruiser_group*>(item), out);
    }
}

// The channel list's kinds as the edit commands number them: 1 the current
// layer's mask, 2 and 3 a channel of the canvas or of the layer.
int EditKindOf(const mask_entry* entry) {
    if (entry == nullptr) return 0;
    switch (entry->type) {
    case mask_layer_mask: return 1;
    case mask_channel: return 2;
    case mask_layer_channel: return 3;
    default: return 0;
    }
}

class ProgramEditCommandHost : public Document::IEditCommandHost {
public:
    bool selection(Picture::canvas* c, Rect* bounds, bool* rectangle) override {
        bool plain = false;
        if (!Selection::is_selection(c, &plain)) return false;
        if (bounds) *bounds = plain ? c->selection_rect : c->selection_bounds;
        if (rectangle) *rectangle = plain;
        return true;
    }
    // The clear that asks fills the whole picture and drops the selection
    // whether or not the selection of all could be made.
    void selectAll(Picture::canvas* c) override { (void)Selection::do_selection_all(c); }
    void dropSelection(Picture::canvas* c) override { Registered<Picture::ISelections>::get().do_selection_none(c); }
    bool anythingSelected(Picture::canvas* c) override {
        if (c == nullptr) return false;
        if (Selection::is_selection(c)) return true;
        std::vector<Picture::cruiser*> selected;
        CollectSelectedLayers(c, selected);
        return !selected.empty();
    }
    void finishWatercolor() override {
        Registered<Picture::ILatticeWatercolor>::get().Finalize(true, false);
    }
    bool preserveTransparency() override { return LayerOps::Picking().preserve_transparency(); }
    int editedMaskKind(Picture::canvas* c) override { return c != nullptr ? EditKindOf(c->current_mask) : 0; }
    // The edited channel's rectangle is cleared in one undo step of its own.
    bool clearSelectedMask(Picture::canvas* c, int kind, const Rect& bounds, short code) override {
        mask_entry* entry = c != nullptr ? c->current_mask : nullptr;
        if (entry == nullptr || EditKindOf(entry) != kind) return false;
        const bool opened = !c->undo_suspended && CanvasEdit::open_channel_undo(c, entry, code);
        if (!opened && !c->undo_suspended) return false;
        Rect r = bounds;
        const bool ok = clear_mask_rect(entry, &r);
        if (!CanvasEdit::close_edit_step(opened, ok, !ok)) return false;
        c->changes = true;
        c->Invalidate();
        return true;
    }
    bool fillThroughSelection(Picture::canvas* c, Picture::picture* target, const Rect& bounds, uint32_t colour,
                              bool wholePixels) override {
        return Selection::fill_picture_rect_mask(c, target, bounds, colour, wholePixels);
    }
    void recomputeMaskBounds(Picture::cruiser* item) override {
        if (auto* l = dynamic_cast<Picture::layer*>(item)) recompute_mask_bounds(l, false);
    }
    bool hasFloatingLayers(Picture::canvas* c) override { return c != nullptr && !emptyqueue(&c->children); }
    std::vector<Picture::cruiser*> selectedFloatingLayers(Picture::canvas* c) override {
        std::vector<Picture::cruiser*> out;
        if (c != nullptr) CollectSelectedLayers(c, out);
        return out;
    }
    void killFloater(Picture::canvas* c, Picture::cruiser* item) override { LayerOps::remove_layer_into_undo(c, item); }
    void resetFloatingPicture(Picture::canvas*) override { Registered<Picture::ILayersModel>::get().redo_flo_list(); }
    void layersChanged(Picture::canvas* c) override {
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::IUndoServices>::get().thumbnails_dirty(c);
        LayerOps::refresh_layer_panels(true);
    }
    void menuUpdate() override { menu_update(); }
    void updateMenuCategory(int category) override { update_menu_category(short(category), 1); }
    void boolDispatcher(int item, bool value) override { update_bool_dispatcher(short(item), value, true); }
};

} // namespace

void install_edit_command_host() {
    Document::EditCommandHost::set(&TheShellParts().held<ProgramEditCommandHost>());
}

} // namespace Zantiq::Orvella::App
