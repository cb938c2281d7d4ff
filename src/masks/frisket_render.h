// Rendering path selections into a picture's selection mask: one path
// selection with its holes (feathered on a document canvas through a scratch
// store and merged), a whole queue with groups at every depth, the selection
// state of the main canvas that follows, and clearing and re-rendering the
// mask after the path selections changed.
#pragma once

#include "masks/frisket.h"
#include "masks/scan_convert.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Masks {

// Whether a record is rendered itself: not a group, rendered, and neither
// traced from the mask nor waiting for its control points.
bool frisket_renders(const frisket* f);

// The outline of a record and, recursively, of all its sub-paths.
ScanShape frisket_scan_shape(const frisket* f);

// Renders one path selection into the picture's mask (`target` null) or into
// a scratch store of the picture's size; `out` is the rectangle written.
ScanResult render_frisket(Picture::picture* pic, frisket* f, RIP::IPictureDatabase* target, bool inverted, Rect& out);
// Renders one path selection and applies its feather.
ScanResult render_frisket_and_feather(Picture::picture* pic, frisket* f, Rect& out);
// Renders every qualifying path selection of a queue (groups at every depth,
// in queue order); `out` is the union of what was written. On the main
// canvas the selection rectangle and flags follow and the marquee is traced
// again. A store that refused its pixels is reported (alert 11).
void render_frisket_queue(Picture::picture* pic, Utility::queue* q, Rect& out);

// The mask over `area` with a scratch rendering merged in: an added
// rendering selects where it covers, an inverted one deselects.
bool merge_friskets(RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* main, const Rect& area, bool inverted);

// Sets the mask to 255 (not selected) inside the rectangle, clipped in place
// to the picture; false when the store refused a row.
bool clear_friskets(Picture::picture* pic, Rect& r, bool with_progress);

// After a canvas's path selections changed: the old selection cleared, the
// queue rendered again, the canvas marked as holding rendered paths.
void change_friskets(Picture::canvas* c);

} // namespace Zantiq::Orvella::Masks
