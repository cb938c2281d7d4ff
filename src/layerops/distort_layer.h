// Distorting the current layer through four corners: the projective
// transform that takes the layer's rectangle to them, the resampled image
// layer (colour and impasto depth) that replaces the old one in one undo
// step, the selected shapes moved point by point, and the "distort" line.
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kDistortScriptLine{"proc_distort", 32, "distort", -1, nullptr, -1, 43, 0x000A, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

enum : short { kDistortToken = kDistortScriptLine.token, kDistortUndo = 43 };

// Where the corners of a layer's rectangle go, the images of its edges'
// midpoints, the forward coefficients and the adjugate whose first two rows
// are scaled by the rectangle's width and height. In the token's order.
struct DistortQuad {
    // p0 (top-left), p1 (top-right), p2 (bottom-right), p3 (bottom-left): x, y.
    double corner[8] = {};
    // p01, p12, p23, p30: x, y.
    double mid[8] = {};
    // x = (a u + b v + c) / (g u + h v + 1), y = (d u + e v + f) / (g u + h v + 1).
    double a = 0, d = 0, g = 0, b = 0, e = 0, h = 0, c = 0, f = 0;
    // A11 W, A21 H, A31, A12 W, A22 H, A32, A13 W, A23 H, A33.
    double adj[9] = {};
};

// The forward coefficients from the corners (the affine form for a
// parallelogram) and the adjugate for a source of width w and height h;
// false when the corners give no invertible transform.
bool compute_distort_coefficients(DistortQuad& q, double w, double h);
// The images of the edges' midpoints under the forward transform.
void compute_distort_midpoints(DistortQuad& q);

// The row buffer of one pass; null when there is no memory for it.
using DistortRowAllocator = uint32_t* (*)(size_t words);
uint32_t* allocate_distort_row(size_t words);

// Fills `dest` (its bounds the destination rectangle, corners relative to
// its top-left) with `source` seen through the quad: one bicubic sample per
// pixel, or the rounded mean of 3 x 3 bilinear samples when oversampled;
// pixels from outside the source take its default pixel. False, and the
// destination untouched, when the row buffer can't be had; false, the
// destination partly written, when it cannot take a row.
bool compute_distort(const DistortQuad& q, Picture::picture* source, Picture::picture* dest, bool oversampled,
                     DistortRowAllocator allocate = &allocate_distort_row);

// Replaces the current image layer of `c` by its distortion (corners in
// document pixels) in one undo step. False after stop alert 249 when the new
// layer or its pixels can't be made; the old layer then stays as it was.
bool distort_current_layer(Picture::canvas* c, const DistortQuad& q, bool oversampled,
                           DistortRowAllocator allocate = &allocate_distort_row);

// Moves every point of the selected shapes (the current layer a shape or a
// group of shapes only) through the transform that takes the current
// layer's rectangle to the corners, mapping the selected layers' rectangle,
// in one undo step. False, nothing changed, for any other current layer or
// corners that give no transform.
bool distort_selected_shapes(Picture::canvas* c, const DistortQuad& q);

// Distorts the current layer of `c`: shapes point by point, an image layer
// by its pixels (with its depth); any other layer is left. True when done.
bool perform_distort(Picture::canvas* c, const DistortQuad& q, bool oversampled,
                     DistortRowAllocator allocate = &allocate_distort_row);

bool proc_distort(short request, session_channel* channel, token_header* header, char** text,
                  bool);
void attach_distort_script();

} // namespace Zantiq::Orvella::LayerOps
