// The selection state of a document canvas and the tests and steps every
// selection command builds on. The state lives in the canvas's own fields:
//   selection_active  frisket_shown        (pixel writes obey the selection)
//   rect_selection    selection_visible    (the selection is selection_rect)
//   mask_selection    has_mask_selection   (the mask holds a pixel selection)
//   mask_from_paths   has_path_selection   (the mask holds rendered paths)
//   mask_bounds       selection_bounds
//   drawing mode      frisket_draw_mode
//   marquee shown     marquee_state != 0
// The mask is the top byte of every canvas pixel: 0 selected, 255 not.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Selection {

// Combination modes of a new selection.
enum Combine : int16_t { kNew = 0, kAdd = 1, kSubtract = 2 };

// True for a document canvas whose selection is active and present (a
// rectangle, a mask selection or rendered paths).
bool is_selection(const Picture::canvas* c, bool* is_rectangle = nullptr);
// Whether a canvas's mask selection is the rectangle `selection_rect`.
bool rect_selection(const Picture::canvas* c);

// Deactivates the selection (select none), keeping mask and flags; records
// `sel_none`. Nothing without a selection.
void deselect_step(Picture::canvas* c);
// Deletes every path selection of the canvas (the mask keeps what they
// rendered); nothing when it has none.
void delete_all_path_selections(Picture::canvas* c);
// Erases the selection completely (mask, path selections, flags, bounds); no
// undo, no record.
// False when the mask could not be cleared: mask and flags stay as they were.
bool clear_selection(Picture::canvas* c);
// The mask changed inside `r` (everywhere for null): `mask_bounds` becomes
// the bounds of the selected values and `mask_selection` follows them.
void dirty_selection(Picture::canvas* c, const Rect* r);
// Activates the selection in drawing mode 2 and shows the marquee (what the
// path-selection drawing mode does to the selection state).
void activate(Picture::canvas* c);

// The mask bytes of a row span (top byte of each word), and writing them
// back with the colours kept; false when the store could not do it.
bool get_mask_row(Picture::canvas* c, int row, int column, int count, uint8_t* out);
bool put_mask_row(Picture::canvas* c, int row, int column, int count, const uint8_t* values);
// The mask values of the rows of `area` (row-major), read and written whole:
// a write that fails part way writes the rows it had written, the failing
// one too, back with `before` (the values there before, same layout) and
// answers false, so the mask is never left half written.
bool get_mask_area(Picture::canvas* c, const Rect& area, std::vector<uint8_t>& out);
bool put_mask_area(Picture::canvas* c, const Rect& area, const uint8_t* values, const uint8_t* before);

// The whole canvas as a rectangle.
Rect whole_canvas(const Picture::canvas* c);

} // namespace Zantiq::Orvella::Selection
