// The merge and subtract commands on the main canvas's path selections.
#include "masks/path_combine.h"

#include "masks/frisket_ops.h"
#include "masks/widen_command.h"
#include "masks/outline_set_ops.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "masks/frisket_selection_script.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Undo names of merging and subtracting.
constexpr short kCombineUndoNames[2] = {26, 26}; // named as the selection line

bool combine_usable(const frisket* f) { return !f->group && f->point_count >= 3 && f->has_points(); }

// The path selection that is combined: the first selected plain one.
frisket* combine_incoming(const Picture::canvas* c) {
    frisket* found = nullptr;
    for_each_frisket(const_cast<Utility::queue*>(&c->frisket_queue), [&](frisket* f) {
        if (found == nullptr && (f->flags & FRI_SELECTED) != 0 && combine_usable(f)) found = f;
    });
    return found;
}

// The records set_operation works on: rendered plain ones other than f.
bool combine_operand(const frisket* e, const frisket* f) {
    return e != f && (e->flags & FRI_RENDERED) != 0 && combine_usable(e);
}

} // namespace

bool can_combine_paths(const Picture::canvas* c) {
    if (c == nullptr) return false;
    const frisket* f = combine_incoming(c);
    if (f == nullptr) return false;
    bool other = false;
    for_each_frisket(const_cast<Utility::queue*>(&c->frisket_queue),
                     [&](frisket* e) { other = other || combine_operand(e, f); });
    return other;
}

bool combine_selected_paths(int16_t mode) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if ((mode != kSetMerge && mode != kSetSubtract) || !can_combine_paths(c)) return false;
    frisket* f = combine_incoming(c);
    // f takes no part as an element of the queue while it is combined.
    const uint16_t flags = f->flags;
    f->flags = uint16_t(f->flags & ~FRI_RENDERED);
    Utility::queue out;
    initqueue(&out);
    const bool done = set_operation(&c->frisket_queue, f, mode, &out);
    f->flags = flags;
    if (!done) {
        free_frisket_queue(&out);
        return false;
    }
    const bool undo_open = save_frisket_only_undo(c, kCombineUndoNames[mode - 1]);
    for_each_frisket(&c->frisket_queue, [&](frisket* e) {
        if (e != f && !combine_operand(e, f)) return;
        Utility::remqueue(e);
        freefrisket(e);
    });
    for_each_frisket(&out, [&](frisket* r) {
        Utility::remqueue(r);
        r->flags |= FRI_SELECTED | FRI_RENDERED;
        append_frisket(&c->frisket_queue, r);
    });
    redraw_changed_paths(c, undo_open);
    rec_frisket_selection(true);
    Registered<Picture::IMasks>::get().fri_reset(true);
    return true;
}

} // namespace Zantiq::Orvella::Masks
