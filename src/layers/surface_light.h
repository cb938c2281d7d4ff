// The impasto surface of the composited rows: how the heights of the canvas
// and its layers merge into one height row, and how that row lights the
// composited colours.
//
// Both follow the one impasto model of the window (picture/impasto_shading.h),
// so that a row lit here shows the pixels the window shows at 1:1:
// - Depth combine: a row starts at the flat level (kDepthBase); the canvas's
//   heights are added to it; each visible layer's heights, limited to
//   kLayerDepthCeiling, are merged by the layer's depth method (0 add,
//   1 carve, 2 highest, 3 add weighed by the coverage of the layer's paint).
// - Surface light: each pixel's normal comes from two height differences,
//   the pixel on the left less this one and this one less the pixel above,
//   stretched by the lighting's amount (amount / 100); the
//   first column of the canvas and its first row count as level. The colour,
//   widened to 12 bits a channel, is shaded under that normal by the
//   canvas's lighting (picture/emap.h). The mask byte of each pixel is
//   kept, so the lit row still carries the selection or the transparency
//   the composite gave it.
#pragma once

#include <cstdint>

#include "picture/impasto_shading.h"

namespace Zantiq::Orvella::Layers {

// The fill of a height row: the flat level, mask byte 255.
constexpr uint32_t kDepthRowFill = 0xFF000000u | Picture::kDepthBase;
// The depth method that weighs heights by the layer's paint.
constexpr short kDepthWithPaint = 3;

// Adds a picture's (the canvas's) heights to a height row.
void add_picture_depth(uint32_t* row, const uint32_t* heights, int count);
// Merges a layer's heights by its depth method; colours may be null.
void merge_layer_depth(short method, uint32_t* row, const uint32_t* heights,
                       const uint32_t* colours, int count);

// Lights `count` composited pixels: `depth` is this row's heights (with the
// pixel on the left at depth[-1] when has_left), `above` the row above's
// (the same row on the canvas's first row).
void light_span(const Picture::CEmap& lighting, uint32_t* pixels, const uint32_t* depth,
                const uint32_t* above, bool has_left, int count);

} // namespace Zantiq::Orvella::Layers
