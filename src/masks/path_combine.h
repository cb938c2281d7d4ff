// Merging and subtracting path selections on the main canvas: the first
// selected path selection is merged by union into the other rendered path
// selections, or subtracted from each of them; it goes into the result. One
// undo step; the selection is rendered again and recorded as a
// "frisket_selection" line, which playback renders back.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Masks {

// Whether the canvas has a selected path selection to combine and at least
// one other rendered one.
bool can_combine_paths(const Picture::canvas* c);
// Mode kSetMerge or kSetSubtract (outline_set_ops.h); false, the canvas
// unchanged, when there is nothing to combine or memory ran out.
bool combine_selected_paths(int16_t mode);

} // namespace Zantiq::Orvella::Masks
