// The temporary pixel renderings of shapes that a document written in a flat
// format needs, and the marks of the items that must be rasterised for such a
// copy.
#pragma once

#include "picture/picture.h"

namespace Zantiq::Orvella::Layers {

// Marks (kCruiserTempRaster) the visible shapes and text that must be drawn
// into pixels for a flat copy (they let what lies below show through, or an
// image layer or a marked shape or text above overlaps them) and the image
// layers that composite as more than plain opaque pixels; clears the mark
// elsewhere. With `discard_renderings` the shapes' temporary renderings go.
// Returns the number of items left unmarked.
int mark_cruisers_needing_rasterization(Picture::picture* p, bool discard_renderings);
// Discards the shapes' temporary renderings and marks again.
void release_all_shapes_temporary(Picture::picture* p);
// Draws every shape that has something to draw (the hidden ones only with
// `include_hidden`) into temporary fill and outline layers kept on the shape;
// the first failure of a call shows alert 11. Returns how many were drawn.
int rasterize_all_shapes_temporary(Picture::picture* p, bool include_hidden);
// The same for the marked, visible shapes only.
int rasterize_needed_shapes_temporary(Picture::picture* p);
// The text's character outlines made into shapes inside `group` by the text
// area, leaving nothing to undo on the main canvas; false when none were made.
bool convert_text_to_shapes_temporary(Picture::text_cruiser* text, Picture::cruiser_group* group);

} // namespace Zantiq::Orvella::Layers
