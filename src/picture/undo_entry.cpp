// Undo entries and groups: construction, reset and destruction of what they
// hold (what a kind owns through its handler), and freeing entries out of a
// document's queues.
#include "picture/undo_entry.h"

#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "picture/undo_lattice.h"
#include "picture/undo_mosaic.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

// Builds, resets and tears down undo entries and groups, and takes entries out of their queues. A
// new entry runs clean(), which leaves its list heads null until they are first initialised. The
// destructor first ends the tile aliasing, then frees databases according to `op` and the flags,
// lets the kind's handler release what the present code owns, and empties the lists. Queue
// disposal unlinks an entry under the queue mutex and deletes it after the lock is released; a
// group deletes its members with it.
int undo_errors_in_operation = 0;
Rect undo_redraw = {0, 0, 0, 0};
bool do_pf_rerender = false;

// Top 32767 lies below bottom -32767, an order no real area has, and offset_undo_redraw knows the
// "nothing yet" state by it.
void undo_redraw_none(Rect& r) { r = Rect{0x7FFF, 0x7FFF, -32767, -32767}; }

void offset_undo_redraw(Rect& r, int dh, int dv) {
    // Moving the inverted rectangle would wrap its 16-bit edges: with dv = 1 the top 32767 becomes
    // -32768 and the bottom -32766, which would then pass for a real area.
    if (r.top > r.bottom) return; // nothing exchanged
    r.left = int16_t(r.left + dh);
    r.right = int16_t(r.right + dh);
    r.top = int16_t(r.top + dv);
    r.bottom = int16_t(r.bottom + dv);
}

namespace {

// Collapses the rectangle onto its top value rather than zeroing it: top 5, left 1, bottom 9,
// right 7 becomes 5 on all four sides.
void EmptyRect(Rect& r) { r.left = r.bottom = r.right = r.top; }

} // namespace

base_undo_stack_entry::base_undo_stack_entry(int group) : is_group(group) {
    link.next = link.prev = nullptr;
    // The back pointer lets FromLink get from a bare queue link to its entry.
    link.entry = this;
}

undo_stack_entry::undo_stack_entry() : base_undo_stack_entry(0) { clean(); }

// Index 0 to 3 stands for planes 2 to 5; the index is not checked, so callers must keep to that
// range.
picture_database* undo_stack_entry::saved_plane(int index) {
    picture_database* planes[] = {&plane2_db, &plane3_db, &plane4_db, &plane5_db};
    return planes[index];
}

// Must keep the order of saved_plane, since the destructor uses one index for both a plane and its
// flag.
bool* undo_stack_entry::saved_plane_flag(int index) {
    bool* flags[] = {&saved_plane2, &saved_plane3, &saved_plane4, &saved_plane5};
    return flags[index];
}

void undo_stack_entry::clean() {
    created_ticks = 0;
    floating = painted = saved_protect = saved_inverted = mask_mode = false;
    name_primary = name_variant = creating = false;
    saved_plane2 = saved_plane3 = saved_plane4 = saved_plane5 = false;
    lbm_water = lbm_pigment = lbm_oil = false;
    lbm_layer = nullptr;
    // Taken from the lattice engine as it stands when the entry is made, not reset to a fixed
    // value.
    new_oil_layer = Registered<ILatticeWatercolor>::get().IsNewOilLayer();
    temp_file_open = false;
    op = undo_op::none;
    name_code = 0;
    name_handle = nullptr;
    canvas_ = nullptr;
    target = nullptr;
    saved_height = saved_width = saved_offset_h = saved_offset_v = 0;
    saved_origin_h = saved_origin_v = 0;
    undo_db.dispose();
    for (int i = 0; i < 4; ++i) saved_plane(i)->dispose();
    for (auto& db : water_db) db.dispose();
    for (auto& db : pigment_db) db.dispose();
    for (auto& db : oil_db) db.dispose();
    mask_owner = channel_predecessor = removed_channel = nullptr;
    other_selection = undo_layer_selection{};
    saved_rubberlast[0] = saved_rubberlast[1] = 0;
    friskets.next = friskets.prev = nullptr;
    EmptyRect(saved_bounds);
    EmptyRect(saved_selection_rect);
    EmptyRect(saved_frisket_rect);
    // Null links mark a list that was never started, which undo_list_ready tells apart from a
    // started but empty one; the destructor skips the former.
    for (Utility::queue* q : {&saved_layers, &moved_layers, &data_swaps, &changes,
                              &shape_data_swaps, &shape_attr_swaps, &mosaic_tiles, &mosaic_colours})
        q->next = q->prev = nullptr;
    saved_name = TKvoStringUTF8();
    saved_note = TKvoStringUTF8();
    saved_value = saved_value2 = saved_pencil = 0;
    saved_settings[0] = saved_settings[1] = 0.0f;
    saved_mask_parameters.mode = false;
    saved_mask_parameters.opacity = 0;
    saved_mask_parameters.colour = 0;
    saved_mask_parameters.name = TKvoStringUTF8();
    mask_target = nullptr;
    saved_mask_flag = false;
    detached_layer_mask = nullptr;
    layer_mask_target = nullptr;
    saved_layer_mask_db.dispose();
    custom_name.clear();
    layer_ = predecessor = nullptr;
    place = nullptr;
}

// Call this only while the lists hold nothing, because initialising a head again loses the nodes
// linked to it. `friskets` is not among these lists.
void undo_stack_entry::InitialiseLists() {
    for (Utility::queue* q : {&saved_layers, &moved_layers, &data_swaps, &changes,
                              &shape_data_swaps, &shape_attr_swaps, &mosaic_tiles, &mosaic_colours})
        initqueue(q);
}

undo_stack_entry::~undo_stack_entry() {
    // An entry freed while its aliasing is still open gives the tiles back
    // to the pictures first, so that they never read through a freed copy.
    done_with_undo();
    if (canvas_) {
        // The present `op` decides here, while the planes below go by their own flags.
        if (undo_frame_has_ud(this)) undo_db.dispose();
        for (int i = 0; i < 4; ++i)
            if (*saved_plane_flag(i)) saved_plane(i)->dispose();
        if (lbm_water)
            for (auto& db : water_db) db.dispose();
        if (lbm_pigment)
            for (auto& db : pigment_db) db.dispose();
        if (lbm_oil)
            for (auto& db : oil_db) db.dispose();
    }
    // What the entry owns only while it has its present code (a layer held
    // out of the document, a removed channel, erased mosaic tiles ...).
    if (const undo_kind_handler* kind = undo_kinds().find(op); kind && kind->dispose)
        kind->dispose(*this);
    if (undo_list_ready(friskets)) {
        if (!emptyqueue(&friskets)) Registered<ISelections>::get().free_frisket_queue(&friskets);
        friskets.next = friskets.prev = nullptr;
    }
    if (undo_list_ready(saved_layers))
        while (!emptyqueue(&saved_layers)) {
            Utility::queue* first = saved_layers.next;
            remqueue(first);
            // Nodes are unlinked before they are freed, so the loop reads the next one from the
            // head and never through a freed link. The layers on this list are owned and go with
            // the entry.
            dispose_cruiser(cruiser::FromLink(first));
        }
    if (undo_list_ready(moved_layers))
        while (!emptyqueue(&moved_layers)) {
            Utility::queue* first = moved_layers.next;
            remqueue(first);
            // Only the node is freed; the layer it points to is left alone, unlike those in
            // `saved_layers`.
            delete reinterpret_cast<undo_moved_layer*>(first);
        }
    if (undo_list_ready(data_swaps))
        while (!emptyqueue(&data_swaps)) {
            Utility::queue* first = data_swaps.next;
            remqueue(first);
            dispose_picture_data_swaps(reinterpret_cast<picture_data_swap*>(first));
        }
    FreeMosaicNodes();
    if (undo_list_ready(changes))
        while (!emptyqueue(&changes)) {
            Utility::queue* first = changes.next;
            remqueue(first);
            free_undo_change(reinterpret_cast<undo_change*>(first));
        }
    // The edit-menu name given at opening belongs to the entry.
    if (name_handle) {
        DisposeHandle(reinterpret_cast<Handle>(name_handle));
        name_handle = nullptr;
    }
    FreeShapeRecords();
    EmptyRect(saved_selection_rect);
    // A non-null pointer here means the entry owns the mask.
    if (detached_layer_mask) {
        Registered<IMasks>::get().dispose_layer_mask(detached_layer_mask);
        detached_layer_mask = nullptr;
    }
    canvas_ = nullptr;
    target = nullptr;
    update_save_undo_redo_state();
}

// Both codes of a pair are listed (6 and 7, 9 and 10), so the answer stays the same when a step
// turns the entry to its other code.
bool undo_frame_has_ud(const undo_stack_entry* entry) {
    switch (entry->op) {
    case undo_op::pixels:
    case undo_op::selection_floated:
    case undo_op::floated_selection_removed:
    case undo_op::layers_dropped_undone:
    case undo_op::layers_dropped:
    case undo_op::mosaic_initialised:
        return true;
    default:
        return false;
    }
}

// Ownership follows the present code: a layer_added entry (3) gives false, but once undone it is
// layer_removed (4) and gives true.
bool undo_frame_has_allocated_saved_picture(const undo_stack_entry* entry) {
    return entry->op == undo_op::layer_removed || entry->op == undo_op::floated_selection_removed ||
           entry->op == undo_op::layer_replaced;
}

group_undo_stack_entry::group_undo_stack_entry(short group_code)
    : base_undo_stack_entry(1), code(group_code) {
    // Initialised at once, so the destructor can test for empty without a ready check.
    initqueue(&members);
}

group_undo_stack_entry::~group_undo_stack_entry() {
    while (!emptyqueue(&members)) {
        base_undo_stack_entry* member = FromLink(members.next);
        Utility::remqueue(&member->link);
        member->link.next = member->link.prev = nullptr;
        // The virtual destructor frees whichever kind of entry the member is.
        delete member;
    }
}

void dispose_undo_stack_entry(base_undo_stack_entry* entry) {
    if (entry == nullptr) return;
    {
        // Only the links change under the lock; the entry's databases are
        // freed outside it.
        std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
        // An entry that is on no queue has null links, and there is nothing to unlink.
        if (entry->link.next) Utility::remqueue(&entry->link);
        entry->link.next = entry->link.prev = nullptr;
    }
    delete entry;
}

void dispose_redo_stack_entry(base_undo_stack_entry* entry) { dispose_undo_stack_entry(entry); }

void dispose_undo_queue(Utility::queue* head, bool redo) {
    for (;;) {
        base_undo_stack_entry* entry;
        {
            std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
            if (emptyqueue(head)) return;
            // The head is read afresh on each pass. The disposal below unlinks this entry, which
            // is what brings the loop to its end.
            entry = base_undo_stack_entry::FromLink(head->next);
        }
        if (redo)
            dispose_redo_stack_entry(entry);
        else
            dispose_undo_stack_entry(entry);
    }
}

void dispose_picture_data_swaps(picture_data_swap* record) {
    if (record == nullptr) return;
    // The record's own planes only: its picture may be gone already (a
    // layer's record outlives the layer when the document closes).
    record->pixels_db.dispose();
    record->plane2_db.dispose();
    record->depth_db.dispose();
    record->wet_db.dispose();
    // The head stays null in records that never kept path selections, so it is tested before the
    // list is.
    if (record->friskets.next && !emptyqueue(&record->friskets))
        Registered<ISelections>::get().free_frisket_queue(&record->friskets);
    free_mosaic_lists(&record->mosaic_tiles, &record->mosaic_attributes);
    // Exchanges swap this pointer with the picture's, so the record holds the state that is not in
    // the document, and only that one is deleted.
    if (record->wet) Registered<IMediaState>::get().delete_digital_wet(record->wet);
    delete record;
}

} // namespace Zantiq::Orvella::Picture
