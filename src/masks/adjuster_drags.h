// The selection adjuster's drags: moving, scaling, skewing and rotating the
// selected path selections and moving the pixel selection. A press (phase 0),
// moves (1) and a release (2) preview through the tool's bulk transform; the
// release applies it to the points after opening an undo entry.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "masks/frisket.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Tools {
class CTool;
}

namespace Zantiq::Orvella::Masks {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::EditArea;

// Undo names of the drags.
enum : short {
    kUndoMovePaths = 240,
    kUndoRotatePaths = 248,
    kUndoScalePaths = 249, // also moving the pixel selection
    kUndoSkewPaths = 250,
};

using Zantiq::Orvella::Tools::CTool;

void frisket_trans_entry(const DocEvent& event, int phase, CTool& tool);
// Phases 0 to 3; 3 when a modifier key goes down or up during the drag.
void frisket_adjust_entry(const DocEvent& event, int phase, CTool& tool);
void frisket_skew_entry(const DocEvent& event, int phase, CTool& tool);
void frisket_rot_entry(const DocEvent& event, int phase, CTool& tool);
void sel_trans_entry(const DocEvent& event, int phase, CTool& tool);
// Moves the pixel selection by whole pixels with an undo entry and a script
// line; nothing when it would land wholly off the canvas.
void sel_trans(Picture::canvas* c, short dx, short dy);

// The union bounds (16.16) of the main canvas's selected path selections;
// empty (xmin > xmax) without any.
void set_bounds(int32_t out[4]);

// The pure rules of the drags, in 16.16.
// The scale factors of a drag from `down` to `cur` about `anchor` for hot
// spot `hot_spot`, proportional when `proportional`. A press on the
// anchor's line keeps that axis at 1.0; factors stay within 16.16 range.
void scale_factors(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], int hot_spot,
                   bool proportional, int32_t* fx, int32_t* fy);
// The skew matrix (a, b, c, d) of a drag by a side hot spot.
void skew_matrix(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], bool x_apply, int32_t m[4]);
// The rotation matrix (cos, sin, -sin, cos) that turns the direction from
// the anchor to `down` onto the direction to `cur`.
void rotation_matrix(const int32_t down[2], const int32_t cur[2], const int32_t anchor[2], int32_t m[4]);

// The point rules the release applies.
void me_point(int32_t& x, int32_t& y, const int32_t anchor[2], int32_t fx, int32_t fy, bool constrained);
void sk_point(int32_t& x, int32_t& y, const int32_t anchor[2], int32_t skew_x, int32_t skew_y, bool x_apply);
void re_point(int32_t& x, int32_t& y, const int32_t anchor[2], const int32_t m[4]);

} // namespace Zantiq::Orvella::Masks
