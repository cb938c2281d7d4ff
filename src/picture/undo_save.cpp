// Saving pixels for undo: opening an operation's entry with empty saved
// databases of the target's size, saving areas (aliased or copied), saving
// each tile on its first touch, and closing the entry when the operation ends.
#include <algorithm>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_lattice.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/events.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// Name codes that act on a floating selection itself and so do not drop it.
bool IsFloatingSelectionCode(short code) {
    static constexpr short kCodes[] = {31, 32, 33, 49, 89, 91, 94, 95, 150, 283, 329, 330, 331};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// Area saves of these codes copy even with the swap file open.
bool CopiesAtOnce(short code) { return code == 72 || code == 185; }

// Layer types whose pixels the floating savers save.
bool SavesPixels(cruiser* l) {
    // Null gives false, so callers can pass a canvas's selected_cruiser straight in when nothing
    // is selected. Other kinds are reported as having nothing to save, which
    // initialize_transform_undo treats as a layer to pass over and not as a failure.
    if (l == nullptr) return false;
    const int kind = Registered<ILayersModel>::get().GetCruiserType(l);
    return kind == 0 || kind == 4 || kind == 5;
}

// Closes the previous operation: that of the active document, and that of
// `c` when another document is active.
void CloseOperation(canvas* c) {
    // The free function closes the newest entry of the active canvas, and it also resets the error
    // count and applies underpainting. It knows nothing of `c`, hence the second half for a canvas
    // that is not the active one.
    done_with_undo();
    if (c == canvas::GetCanvasMainBuffer()) return;
    base_undo_stack_entry* newest = nullptr;
    {
        // The lock covers just the reading of the queue; the entry is closed after it is released.
        std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
        if (!emptyqueue(&c->undo_queue)) newest = base_undo_stack_entry::FromLink(c->undo_queue.next);
    }
    if (newest) newest->done_with_undo();
}

// Steps 1 to 4 of every opener. False when the canvas's undo is suspended.
bool OpeningSteps(canvas* c, short code, bool drop_floating) {
    // Dropping the floating selection comes first, before the previous operation is closed and
    // before undo_suspended is looked at, so it happens even when the opener then records nothing.
    if (drop_floating && !IsFloatingSelectionCode(code)) {
        ILayersModel& layers = Registered<ILayersModel>::get();
        cruiser* selected = c->selected_cruiser;
        if (selected && layers.GetCruiserType(selected) == 9 &&
            Registered<ISelections>::get().drop_floater_on_layer(c, selected, false)) {
            layers.removeFromLayerView(selected);
            layers.DisposeWrapperForCruiser(selected);
        }
    }
    CloseOperation(c);
    if (c->undo_suspended) return false;
    // The stacks are cleaned only outside a meta step. While meta_undo_depth is 1 or more, several
    // openers run for one step, and cleaning is left out between them.
    if (c->meta_undo_depth < 1) {
        c->clean_redo_stack();
        c->clean_undo_stack();
    }
    return true;
}

// Links a fresh entry in; removes and frees it again when its initialiser
// fails. An opened entry means the document is about to change: it counts as
// changed from now on, so that closing or quitting asks about it.
template <class Init>
bool OpenEntry(canvas* c, Init init) {
    auto* entry = new (std::nothrow) undo_stack_entry();
    if (entry == nullptr) {
        stop_alert(11);
        return false;
    }
    entry->building = true;
    // The initialiser links the entry into the stack before it makes any database, so on failure
    // the entry is already in the list and has to be taken out through dispose_undo_stack_entry; a
    // plain delete would leave a dangling link.
    if (init(entry, c->get_undo_stack())) {
        c->changes = true;
        return true;
    }
    dispose_undo_stack_entry(entry);
    stop_alert(11);
    return false;
}

// A new saved database shaped like `model`, owned by the canvas.
bool NewSaved(picture_database& saved, canvas* c, short width, short height,
              picture_database& model) {
    // Success is judged by the validity of the new database, since new_database reports nothing
    // that is used here. No pixels are copied: the tiles arrive later through save_range or
    // touch_for_write.
    picture_database::new_database(saved, c, width, height, model);
    return saved.valid();
}

// A block of tiles, counted in tile indexes and not pixels, with `bottom` and `right` included in
// it. `empty` must be tested before the indexes are used.
struct UndoTileRange {
    int top, left, bottom, right;
    bool empty;
};

// Clips an area to the picture and turns it into tiles; null stands for the whole picture. `span`
// is the width in pixels of one tile column, while rows use kTileSize. Taking 1 off before
// dividing makes the last index inclusive: with a span of 64, left 10 and right 128 give columns 0
// to 1, as 127 / 64 is 1, while right 129 reaches column 2. A top of -20 is clipped to 0.
UndoTileRange RangeOf(const Rect* r, int height, int width, int span) {
    Rect a = r ? *r : Rect{0, 0, int16_t(height), int16_t(width)};
    const int top = std::max<int>(a.top, 0), left = std::max<int>(a.left, 0);
    const int bottom = std::min<int>(a.bottom, height), right = std::min<int>(a.right, width);
    if (top >= bottom || left >= right) return {0, 0, -1, -1, true};
    return {top / RIP::kTileSize, left / span, (bottom - 1) / RIP::kTileSize, (right - 1) / span, false};
}

// An empty range or a source plane that does not exist counts as saved, so callers need not test
// for either. temp_file_open picks the manner: true aliases the tiles until done_with_undo ends
// the aliasing, false copies them now.
bool SaveTileLoop(undo_stack_entry* entry, picture_database& source, picture_database& saved,
                  const UndoTileRange& range) {
    if (range.empty) return true;
    if (!source.valid()) return true;
    return tile_store::save_range(source.get(), entry->temp_file_open, saved.get(), range.top,
                                  range.left, range.bottom, range.right);
}

} // namespace

// Looks at the front of current_undo_list, where Enqueue puts new entries. It gives null for no
// canvas, no list, an empty list, or a group at the front, because a group is not an
// undo_stack_entry and the cast below would be wrong for it. The lock is released on return, so it
// does not protect the entry the caller gets.
undo_stack_entry* newest_undo_entry(canvas* c) {
    if (c == nullptr || c->current_undo_list == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
    if (emptyqueue(c->current_undo_list)) return nullptr;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(c->current_undo_list->next);
    return e->is_group ? nullptr : static_cast<undo_stack_entry*>(e);
}

// ---------------------------------------------------------------- initialisers

void undo_stack_entry::Enqueue(Utility::queue* list, undo_op kind, short code) {
    op = kind;
    name_code = code;
    created_ticks = int32_t(TickCount());
    {
        // Inserting right after the list head makes this entry the newest, which is what
        // newest_undo_entry relies on. The lists of the entry itself are initialised once it is
        // linked.
        std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
        insqueue(list, &link);
    }
    InitialiseLists();
}

// Makes the empty databases that later saves fill: one for the main pixels and one for each
// further plane that `from` really has. With `mask` set the further planes are left out. The
// databases belong to the canvas even when `from` is a layer. Returns false if any of them could
// not be made.
bool undo_stack_entry::SavePlanes(canvas* c, picture* from, bool mask, short code) {
    const short width = from->width, height = from->height;
    creating = true;
    bool made = NewSaved(undo_db, c, width, height, from->pixel_db);
    picture_database* planes[] = {&from->water_db, &from->depth_db, &from->wet_db,
                                  &from->marker_db};
    // The order of `planes` is tied to the index that saved_plane and saved_plane_flag take, and
    // save_pixels_for_undo lists the planes in the same order. Changing one list without the other
    // would save a plane into another's database.
    for (int i = 0; i < 4; ++i) {
        *saved_plane_flag(i) = !mask && planes[i]->valid();
        // NewSaved stands before `&& made` so that it still runs after an earlier failure; the
        // other way round, a flagged plane could be left without an attempt to make its database.
        if (*saved_plane_flag(i))
            made = NewSaved(*saved_plane(i), c, width, height, *planes[i]) && made;
    }
    creating = false;
    // Decides for the whole entry whether tiles are aliased or copied. Aliasing needs the swap
    // file open and a code that CopiesAtOnce does not name. While this stays true, done_with_undo
    // still has aliases to end.
    temp_file_open = !CopiesAtOnce(code) && tile_store::swap_file_open();
    canvas_ = c;
    return made;
}

// The canvas itself is the picture being saved, so it is passed to SavePlanes as both owner and
// source. A mask operation additionally needs its mask owner set up, and a failure of either part
// makes the whole opening fail.
bool undo_stack_entry::init_stack_entry(canvas* c, Utility::queue* list, bool mask, short code,
                                        mask_entry* entry) {
    Enqueue(list, undo_op::pixels, code);
    bool made = SavePlanes(c, c, mask, code);
    if (mask) made = InitMaskOwner(c, c, entry) && made;
    target = c;
    saved_bounds = c->bounds;
    mask_mode = mask;
    const int32_t* last = Registered<IUndoServices>::get().rubberlast();
    saved_rubberlast[0] = last[0];
    saved_rubberlast[1] = last[1];
    floating = painted = false;
    layer_ = predecessor = nullptr;
    name_handle = nullptr;
    update_save_undo_redo_state();
    return made;
}

// Like init_stack_entry, but the planes come from the layer while the canvas owns the saved
// databases. The layer's size, offsets, origin and bounds are kept as they stand now, before the
// operation can change them.
bool undo_stack_entry::init_floating_stack_entry(canvas* c, Utility::queue* list, layer* l,
                                                 bool mask, short code, mask_entry* entry,
                                                 bool lattice) {
    Enqueue(list, undo_op::pixels, code);
    bool made = SavePlanes(c, l, mask, code);
    if (mask) made = InitMaskOwner(c, l, entry) && made;
    if (lattice) made = init_lattice_databases(this, c, l, mask) && made;
    target = l;
    saved_height = l->height;
    saved_width = l->width;
    saved_offset_h = l->frame_h;
    saved_offset_v = l->frame_v;
    saved_origin_h = l->h;
    saved_origin_v = l->v;
    saved_bounds = l->bounds;
    mask_mode = mask;
    floating = true;
    painted = false;
    update_save_undo_redo_state();
    return made;
}

// For operations other than plain pixel saves. The main database is made only when
// undo_frame_has_ud says this entry has one; done_with_undo asks the same question before ending
// its aliasing, so the two must stay in agreement.
bool undo_stack_entry::init_other_stack_entry(canvas* c, Utility::queue* list, undo_op kind,
                                              short code, bool wet) {
    Enqueue(list, kind, code);
    bool made = true;
    if (undo_frame_has_ud(this)) {
        creating = true;
        made = NewSaved(undo_db, c, c->width, c->height, c->pixel_db);
        creating = false;
    }
    temp_file_open = !CopiesAtOnce(code) && tile_store::swap_file_open();
    saved_plane3 = saved_plane5 = false;
    canvas_ = c;
    target = c;
    saved_bounds = c->bounds;
    floating = painted = mask_mode = false;
    saved_protect = c->floating_flag2;
    saved_inverted = c->floating_flag1;
    layer_ = predecessor = nullptr;
    name_handle = nullptr;
    detached_layer_mask = nullptr;
    layer_mask_target = nullptr;
    // The wet plane is saved on request, and then only if the canvas has both its digital_wet
    // state and a valid wet database. The flag is settled first because later code reads it to
    // know whether plane4_db is in use.
    saved_plane4 = wet && c->digital_wet != nullptr && c->wet_db.valid();
    if (saved_plane4) made = NewSaved(plane4_db, c, c->width, c->height, c->wet_db) && made;
    update_save_undo_redo_state();
    return made;
}

// ---------------------------------------------------------------- openers

bool init_undo(canvas* c, bool mask, short code, mask_entry* entry) {
    // False covers a null canvas, suspended undo and a failed entry alike; OpenEntry shows its
    // alert just for the last of these.
    if (c == nullptr || !OpeningSteps(c, code, true)) return false;
    return OpenEntry(c, [&](undo_stack_entry* e, Utility::queue* list) {
        return e->init_stack_entry(c, list, mask, code, entry);
    });
}

bool init_floating_undo(canvas* c, layer* l, bool mask, short code, mask_entry* entry,
                        bool lattice) {
    // The steps of OpeningSteps without the dropping of a floating selection: a selected one stays
    // afloat when a layer's pixels are about to be saved.
    if (c == nullptr || l == nullptr) return false;
    CloseOperation(c);
    if (c->undo_suspended) return false;
    l->is_new = false;
    if (c->meta_undo_depth < 1) {
        c->clean_redo_stack();
        c->clean_undo_stack();
    }
    return OpenEntry(c, [&](undo_stack_entry* e, Utility::queue* list) {
        return e->init_floating_stack_entry(c, list, l, mask, code, entry, lattice);
    });
}

bool init_other_undo(canvas* c, undo_op kind, short code, bool wet) {
    if (c == nullptr || !OpeningSteps(c, code, true)) return false;
    return OpenEntry(c, [&](undo_stack_entry* e, Utility::queue* list) {
        return e->init_other_stack_entry(c, list, kind, code, wet);
    });
}

bool init_operations_undo(short code, canvas* c) {
    if (c == nullptr) c = canvas::GetCanvasMainBuffer();
    if (c == nullptr || !init_other_undo(c, undo_op::layer_structure, code, false)) return false;
    // init_other_stack_entry clears `predecessor`, so it is filled in afterwards. Reading
    // selected_cruiser at this point also gives the selection left after OpeningSteps may have
    // dropped a floating one. ReplayChanges later makes this layer current again.
    if (undo_stack_entry* entry = newest_undo_entry(c)) {
        entry->canvas_ = c;
        entry->predecessor = c->selected_cruiser;
    }
    return true;
}

// ---------------------------------------------------------------- area saves

bool save_pixels_for_undo(canvas* c, picture* target, Rect* r, bool mask) {
    // True here means there is nothing to save, so suspended undo does not stop the operation. A
    // missing entry is a real failure and gives false.
    if (c == nullptr || target == nullptr || c->undo_suspended) return true;
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    // Mask pixels and lattice pixels have their own savers; each replaces the plane-by-plane
    // saving below and is not an addition to it.
    if (mask && entry->mask_owner) return entry->SaveMaskPixels(target, r);
    const UndoTileRange range = RangeOf(r, target->height, target->width, RIP::kTileSize);
    if (entry->lbm_water)
        return range.empty || save_lattice_pixels(entry, target, range.top, range.left,
                                                  range.bottom, range.right);
    bool saved = SaveTileLoop(entry, target->pixel_db, entry->undo_db, range);
    picture_database* planes[] = {&target->water_db, &target->depth_db, &target->wet_db,
                                  &target->marker_db};
    // Goes by the flags set when the entry was opened, so a plane the target gained since then is
    // not saved. The first plane that fails ends the loop.
    for (int i = 0; i < 4 && saved; ++i)
        if (*entry->saved_plane_flag(i))
            saved = SaveTileLoop(entry, *planes[i], *entry->saved_plane(i), range);
    return saved;
}

bool background_undo_save(canvas* c, Rect* r, bool mask) {
    return save_pixels_for_undo(c, c, r, mask);
}

namespace {

// Opens with `open`, then saves the area; an area that cannot be saved
// takes the entry out again, so the operation leaves nothing behind.
template <class Open>
bool OpenAndSave(canvas* c, picture* target, Rect* r, bool mask, Open open) {
    if (!open()) return false;
    if (c->undo_suspended) return false;
    // Fetched before the save so that the same entry can be closed and removed if the save fails.
    undo_stack_entry* entry = newest_undo_entry(c);
    if (save_pixels_for_undo(c, target, r, mask)) return true;
    if (entry) {
        // Closing comes before disposal: tiles aliased before the failure must be detached while
        // the saved databases still exist.
        entry->done_with_undo();
        dispose_undo_stack_entry(entry);
    }
    update_save_undo_redo_state();
    stop_alert(11);
    return false;
}

} // namespace

bool save_for_undo_inner(canvas* c, Rect* r, bool mask, short code) {
    if (c == nullptr) return false;
    return OpenAndSave(c, c, r, mask, [&] { return init_undo(c, mask, code, nullptr); });
}

bool save_for_undo(canvas* c, Rect* r, short code) { return save_for_undo_inner(c, r, false, code); }

bool save_floating_for_undo_inner(canvas* c, cruiser* item, Rect* r, bool mask, short code) {
    // Only pixel, watercolour and liquid-ink layers have pixels to save;
    // shapes and text objects are not pictures at all.
    auto* l = dynamic_cast<layer*>(item);
    if (c == nullptr || l == nullptr || !SavesPixels(item)) return false;
    Rect whole{0, 0, l->height, l->width};
    // The area is in the layer's own coordinates, starting at 0, because RangeOf clips it against
    // the layer's height and width.
    return OpenAndSave(c, l, r ? r : &whole, mask, [&] {
        return init_floating_undo(c, l, mask, code, nullptr, false);
    });
}

bool save_floating_for_undo(canvas* c, cruiser* item, Rect* r, short code) {
    return save_floating_for_undo_inner(c, item, r, false, code);
}

bool save_floating_for_undo_inner(canvas* c, Rect* r, bool mask, short code) {
    if (c == nullptr) return false;
    return save_floating_for_undo_inner(c, c->selected_cruiser, r, mask, code);
}

bool save_floating_for_undo(canvas* c, Rect* r, short code) {
    return save_floating_for_undo_inner(c, r, false, code);
}

// ---------------------------------------------------------------- first touch

int touch_tile(RIP::IPictureDatabase* db, short column, short row, bool save,
               RIP::IPictureDatabase* saved_db) {
    // Returns 0 when the tile may be written and 1 when not. Without `save` the tile is made
    // writable with no saved copy and a failure is not counted in undo_errors_in_operation. Note
    // that column comes before row here, the reverse of save_range.
    if (!save) return tile_store::touch_for_write(db, nullptr, column, row) ? 0 : 1;
    canvas* c = canvas::GetCanvasMainBuffer();
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) {
        ++undo_errors_in_operation;
        return 1;
    }
    // Without a database from the caller, the tile goes into the main one of the active canvas's
    // newest entry. The liveness test comes before the touch, so a failure there leaves `db`
    // untouched.
    if (saved_db == nullptr) saved_db = entry->undo_db.get();
    if (saved_db == nullptr || !tile_store::live(saved_db)) {
        ++undo_errors_in_operation;
        return 1;
    }
    if (!tile_store::touch_for_write(db, saved_db, column, row)) {
        ++undo_errors_in_operation;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- closing

void undo_stack_entry::done_with_undo() {
    building = false;
    // temp_file_open also marks that aliases are outstanding. An entry that copied its tiles has
    // none, and a second call finds the flag cleared and does nothing more, so closing twice is
    // harmless.
    if (!temp_file_open) return;
    if (undo_frame_has_ud(this)) undo_errors_in_operation += tile_store::end_aliasing(undo_db.get());
    for (int i = 0; i < 4; ++i)
        if (*saved_plane_flag(i))
            undo_errors_in_operation += tile_store::end_aliasing(saved_plane(i)->get());
    if (lbm_water)
        for (auto& db : water_db) undo_errors_in_operation += tile_store::end_aliasing(db.get());
    if (lbm_pigment)
        for (auto& db : pigment_db) undo_errors_in_operation += tile_store::end_aliasing(db.get());
    if (lbm_oil)
        for (auto& db : oil_db) undo_errors_in_operation += tile_store::end_aliasing(db.get());
    // Plug-in picture records alias only while temp_file_open is set, so the early return above
    // cannot skip one that still has aliases. The flag is cleared last, after every kind of
    // database has been dealt with.
    EndRecordAliasing();
    temp_file_open = false;
}

void group_undo_stack_entry::done_with_undo() {
    building = false;
    for (Utility::queue* q = members.next; q != &members; q = q->next)
        FromLink(q)->done_with_undo();
}

void done_with_undo() {
    // The count starts again here, before closing, so errors met while ending the aliasing are
    // kept but those of the operation itself are lost. Code that wants the operation's own count
    // has to read it before calling this.
    undo_errors_in_operation = 0;
    // Runs while the newest entry has not yet been closed.
    Registered<IUndoServices>::get().ApplyUnderpainting();
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    base_undo_stack_entry* newest = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
        // Reads undo_queue, not current_undo_list, so a group at the front is found as well and
        // closed with its members.
        if (!emptyqueue(&c->undo_queue)) newest = base_undo_stack_entry::FromLink(c->undo_queue.next);
    }
    if (newest) {
        newest->done_with_undo();
        // The operation is over: what it painted of a small layer or mask
        // gives its tiles back.
        if (auto* entry = dynamic_cast<undo_stack_entry*>(newest)) {
            entry->KeepSmallPaintedCells();
        } else if (auto* group = dynamic_cast<group_undo_stack_entry*>(newest)) {
            for (Utility::queue* q = group->members.next; q != &group->members; q = q->next)
                if (auto* member = dynamic_cast<undo_stack_entry*>(base_undo_stack_entry::FromLink(q)))
                    member->KeepSmallPaintedCells();
        }
        Registered<IUndoServices>::get().invalidate_navigator();
    }
}

// ---------------------------------------------------------------- wet paint

void touch_wet_undo(RIP::IPictureDatabase* db, short column, short row) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c && c->undo_suspended) return;
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) {
        ++undo_errors_in_operation;
        return;
    }
    // Wet tiles go to plane2_db when the entry has one and otherwise to the main saved database.
    // Failures are counted, as the function has no result to report them with.
    RIP::IPictureDatabase* saved = entry->plane2_db.get() ? entry->plane2_db.get() : entry->undo_db.get();
    if (saved == nullptr || !tile_store::live(saved) ||
        !tile_store::touch_for_write(db, saved, column, row))
        ++undo_errors_in_operation;
}

// ---------------------------------------------------------------- selection

void save_frisket_undo(canvas* c) {
    if (c == nullptr || c->undo_suspended) return;
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) {
        ++undo_errors_in_operation;
        return;
    }
    // For a layer entry the selected element is the source. If it is not a layer the cast gives
    // null, and the entry ends up with an empty but initialised list.
    picture* source = entry->floating ? static_cast<picture*>(
                                            dynamic_cast<layer*>(c->selected_cruiser))
                                      : c;
    ISelections& selections = Registered<ISelections>::get();
    // Null links mean the list was never set up and must not be walked. Otherwise paths from an
    // earlier save are freed first, so saving twice replaces the list instead of adding to it.
    if (entry->friskets.next != nullptr && entry->friskets.prev != nullptr) {
        if (!emptyqueue(&entry->friskets)) selections.free_frisket_queue(&entry->friskets);
    }
    initqueue(&entry->friskets);
    if (source) {
        const int type = source == c ? 0 : Registered<ILayersModel>::get().GetCruiserType(source);
        if (type == 0 || type == 4) selections.copy_frisket_queue(&source->frisket_queue, &entry->friskets);
    }
    // The bounds and flags come from the canvas even when the paths came from a layer.
    entry->saved_frisket_rect = c->selection_bounds;
    entry->saved_pencil = c->frisket_draw_mode ? 1 : 0;
    entry->saved_value2 = c->selection_visible ? 1 : 0;
}

namespace {

// The fields are set here as well as in save_frisket_undo because that call is skipped when there
// are no paths to copy. ReplayChanges hands mask_mode on to undo_friskets.
void RecordSelection(canvas* c, undo_stack_entry* entry, bool copy_paths) {
    entry->mask_mode = true;
    entry->saved_frisket_rect = c->selection_bounds;
    entry->saved_pencil = c->frisket_draw_mode ? 1 : 0;
    entry->saved_value2 = c->selection_visible ? 1 : 0;
    if (copy_paths && !emptyqueue(&c->frisket_queue)) save_frisket_undo(c);
    if (c->selection_visible) entry->saved_selection_rect = c->selection_rect;
}

} // namespace

bool save_selection_undo(canvas* c, Rect* r, short code) {
    if (c == nullptr) return false;
    Rect whole = c->bounds;
    if (r == nullptr) r = &whole;
    if (c->undo_suspended) {
        // No entry is opened; the newest existing one takes the records.
        if (undo_stack_entry* entry = newest_undo_entry(c)) RecordSelection(c, entry, false);
        return false;
    }
    if (!OpenAndSave(c, c, r, false, [&] { return init_undo(c, false, code, nullptr); }))
        return false;
    // An aborted step keeps its saved pixels but gets no selection records.
    if (!aborted)
        if (undo_stack_entry* entry = newest_undo_entry(c)) RecordSelection(c, entry, true);
    return true;
}

bool save_frisket_only_undo(canvas* c, short code) {
    if (c == nullptr) return false;
    // With a mask selection the whole canvas is saved in a pixel entry; without one, an entry of
    // kind `selection` holding just the paths, bounds and flags is enough.
    if (c->has_mask_selection) {
        Rect whole = {0, 0, c->height, c->width};
        if (!OpenAndSave(c, c, &whole, false, [&] { return init_undo(c, false, code, nullptr); }))
            return false;
        if (!aborted)
            if (undo_stack_entry* entry = newest_undo_entry(c)) {
                entry->mask_mode = true;
                save_frisket_undo(c);
            }
        return true;
    }
    if (!init_other_undo(c, undo_op::selection, code, false)) return false;
    save_frisket_undo(c);
    if (c->selection_visible)
        if (undo_stack_entry* entry = newest_undo_entry(c)) entry->saved_selection_rect = c->selection_rect;
    return true;
}

// ---------------------------------------------------------------- layer masks

bool init_layer_mask_undo(canvas* c, picture* target, short code) {
    auto* l = dynamic_cast<layer*>(target);
    if (c == nullptr || l == nullptr) return false;
    if (!init_other_undo(c, undo_op::layer_mask_applied, code, false)) return false;
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    entry->layer_ = l;
    // Sizes are rounded up to whole tiles, so the copy also takes in the part of the edge tiles
    // that lies beyond the layer's own width and height.
    const int width = tile_store::tiles_across(l->pixel_db.get()) * RIP::kTileSize;
    const int height = tile_store::tiles_down(l->pixel_db.get()) * RIP::kTileSize;
    std::vector<unsigned int> row;
    bool copied = width > 0 && height > 0;
    if (copied) {
        try {
            row.resize(size_t(width));
        } catch (const std::bad_alloc&) {
            copied = false;
        }
    }
    if (copied) {
        picture_database::new_database(entry->saved_layer_mask_db, nullptr, short(width),
                                       short(height), l->pixel_db);
        copied = entry->saved_layer_mask_db.valid();
        // Stops at the first row that cannot be read or written; a partial copy counts as no copy.
        for (int y = 0; copied && y < height; ++y) {
            copied = tile_store::get_row(l->pixel_db.get(), y, 0, width, row.data()) &&
                     tile_store::put_row(entry->saved_layer_mask_db.get(), y, 0, width, row.data());
        }
    }
    // The entry does not hold the layer's mask yet, so disposing of it here leaves the mask with
    // the layer.
    if (!copied) {
        // Taken out again: nothing is applied without a way back.
        entry->building = false;
        dispose_undo_stack_entry(entry);
        update_save_undo_redo_state();
        stop_alert(11);
        return false;
    }
    // The mask leaves the layer when it is applied; the entry keeps it.
    entry->detached_layer_mask = l->mask;
    return true;
}

// ---------------------------------------------------------------- transforms

bool initialize_transform_undo(canvas* c, const std::vector<std::pair<cruiser*, bool>>& layers,
                               short code) {
    if (c == nullptr) return false;
    // The meta step is opened here and left open on every later return, failed or not: the caller
    // has to end it with finalize_transform_undo or cancel_transform_undo.
    c->startMetaUndo(code, 0);
    bool saved = true;
    for (const auto& [item, unused] : layers) {
        (void)unused;
        Registered<ILayersModel>::get().set_floating_picture(c, item, true, true);
        // Read back from the canvas, so what is saved is the element that really became current.
        // Calling the save before `&& saved` keeps saving the remaining layers after one has
        // failed.
        cruiser* selected = c->selected_cruiser;
        if (SavesPixels(selected) && dynamic_cast<layer*>(selected))
            saved = save_floating_for_undo(c, selected, nullptr, code) && saved;
        if (aborted) break;
    }
    Rect whole = c->bounds;
    // The selection save comes first in the expression so that it runs even when a layer could not
    // be saved.
    return save_selection_undo(c, &whole, code) && saved;
}

void finalize_transform_undo(canvas* c) {
    if (c) c->finalizeMetaUndo(true);
}

void cancel_transform_undo(canvas* c) {
    if (c) c->finalizeMetaUndo(false);
}

// ---------------------------------------------------------------- flips

bool save_flip_undo(canvas* c) {
    if (c == nullptr || c->width < 1 || c->height < 1) return false;
    // Opens no entry of its own: the caller must have opened one, and the record made here is
    // added to it.
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    std::vector<unsigned int> row;
    // Both allocations end in one test: if the row buffer cannot be had, the record is deleted and
    // nulled, and the check below handles it like a failed `new`.
    auto* record = new (std::nothrow) picture_data_swap();
    try {
        row.resize(size_t(c->width));
    } catch (const std::bad_alloc&) {
        delete record;
        record = nullptr;
    }
    if (record == nullptr) {
        stop_alert(11);
        return false;
    }
    // Set up before the first path that hands the record to dispose_picture_data_swaps.
    initqueue(&record->friskets);
    record->is_canvas = true;
    record->picture_ = c;
    record->saved_height = c->height;
    record->saved_width = c->width;
    Registered<IDocumentWindows>::get().set_cursor(4);

    // Copies of the planes, row by row; the canvas keeps its own until all
    // copies are made, so a failure changes nothing.
    struct Plane {
        picture_database* live;
        picture_database* copy;
    };
    const Plane planes[] = {{&c->pixel_db, &record->pixels_db},
                            {&c->depth_db, &record->depth_db},
                            {&c->wet_db, &record->wet_db}};
    entry->creating = true;
    bool copied = true;
    for (const Plane& plane : planes) {
        // A plane the canvas does not have is skipped in both loops, leaving the record's database
        // for it as it was constructed.
        if (!plane.live->valid()) continue;
        picture_database::new_database(*plane.copy, c, c->width, c->height, *plane.live);
        copied = plane.copy->valid();
        for (int y = 0; copied && y < c->height; ++y) {
            copied = tile_store::get_row(plane.live->get(), y, 0, c->width, row.data()) &&
                     tile_store::put_row(plane.copy->get(), y, 0, c->width, row.data());
        }
        if (!copied) break;
    }
    entry->creating = false;
    if (!copied) {
        dispose_picture_data_swaps(record);
        stop_alert(11);
        return false;
    }
    // Taken before `bounds` is reset further down, as undo needs the old placement.
    record->saved_bounds = c->bounds;
    record->saved_origin_h = c->h;
    record->saved_origin_v = c->v;
    // The record keeps the canvas's databases; the flip works on the copies.
    for (const Plane& plane : planes) {
        if (!plane.live->valid()) continue;
        picture_database keep = *plane.live;
        *plane.live = *plane.copy;
        *plane.copy = keep;
    }
    if (c->digital_wet)
        record->wet = Registered<IMediaState>::get().copy_digital_wet(c->digital_wet);
    if (!emptyqueue(&c->frisket_queue))
        Registered<ISelections>::get().copy_frisket_queue(&c->frisket_queue, &record->friskets);
    record->has_golden_grid = c->golden_grid_enabled;
    if (record->has_golden_grid) record->golden_grid = c->golden_grid;
    record->has_layout_grid = c->layout_grid_enabled;
    if (record->has_layout_grid) record->layout_grid = c->layout_grid;
    if (c->marker_db.valid()) c->marker_db.dispose();
    c->bounds = Rect{0, 0, c->height, c->width};
    // Linked at the back, and only once it is complete, so the failures above have no half-filled
    // record to take out of the entry.
    insqueue(entry->data_swaps.prev, &record->link);
    // Each channel keeps its database in a record of its own.
    return save_user_masks_for_undo(c);
}

} // namespace Zantiq::Orvella::Picture
