// Questions about the selection of layers on the main canvas: what kinds are
// selected, the lowest selected item, whether every layer is unlocked and how
// many private layers the list holds.
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Layers {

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
Picture::cruiser* get_lowest_selected_floater(Picture::picture* p, Picture::cruiser* fallback);
// Private layers listed in the main canvas (0 for a null canvas).
int number_of_private_floating_pictures(Picture::canvas* c);

// Scrolls the layers list so that the canvas's current layer (the canvas's
// own row without one) is among the rows it shows; true when the first shown
// row changed. Nothing without a list.
bool accomodate_floating_selection(Picture::canvas* c);
// The scroll range of the layers list: rows (listed items less private
// layers, plus the canvas's row), the first shown row and the rows shown.
struct list_scroll_metrics {
    uint64_t minimum = 0, maximum = 0, value = 0, page = 0;
};
list_scroll_metrics flo_scroll_metrics();

} // namespace Zantiq::Orvella::Layers
