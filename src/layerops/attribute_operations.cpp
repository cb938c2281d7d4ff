// Showing, hiding, locking, opening and selecting layers from the panel.
#include "layerops/attribute_operations.h"

#include "layerops/layer_tokens.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"

namespace Zantiq::Orvella::LayerOps {
using DataBinding::ILayerListItem;

namespace {

// Carries out the layer panel's commands on the picture: showing, hiding, locking, opening and
// selecting layers. Visibility and lock change a flag bit on the layer and its members through
// SetFlagAndReport, which also tells the matching panel rows. Opening and selecting change the
// selected flags, then ask first_selected_layer which layer should become the floating picture.
// The commands that alter the picture finish by refreshing the panels, and each returns a
// description of what changed, empty when it had nothing to work on.
ILayerListItem* ItemOf(Picture::cruiser* item) { return Panel().WrapperForExistingCruiser(item); }

// Sets or clears one flag bit on a layer and tells its row.
void SetFlagAndReport(Picture::cruiser* item, uint32_t bit, bool set, Layers::ChangeDescription change, bool report) {
    if (item == nullptr) return;
    if (set)
        item->flags |= bit;
    else
        item->flags &= ~bit;
    // A layer without a row in the panel still gets its flag changed; only the report is left out.
    if (ILayerListItem* wrapped = ItemOf(item))
        Report(OperationChangeDescription(Layers::kOperationDone, change, wrapped, report));
}

// The layer and, for a container, every member at any depth.
template <class F>
void ForItemAndMembers(Picture::cruiser* item, F&& apply) {
    // Members are handled before the container's own call below; a layer that is no container gets
    // that call alone.
    if (Layers::is_container(item)) Layers::for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(item), apply);
    apply(item);
}

// Works on the main canvas. A group has no area invalidated of its own here, only the canvas as a
// whole.
void RedrawLayer(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr) return;
    if (item->kind != Picture::kCruiserGroup)
        Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
    c->Invalidate();
}

bool IsPixelLayer(const Picture::cruiser* item) {
    return item && (item->kind == Picture::kCruiserImage || item->kind == Picture::kCruiserWaterColor || item->kind == Picture::kCruiserLiquidInk);
}

} // namespace

// The first selected entry in the walk's order, or null when there is none. SetSelection can mark
// the canvas itself as selected, so callers compare the result with the canvas before treating it
// as a layer.
Picture::cruiser* first_selected_layer(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    Picture::cruiser* first = nullptr;
    Layers::ListWalk walk;
    // Returning false ends the walk at the first match, so that a later selected layer cannot
    // replace it.
    walk.traverse(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
        if (!item->selected) return true;
        first = item;
        return false;
    }, 1);
    return first;
}

void redraw_selected_layers(Picture::canvas* c) {
    if (c == nullptr) return;
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { selections.inval_floating_selection(c, item, nullptr); });
    c->Invalidate();
}

// `full` matters to the layer list alone; the mask list and the menus are refreshed the same way
// in either case.
void refresh_layer_panels(bool full) {
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(full);
    Registered<Picture::IUndoServices>::get().menu_update();
}

// ---------------------------------------------------------------- visibility

void SetVisibility::setVisible(Picture::cruiser* item) {
    // The bit means hidden, so showing clears it. The redraw follows the change of the bit, and
    // groups are passed over because their members come through here one by one.
    SetFlagAndReport(item, Picture::kCruiserHidden, false, Layers::kChangeVisibility, true);
    if (item && item->kind != Picture::kCruiserGroup) RedrawLayer(item);
}

void SetVisibility::setInvisible(Picture::cruiser* item) {
    SetFlagAndReport(item, Picture::kCruiserHidden, true, Layers::kChangeVisibility, false);
    if (item && item->kind != Picture::kCruiserGroup) RedrawLayer(item);
}

OperationChangeDescription SetVisibility::operator()(LayersDataSource*) {
    if (mItem == nullptr) return {};
    const bool visible = (mItem->flags & Picture::kCruiserHidden) == 0;
    // A layer already in the wanted state is neither reported row by row nor recorded.
    if (visible == mVisible || mCanvas == nullptr) return {Layers::kOperationDone, Layers::kChangeAll};
    ILayerListItem* wrapped = ItemOf(mItem);
    if (mItem == mCanvas) {
        // The canvas itself: only its own bit; the whole picture is redrawn.
        if (mVisible)
            mItem->flags &= ~Picture::kCruiserHidden;
        else
            mItem->flags |= Picture::kCruiserHidden;
        mCanvas->Invalidate();
    } else {
        // Every member gets the bit itself, and its earlier state is not kept: hiding a group and
        // showing it again also shows a member that had been hidden on its own.
        ForItemAndMembers(mItem, mVisible ? setVisible : setInvisible);
    }
    Registered<Picture::IUndoServices>::get().thumbnails_dirty(mCanvas);
    mCanvas->changes = true;
    rec_floater_list_attributes(mCanvas, mItem);
    // The canvas was invalidated above. For a group this call supplies the canvas redraw that the
    // two setters leave out.
    if (mItem != mCanvas) RedrawLayer(mItem);
    refresh_layer_panels(false);
    Registered<Picture::IUndoServices>::get().invalidate_navigator();
    return {Layers::kOperationDone, Layers::kChangeVisibility, wrapped, mVisible};
}

// ---------------------------------------------------------------- lock

void SetLocked::setLocked(Picture::cruiser* item) { SetFlagAndReport(item, Picture::kCruiserLocked, true, Layers::kChangeLocked, true); }

void SetLocked::setUnlocked(Picture::cruiser* item) {
    SetFlagAndReport(item, Picture::kCruiserLocked, false, Layers::kChangeLocked, false);
}

OperationChangeDescription SetLocked::operator()(LayersDataSource*) {
    OperationChangeDescription result;
    const bool locked = mItem && (mItem->flags & Picture::kCruiserLocked) != 0;
    // The main canvas and any item marked document_canvas cannot be locked or unlocked here. For
    // them, and for a layer already in the wanted state, the result stays empty.
    if (mItem != nullptr && mItem != Picture::canvas::GetCanvasMainBuffer() && !mItem->document_canvas && locked != mLocked) {
        result = {Layers::kOperationDone, Layers::kChangeLocked, ItemOf(mItem), mLocked};
        ForItemAndMembers(mItem, mLocked ? setLocked : setUnlocked);
        rec_floater_list_lock(mCanvas, mItem);
    }
    // Runs even when nothing changed, unlike in SetVisibility, which returns early.
    refresh_layer_panels(false);
    return result;
}

// ---------------------------------------------------------------- open and close

OperationChangeDescription SetExpanded::operator()(LayersDataSource*) {
    if (mItem == nullptr || !Layers::is_container(mItem)) return {};
    if (mItem->is_open == mOpen) return {Layers::kOperationDone, Layers::kChangeAll};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    auto* group = static_cast<Picture::cruiser_group*>(mItem);
    // Read before the selection is touched, since the tests below need to know what was selected
    // when the command began.
    Picture::cruiser* firstBefore = first_selected_layer(c);
    mItem->is_open = mOpen;
    // Only closing computes the rectangle again.
    if (!mOpen) Layers::compute_group_rect(group);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Opening or closing a group also selects it, unless it was the first selected layer already.
    // If the state change is not accepted, the group still opens or closes but the selection stays
    // as it was.
    if (c && firstBefore != mItem && Registered<Picture::IUndoServices>::get().AcceptStateChange(842)) {
        model.deselect_floater(c, false);
        mItem->selected = true;
        if (firstBefore) c->selected = false;
    }
    // Looked up again because the group may just have become the selected layer; a null canvas
    // gives null and skips the rest.
    Picture::cruiser* first = first_selected_layer(c);
    if (c && first) {
        if (first != c && Registered<Picture::IUndoServices>::get().AcceptStateChange(842)) {
            model.set_floating_picture(c, first, true, true);
            LayerSelectionRecorder::get().record_layer_selection(c, true);
        }
        c->Invalidate();
        rec_floater_list_attributes(c, mItem);
        refresh_layer_panels(false);
    }
    return {Layers::kOperationDone, Layers::kChangeExpanded, ItemOf(mItem), mOpen};
}

// ---------------------------------------------------------------- selection

OperationChangeDescription SetSelection::operator()(LayersDataSource* source) {
    if (mItem == nullptr) return {};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return {};
    // The model's own selection reports are held back while the operation
    // runs; the final general change makes the panel read the selection.
    source->PushFilter();
    source->Filter().AllowAll();
    source->Filter().Disallow(Layers::kChangeSelected);
    source->Filter().Disallow(Layers::kChangeSelectionExtended);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    // Extending changes this one layer and leaves the others selected. The canvas cannot join an
    // extended selection: choosing it takes the branch below, which first deselects everything
    // else.
    if (mExtend && mItem != c) {
        mItem->selected = mSelect;
        RedrawLayer(mItem);
    } else if (services.AcceptStateChange(842)) {
        model.deselect_floater(c, false);
        // With mSelect false nothing is set again after the deselection, which leads to the branch
        // for an empty selection further down.
        mItem->selected = mSelect;
    } else {
        // The picture keeps its old selection, so the panel is told that the one it shows no
        // longer holds.
        source->InvalidateSelection();
    }
    Picture::cruiser* first = first_selected_layer(c);
    if (first != nullptr) {
        if (IsPixelLayer(first))
            if (auto* l = dynamic_cast<Picture::layer*>(first)) {
                // The canvas carries the mask settings of the first selected layer. When that
                // layer is not a pixel layer, both flags keep their previous values.
                c->floating_flag2 = l->mask_protect;
                c->floating_flag1 = l->mask_inverted;
            }
        if (first != c) {
            if (services.AcceptStateChange(842)) {
                // However many layers are selected, only the first becomes the floating picture.
                model.set_floating_picture(c, first, !mExtend, true);
                LayerSelectionRecorder::get().record_layer_selection(c, true);
            }
            c->Invalidate();
        }
    } else {
        // No layer is selected: the canvas is current, so that what is
        // painted next goes where the panel shows the selection.
        if (c->selected_cruiser != nullptr && services.AcceptStateChange(842))
            model.set_floating_picture(c, nullptr, true, true);
        // Recorded even if no floating picture had to be dropped, so that an emptied selection is
        // noted too.
        LayerSelectionRecorder::get().record_layer_selection(c, true);
    }
    refresh_layer_panels(false);
    // Pairs with PushFilter. The early returns all come before the push, so a return added in
    // between must pop the filter first, or selection reports would stay held back.
    source->PopFilter();
    return {Layers::kOperationDone, Layers::kChangeAll};
}

// Changes no selection itself: it wraps a ready-made description in a ShellOperation and runs that
// through the data source. An item without a panel row sends nothing, yet the answer is the same
// general change.
OperationChangeDescription NotifySelectionChanged::operator()(LayersDataSource* source) {
    if (ILayerListItem* wrapped = ItemOf(mItem)) {
        Private::ShellOperation shell(OperationChangeDescription(
            Layers::kOperationDone, mExtend ? Layers::kChangeSelectionExtended : Layers::kChangeSelected, wrapped));
        source->PerformOperation(shell);
    }
    return {Layers::kOperationDone, Layers::kChangeAll};
}

} // namespace Zantiq::Orvella::LayerOps
