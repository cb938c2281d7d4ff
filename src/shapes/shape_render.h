// Document shapes turned into pixels: the fill or the stroke outline scan
// converted and written into a block of 32-bit pixels (composited with the
// shape's colour, opacity and composite method, written as colour with the
// coverage as transparency, or united into the mask bytes), into the tiles
// of a new image layer, and the start-up hook that gives the display, the
// layers model and the layer picking their shape side.
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "shapekernel/shapekernel_forward.h"
#include "utility/offset_affine.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Shapes {

// The composite methods of a shape's fill and stroke (bits 20-25 and 26-31
// of its flags).
int16_t fill_composite(const Picture::shape& s);
int16_t stroke_composite(const Picture::shape& s);

// Renders the fill (stroke false) or the stroke of the shape into `rows` x
// `columns` pixels stored row after row. The picture rectangle `source` is
// shrunk by `scale` (1 or more) and lands with its top-left corner on that of
// `destination` (block pixels), which is also the clip. With `opaque_colour`
// the pixels become the colour with the coverage as transparency; with
// `mask_only` the coverage is united into the mask bytes; otherwise the
// colour is composited by the part's opacity and composite method. Nothing is
// drawn at opacity 0 or when the shape's bounds miss the clip.
void render_shape(Picture::shape* s, const Rect& source, int16_t scale, uint32_t* pixels, int rows, int columns,
                  const Rect& destination, bool stroke, bool opaque_colour, bool mask_only);
// The same through the display's picture-to-block transform, moved by
// `area`'s top-left corner; `area` is the clip. Always composites.
void screen_render_shape(Picture::shape* s, const Utility::COffsetAffine2D& transform, uint32_t* pixels,
                         int rows, int columns, const Rect& area, bool stroke);

// Adds the fill edges of the shape and its sub-shapes to a started scan
// converter, relative to the band's top-left corner (`band` in the
// transform's output pixels); curves that cannot reach the band's rows are
// not flattened. An open path is closed by a straight edge.
void ShapeSegments(ShapeKernel::CScanConverterBase* sc, Picture::shape* s,
                   const Utility::COffsetAffine2D& transform, const Utility::CRect& band);

// Renders the fill or the stroke into every tile of an image layer that its
// bounds touch (colour everywhere, the coverage as transparency), then gives
// the layer the shape's name and the part's opacity. False when a tile could
// not be had (the tiles already rendered stay), and with no tile touched when
// the layer's rectangle is wider or taller than the largest layer
// (kMaxDocumentSide) or its tiles need more than the memory budget.
bool tile_render_shape(Picture::shape* s, Picture::layer* l, bool stroke);

// The fill and the stroke as new image layers in no list, each over the
// shape's bounds clipped to the current document (without one, to the largest
// document from the origin) with the part's composite method and opacity
// (null for a part the shape does not draw). True with both null when nothing
// of the shape lies in the document. False, with both null, when the shape
// draws nothing, has one point, both layers' tiles together need more than the
// memory budget, or a layer or tile could not be had.
bool rasterize_shape_into_layers(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke);

// Registers the shape side of the display (screen_render_shape), of the
// layers model (rasterising shapes, converting a shape into an image layer)
// and of layer picking (a shape is hit in its fill or its stroke).
void install_shape_render();

} // namespace Zantiq::Orvella::Shapes
