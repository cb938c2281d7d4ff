// Undo entries: one entry per undoable operation, holding what the operation
// saved (tile databases of the target's planes, layers held out of the
// document, change records of layer-structure edits) so that undo and redo
// can exchange it with the document; groups of entries that act as one; the
// record adders and the globals of the undo unit.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/database_handle.h"
#include "picture/guide_settings.h"
#include "picture/picture_forward.h"
#include "picture/undo_codes.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Brush {
class DigitalWet;
} // namespace Zantiq::Orvella::Brush

struct layer_mask;
struct mask_entry;

namespace Zantiq::Orvella::Picture {

// A queue link that knows its entry.
struct undo_link : Zantiq::Orvella::Utility::queue {
    base_undo_stack_entry* entry;
};

class base_undo_stack_entry {
public:
    explicit base_undo_stack_entry(int group = 0);
    virtual ~base_undo_stack_entry() = default;
    base_undo_stack_entry(const base_undo_stack_entry&) = delete;
    base_undo_stack_entry& operator=(const base_undo_stack_entry&) = delete;

    // Undoes the entry: exchanges its saved state with the document, then
    // destroys it when `dispose`, else links it at the front of `to` (when
    // given).
    virtual void undo(bool dispose, Zantiq::Orvella::Utility::queue* to,
                      Zantiq::Orvella::Utility::queue* swap_queue, bool* deferred_finalize,
                      bool record) = 0;
    virtual void redo(Zantiq::Orvella::Utility::queue* to,
                      Zantiq::Orvella::Utility::queue* swap_queue, bool* deferred_finalize) = 0;
    // Closes the entry after its operation: ends the aliasing of its saved
    // databases.
    virtual void done_with_undo() = 0;
    virtual void undo_redo_inner(bool undoing, Zantiq::Orvella::Utility::queue* swap_queue,
                                 bool* deferred_finalize) = 0;

    static base_undo_stack_entry* FromLink(Zantiq::Orvella::Utility::queue* q) {
        return static_cast<undo_link*>(q)->entry;
    }

    undo_link link;
    int32_t is_group;
    // `building` while its operation fills the entry (until closed), `in_use`
    // while undo or redo steps it; the memory callback frees neither.
    std::atomic<bool> building{false};
    std::atomic<bool> in_use{false};
};

// Saved attributes of a channel.
struct mask_parameters_to_save {
    bool mode = false;
    int16_t opacity = 0;
    uint32_t colour = 0;
    TKvoStringUTF8 name;
};

// One layer-structure change. `place` is the link after which the layer
// stands (a sibling's link, or the head of its parent's list) on the side of
// the exchange where it is in the document.
struct undo_change {
    Zantiq::Orvella::Utility::queue link;
    undo_change_type type;
    cruiser* object;
    Zantiq::Orvella::Utility::queue* place;
    picture* parent;
    int16_t dh, dv;
    Rect mask_rect;
};

// The whole-picture state of one picture kept by a canvas-size, rotation or
// flip entry: its planes, size, position and bounds, exchanged whole with the
// picture's on every undo and redo.
struct picture_data_swap {
    Zantiq::Orvella::Utility::queue link;
    bool is_canvas = false;
    picture* picture_ = nullptr;
    int16_t saved_height = 0, saved_width = 0;
    picture_database pixels_db;
    picture_database depth_db;
    picture_database plane2_db;
    picture_database wet_db;
    Zantiq::Orvella::Utility::queue friskets{nullptr, nullptr};
    // A crop that deleted path selections: `friskets` keeps the other side's
    // path selections, in the cropped canvas's place, even when it is empty.
    bool keeps_friskets = false;
    Zantiq::Orvella::Utility::queue mosaic_tiles{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue mosaic_attributes{nullptr, nullptr};
    Rect selection_rect = {0, 0, 0, 0};
    int32_t view_h = 0, view_v = 0; // the edit area's view position
    int16_t dh = 0, dv = 0;
    int16_t saved_origin_h = 0, saved_origin_v = 0;
    Rect saved_bounds = {0, 0, 0, 0};
    Brush::DigitalWet* wet = nullptr;
    GoldenGridSettings golden_grid{};
    bool has_golden_grid = false;
    LayoutGridSettings layout_grid{};
    bool has_layout_grid = false;
    // A record for a mask: `mask` (a channel or layer mask) keeps its
    // database in `pixels_db`; `mask_rect` and `saved_bounds` hold a layer
    // mask's two rectangles across a resize.
    void* mask = nullptr;
    Rect mask_rect = {0, 0, 0, 0};
};
// Frees one record and what it holds.
void dispose_picture_data_swaps(picture_data_swap* record);

// A layer moved between lists by dropping, grouping or ungrouping: the place
// (link) it goes back after, or null while it stands in its recorded place.
struct undo_moved_layer {
    Zantiq::Orvella::Utility::queue link;
    cruiser* node_layer;
    Zantiq::Orvella::Utility::queue* node_place;
};

// The layer selection of a document on the other side of an undo step: its
// current layer and its selected layers. Steps that add a layer keep it so
// that undo gives back the selection the addition took away, and redo the
// one it made.
struct undo_layer_selection {
    bool kept = false;
    cruiser* current = nullptr;
    std::vector<cruiser*> selected;
};

class undo_stack_entry : public base_undo_stack_entry {
public:
    undo_stack_entry();
    ~undo_stack_entry() override;

    void undo(bool dispose, Zantiq::Orvella::Utility::queue* to,
              Zantiq::Orvella::Utility::queue* swap_queue, bool* deferred_finalize,
              bool record) override;
    void redo(Zantiq::Orvella::Utility::queue* to, Zantiq::Orvella::Utility::queue* swap_queue,
              bool* deferred_finalize) override;
    void done_with_undo() override;
    // The exchange of the entry's kind, through the handler registered for
    // its present `op` (picture/undo_kinds.h); a code without one exchanges
    // nothing.
    void undo_redo_inner(bool undoing, Zantiq::Orvella::Utility::queue* swap_queue,
                         bool* deferred_finalize) override;

    // Resets every member of a fresh entry; frees nothing the lists hold.
    void clean();

    // Initialisers of Part openers: link the entry at the front of `list`.
    // False, with the entry unlinked again, when a saved database cannot be
    // made (out of memory).
    bool init_stack_entry(canvas* c, Zantiq::Orvella::Utility::queue* list, bool mask, short code,
                          mask_entry* entry);
    bool init_floating_stack_entry(canvas* c, Zantiq::Orvella::Utility::queue* list, layer* l,
                                   bool mask, short code, mask_entry* entry, bool lattice);
    bool init_other_stack_entry(canvas* c, Zantiq::Orvella::Utility::queue* list, undo_op kind,
                                short code, bool wet);

    // Exchanges the target's planes with the saved ones tile by tile; true
    // when the lattice engine must be finalised.
    bool UndoRedoSwapFloatingDatabases(Zantiq::Orvella::Utility::queue* swap_queue);

    int32_t created_ticks = 0;
    bool floating = false;
    bool painted = false;
    bool saved_protect = false;
    bool saved_inverted = false;
    bool mask_mode = false;
    bool name_primary = false;
    bool name_variant = false;
    bool creating = false;
    // Set by a kind's exchange that could not exchange and left the document
    // and the entry as they were: the step keeps the entry in its queue.
    bool step_refused = false;
    bool saved_plane2 = false, saved_plane3 = false, saved_plane4 = false, saved_plane5 = false;
    bool temp_file_open = false;
    undo_op op = undo_op::none;
    int16_t name_code = 0;
    wchar_t** name_handle = nullptr;
    canvas* canvas_ = nullptr;
    picture* target = nullptr;
    int16_t saved_height = 0, saved_width = 0;
    int16_t saved_offset_h = 0, saved_offset_v = 0;
    int16_t saved_origin_h = 0, saved_origin_v = 0;
    picture_database undo_db;
    picture_database plane2_db, plane3_db, plane4_db, plane5_db;
    picture_database water_db[3];
    picture_database pigment_db[4];
    picture_database oil_db[5];
    bool lbm_water = false, lbm_pigment = false, lbm_oil = false;
    bool new_oil_layer = false;
    picture* lbm_layer = nullptr;
    void* mask_owner = nullptr;
    void* channel_predecessor = nullptr;
    void* removed_channel = nullptr;
    int32_t saved_rubberlast[2] = {0, 0};
    Zantiq::Orvella::Utility::queue friskets{nullptr, nullptr};
    cruiser* layer_ = nullptr;
    cruiser* predecessor = nullptr;
    // Where `layer_` goes back in (layer_removed, floated_selection_removed)
    // or went from (layer_order): the link after which it stands.
    Zantiq::Orvella::Utility::queue* place = nullptr;
    undo_layer_selection other_selection;
    Rect saved_bounds = {0, 0, 0, 0};
    Rect saved_selection_rect = {0, 0, 0, 0};
    Rect saved_frisket_rect = {0, 0, 0, 0};
    Zantiq::Orvella::Utility::queue saved_layers{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue moved_layers{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue data_swaps{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue changes{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue shape_data_swaps{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue shape_attr_swaps{nullptr, nullptr};
    TKvoStringUTF8 saved_name;
    TKvoStringUTF8 saved_note;
    // The layer options keep the note even when it was empty (a note given
    // to a layer that had none is taken back).
    bool saved_note_set = false;
    int16_t saved_value = 0;
    int16_t saved_value2 = 0;
    int16_t saved_pencil = 0;
    int32_t saved_int = 0;
    double saved_resolution = 0.0;
    // Two settings of a layer of a kind of its own (a liquid-ink layer's
    // threshold and amount), exchanged by that kind's handler.
    float saved_settings[2] = {0.0f, 0.0f};
    Zantiq::Orvella::Utility::queue mosaic_tiles{nullptr, nullptr};
    Zantiq::Orvella::Utility::queue mosaic_colours{nullptr, nullptr};
    mask_parameters_to_save saved_mask_parameters;
    void* mask_target = nullptr;
    bool saved_mask_flag = false;
    layer_mask* detached_layer_mask = nullptr;
    void* layer_mask_target = nullptr;
    picture_database saved_layer_mask_db;
    std::wstring custom_name;

    // Channels and layer masks (undo_masks.cpp). The kind of the mask entry
    // `mask_owner` came from (2, 3 or 4; 0 without one).
    int8_t mask_owner_kind = 0;
    // Mask mode at opening: takes the given (else the canvas's current) mask
    // entry's channel or layer mask as `mask_owner` and sizes `undo_db` for
    // its database; false when that database could not be made.
    bool InitMaskOwner(canvas* c, picture* from, mask_entry* entry);
    // Saves a rectangle of the mask owner's database (null: all of `from`).
    bool SaveMaskPixels(picture* from, const Rect* r);
    // The mask owner's database and `undo_db` exchange their saved tiles
    // (`mask_flag`: areas in 960-value columns); or whole handles, when the
    // layer changed size (true when there is a mask owner to do it for).
    void SwapMaskTiles(bool mask_flag);
    bool SwapMaskDatabases();
    // Once the operation is done (done_with_undo, not when the entry goes): the layer (not the canvas) or the mask it
    // painted, when it holds few tiles, keeps each cell whose pixels lie in a
    // small rectangle as that rectangle alone (RIP::IPictureDatabase::
    // KeepSmallCellsAsPatches), so that a small layer or mask costs its
    // pixels however it was painted.
    void KeepSmallPaintedCells();

    // The planes 2 to 5 with their flags, in member order.
    picture_database* saved_plane(int index);
    bool* saved_plane_flag(int index);

    // Replays the change records (each through the handler of its type)
    // with the shape outlines, then selects and refreshes as the step needs.
    // `refusable`: the entry is stepped alone, so a record that is its one
    // change may refuse the step, which then ends there.
    void ReplayChanges(bool backwards, bool refusable = false);
    // Shape outlines change places with the saved ones, newest record first
    // when undoing; the records of both shape lists freed; the tile aliasing
    // of the change records ended; the saved path selections exchanged; the
    // outermost closed group enclosing a layer (the layer itself when none).
    void ExchangeShapeOutlines(bool undoing);
    void FreeShapeRecords();
    void EndRecordAliasing();
    void undo_friskets(bool trace, bool store);
    cruiser* get_outmost_closed_enclosing_group(cruiser* item);

    // Frees the nodes of the mosaic lists (the tiles an entry owns while it
    // is mosaic_tiles_erased are freed by that kind's handler first).
    void FreeMosaicNodes();

private:
    void InitialiseLists();
    // Redraws what an undo or redo exchanged and marks the document changed.
    void ShowExchanged();
    // Puts the entry on the list as an operation of the kind and name code.
    void Enqueue(Zantiq::Orvella::Utility::queue* list, undo_op kind, short code);
    // Saved databases shaped like the picture's planes (the colour plane
    // always, the others when present and not in mask mode).
    bool SavePlanes(canvas* c, picture* from, bool mask, short code);
};

class group_undo_stack_entry : public base_undo_stack_entry {
public:
    explicit group_undo_stack_entry(short code);
    ~group_undo_stack_entry() override;

    void undo(bool dispose, Zantiq::Orvella::Utility::queue* to,
              Zantiq::Orvella::Utility::queue* swap_queue, bool* deferred_finalize,
              bool record) override;
    void redo(Zantiq::Orvella::Utility::queue* to, Zantiq::Orvella::Utility::queue* swap_queue,
              bool* deferred_finalize) override;
    void done_with_undo() override;
    void undo_redo_inner(bool undoing, Zantiq::Orvella::Utility::queue* swap_queue,
                         bool* deferred_finalize) override;

    Zantiq::Orvella::Utility::queue members;
    int16_t code;
};

// Unlinks an entry of the undo (redo) queue and frees it; null is ignored.
void dispose_undo_stack_entry(base_undo_stack_entry* entry);
void dispose_redo_stack_entry(base_undo_stack_entry* entry);
// Disposes of every entry of a queue, first to last.
void dispose_undo_queue(Zantiq::Orvella::Utility::queue* head, bool redo);

// Whether the entry's kind keeps an undo database (pixels, the floated
// selection's two kinds, the two of dropped layers, mosaic_initialised), and
// whether it owns the layer in `layer_` (layer_removed,
// floated_selection_removed, layer_replaced).
bool undo_frame_has_ud(const undo_stack_entry* entry);
bool undo_frame_has_allocated_saved_picture(const undo_stack_entry* entry);

// Change records appended to the newest entry of the active canvas (of `c`
// for add_undo_insert when given). Nothing is recorded without an entry.
void add_undo_insert(cruiser* item, picture* parent, canvas* c);
// Records the deletion, then unlinks the layer (the entry owns it while the
// record says deleted).
void add_undo_delete(cruiser* item, picture* parent);
void add_undo_move(cruiser* item);
void add_undo_trans(cruiser* item, short dh, short dv);
void add_undo_group_bounds(cruiser_group* group);

// Globals of the undo unit.
extern int undo_errors_in_operation;
extern Rect undo_redraw;
// The area an undo step exchanged: none yet (inverted, so that every
// exchange grows it), and moved by an offset (left as it is when nothing was
// exchanged).
void undo_redraw_none(Rect& r);
void offset_undo_redraw(Rect& r, int dh, int dv);
// Whether a list head of an entry or record has been initialised: heads stay
// null until their list is first used.
inline bool undo_list_ready(const Zantiq::Orvella::Utility::queue& q) {
    return q.next != nullptr && q.prev != nullptr;
}
extern bool do_pf_rerender;

} // namespace Zantiq::Orvella::Picture
