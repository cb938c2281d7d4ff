// Grouping and ungrouping layers as layer operations.
#include "layerops/group_operations.h"

#include <new>

#include "layerops/attribute_operations.h"
#include "layerops/token_numbers.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/undo_layers.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/session.h"

namespace Zantiq::Orvella::LayerOps {
using DataBinding::ILayerListItem;
using DataBinding::LayerListItem;

namespace {

using namespace Codes;

// The container whose panel rows hold the item: its parent item's group, or
// the canvas.
Picture::cruiser_group* PanelContainerOf(Picture::canvas* c, Picture::cruiser* item) {
    // An item without a panel wrapper, or one whose parent is not a group item, counts as lying
    // directly on the canvas, so the answer is null only if the canvas is.
    LayerListItem* wrapped = Panel().WrapperForExistingCruiser(item);
    auto* parent = wrapped ? dynamic_cast<DataBinding::GroupItem*>(wrapped->GetParent()) : nullptr;
    return parent ? static_cast<Picture::cruiser_group*>(*parent) : c;
}

// Panel rows run from the top layer down while the list runs from the bottom up, hence the walk
// along prev. An item that is not found answers 0, the same as the top row.
int RowIndexIn(Picture::cruiser_group* container, Picture::cruiser* item) {
    IndexOfCruiser index(item);
    for (Utility::queue* link = container->children.prev; link != &container->children;
         link = link->prev)
        if (!index(Picture::cruiser::FromLink(link))) break;
    return index.index == IndexOfCruiser::NotFound ? 0 : index.index;
}

void RedrawItem(Picture::canvas* c, Picture::cruiser* item) {
    Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
}

// Dissolves one selected group during the walk of Ungroup.
struct UngroupOne {
    Picture::canvas* c;
    // Set when an undo record cannot be allocated. The call operator answers true in every case,
    // so this flag, and not the return value, keeps the rest of the walk from dissolving further
    // groups.
    bool stopped = false;
    bool operator()(Picture::cruiser* item) {
        if (stopped || item->kind != Picture::kCruiserGroup || !item->selected) return true;
        auto* group = static_cast<Picture::cruiser_group*>(item);
        // Redrawn while the group is still whole and in its list; its members are redrawn one by
        // one after they move.
        RedrawItem(c, item);
        // Taken before the undo entry is opened and before any layer moves, so that it describes
        // the selection as it was.
        Picture::undo_layer_selection chosen = layer_selection_of(c);
        if (!init_other_undo(c, Picture::undo_op::layers_ungrouped, kGroupToken, false)) return true;
        Picture::undo_stack_entry* entry = newest_undo_entry(c);
        if (entry == nullptr) return true;
        name_undo_after_item(entry, "MenuLayers|Ungroup");
        // Undo gives back the layers chosen before.
        entry->other_selection = std::move(chosen);
        // The entry holds the group itself and the link before it, which together tell where the
        // group stood. The group is only unlinked below, not disposed, because the entry still
        // points to it.
        entry->layer_ = group;
        entry->place = group->link.prev;
        if (entry->moved_layers.next == nullptr) initqueue(&entry->moved_layers);
        LayerListItem* groupItem = Panel().WrapperForExistingCruiser(group);
        Picture::cruiser_group* container = PanelContainerOf(c, group);
        // Read once, while the group is still in its list, and reported for each member. Members
        // leave from the bottom up, so every later one belongs above those already moved: with the
        // group at row 2 and members A below B, A goes in at 2, then B at 2 pushes A to 3.
        const int index = RowIndexIn(container, group);
        DataBinding::GroupItem* parentItem = container == c ? nullptr : GroupItemFor(container);
        // The anchor starts at the group and moves on to each member placed, which keeps their
        // order. A list X G Y whose group G holds A and B becomes X G A B Y, and then X A B Y once
        // G is unlinked.
        Utility::queue* anchor = &group->link;
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        while (!emptyqueue(&group->children)) {
            Picture::cruiser* member = Picture::cruiser::FromLink(group->children.next);
            // The record is allocated before the member is touched, so when memory runs out that
            // member and those after it are still properly linked in the group.
            auto* record = new (std::nothrow) Picture::undo_moved_layer;
            if (record == nullptr) {
                stop_alert(11);
                stopped = true;
                break;
            }
            record->node_layer = member;
            // The place must be read before the member is unlinked. Since the first member is
            // taken each time, this is the group's own list head in each record; the former order
            // of the members is kept by the order of the records, which are appended as the
            // members leave.
            record->node_place = member->link.prev;
            insqueue(entry->moved_layers.prev, &record->link);
            Utility::remqueue(&member->link);
            insqueue(anchor, &member->link);
            anchor = &member->link;
            // A member takes over the group's own standing: still in a group if the dissolved one
            // was nested, otherwise directly on the canvas.
            member->in_group = group->in_group;
            // The panel is told only of members it has a wrapper for, and only if the group has
            // one too. The layers themselves move either way.
            if (groupItem != nullptr)
                if (LayerListItem* memberItem = Panel().WrapperForExistingCruiser(member)) {
                    Report(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeMoved,
                                                      static_cast<ILayerListItem*>(memberItem), parentItem,
                                                      static_cast<unsigned long>(index)));
                    memberItem->SetParent(parentItem);
                }
            if (member->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(member));
            model.set_floating_picture(c, member, true, true);
            RedrawItem(c, member);
        }
        // A group that still holds members stays in the document.
        if (!emptyqueue(&group->children)) return true;
        Utility::remqueue(&group->link);
        // Null links mark the group as belonging to no list; Group tests link.next in the same way
        // before it moves a row.
        group->link.next = group->link.prev = nullptr;
        removeFromLayerView(group);
        Panel().DisposeWrapperForCruiser(group);
        Registered<Picture::IUndoServices>::get().thumbnails_dirty(c);
        c->changes = true;
        return true;
    }
};

} // namespace

// The new group is built outside the document, filled with the selected layers and then linked in
// where they were. Until it is linked, each failure after its creation disposes it. The panel is
// told last, first of the group's row and then of the members that move under it.
OperationChangeDescription Group::operator()(LayersDataSource* source) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || Layers::count_selected_floaters(c) == 0) return {};
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) return {};
    if (mName.IsEmpty()) {
        TKvoStringUTF8 base;
        GetIndexString(base, 1, 248);
        // The numbered default needs a %d for its number, so a resource text without one is
        // replaced by "Group %d".
        if (std::string(base.GetUTF8()).find("%d") == std::string::npos) base = Codes::Utf8Text("Group %d");
        Layers::set_cruiser_name_to_highest_number(c, base, group->name);
    } else {
        group->name = mName;
        Layers::note_layer_name(c, group->name);
    }
    group->is_open = false;
    group->selected = true;
    Picture::undo_layer_selection chosen = layer_selection_of(c);
    // When the caller has already opened an entry, none is opened here, and further down only the
    // group is stored in the caller's entry; its name and saved selection are left alone.
    if (!mUndoOpened && !init_other_undo(c, Picture::undo_op::layers_grouped, kGroupToken, false)) {
        dispose_cruiser(group);
        return {};
    }
    // The row is read before the layers move. It stays -1 when there is no current layer or the
    // panel has no wrapper for it, and the cast in the report then turns it into the largest
    // unsigned long.
    long insertion = -1;
    if (c->selected_cruiser && Panel().WrapperForExistingCruiser(c->selected_cruiser))
        insertion = RowIndexIn(PanelContainerOf(c, c->selected_cruiser), c->selected_cruiser);
    // The list is made before grouping because it serves twice: to redraw the layers where they
    // stand now, and later to move their rows.
    RecordSelected selected;
    Private::Utility::IterateWithPredicate(c, selected, kEnterOpen);
    for (Picture::cruiser* item : selected.layers) RedrawItem(c, item);
    Rect rect{0, 0, 0, 0};
    Utility::queue* above = Layers::group_selected_floating_pictures(group, &rect);
    if (above == nullptr) {
        dispose_cruiser(group);
        return {};
    }
    // The group goes directly below the link that grouping returned. If that link is the list
    // head, this is the end of the list, which is the top.
    insqueue(above->prev, &group->link);
    // The holder can be found only now that the group is linked. The canvas as holder means top
    // level, so in_group stays false and the parent item null.
    Picture::cruiser_group* holder = Registered<Picture::ILayersModel>::get().find_tightest_enclosing_group(c, group);
    group->in_group = holder != nullptr && holder != c;
    DataBinding::GroupItem* parentItem = holder && holder != c ? GroupItemFor(holder) : nullptr;
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) {
        entry->layer_ = group;
        // Grouping and ungrouping share their code: the entry reads as the command.
        if (!mUndoOpened) {
            name_undo_after_item(entry, "MenuLayers|Group");
            // Undo gives back the layers chosen before.
            entry->other_selection = std::move(chosen);
        }
    }
    Layers::compute_group_rect(group);
    LayerListItem* groupItem = Panel().WrapperForCruiser(group);
    groupItem->SetDataSource(source);
    groupItem->SetParent(parentItem);
    Report(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeInserted,
                                      static_cast<ILayerListItem*>(groupItem),
                                      static_cast<unsigned long>(insertion)));
    int row = 0;
    for (Picture::cruiser* item : selected.layers) {
        // Only layers whose nearest group is the new one get a row. A selected layer inside a
        // selected group came along with that group and is skipped, and row does not advance for
        // it, so the rows run 0, 1, 2 without gaps.
        if (item->link.next == nullptr ||
            Registered<Picture::ILayersModel>::get().find_tightest_enclosing_group(c, item) != group)
            continue;
        MoveCruiser(item, group, row++);
        if (LayerListItem* wrapped = Panel().WrapperForExistingCruiser(item)) wrapped->SetParent(GroupItemFor(group));
    }
    c->floating_flag1 = c->floating_flag2 = false;
    Registered<Picture::ILayersModel>::get().set_floating_picture(c, group, true, true);
    RedrawItem(c, group);
    c->changes = true;
    c->Invalidate();
    refresh_layer_panels(false);
    return {Layers::kOperationDone, Layers::kChangeAll};
}

OperationChangeDescription Ungroup::operator()(LayersDataSource*) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (mCanvas == nullptr || c == nullptr || c->selected_cruiser == nullptr) return {};
    // The former state is kept and handed back at the end, so the two calls must stay paired;
    // nothing between them returns early.
    const bool recording = temp_suspend_broadcasting();
    UngroupOne predicate{c};
    Private::Utility::IterateWithPredicate(c, predicate, kEnterAll);
    c->Invalidate();
    refresh_layer_panels(true);
    temp_resume_broadcasting(recording);
    return {};
}

bool group_items(bool undoOpened, const TKvoStringUTF8& name) {
    Group operation(Picture::canvas::GetCanvasMainBuffer(), undoOpened, name);
    // The empty results that Group returns when nothing is selected or a step fails all answer
    // false here.
    return OrvellaLayersDataSource()->PerformOperation(operation).GetResult() == Layers::kOperationDone;
}

void ungroup_items() {
    Ungroup operation(Picture::canvas::GetCanvasMainBuffer());
    OrvellaLayersDataSource()->PerformOperation(operation);
}

} // namespace Zantiq::Orvella::LayerOps
