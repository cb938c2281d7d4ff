// The layers model's answers to the picture model, the current layer, group
// bounds and moves, and the selection of layers.
#include "layers/layers_model.h"
#include "layers/layer_view.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "layers/layer_convert.h"
#include "layers/layer_order.h"
#include "layers/layer_rects.h"
#include "layers/layer_tree.h"
#include "layers/undo_layers.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_entry.h"
#include "picture/undo_lattice.h"
#include "script/playback.h"
#include "picture/undo_neighbour.h"
#include "script/session.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Layers {

namespace {

// The model start-up installed; it lives until the process ends.
std::unique_ptr<LayersModel>& InstalledSlot() {
    // A function-local static is built on first use, so code that asks for the model during
    // start-up finds a valid, empty slot whatever the order in which other statics are built.
    static std::unique_ptr<LayersModel> model;
    return model;
}

} // namespace

// ---------------------------------------------------------------- the current layer

void LayersModel::set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool deselect_previous, bool finalize_wet) {
    // Every step below needs the canvas. A refusal by the tool state on the next line also ends
    // the call before anything changes, the active layer included.
    if (c == nullptr) return;
    if (!Registered<Picture::IUndoServices>::get().AcceptStateChange(842)) return;
    Picture::cruiser* old = c->selected_cruiser;
    if (item != old && finalize_wet) {
        // The running watercolour settles into its layer before another is current.
        Registered<Picture::ILatticeWatercolor>::get().Finalize(true, false);
        // Settling the watercolour may change which layer is current, so the pointer is read again
        // before it is compared or dropped.
        old = c->selected_cruiser;
    }
    // The drop alters the document, so it is held back while an undo runs or playback suspends
    // broadcasting. It also needs a real change of layer: naming the floating selection that is
    // already current leaves it floating.
    if (c->undo_in_progress == 0 && !script_playback().playback_suspend_broadcasting && old != nullptr &&
        item != old && GetCruiserType(old) == 9) {
        // A floating selection inside a layer goes down onto it first.
        if (Registered<Picture::ISelections>::get().drop_floater_on_layer(c, old, false)) {
            // The panel lets go of its row and wrapper only after a successful drop; a floating
            // selection that could not go down keeps both.
            removeFromLayerView(old);
            DisposeWrapperForCruiser(old);
        }
        // After a drop the old pointer may no longer be the current layer. Reading it again keeps
        // the deselection below from touching an item that has left the list.
        old = c->selected_cruiser;
    }
    ILayerView& view = Registered<ILayerView>::get();
    // The test uses the pointer as read after the settling and the drop. When the item is already
    // current, no flags change and no list report is sent, but the active layer and the text bar
    // are still brought up to date.
    if (item != old) {
        if (deselect_previous) {
            c->set_selected_cruiser(item);
            if (old) {
                old->selected = false;
                view.selection_changed(c, old);
            }
        } else if (old == nullptr || !old->selected) {
            // Without deselection the item joins the selection, and it becomes current only if the
            // old layer is missing or unselected. Example: with A current and selected, a call for
            // B leaves A current and both selected; had A been unselected, B would become current.
            c->set_selected_cruiser(item);
        }
        // Choosing another layer is no change of the document: closing it
        // asks nothing for that.
        if (item == nullptr) {
            // The canvas is itself an item, so it carries its own selected flag and is reported as
            // both arguments. The flag is set here and cleared in the other branch, so canvas and
            // layer hand the selection to each other.
            c->selected = true;
            view.selection_changed(c, c);
            c->floating_flag1 = c->floating_flag2 = false;
        } else {
            item->selected = true;
            view.selection_changed(c, item);
            c->selected = false;
            view.selection_changed(c, c);
        }
        // The flags must be settled by now, because this call reads the current layer again and
        // falls back to the canvas if that layer is not in the tree.
        layers_changed(c);
    }
    // The active layer follows the main canvas only; a change in another canvas leaves it alone.
    // Null stands for the canvas here.
    if (c == Picture::canvas::GetCanvasMainBuffer()) mActive = item;
    Registered<ITextBar>::get().Update();
}

void LayersModel::set_active_cruiser(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // The previous layer is kept before the setter replaces it, since the panel has to hear about
    // both the layer that was current and the one that is now.
    Picture::cruiser* before = c->selected_cruiser;
    // The canvas stores null when it is current itself, so passing the canvas or passing null has
    // the same effect on it. The selected flags of the items are not touched here, unlike in
    // set_floating_picture.
    c->set_selected_cruiser(item == c ? nullptr : item);
    mActive = item;
    ILayerView& view = Registered<ILayerView>::get();
    if (before) view.selection_changed(c, before);
    view.selection_changed(c, item ? item : c);
    // If the item given is not in the canvas's tree, this call undoes the choice: the current
    // layer and the active one both become null.
    layers_changed(c);
}

void LayersModel::reset_active_cruiser() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // With no current layer the active one becomes the canvas itself, not null as after
    // set_floating_picture, so readers of active_cruiser have to take either value as the canvas.
    mActive = c->selected_cruiser ? c->selected_cruiser : c;
}

// ---------------------------------------------------------------- groups

Picture::cruiser* LayersModel::outermost_enclosing_group(Picture::canvas* c, Picture::cruiser* item) {
    return outermost_enclosing_group_in(c, item);
}

Picture::cruiser_group* LayersModel::find_tightest_enclosing_group(Picture::cruiser_group* root, Picture::cruiser* item) {
    // The qualifier picks the free function. Without it the name would find this method again and
    // the call would never end; the same holds for compute_group_rect below.
    return Layers::find_tightest_enclosing_group(root, item);
}

void LayersModel::compute_group_rect(Picture::cruiser_group* group) { Layers::compute_group_rect(group); }

void LayersModel::add_delta_group(Picture::cruiser* item, short dh, short dv) { translate_group(item, dh, dv); }

void LayersModel::translate_floater(Picture::cruiser* item, short dh, short dv, const Rect&) {
    // The rectangle has no part in the move: the item is shifted by dh and dv exactly as
    // add_delta_group does it.
    add_delta_group(item, dh, dv);
}

void LayersModel::deselect_all_items() {
    // A missing main canvas is accepted, as the free function returns at once for null. The panel
    // is not told; deselect_floater can do that.
    deselect_all_floating_selections(Picture::canvas::GetCanvasMainBuffer());
}

// With `report`, the panel shows the layers no longer selected.
void LayersModel::deselect_floater(Picture::canvas* c, bool report) {
    deselect_all_floating_selections(c);
    if (report) layers_changed(c);
}

// ---------------------------------------------------------------- the layers panel

int LayersModel::GetCruiserType(Picture::cruiser* item) { return cruiser_panel_kind(item); }
void LayersModel::removeFromLayerView(Picture::cruiser* item) { Registered<ILayerView>::get().removeFromLayerView(item); }
void LayersModel::DisposeWrapperForCruiser(Picture::cruiser* item) {
    Registered<ILayerView>::get().DisposeWrapperForCruiser(item);
}
// Every change of a document's layer list or of a layer's attributes ends
// here: a current layer that is no longer in the document (an undone
// insertion, a redone drop) gives way to the canvas, the layers panel reads
// the list again and the whole view is recomposited.
void LayersModel::layers_changed(Picture::canvas* c) {
    // No enclosing group means that the layer is no longer reachable from the canvas. The fallback
    // is written out here instead of calling set_floating_picture, which asks the tool state for
    // leave and calls this method in turn.
    if (c != nullptr && c->selected_cruiser != nullptr &&
        find_tightest_enclosing_group(c, c->selected_cruiser) == nullptr) {
        // The flag is cleared through the canvas's pointer, so this has to come before the pointer
        // is set to null.
        c->selected_cruiser->selected = false;
        c->set_selected_cruiser(nullptr);
        c->selected = true;
        c->floating_flag1 = c->floating_flag2 = false;
        if (c == Picture::canvas::GetCanvasMainBuffer()) mActive = nullptr;
        flo_reset(true);
    }
    // The panel is told after the fallback, so it never reads a current layer that has left the
    // list. It is told for a null canvas too, which redo_flo_list can pass; only the redraw needs
    // a canvas.
    Registered<ILayerView>::get().layers_changed(c);
    if (c != nullptr) c->Invalidate();
}

void LayersModel::redo_flo_list() { layers_changed(Picture::canvas::GetCanvasMainBuffer()); }
Picture::cruiser* LayersModel::duplicate_cruiser(Picture::cruiser* item, Rect* r) { return Layers::duplicate_cruiser(nullptr, item, r); }
Picture::cruiser* LayersModel::duplicate_layer_blank(Picture::cruiser* item, Rect* r) { return Layers::duplicate_layer_blank(item, r); }
void LayersModel::flo_reset(bool rebuild) { Registered<ILayerView>::get().flo_reset(rebuild); }
void LayersModel::set_floater_opacity(int value) { Registered<ILayerView>::get().set_floater_opacity(value); }
void LayersModel::set_floater_feather(int value) { Registered<ILayerView>::get().set_floater_feather(value); }
// The base view answers 0, so callers get 0 as long as no panel supplies a feather.
int LayersModel::floater_feather() { return Registered<ILayerView>::get().floater_feather(); }
void LayersModel::new_feather_value(Picture::picture* p, int feather, bool undo) {
    Registered<ILayerView>::get().new_feather_value(p, feather, undo);
}
void LayersModel::RunClear(Picture::canvas* c) { Registered<ILayerView>::get().RunClear(c); }
void LayersModel::RunPrivateChanged(Picture::layer* l) { Registered<ILayerView>::get().RunPrivateChanged(l); }
void LayersModel::RunCreateRawLayer(Picture::canvas* c, Picture::cruiser* item) {
    Registered<ILayerView>::get().RunCreateRawLayer(c, item);
}

// ---------------------------------------------------------------- composited rows

bool LayersModel::pb_get_composited(Picture::canvas* c, int row, int column, int count, unsigned int* dst) {
    // The row methods all work through mRows, whose buffers come from its init. composite_init
    // runs that before it installs the model, so rows are to be asked of the installed model.
    return mRows.pb_get_composited(c, row, column, count, dst, false, false, false);
}

bool LayersModel::pb_get_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int row, int column,
                                                  int count, unsigned int* dst) {
    return mRows.pb_get_composited_below_floater(c, layer, row, column, count, dst);
}

bool LayersModel::pb_get_layer_rendered(Picture::canvas* c, Picture::picture* p, int row, int column, int count,
                                        unsigned int* dst) {
    return mRows.pb_get_layer_rendered(c, p, row, column, count, dst);
}

bool LayersModel::pb_get_vector_rendered(Picture::canvas* c, Picture::cruiser* item, int row, int column, int count,
                                         unsigned int* dst) {
    return mRows.pb_get_vector_rendered(c, item, row, column, count, dst);
}

void LayersModel::float_combine_setup(Picture::cruiser* item, bool keep_alpha, bool no_view_mask) {
    Layers::float_combine_setup(item, keep_alpha, no_view_mask);
}

bool composite_init() {
    std::unique_ptr<LayersModel>& slot = InstalledSlot();
    if (!slot) {
        auto made = std::make_unique<LayersModel>();
        // A model whose buffers can't be had is destroyed here and the slot stays empty, so
        // nothing is registered and a later call can try again.
        if (!made->rows().init()) return false;
        slot = std::move(made);
    }
    // The registry gets a plain pointer while the slot keeps ownership. A repeated call finds the
    // slot filled and registers the same object, so pointers taken from installed_model stay
    // valid.
    Registered<Picture::ILayersModel>::set(slot.get());
    register_layer_undo_kinds(Picture::undo_kinds(), Picture::undo_record_kinds());
    attach_layer_order_script_handlers();
    attach_layer_create_tokens();
    return true;
}

LayersModel* installed_model() { return InstalledSlot().get(); }

// ---------------------------------------------------------------- layer objects and selection

Picture::cruiser_group* make_empty_cruiser_group() {
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    windows.set_cursor(4);
    auto* group = new Picture::cruiser_group;
    // Code such as cruiser_inval_rect tells items apart by this field, not by their C++ type, so
    // it must be set before the group is used.
    group->kind = Picture::kCruiserGroup;
    windows.set_cursor(-1);
    return group;
}

void deselect_all_floating_selections(Picture::canvas* c) {
    if (c == nullptr) return;
    // Only the items' flags change. The canvas's current layer stays current, and neither the
    // panel nor the view is told, so callers that need a redraw must report it.
    for_all_floaters_including_group(c, [](Picture::cruiser* item) { item->selected = false; });
}

void select_all_floating_selections(LayersModel& model) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // The list's prev end is the top, so this makes the top-most item current, or the canvas when
    // the list is empty. It comes before the walk because it clears the old current layer's flag,
    // which would otherwise drop that layer from the finished selection.
    model.set_floating_picture(c, emptyqueue(&c->children) ? nullptr : Picture::cruiser::FromLink(c->children.prev),
                               true, true);
    ListWalk walk;
    walk.traverse(
        c,
        [](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
            item->selected = true;
            return true;
        },
        1);
    // The report made while the current layer changed came before the walk set the flags, so the
    // panel has to read the list once more.
    model.layers_changed(c);
}

Rect cruiser_inval_rect(Picture::cruiser* item) {
    if (item == nullptr) return Rect{0, 0, 0, 0};
    Rect r = item->bounds;
    // Example: a shape with top 10, left 20, bottom 30 and right 40 gives 5, 15, 35, 45; other
    // kinds give their bounds unchanged.
    if (item->kind == Picture::kCruiserShape)
        r = Rect{int16_t(r.top - 5), int16_t(r.left - 5), int16_t(r.bottom + 5), int16_t(r.right + 5)};
    return r;
}

Utility::queue* group_selected_floating_pictures(Picture::cruiser_group* group, Rect* rect) {
    // The non-throwing new returns null when memory is short, which is the failure the other
    // overload tests for before it moves anything.
    return group_selected_floating_pictures(group, rect, [] { return new (std::nothrow) Picture::undo_moved_layer; });
}

Utility::queue*
group_selected_floating_pictures(Picture::cruiser_group* group, Rect* rect,
                                 const std::function<Picture::undo_moved_layer*()>& allocate) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || group == nullptr) return nullptr;
    // Without an active undo entry the items still move, but no records are allocated or kept.
    Picture::undo_stack_entry* entry = c->get_latest_active_undo();
    // The selected items in list order (top-down), each with its undo block.
    std::vector<Picture::cruiser*> chosen;
    ListWalk walk;
    walk.traverse(
        c,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
            // The items are gathered first and moved later, because moving them during the walk
            // would change the lists being walked. The target group is left out, as it can't
            // become its own member.
            if (item->selected && item != group) chosen.push_back(item);
            return true;
        },
        1);
    if (chosen.empty()) return nullptr;
    std::vector<std::unique_ptr<Picture::undo_moved_layer>> blocks;
    if (entry != nullptr) {
        for (size_t i = 0; i < chosen.size(); ++i) {
            // Blocks are held by unique_ptr until the moves begin, so an early return frees those
            // already made.
            std::unique_ptr<Picture::undo_moved_layer> block(allocate());
            // Without every record the move could not be undone: nothing moves.
            if (!block) return nullptr;
            blocks.push_back(std::move(block));
        }
        // A null next pointer marks a queue that was never set up. One already in use is left as
        // it is, so earlier records in the same entry survive.
        if (entry->moved_layers.next == nullptr) initqueue(&entry->moved_layers);
    }
    // This is taken before the first item is unlinked, while its link still shows its old
    // neighbour. That neighbour is the item above, or the list head when the item was top-most.
    Utility::queue* above = chosen.front()->link.next;
    Rect joined{0, 0, 0, 0};
    for (size_t i = 0; i < chosen.size(); ++i) {
        Picture::cruiser* item = chosen[i];
        joined = unite_rects(joined, cruiser_inval_rect(item));
        if (entry != nullptr) {
            // From here the undo entry's queue holds the block, so the unique_ptr must let go of
            // it.
            Picture::undo_moved_layer* block = blocks[i].release();
            block->node_layer = item;
            // The place is the neighbour below at this moment. Example: from top to bottom A, B, C
            // with A and B chosen, A records B and, once A is gone, B records C; undo puts B back
            // above C, then A above B.
            block->node_place = item->link.prev;
            // Newest first: undo puts the lowest item back first, and each
            // place below is then in its list again.
            insqueue(&entry->moved_layers, &block->link);
        }
        // A link can be in one list at a time, so the item leaves its old list before it enters
        // the group.
        Utility::remqueue(&item->link);
        // Each item goes in at the bottom, under the one before it. As the items come top-down, A
        // then B ends with A above B, and members the group already had stay above both.
        insqueue(&group->children, &item->link);
        item->in_group = true;
        item->selected = false;
    }
    // The rectangle is written only when items were moved; the earlier returns leave the caller's
    // value untouched.
    if (rect) *rect = joined;
    return above;
}

} // namespace Zantiq::Orvella::Layers
