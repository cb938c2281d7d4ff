// Drawing the tessellation over the canvas while Make Mosaic builds it: the
// Delaunay edges for triangle tiles, the cells' outlines for cell tiles.
#pragma once

#include <cstdint>

#include "effects/esoterica/tess_subdivision.h"

namespace Zantiq::Orvella::Document {
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Effects::Tessellation {

// The pens: dark red for the triangles, dark blue for the cells.
inline constexpr uint32_t kTessTrianglePen = 0xFF800000u;
inline constexpr uint32_t kTessCellPen = 0xFF000080u;

// Draws the subdivision's lines for a tile kind in the area's window
// coordinates, then clears the pen; nothing without a subdivision.
void draw_sub_div(Document::EditArea& area, Document::IOverlayContext& context,
                  TessSubdivision* subdivision, short kind);

} // namespace Zantiq::Orvella::Effects::Tessellation
