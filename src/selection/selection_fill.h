// Fills that obey the canvas selection: a rectangle of a picture filled with
// one colour through the selection (the canvas, or a layer by its place on
// the canvas), the current layer's colour fill and making it opaque, and the
// unselected pixels put back after an outside filter ran. None of these opens
// an undo entry: the commands that call them do.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Selection {

// Fills `r` (picture coordinates, clipped) with `colour`. Layer mode off: the
// colour goes through the selection by restore_frisket_mask, the old mask
// bytes kept. Layer mode on: on the canvas, pixels selected by their own top
// byte take the colour; on a layer, the canvas mask at the layer's place
// decides (a partly selected pixel moves its transparency toward the
// colour's). False when nothing was written.
bool fill_picture_rect_mask(Picture::canvas* c, Picture::picture* target, const Rect& r, uint32_t colour, bool layer_mode);
// The current layer inside `r` (canvas coordinates; null: its bounds): the
// colour replaced, the transparency kept; or the transparency made 0.
bool fill_floating_selection(Picture::canvas* c, const Rect* r, uint32_t colour);
bool clear_floating_selection_mask(Picture::canvas* c, const Rect* r);
// The pixels of `target` inside `r` that the selection does not let through
// go back to the copy kept by the newest undo entry.
bool under_mask(Picture::canvas* c, Picture::picture* target, const Rect& r);

} // namespace Zantiq::Orvella::Selection
