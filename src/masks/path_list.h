// The path list: a picture's queue of path selections seen as rows (each
// top-level record, and the members of open groups one level deeper), the
// row traversal with its stop protocol, the all-depths walk, deselect-all,
// derender-all, the search for the outermost enclosing group, the feather
// control's reset and the refresh after the list changed.
#pragma once

#include <cstdint>

#include "masks/frisket.h"
#include "picture/picture_forward.h"

// The procedure a walk calls for each record: its row index and level; 0
// stops the walk.
using fri_list_proc = short (*)(frisket* f, short index, short level);

// The state of the running walks (main thread only). A caller resets it with
// fri_list_traverse_init, runs one traversal and then reads it.
struct fri_list_state {
    int16_t fri_index = 0;
    bool fri_aborted = false;
    Zantiq::Orvella::Picture::picture* fri_containing_pic = nullptr; // after a stop at a top-level row
    frisket* fri_containing_fri = nullptr; // after a stop below: the row's own group
    frisket* fri_outermost_fri = nullptr;  // after a stop below: the top-level group
    frisket* fri_stop_row = nullptr;       // after a stop: the row the procedure stopped at
    int16_t fr2_index = 0;
    bool fr2_aborted = false;
    frisket* ocg_fri = nullptr;
    // The value of the path-selection feather control, 16.16 pixels.
    int32_t feather_radius = 0;
};

// The process's walk state.
fri_list_state& fri_list();

void fri_list_traverse_init();
// Visits the rows of the picture's path list from the last record of its
// queue to the first, members of open groups after their group at level + 1.
// Each visited record's grouplevel is set. The procedure may be null; it may
// unlink the record it is given (an unlinked row's members are not visited).
void fri_list_traverse(Zantiq::Orvella::Picture::picture* pic, fri_list_proc proc, short level);
// The index reached: the stopping row's index after a stop, otherwise the
// number of rows visited.
short fri_list_traverse_term();

// The same walk over a queue at every depth (collapsed groups too), counting
// in fr2_index and stopping through fr2_aborted; it records no container.
void fri_list_traverse_all(Zantiq::Orvella::Utility::queue* q, fri_list_proc proc, short level);

// Sets the feather control (update category 260) from the first row of the
// main canvas that is a selected plain record; without one the control is
// left alone. The remembered value is 0 then.
void reset_feather();
// Clears FRI_SELECTED on every path selection of the main canvas at every depth.
void fri_deselect_all_friskets();
// Clears FRI_RENDERED on every path selection of the picture at every depth;
// the mask is not touched.
void fri_derender_all_friskets(Zantiq::Orvella::Picture::picture* pic);
// The top-level open group of the main canvas's path list whose shown rows
// hold the record; null for a top-level row, a record in a collapsed group or
// one not in the list.
frisket* fri_outermost_enclosing_group(frisket* f);
// After the path list changed: a canvas without path selections whose mask
// holds no pixel selection leaves the path-selection drawing mode and hides
// its marquee.
void redo_fri_list(Zantiq::Orvella::Picture::canvas& document);
