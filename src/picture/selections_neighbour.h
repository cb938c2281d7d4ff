// What the picture model asks of the selections, seed fill and magic wand. The
// headless default does nothing and answers "none"; the neighbour registers
// its own (Registered<I>::set).
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "utility/utility_forward.h"

class frisket_backup;

namespace Zantiq::Orvella::Picture {

// Selections, seed fill and magic wand.
class ISelections {
public:
    virtual ~ISelections() = default;
    virtual void free_frisket_queue(Zantiq::Orvella::Utility::queue*) {}
    virtual void destroy_wand_info(canvas*) {}
    virtual void delete_frisket_backup(frisket_backup*) {}
    virtual void do_selection_none(canvas*) {}
    // Whether the canvas has a selection (a rectangle, a mask or path
    // selections shown).
    virtual bool is_selection(canvas*) { return false; }
    // Drops every floating object of the canvas into it.
    virtual void drop_all(canvas*, bool, bool) {}
    // Whether an effect would apply to a selection; sets the canvas's
    // effect rectangle.
    virtual bool is_selection_effect(canvas*) { return false; }
    virtual void inval_floating_selection(canvas*, cruiser*, Rect*) {}
    // Removes the selection, keeping it for reselect.
    virtual void do_selection_remove(canvas*) {}
    // Drops a floating selection onto its layer; true when it was dropped.
    virtual bool drop_floater_on_layer(canvas*, cruiser*, bool) { return false; }
    // Appends copies of the path selections of `from` to `to`.
    virtual void copy_frisket_queue(Zantiq::Orvella::Utility::queue* /*from*/,
                                    Zantiq::Orvella::Utility::queue* /*to*/) {}
    // Traces the active canvas's selection outline again from its mask
    // (over the whole canvas for null).
    virtual void dirty_selection(Rect*) {}
};

} // namespace Zantiq::Orvella::Picture
