// The operations of undo: opening an operation's entry and saving its pixels
// (by area or tile by tile on first touch), closing it, undoing and redoing,
// dialog checkpoints, the enable states of Undo, Redo and Save, the script
// faces of "undo" and "redo", and the undo-level limit with the tile store's
// free-memory callback.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "picture/picture_forward.h"
#include "picture/undo_entry.h"
#include "rip/picture_database.h"

struct mask_entry;

namespace Zantiq::Orvella::DataBinding {
template <class T>
class DataSource;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::Picture {

// ---- opening entries and saving pixels
// Each opener closes the previous operation, empties the redo queue and makes
// room under the undo-level limit (outside a group), then links a new entry
// at the front of the canvas's current undo list. False when nothing was
// opened: undo suspended, no target, or the saved databases could not be
// made (alert 11; the document is unchanged).
bool init_undo(canvas* c, bool mask, short code, mask_entry* entry);
bool init_floating_undo(canvas* c, layer* l, bool mask, short code, mask_entry* entry,
                        bool lattice);
bool init_other_undo(canvas* c, undo_op kind, short code, bool wet);
bool init_operations_undo(short code, canvas* c);

// Opens a layer_mask_applied entry holding a copy of the layer's pixels and its layer
// mask, before the mask is applied; false when the entry or the copy could
// not be made (the entry is then taken out again).
bool init_layer_mask_undo(canvas* c, picture* l, short code);
// A grouped undo around a transform: one whole-layer entry per layer (pixel,
// watercolour and liquid-ink layers) and one for the canvas; finalising
// commits it as one step, cancelling discards it.
bool initialize_transform_undo(canvas* c, const std::vector<std::pair<cruiser*, bool>>& layers,
                               short code);
void finalize_transform_undo(canvas* c);
void cancel_transform_undo(canvas* c);

// Open an entry and save a rectangle (null: all) of the canvas or of a layer.
// False when the entry could not be opened or the area not saved; the
// operation must then not change the document (nothing is left open).
bool save_for_undo(canvas* c, Rect* r, short code);
bool save_for_undo_inner(canvas* c, Rect* r, bool mask, short code);
bool save_floating_for_undo(canvas* c, Rect* r, short code);
bool save_floating_for_undo_inner(canvas* c, Rect* r, bool mask, short code);
bool save_floating_for_undo(canvas* c, cruiser* l, Rect* r, short code);
bool save_floating_for_undo_inner(canvas* c, cruiser* l, Rect* r, bool mask, short code);

// Saves a rectangle of `target` into the canvas's newest entry: aliased when
// the swap file was open at opening, else copied. False when a tile could not
// be saved (what was saved stays in the entry).
bool save_pixels_for_undo(canvas* c, picture* target, Rect* r, bool mask);
bool background_undo_save(canvas* c, Rect* r, bool mask);

// Selection records: the newest entry takes a copy of the canvas's path
// selections and selection state; save_selection_undo opens a pixel entry
// (rectangle null: the canvas) and records the selection with it;
// save_frisket_only_undo records the selection alone (an entry of kind
// `selection`, whose handler the selection area registers) unless the
// selection is held in the pixels.
void save_frisket_undo(canvas* c);
bool save_selection_undo(canvas* c, Rect* r, short code);
bool save_frisket_only_undo(canvas* c, short code);

// After a flip entry (kind `flip`) was opened, before the canvas is flipped: the
// entry keeps the canvas's planes, path selections and grids and the
// databases of its channels, and the canvas and channels work on copies.
// False (alert 11) when the copies could not be made; the canvas is then
// unchanged (or, when only a channel's copy failed, works on equal copies).
bool save_flip_undo(canvas* c);

// Makes a tile of `db` resident and, when `save`, saves it into the active
// canvas's newest entry (`saved_db`, or its undo_db) before its first change:
// 0 done, 1 when the tile could not be had or the save was needed and
// failed (a failed save is counted).
[[nodiscard]] int touch_tile(Zantiq::Orvella::RIP::IPictureDatabase* db, short column, short row, bool save,
                             Zantiq::Orvella::RIP::IPictureDatabase* saved_db);

// touch_tile for wet paint: into the newest entry's plane2_db when it holds
// a database, else its undo_db.
void touch_wet_undo(Zantiq::Orvella::RIP::IPictureDatabase* db, short column, short row);

// The newest single entry of a canvas's current undo list (the open group's
// members while a group is open); null without a canvas, when the list is
// empty or when its front is a group.
undo_stack_entry* newest_undo_entry(canvas* c);

// Closes the newest entry of the active canvas.
void done_with_undo();

// What sits on a picture whose canvas grew by dx columns on the left and dy
// rows on the top (negative: cut) moves with the image: for the document its
// selection rectangle and, unless leave_layers, its top-level layers; unless
// leave_friskets, the picture's path selections; the path-selection bounds
// and the selection rectangle stay inside the picture. The canvas-size step
// and its undo and redo call it; the edit area's view follows through the
// document windows' canvas_size_picture_translate.
void translate_picture_contents(picture* p, short dx, short dy, bool is_canvas, bool leave_layers,
                                bool leave_friskets);

// ---- undo and redo
void undo(bool dispose, bool = false);
void redo();
bool check_last_undo(undo_op op, short name_code);
void* get_undo_checkpoint();
bool revert_to_undo_checkpoint(void* checkpoint);
void update_save_undo_redo_state();
extern Zantiq::Orvella::DataBinding::DataSource<bool> g_UndoState;
extern Zantiq::Orvella::DataBinding::DataSource<bool> g_RedoState;
extern Zantiq::Orvella::DataBinding::DataSource<bool> g_SaveState;
bool undo_state();
bool redo_state();
bool save_state();

// What the last top-level undo or redo did: 0 done, 1 nothing to do (no
// document or an empty queue), 2 refused by the tool state.
int last_undo_result();

// Script faces of tokens 35 ("undo") and 154 ("redo"): phase 0 registers,
// 1 parses a text line (fails when anything follows the keyword), 2 writes
// the text, 3 plays.
struct undo_script_io {
    const char* keyword = nullptr;
    int token = 0;
    int token_flags = 0;
    std::string text;
};
// The token types of the script lines "undo" and "redo", stored in
// recordings; the script vocabulary's rows take them from here.
inline constexpr short kUndoLineToken = 35, kRedoLineToken = 154;
bool proc_undo(short phase, const char* rest_of_line, undo_script_io* io);
bool proc_redo(short phase, const char* rest_of_line, undo_script_io* io);

// ---- limit and memory
extern int16_t max_undo_vector[1];
void update_undo_levels(short levels);
// The limit a start-up gives when the settings hold no usable undo level.
constexpr int16_t kStartUndoLevels = 32;
// Start-up: the limit from the stored undo-level record ("UNPR" 0 of the
// settings), `size` bytes at `record`: its first byte, or 32 when there is
// no record, it is empty or its first byte is 0.
void load_undo_levels(const uint8_t* record, size_t size);
// Frees the oldest entry of the active canvas's undo queue, else of its redo
// queue, never one in use; true when one was freed. Safe on any thread.
bool dispose_oldest_undo();
// Registers dispose_oldest_undo with the tile store.
void install_undo_memory_callback();

// The lock under which the undo and redo queues of every canvas are changed.
// It is held only while links change, never across a call into the tile
// store, so a thread inside the store may wait for it.
std::recursive_mutex& undo_queue_mutex();

} // namespace Zantiq::Orvella::Picture
