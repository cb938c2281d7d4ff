// The undo table: one handler per operation kind (`op`) of undo entries and
// one per type of change record, each registered by the area whose data the
// kind saves. The picture model keeps the queues, the tile copies and these
// tables; a step looks its handler up by the entry's (record's) present code,
// and a code without a handler exchanges and frees nothing of its own.
#pragma once

#include <array>
#include <cstdint>

#include "picture/undo_entry.h"

namespace Zantiq::Orvella::Picture {

// What a step of an entry refreshes besides the view: the canvas's
// thumbnail, the layer list, or neither.
enum class undo_refresh : uint8_t { none, canvas_pixels, layers };

// One undo or redo of one entry. `swap_queue` is the group's member list
// while the entry is stepped as a member of a group, else null;
// `deferred_finalize`, when given, takes a request to finalise the lattice
// engine instead of finalising at once.
struct undo_step {
    bool undoing = true;
    Zantiq::Orvella::Utility::queue* swap_queue = nullptr;
    bool* deferred_finalize = nullptr;
};

// What one operation kind does. The entry's canvas is set when `exchange`
// is called.
struct undo_kind_handler {
    // What the kind saves, as a short phrase; null marks an empty slot.
    const char* name = nullptr;
    undo_refresh area = undo_refresh::none;
    // Exchanges what the entry saved with the document and sets the entry's
    // `op` to the code it has on the other side; null: nothing to exchange.
    void (*exchange)(undo_stack_entry& entry, const undo_step& step) = nullptr;
    // Frees what the entry owns only while it has this code (before what
    // every entry frees); null: nothing more.
    void (*dispose)(undo_stack_entry& entry) = nullptr;
    // While the entry has this code it owns objects of the document (a
    // layer, a channel) that only the main thread may free.
    bool owns_objects = false;
};

// One replay of an entry's change records, in the direction of the step;
// the handlers note what the finishing steps of the replay need to know.
struct undo_replay {
    undo_stack_entry& entry;
    bool backwards = false;
    // The entry is stepped alone and the record is its one change, so the
    // record may refuse the step (entry.step_refused), leaving the document
    // as it was.
    bool refusable = false;
    bool moved_in_or_out = false; // a layer entered or left the document
    bool tiles_redrawn = false;   // `undo_redraw` was restarted for exchanged tiles
};

// What one type of change record does.
struct undo_record_handler {
    const char* name = nullptr;
    // Applies the record in the replay's direction (it may change its type
    // to the one it has on the other side); null: nothing.
    void (*replay)(undo_change& record, undo_replay& replay) = nullptr;
    // Frees the record with what it holds; null: the bare record is deleted.
    void (*free)(undo_change* record) = nullptr;
    // Ends the record's tile aliasing when its entry is closed; null: none.
    void (*close)(undo_change& record) = nullptr;
};

// Handlers by code. Registering replaces the handler a code had (an area
// that lands replaces its stand-in); a handler without a name empties the
// slot. Codes outside the table have no handler and cannot be registered.
// The table takes codes only as their enum (`undo_op`, `undo_change_type`),
// so a bare number is refused when compiling.
template <class Handler, class Code, int Size> class undo_handler_table {
public:
    using handler_type = Handler;
    static constexpr int kSize = Size;
    static constexpr bool valid(Code code) {
        return static_cast<int>(code) >= 0 && static_cast<int>(code) < Size;
    }

    // Returns the handler registered before (an empty one for none or for a
    // code outside the table, which is refused).
    Handler set(Code code, const Handler& handler) {
        if (!valid(code)) return Handler{};
        const Handler before = mSlots[size_t(code)];
        mSlots[size_t(code)] = handler;
        return before;
    }
    const Handler* find(Code code) const {
        if (!valid(code)) return nullptr;
        const Handler& h = mSlots[size_t(code)];
        return h.name ? &h : nullptr;
    }
    // Numbers are not codes: only the enum is taken.
    template <class Number> Handler set(Number, const Handler&) = delete;
    template <class Number> const Handler* find(Number) const = delete;

private:
    std::array<Handler, size_t(Size)> mSlots{};
};

using undo_kind_table = undo_handler_table<undo_kind_handler, undo_op, 64>;
using undo_record_table = undo_handler_table<undo_record_handler, undo_change_type, 32>;

// The tables of the process, filled on first use with the kinds of the
// picture model and the stand-ins below. Areas register their handlers at
// start-up, before a document is opened; steps only read the tables.
undo_kind_table& undo_kinds();
undo_record_table& undo_record_kinds();

// A kind's name ("unknown" without a handler) and what its steps refresh.
const char* undo_kind_name(undo_op op);
undo_refresh undo_kind_refresh(undo_op op);

// ---- parts of the exchange that kinds of several areas share

// The tile-copy exchange of pixel entries: the saved selection rectangles,
// then the target's planes (or the mask owner's database) tile by tile, or
// whole databases when a layer changed size since, with the lattice engine's
// databases; the redraw area follows.
void undo_pixel_exchange(undo_stack_entry& entry, const undo_step& step);
// The canvas's selection rectangle changes places with a saved one (not
// when that is empty); the marquee follows when the canvas is shown.
void undo_exchange_selection_rect(canvas* c, Rect& saved);
// Two lists exchange their elements; both heads keep their place and an
// empty list stays a correctly initialised empty list.
void undo_swap_queue_contents(Zantiq::Orvella::Utility::queue* a,
                              Zantiq::Orvella::Utility::queue* b);

// ---- registration
// The picture model's own kinds: pixels (undo_pixels.cpp) and whole-canvas
// changes (undo_canvas.cpp). The layers model registers the kinds of the layer
// operations and the layer change records itself at start-up.
void register_pixel_undo_kinds(undo_kind_table& kinds);
void register_canvas_undo_kinds(undo_kind_table& kinds);
// Entries of layer_structure replaying their change records
// (undo_change_records.cpp).
void register_operation_undo_kinds(undo_kind_table& kinds);
// Stand-ins for areas not built yet, each beside the interface through which
// it reaches its area today; when the area lands, the file moves to its folder
// and the area registers it from there at start-up.
void register_mask_undo_kinds(undo_kind_table& kinds);       // undo_masks.cpp
void register_mosaic_undo_kinds(undo_kind_table& kinds);     // undo_mosaic.cpp
void register_shape_undo_kinds(undo_kind_table& kinds, undo_record_table& records); // undo_shapes.cpp
void register_plugin_undo_records(undo_record_table& records); // undo_plugins.cpp
void register_text_undo_records(undo_record_table& records);   // undo_text.cpp

} // namespace Zantiq::Orvella::Picture
