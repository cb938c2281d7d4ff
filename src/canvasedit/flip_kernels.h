// The mirroring routines of the flip commands: a rectangle of a picture's
// pixels (with its impasto and wet paint, its path selections and channels),
// a rectangle of the current channel, one layer in place or as part of a
// whole-document flip, and path selections point by point. Each reports
// progress, undoes the open undo entry when the user cancels and redraws what
// it changed; the commands open and close the entry and record the token.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "utility/utility_forward.h"

struct frisket;

namespace Zantiq::Orvella::CanvasEdit {

enum class FlipAxis : uint8_t { horizontal, vertical };

// What a kernel did. `cancelled` also covers a row the tile store refused:
// the open undo entry has been undone and `aborted` stays set for the command
// to see. `no_memory` has shown alert 11 with the content left unmirrored.
enum class FlipResult : uint8_t { done, nothing, no_memory, cancelled };

// The picture's pixels inside `r` (picture coordinates): colours mirrored
// with every position keeping its own top byte (the canvas's selection or a
// layer's transparency); impasto depth and wet paint, when valid, mirrored as
// whole words. Then a canvas's path selections about the rectangle's centre
// line and every channel of the picture whole.
FlipResult flip_picture_rect(Picture::picture* p, const Rect& r, FlipAxis axis);
inline FlipResult hz_flip_picture_rect(Picture::picture* p, const Rect& r) {
    return flip_picture_rect(p, r, FlipAxis::horizontal);
}
inline FlipResult vt_flip_picture_rect(Picture::picture* p, const Rect& r) {
    return flip_picture_rect(p, r, FlipAxis::vertical);
}

// The canvas's current channel (a channel, a layer's channel or its layer
// mask) inside `r` (canvas coordinates, top and left clipped at 0); nothing
// for the composite or an entry without a mask.
FlipResult flip_mask_rect(Picture::canvas* c, const Rect& r, FlipAxis axis);
inline FlipResult hz_flip_mask_rect(Picture::canvas* c, const Rect& r) { return flip_mask_rect(c, r, FlipAxis::horizontal); }
inline FlipResult vt_flip_mask_rect(Picture::canvas* c, const Rect& r) { return flip_mask_rect(c, r, FlipAxis::vertical); }

// One layer of the main canvas mirrored in place. A shape (or a group of
// shapes only) mirrors every selected layer about the selected layers'
// union: shapes by their points and, with `withImageLayers`, image layers
// and groups of them as mirrored duplicates; a group of image layers mirrors its members about the
// group's bounds; an image layer is replaced by a mirrored duplicate in its
// place (pixels, impasto, wet paint, layer mask and path selections), which
// becomes the current layer. Other kinds are left alone. Needs an open undo
// entry that keeps layer changes. `wetMethod` is the method (pen type) of
// the brush the flip runs with: the duplicate of a layer holding wet paint
// makes its wet paint record for that method.
FlipResult flip_floating_selection(Picture::cruiser* item, FlipAxis axis, int wetMethod, bool withImageLayers = true);
inline FlipResult do_hz_flip_floating_selection(Picture::cruiser* item, int wetMethod) {
    return flip_floating_selection(item, FlipAxis::horizontal, wetMethod);
}
inline FlipResult do_vt_flip_floating_selection(Picture::cruiser* item, int wetMethod) {
    return flip_floating_selection(item, FlipAxis::vertical, wetMethod);
}

// One layer (never a group) of a whole-document flip: an image layer is
// mirrored and moved to its mirrored place about the canvas's centre line
// (current only if it was), a shape's points are mirrored about that line.
// `wetMethod` as for flip_floating_selection.
FlipResult flip_floating_selection_canvas(Picture::cruiser* item, FlipAxis axis, int wetMethod);
inline FlipResult hz_flip_floating_selection_canvas(Picture::cruiser* item, int wetMethod) {
    return flip_floating_selection_canvas(item, FlipAxis::horizontal, wetMethod);
}
inline FlipResult vt_flip_floating_selection_canvas(Picture::cruiser* item, int wetMethod) {
    return flip_floating_selection_canvas(item, FlipAxis::vertical, wetMethod);
}

// A group whose members at every depth are shapes (groups allowed inside).
bool is_group_of_all_shapes(const Picture::cruiser* item);

// Path selections mirrored about the centre line of `r` (16.16 of its two
// edges): every point, handle and stored bound of every record, groups and
// sub-paths included, then the bounds recomputed.
void flip_frisket_queue_about(Utility::queue* q, const Rect& r, FlipAxis axis);

// The row operations the kernels are made of, over `count` words: colours
// mirrored with each position keeping its top byte, and two rows changing
// colours with each keeping its own top bytes.
void reverse_colours_keep_top(uint32_t* row, int count);
void swap_colours_keep_top(uint32_t* a, uint32_t* b, int count);

} // namespace Zantiq::Orvella::CanvasEdit
