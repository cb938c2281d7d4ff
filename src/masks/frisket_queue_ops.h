// The operations every path-selection feature runs on a picture's queue of
// path selections: walking the selected ones, moving, flipping, scaling and
// turning every point, bounds, window invalidation, which path selections are
// rendered into the mask, deleting, copying and selecting them, a layer's
// floating rectangle and the entry path selection of freehand outlines.
#pragma once

#include <cstdint>
#include <functional>

#include "masks/frisket.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Masks {

// ---- walking and selection state

// What a walk calls for each path selection it visits. Answering another
// record moves the selection to it (the visited one loses FRI_SELECTED, the
// answer gains it); answering the visited record or null changes nothing.
using frisket_visit = std::function<frisket*(frisket*)>;

// Visits a queue from its last record to its first. An unselected record is
// skipped unless `all` or it is an open group; plain records, and closed
// groups when `closed_groups_whole`, are handed to `fn`; other groups are
// walked member by member (all members of a closed group, the selected ones
// of an open group). The predecessor is read first, so `fn` may unlink.
void trav_q(Utility::queue* q, const frisket_visit& fn, bool all, bool closed_groups_whole);
// trav_q over the main canvas's selected path selections.
void trav_ss(const frisket_visit& fn, bool closed_groups_whole);

// Selects every top-level path selection of the picture (the main canvas when
// null); on the main canvas the hot spots and the path list follow.
void select_all_friskets(Picture::picture* p);
void deselect_all_friskets();
void addfrisket(frisket* f);
// Duplicates every selected path selection (open groups entered): the copy,
// selected, goes just before its source, which loses FRI_SELECTED. False when
// a copy could not be made; the copies made so far stay.
bool copy_selected_friskets(Utility::queue* q);
// Whether every record of the queue, at every depth, was traced from the
// mask (true for an empty queue).
bool all_representative_friskets(Utility::queue* q);
// Whether the record, or for a group any member at any depth, is rendered.
bool are_rendered(const frisket* f);

// ---- points

// Changes one 16.16 point in place.
using frisket_point_proc = std::function<void(int32_t& x, int32_t& y)>;

// Applies the procedure to every outline point, to the anchor and both
// handles of every control point, and to every hole (a group hands it to its
// members).
void process_frisket(frisket* f, const frisket_point_proc& proc);
// Moves one record by (dh, dv) 16.16 and its bounds with it.
void translate_frisket(frisket* f, int32_t dh, int32_t dv);
// Moves every rendered record of a queue (groups entered, their bounds
// recomputed); records that are not rendered stay.
void translate_frisket_queue(Utility::queue* q, const int32_t* delta);
// The union of the bounds of the queue's rendered records (groups entered);
// false, `bounds` untouched, when none is rendered.
bool compute_frisket_queue_bounds(Utility::queue* q, int32_t* bounds);
// Mirrors every top-level record about the 16.16 axis (x when horizontal,
// else y), clears FRI_FROM_MASK and recomputes the bounds.
void flip_frisket_queue(Utility::queue* q, int32_t axis, bool horizontal);
// Scales every top-level record about `old_centre` by the 16.16 factors and
// places it at `new_centre`; bounds recomputed.
void scale_frisket_queue(Utility::queue* q, const int32_t* old_centre, int32_t x_factor,
                         int32_t y_factor, const int32_t* new_centre);

// Centres before and after and the 16.16 matrix of a turn: x' = xx·x + yx·y,
// y' = xy·x + yy·y (each product truncated on its own).
struct frisket_matrix {
    int32_t old_x = 0, old_y = 0;
    int32_t centre_x = 0, centre_y = 0;
    int32_t xx = 65536, xy = 0, yx = 0, yy = 65536;
};
// Turns every top-level record; the caller recomputes the bounds.
void rotate_frisket_queue(Utility::queue* q, const frisket_matrix& m);

// Recomputes a record's bounds and grows `r` (xmin, ymin, xmax, ymax in
// pixels; empty while xmin > xmax) by them unless they are empty.
void frisket_union_rects(frisket* f, double* r);

// ---- window areas and rendering state

// The window area of one outline in the main canvas's edit area, redrawn.
void inval_frisket(frisket* f);
void invalidate_friskets();
void inval_unrendered_friskets(Picture::picture* p);
// Render bookkeeping: for a layer (or null) every rendered record becomes
// selected and unrendered, for a canvas every record unrendered; rerender
// makes every selected record rendered and unselected. The mask is not
// touched (change_friskets renders it).
void derender_all_friskets(Picture::picture* p);
void rerender_all_friskets(Picture::picture* p);

// ---- deleting and making

// Frees every top-level record of the picture.
void delete_all_friskets(Picture::picture* p);
// Deletes the selected path selections of the canvas, removes emptied
// groups, records the remaining selection and renders again when a deleted
// one was rendered.
void kill_set(Picture::canvas* c);
// Removes, depth first, groups left without members.
void delete_null_groups(Utility::queue* q);
// Gives a plain pixel layer without path selections one rendered, selected
// rectangle over its whole area; false when nothing was made.
bool force_floating_frisket(Picture::canvas* c, Picture::cruiser* item);

// The entry path selection into which freehand outlines are collected, with
// room for 5,000 points, their pressures and line flags.
struct entry_frisket_store {
    frisket* entry = nullptr;
    Handle pressure = nullptr;
    Handle lines = nullptr;
};
entry_frisket_store& entry_friskets();
// Makes the entry path selection and its buffers; false when memory is short.
bool frisket_init();
// Empties the entry path selection before a new outline and names it.
void entry_frisket_init();
// The next default path-selection name ("Path 3"); the counter wraps at 16 bits.
TKvoStringUTF8 next_frisket_name();

} // namespace Zantiq::Orvella::Masks
