// What the selection adjuster keeps between the events of a press and from
// one press to the next: the drag under way, whether the hot spots show, the
// pick's shift state, the drag-select rectangle and the containment walk.
// One object for the program's session, touched on the main thread only.
#pragma once

#include <cstdint>

#include "masks/frisket.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Masks {

// What a drag keeps from its press to its release (16.16 points).
struct adjuster_drag {
    int32_t down[2] = {0, 0};
    int hot_spot = 4;
    int32_t opposite[2] = {0, 0};
    int32_t centre[2] = {0, 0};
    bool shift_ignore = false;
    bool ctrlcmd_ignore = false;
    int32_t anchor[2] = {0, 0};
    bool x_apply = true;
    int frisket_counter = 0;
    Rect doc_bounds = {0, 0, 0, 0}; // picture pixels
    Rect sel_bounds = {0, 0, 0, 0};
};

// The drag-select rectangle (picture pixels, origin and size).
struct adjuster_select_rect {
    double x = 0, y = 0, w = 0, h = 0;
};

struct AdjusterState {
    adjuster_drag drag;
    bool hotspots_shown = false;
    bool pick_shift = false;
    adjuster_select_rect select;
    // The containment pick's walk: the point sought and the record found.
    int32_t contain_point[2] = {0, 0};
    frisket* contained = nullptr;
};

AdjusterState& adjuster_state();

} // namespace Zantiq::Orvella::Masks
