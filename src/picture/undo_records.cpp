// Change records of an entry: appending them, freeing them and ending their
// aliasing through the handler of each record's type, the replay of an
// entry's change records in either direction with what follows it, and the
// enclosing-group searches that undo uses.
#include "picture/undo_records.h"

#include <utility>
#include <vector>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

bool HoldsAtDepth(cruiser* element, cruiser* object);

// Whether an element's own list holds `object` at any depth. Groups and
// image layers with members are searched into.
bool ListHoldsAtDepth(Utility::queue* list, cruiser* object) {
    for (Utility::queue* q = list->prev; q != list; q = q->prev) {
        cruiser* item = cruiser::FromLink(q);
        if (item == object || HoldsAtDepth(item, object)) return true;
    }
    return false;
}

bool HoldsAtDepth(cruiser* element, cruiser* object) {
    if (element->kind != kCruiserGroup && element->kind != kCruiserImage) return false;
    auto* group = dynamic_cast<cruiser_group*>(element);
    if (group == nullptr || group->children.next == nullptr || emptyqueue(&group->children))
        return false;
    return ListHoldsAtDepth(&group->children, object);
}

void ReplayRecord(undo_change* record, undo_replay& replay) {
    if (const undo_record_handler* h = undo_record_kinds().find(record->type); h && h->replay)
        h->replay(*record, replay);
}

} // namespace

undo_stack_entry* undo_records_entry(canvas* c) {
    return newest_undo_entry(c ? c : canvas::GetCanvasMainBuffer());
}

void append_undo_change(undo_stack_entry* entry, undo_change* record, undo_change_type type,
                        cruiser* object) {
    record->type = type;
    record->object = object;
    if (!undo_list_ready(entry->changes)) initqueue(&entry->changes);
    insqueue(entry->changes.prev, &record->link);
}

void free_undo_change(undo_change* record) {
    if (const undo_record_handler* h = undo_record_kinds().find(record->type); h && h->free)
        h->free(record);
    else
        delete record;
}

void undo_stack_entry::EndRecordAliasing() {
    if (!undo_list_ready(changes)) return;
    const undo_record_table& records = undo_record_kinds();
    for (Utility::queue* q = changes.next; q != &changes; q = q->next) {
        auto* record = reinterpret_cast<undo_change*>(q);
        if (const undo_record_handler* h = records.find(record->type); h && h->close) h->close(*record);
    }
}

// ---------------------------------------------------------------- enclosing groups

cruiser* undo_outermost_enclosing_group(cruiser_group* root, cruiser* object) {
    if (root == nullptr || object == nullptr || root->children.next == nullptr) return nullptr;
    Utility::queue* list = &root->children;
    for (Utility::queue* q = list->prev; q != list; q = q->prev)
        if (cruiser::FromLink(q) == object) return nullptr;
    for (Utility::queue* q = list->prev; q != list; q = q->prev) {
        cruiser* element = cruiser::FromLink(q);
        if (HoldsAtDepth(element, object)) return element;
    }
    return nullptr;
}

cruiser* undo_stack_entry::get_outmost_closed_enclosing_group(cruiser* item) {
    if (item == nullptr || canvas_ == nullptr) return item;
    ILayersModel& layers = Registered<ILayersModel>::get();
    cruiser* outermost = item;
    cruiser* at = item;
    for (;;) {
        cruiser_group* up = layers.find_tightest_enclosing_group(canvas_, at);
        if (up == nullptr || up == canvas_ || up == at) break;
        if (!up->is_open) outermost = up;
        at = up;
    }
    return outermost;
}

// ---------------------------------------------------------------- replay

void undo_stack_entry::ReplayChanges(bool backwards, bool refusable) {
    ILayersModel& layers = Registered<ILayersModel>::get();
    canvas* c = canvas_;
    // A record may refuse the step only as its one change.
    const bool alone = undo_list_ready(changes) && !emptyqueue(&changes) && changes.next == changes.prev &&
                       !(undo_list_ready(shape_data_swaps) && !emptyqueue(&shape_data_swaps));
    undo_replay replay{*this, backwards, refusable && alone};

    // Shape outlines first, then the change records, each list walked in
    // the direction of the step.
    ExchangeShapeOutlines(backwards);
    if (undo_list_ready(changes) && !emptyqueue(&changes)) {
        if (backwards)
            for (Utility::queue* q = changes.prev; q != &changes;) {
                Utility::queue* prev = q->prev;
                ReplayRecord(reinterpret_cast<undo_change*>(q), replay);
                q = prev;
            }
        else
            for (Utility::queue* q = changes.next; q != &changes;) {
                Utility::queue* next = q->next;
                ReplayRecord(reinterpret_cast<undo_change*>(q), replay);
                q = next;
            }
        // A refused step left the document as it was: nothing else moves.
        if (step_refused) return;
        // These operations replay backwards in both directions: the next
        // replay walks the records the other way. A layer-structure entry
        // of the same codes (a flip of layers) alternates its direction
        // itself.
        if (backwards && (name_code == 45 || name_code == 46 || name_code == 339) && op != undo_op::layer_structure)
            invertqueue(&changes);
    }

    cruiser* old = predecessor;
    predecessor = c ? c->selected_cruiser : nullptr;
    if (predecessor && old && name_code != 78 && !replay.moved_in_or_out)
        std::swap(predecessor->mask, old->mask);
    if (backwards && c && !(c->selected_cruiser && c->selected_cruiser->kind == kCruiserText)) {
        // Layers are moved only while selected: the layers a move's records
        // translate stay selected when it is undone.
        std::vector<cruiser*> moved;
        if (undo_list_ready(changes))
            for (Utility::queue* q = changes.next; q != &changes; q = q->next) {
                const auto* record = reinterpret_cast<const undo_change*>(q);
                if (record->type == undo_change_type::layer_translated && record->object &&
                    record->object->link.next)
                    moved.push_back(record->object);
            }
        layers.deselect_all_items();
        for (cruiser* item : moved) item->selected = true;
    }
    if (c) layers.set_floating_picture(c, get_outmost_closed_enclosing_group(old), true, true);
    // Deselecting all above also cleared the flag of a layer that was current
    // before the step and stays current: the current layer is a selected one.
    if (c && c->selected_cruiser) c->selected_cruiser->selected = true;
    if (old && old->kind == kCruiserGroup)
        if (auto* group = dynamic_cast<cruiser_group*>(old)) layers.compute_group_rect(group);
    layers.flo_reset(true);
    Registered<IMasks>::get().mask_list_reset();
    layers.flo_reset(true);
    if (undo_list_ready(friskets)) undo_friskets(mask_mode, true);
}

} // namespace Zantiq::Orvella::Picture
