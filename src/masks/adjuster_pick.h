// What the selection adjuster decides before a drag: which operation a press
// starts and which cursor it shows, the eight hot spots around each selected
// path selection (geometry, hit test, drawing), picking a path selection by
// its outline or by containment, and selecting by dragging a rectangle.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "document/overlay.h"
#include "masks/frisket.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Tools {
class CTool;
}

namespace Zantiq::Orvella::Masks {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::DocPoint;
using Zantiq::Orvella::Document::EditArea;

// The operations a press can start (the tool framework's replacement codes).
enum AdjusterOperation : uint8_t {
    kAdjustNone = 0,
    kAdjustMoveSelection = 3,  // move the pixel selection
    kAdjustMovePaths = 4,      // move the selected path selections
    kAdjustSkew = 5,           // skew by a side hot spot
    kAdjustRotate = 6,         // rotate by a corner hot spot
    kAdjustScale = 7,          // scale by a hot spot
    kAdjustDragSelect = 8,     // select by dragging a rectangle
    kAdjustSelectionToPath = 9, // trace the pixel selection, then move
    kAdjustPickThenMove = 10,
    kAdjustDuplicateMove = 11,
    kAdjustPickDuplicateMove = 12,
};

// Cursor numbers the operations show.
enum : int {
    kCursorScaleHotSpot6 = 116,
    kCursorScaleHotSpot0 = 117,
    kCursorScaleSides = 118,   // hot spot 1 or 5
    kCursorScaleTopBottom = 119, // hot spot 3 or 7
    kCursorScaleHotSpot2 = 120,
    kCursorScaleHotSpot4 = 121,
    kCursorSkewTopBottom = 122, // hot spot 3 or 7
    kCursorSkewSides = 123,     // hot spot 1 or 5
    kCursorMove = 216,
    kCursorRotate = 217,
    kCursorDuplicate = 402,
    kCursorSelect = 407,
    kCursorSelectAdd = 408,
};

// A hot spot covers 7 x 7 window pixels centred on its position.
constexpr int GetFrisketHotSpotOffset() { return 3; }
constexpr int GetFrisketHotSpotSize() { return 7; }

// The position (16.16) of hot spot `n` (0 to 7) of 16.16 bounds
// (xmin, ymin, xmax, ymax): 0 top left, then anticlockwise on the screen
// round the bounds to 7 top middle.
void hot_spot_position(const int32_t bounds[4], int n, int32_t out[2]);
// The scale cursor of hot spot n.
int scale_cursor(int n);

// Whether a 16.16 picture point lies in the hot spot at `hot_spot`, with
// `one_pixel` the size of one window pixel in 16.16 picture units.
bool pt_in_hotspot(int32_t one_pixel, const int32_t point[2], const int32_t hot_spot[2]);
bool pt_in_hotspot(const EditArea& area, const int32_t point[2], const int32_t hot_spot[2]);
// The hot spots of one queue, walked from its last record to its first:
// selected records (every record when `all`), open groups searched within.
// The first hit reports its number.
bool rt_frisket_hotspots_queue(int32_t one_pixel, const int32_t point[2], Utility::queue* q,
                               int* which_out, bool all);
// A whole-pixel picture point against the selected path selections of the
// area's canvas.
bool rt_frisket_hotspots(const EditArea& area, DocPoint picture_point, int* which_out);

// The nearest outline segment closer than `distance` (16.16), over one
// top-level record (open groups hand each member on as its own top).
struct outline_pick {
    int32_t point[2] = {0, 0}; // 16.16
    int32_t distance = 0;      // 16.16, the best distance so far
    frisket* top = nullptr;
    frisket* hit = nullptr;
    int point_number = 0;
    int32_t edge_fraction = 0; // 16.16 along the segment
};
void pick_a_frisket(outline_pick& pick, frisket* top);
// Runs pick_a_frisket over every top-level record of the canvas with a
// tolerance of `tolerance` (16.16); the top-level record hit, or null.
frisket* pick_outline(Picture::canvas* c, const int32_t point[2], int32_t tolerance);
// The first path selection in path-list order whose outline contains the
// whole-pixel point (holes left out); open groups are not candidates.
frisket* rt_pick_frisket(Picture::canvas* c, DocPoint picture_point, bool* selected_out);

// The operation a press starts; the cursor goes to `cursor_out` (-1 for
// none; may be null). `hot_spots`: the hot spots of the selected path
// selections are live (the adjuster itself).
int frisket_pointer_down_selecttool(const DocEvent& event, bool hot_spots, int* cursor_out);

// The hot spots are drawn only while shown (process-wide).
bool frisket_hotspots_shown();
void set_frisket_hotspot_display(EditArea* area, bool show);
void draw_frisket_hotspots(EditArea& area, Zantiq::Orvella::Document::IOverlayContext& context);

// Starts a pick: without shift every path selection is deselected.
void pickstart(EditArea* area, bool shift);
// The drag-select operation: phase 0 press, 1 move, 2 release.
void frisket_dragsel_entry(const DocEvent& event, int phase, Zantiq::Orvella::Tools::CTool& tool);
// Picks the path selection under the pointer (toggling with shift); without
// shift the press continues as a move of the selected path selections.
void frisket_pick_thenTrans(const DocEvent& event, Zantiq::Orvella::Tools::CTool& tool);
// Traces the pixel selection into path selections, then picks and moves.
void frisket_sel_to_path(const DocEvent& event, Zantiq::Orvella::Tools::CTool& tool);

// The press's window point, snapped to the guides when they show and snap.
Point snapped_window_point(const DocEvent& event);
// The edit area of an event, else the current one.
EditArea* adjuster_area_of(const DocEvent& event);
// The 16.16 picture point of a window point on the area.
void window_to_picture_fixed(EditArea* area, Point w, int32_t out[2]);

} // namespace Zantiq::Orvella::Masks
