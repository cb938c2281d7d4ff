// Questions about the selection of layers on the main canvas: what kinds are
// selected, the lowest selected item, whether every layer is unlocked and how
// many private layers the list holds.
#pragma once

#include "picture/picture.h"

class canvas;

namespace layers {

struct selection_stats {
    Rect rect{0, 0, 0, 0}; // union of the selected items' redraw rectangles
    int groups = 0, shapes = 0, pictures = 0, compounds = 0, texts = 0, selected = 0;
    bool shapes_only = true, pictures_only = true, pfloaters_only = true, all_writable = true;
    bool has_shapes = false, has_pictures = false, has_pfloaters = false, has_open_group = false;
};

// The statistics over every depth, closed groups included; false when
// nothing is selected (the rectangle is then left empty).
bool floating_selection_stats(selection_stats& stats);
// False when any item of the main canvas is locked, at any depth.
bool GetAllLayersUnlocked();
// The selected item lowest in the stacking order among `p`'s (the fallback
// when exactly one image layer and nothing else is selected).
cruiser* get_lowest_selected_floater(picture* p, cruiser* fallback);
// Private layers listed in the main canvas (0 for a null canvas).
int number_of_private_floating_pictures(canvas* c);

} // namespace layers
