// Linking in, deleting and moving layers as layer operations.
#include "layerops/list_operations.h"
#include "layerops/panel_mirroring.h"

#include "layerops/attribute_operations.h"
#include "layerops/layer_tokens.h"
#include "layerops/token_numbers.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "script/session.h"

namespace Zantiq::Orvella::LayerOps {
using DataBinding::ILayerListItem;
using DataBinding::LayerListItem;

namespace {

using namespace Codes;

// Asks the model first and falls back on the layer tree's own search. The result can still be
// null, and callers treat that differently: CreateLayer takes the canvas instead, while
// find_next_floater goes on without a list head.
Picture::cruiser_group* ContainerOf(Picture::canvas* c, Picture::cruiser* item) {
    Picture::cruiser_group* container =
        Registered<Picture::ILayersModel>::get().find_tightest_enclosing_group(c, item);
    return container ? container : Layers::containing_group_of(item);
}

// Counts by walking the whole ring, private layers included, so the result can be larger than the
// script view's Count. An empty list, whose head points to itself, gives 0.
unsigned long MemberCount(Picture::cruiser_group* group) {
    unsigned long count = 0;
    for (Utility::queue* link = group->children.next; link != &group->children; link = link->next)
        ++count;
    return count;
}

// The deletion of one selected layer during the walk of DeleteLayer.
struct DeleteFloater {
    Picture::canvas* c;
    // Returns true on every path so that one layer's outcome doesn't end the walk.
    bool operator()(Picture::cruiser* item) {
        if (!item->selected) return true;
        // An open group stays even when selected, because the walk enters it and judges its
        // members one by one. A closed group falls through and is removed whole, members included.
        if (item->kind == Picture::kCruiserGroup && item->is_open) return true;
        remove_layer_into_undo(c, item);
        return true;
    }
};

} // namespace

// Everything that depends on the layer's place (the next layer, the outermost group, the
// container) is read first, because add_undo_delete unlinks it and those searches would then fail.
// A layer whose link is null is in no list and is left alone.
void remove_layer_into_undo(Picture::canvas* c, Picture::cruiser* item) {
    if (c == nullptr || item == nullptr || item->link.next == nullptr) return;
    Picture::cruiser* next = find_next_floater(c, item);
    Picture::cruiser* outer = Registered<Picture::ILayersModel>::get().outermost_enclosing_group(c, item);
    Picture::cruiser_group* container = ContainerOf(c, item);
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(container));
    // The entry's change record keeps the layer (and unlinks it).
    add_undo_delete(item, parent);
    // Current moves only if the removed layer held it. When nothing is left at the top level, the
    // canvas ends up with no current layer and never with itself as one.
    if (c->selected_cruiser == item) c->set_selected_cruiser(next == c ? nullptr : next);
    // The bounds are worked out from the outermost group, and only after the unlinking, so that
    // the removed layer no longer counts. An enclosing item of another kind is skipped.
    if (outer && outer->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
    // Told once the layer is out, so that a panel reading the list again
    // no longer finds it.
    removeFromLayerView(item);
    Panel().DisposeWrapperForCruiser(item);
}

// For a list A, B, C from the bottom, removing B or C gives the one below, and removing A gives B.
// The only member of a group gives that group; the only layer of the canvas gives null.
Picture::cruiser* find_next_floater(Picture::canvas* c, Picture::cruiser* item) {
    if (item == nullptr || item->link.next == nullptr) return nullptr;
    Picture::cruiser_group* container = ContainerOf(c, item);
    Utility::queue* head = container ? &container->children : nullptr;
    // Both neighbours are compared with the head before use, since the head is a bare link and
    // FromLink on it would yield no real layer.
    if (item->link.prev != head) return Picture::cruiser::FromLink(item->link.prev);
    if (item->link.next != head) return Picture::cruiser::FromLink(item->link.next);
    return container == c ? nullptr : container;
}

// ---------------------------------------------------------------- create

OperationChangeDescription CreateLayer::operator()(LayersDataSource* source) {
    // An empty description tells the caller that nothing was linked, so the item is still the
    // caller's to deal with.
    if (mItem == nullptr || mCanvas == nullptr) return {};
    LayerListItem* wrapped = Panel().WrapperForCruiser(mItem);
    wrapped->SetDataSource(source);
    // Rows count from the top, so 0 is right for a layer put on top of the stack.
    unsigned long index = 0;
    Picture::cruiser* current = mCanvas->selected_cruiser;
    if (!mAboveCurrent) {
        // The head's prev is the topmost layer, so linking after it puts the new one above all
        // others.
        insqueue(mCanvas->children.prev, &mItem->link);
    } else if (current == nullptr) {
        insqueue(&mCanvas->children, &mItem->link);
        // Without a current layer the new one goes in after the head, at the very bottom. The
        // count already includes it: three layers before make four now, and the last row is 3.
        index = MemberCount(mCanvas) - 1;
    } else {
        Picture::cruiser_group* container = ContainerOf(mCanvas, current);
        if (container == nullptr) container = mCanvas;
        Picture::cruiser* anchor = current;
        // When an image layer is current inside an image container, the new layer is linked above
        // that container, not among its members.
        if (container != mCanvas && container->kind == Picture::kCruiserImage && current->kind == Picture::kCruiserImage)
            anchor = container;
        Utility::insqueue(&anchor->link, &mItem->link);
        // If the anchor was raised to the container, the new layer belongs to whatever holds that
        // container. Parent and row must be taken from this list, not from the one current is in.
        Picture::cruiser_group* holder = anchor == container ? ContainerOf(mCanvas, anchor) : container;
        if (holder == nullptr) holder = mCanvas;
        if (auto* group = GroupItemFor(holder)) {
            wrapped->SetParent(group);
            index = IndexOfQueueItem(&holder->children, mItem);
        } else {
            index = IndexOfQueueItem(&mCanvas->children, mItem);
        }
        Registered<Picture::ILayersModel>::get().deselect_floater(mCanvas, false);
    }
    return {Layers::kOperationDone, Layers::kChangeInserted, static_cast<ILayerListItem*>(wrapped), index};
}

// ---------------------------------------------------------------- delete

OperationChangeDescription DeleteLayer::operator()(LayersDataSource* source) {
    if (mCanvas == nullptr || mCanvas->selected_cruiser == nullptr) return {};
    // The user is working on the layer's mask: that is what goes, the layer
    // stays (and its deletion is reported as not done).
    if (LayerMaskMaker::get().delete_current_layer_mask(mCanvas)) return {};
    // From here on each way out has to hand this value back to temp_resume_broadcasting, as the
    // early return below does.
    const bool recording = temp_suspend_broadcasting();
    // Done while the selected layers are still in the list; after the walk they could no longer be
    // found.
    redraw_selected_layers(mCanvas);
    // Without the undo entry nothing is deleted: the layers would be lost.
    if (!init_operations_undo(kDeleteToken, mCanvas) || newest_undo_entry(mCanvas) == nullptr) {
        temp_resume_broadcasting(recording);
        return {};
    }
    // Its code is the edit menu's Delete too: the entry reads as the command.
    name_undo_after_item(newest_undo_entry(mCanvas), "MenuLayers|Delete_Layer");
    DeleteFloater predicate{mCanvas};
    Private::Utility::IterateWithPredicate(mCanvas, predicate, kEnterOpen);
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main) {
        Picture::cruiser* current = main->selected_cruiser;
        // With no layer left as current, the canvas itself is marked selected and reported, so the
        // notification carries an item either way.
        Picture::cruiser* selected = current ? current : main;
        selected->selected = true;
        NotifySelectionChanged notify(main, selected, false);
        source->PerformOperation(notify);
    }
    Registered<Picture::IUndoServices>::get().thumbnails_dirty(mCanvas);
    mCanvas->changes = true;
    refresh_layer_panels(true);
    temp_resume_broadcasting(recording);
    Registered<Picture::IUndoServices>::get().invalidate_navigator();
    // Reached only when layers were deleted; the early returns above leave no token.
    rec_token_and_flags(kDeleteToken, 1);
    return {Layers::kOperationDone, Layers::kChangeAll};
}

// ---------------------------------------------------------------- move

OperationChangeDescription MoveLayers::operator()(LayersDataSource* source) {
    if (mCanvas == nullptr || mRequest == nullptr || mRequest->SourceItems() == nullptr ||
        mRequest->SourceItemsCount() != 1)
        return {};
    LayerListItem* moved = mRequest->SourceItems()[0];
    Picture::cruiser* item = moved ? static_cast<Picture::cruiser*>(*moved) : nullptr;
    if (item == nullptr || item->link.next == nullptr) return {};
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Noted before the move, because afterwards the search would find the new group and the old
    // one's bounds would stay stale.
    Picture::cruiser* outerBefore = model.outermost_enclosing_group(mCanvas, item);
    DataBinding::GroupItem* destinationItem = mRequest->Destination();
    Picture::cruiser_group* destination = destinationItem ? static_cast<Picture::cruiser_group*>(*destinationItem) : nullptr;
    // No destination means the top level. The pointer stays null for the later steps, which tell a
    // group from the top level by it.
    Picture::cruiser_group* container = destination ? destination : Picture::canvas::GetCanvasMainBuffer();
    if (container == nullptr) return {};
    // A layer cannot go inside itself or one of its own members.
    for (Picture::cruiser* up = container; up != nullptr; up = ContainerOf(mCanvas, up))
        if (up == item) return {};
        else if (up == mCanvas) break;
    if (GetCruiserType(mCanvas->selected_cruiser) == 9) {
        // A floating selection becomes an ordinary named layer before it moves.
        if (init_other_undo(mCanvas, Picture::undo_op::layer_options, kNameToken, false))
            if (Picture::undo_stack_entry* entry = newest_undo_entry(mCanvas)) {
                // The entry takes the layer with its former name and mask settings, and must do so
                // before name_this_layer changes them.
                entry->predecessor = item;
                if (auto* l = dynamic_cast<Picture::layer*>(item)) {
                    entry->saved_protect = l->mask_protect;
                    entry->saved_inverted = l->mask_inverted;
                }
                entry->saved_name = item->name;
                entry->saved_height = entry->saved_width = 0;
            }
        Layers::name_this_layer(item, mCanvas);
        rec_float_name(item, 0, 0);
    }
    // Refusing here leaves the list untouched, since the layer is unlinked only further down.
    if (!init_other_undo(mCanvas, Picture::undo_op::layer_order, kMoveToken, false)) return {};
    if (Picture::undo_stack_entry* entry = newest_undo_entry(mCanvas)) {
        entry->layer_ = item;
        // The link below the layer, or the list head if it was at the bottom; read before
        // remqueue, after which its old place is lost.
        entry->place = item->link.prev;
    }
    // Unlinked before counting, so a move within one container counts only the other layers.
    Utility::remqueue(&item->link);
    const long count = long(MemberCount(container));
    // Turns a row counted from the top into the number of layers that stay below. With four
    // others, row 0 gives 4 (top), row 1 gives 3 and row 4 gives 0 (bottom). Row 6 gives -2, which
    // is raised to 0, so the walk below never runs past the head.
    long k = count - long(mRequest->InsertionIndex());
    if (k < 0) k = 0;
    if (k > count) k = count;
    Utility::queue* after = &container->children;
    for (long i = 0; i < k; ++i) after = after->next;
    insqueue(after, &item->link);
    item->in_group = destination != nullptr;
    MoveCruiser(item, destination, int(mRequest->InsertionIndex()));
    // Only a wrapper that already exists gets its new parent; a layer without one is passed over.
    if (LayerListItem* wrapped = Panel().WrapperForExistingCruiser(item)) wrapped->SetParent(GroupItemFor(destination));
    SetSelection select(mCanvas, item, true, false);
    source->PerformOperation(select);
    NotifySelectionChanged notify(mCanvas, item, false);
    source->PerformOperation(notify);
    // Both ends of the move are measured again: the group that lost the layer here, and the group
    // that gained it next.
    if (outerBefore && outerBefore->kind == Picture::kCruiserGroup)
        Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(outerBefore));
    if (destination) Layers::compute_group_rect(destination);
    mCanvas->changes = true;
    mCanvas->Invalidate();
    return {Layers::kOperationDone, Layers::kChangeAll};
}

} // namespace Zantiq::Orvella::LayerOps
