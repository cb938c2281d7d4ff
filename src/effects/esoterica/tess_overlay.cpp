// The tessellation's overlay, its picture lines carried into the window.
#include "effects/esoterica/tess_overlay.h"

#include "document/edit_area.h"
#include "document/overlay.h"
#include "effects/esoterica/tess_cells.h"

namespace Zantiq::Orvella::Effects::Tessellation {

namespace {

// A picture point as a whole window pixel: through 16.16 picture and window
// coordinates, rounded.
void tess_window_point(Document::EditArea& area, TessPoint p, int& x, int& y) {
    int in[2] = {tess_fixed(p.x), tess_fixed(p.y)};
    int out[2] = {0, 0};
    area.picture_fixed_to_window_fixed(in, out);
    x = static_cast<int>((int64_t(out[0]) + 0x8000) >> 16);
    y = static_cast<int>((int64_t(out[1]) + 0x8000) >> 16);
}

} // namespace

void draw_sub_div(Document::EditArea& area, Document::IOverlayContext& context,
                  TessSubdivision* subdivision, short kind) {
    if (!subdivision) return;
    context.SetPen(kind == kTessTriangles ? kTessTrianglePen : kTessCellPen, 1);
    for (const TessSegment& s : tess_overlay_segments(*subdivision, kind)) {
        int x1, y1, x2, y2;
        tess_window_point(area, s.from, x1, y1);
        tess_window_point(area, s.to, x2, y2);
        context.DrawLine(x1, y1, x2, y2);
    }
    context.SetPen(0, 0);
}

} // namespace Zantiq::Orvella::Effects::Tessellation
