// Operation entries (kind `layer_structure` and its undone pair), which replay their change records
// backwards or forwards, and the adders of the change records of layer
// structure and reference layers (the layers model registers their handlers).
#include "picture/canvas.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_masks.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

void UnlinkRecordedLayer(cruiser* item) {
    Utility::remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
}

// The change records replay backwards (layer_structure) or forwards (its
// undone pair), and the entry takes the other code unless the step was
// refused.
void ReplayOperationRecords(undo_stack_entry& e, const undo_step& step) {
    const bool backwards = e.op == undo_op::layer_structure;
    // A shape recorded with both its outline and its attributes keeps its
    // flags in both records: undoing takes the outline back first, redoing
    // the attributes first, so each step ends with the flags it should.
    if (!backwards) exchange_shape_attribute_records(e, false);
    e.ReplayChanges(backwards, step.swap_queue == nullptr);
    if (backwards) exchange_shape_attribute_records(e, true);
    if (e.step_refused) return;
    e.op = backwards ? undo_op::layer_structure_undone : undo_op::layer_structure;
}

} // namespace

void register_operation_undo_kinds(undo_kind_table& kinds) {
    kinds.set(undo_op::layer_structure,
              {"layer structure", undo_refresh::layers, ReplayOperationRecords});
    kinds.set(undo_op::layer_structure_undone,
              {"layer structure, undone", undo_refresh::layers, ReplayOperationRecords});
}

// ---------------------------------------------------------------- adders

void add_undo_insert(cruiser* item, picture* parent, canvas* c) {
    undo_change* record =
        append_new_undo_change<undo_change>(undo_change_type::layer_inserted, item, c);
    if (record) record->parent = parent;
}

void add_undo_delete(cruiser* item, picture* parent) {
    if (item == nullptr) return;
    undo_change* record =
        append_new_undo_change<undo_change>(undo_change_type::layer_deleted, item);
    if (record) {
        record->parent = parent;
        record->place = item->link.prev;
    }
    if (item->link.next) UnlinkRecordedLayer(item);
}

void add_undo_move(cruiser* item) {
    if (item == nullptr) return;
    undo_change* record = append_new_undo_change<undo_change>(undo_change_type::layer_moved, item);
    if (record) record->place = item->link.prev;
}

void add_undo_trans(cruiser* item, short dh, short dv) {
    undo_change* record =
        append_new_undo_change<undo_change>(undo_change_type::layer_translated, item);
    if (record == nullptr) return;
    record->dh = dh;
    record->dv = dv;
    record->mask_rect = Rect{0, 0, 0, 0};
    if (item->mask)
        if (const Rect* bounds = Registered<IChannels>::get().layer_mask_bounds(item->mask))
            record->mask_rect = *bounds;
}

void add_undo_group_bounds(cruiser_group* group) {
    append_new_undo_change<undo_change>(undo_change_type::group_bounds, group);
}

void add_ref_trans_swap(cruiser* layer_item) {
    auto* l = dynamic_cast<layer*>(layer_item);
    if (l == nullptr) return;
    if (auto* r = append_new_undo_change<undo_change_reference>(
            undo_change_type::reference_transform, layer_item)) {
        r->transform = l->reference_transform;
        r->option = l->reference_option;
        r->mode = l->reference_mode;
        r->aux = l->reference_aux;
    }
}

} // namespace Zantiq::Orvella::Picture
