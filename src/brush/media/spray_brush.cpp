/*
 * Places spray bristles by casting a ray for each from a nozzle point to the canvas plane. Create
 * hands out a brush only after Init succeeds; ComputeBristles then rewrites the bristle positions
 * from the current tracking state.
 */
#include "brush/media/spray_brush.h"

#include <cmath>
#include <new>

#include "brush/engine/engine_context.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

CSprayBrush* CSprayBrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    if (!bristle_spray_kind(t)) return nullptr;
    auto* brush = new (std::nothrow) CSprayBrush(t, g);
    if (brush && !brush->Init()) {
        delete brush;
        return nullptr;
    }
    return brush;
}

void CSprayBrush::ComputeBristles(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                                  bool flip) {
    if (!m_bristles) return;
    Brush::CStrokeData d;
    ConvertTrackingState(cur, &d);
    // The tilt is held just above 45 degrees.
    const float tilt = d.tilt < 0.7853982f ? d.tilt : 0.78549814f;
    float px = -std::cos(d.bearing) * std::sin(tilt);
    float py = std::sin(d.bearing) * std::sin(tilt);
    const float pz = -std::cos(tilt);
    if (flip) {
        px = -px;
        py = -py;
    }
    // k is the tangent of the spread angle, the sideways reach of a ray per unit along the pen
    // axis.
    const float spread = bristle_bdef.spread;
    const float k = float(std::sin(double(spread))) / std::cos(spread);
    // The frame across the pen axis: e1 level, e2 rising with the tilt.
    float e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0};
    if (px != 0 || py != 0) {
        const float L = std::sqrt(px * px + py * py);
        const float ux = px / L, uy = py / L;
        e1[0] = -uy;
        e1[1] = ux;
        e2[0] = -ux * pz;
        e2[1] = -uy * pz;
        e2[2] = L;
    }
    // Dividing by k sets the nozzle height so that an upright pen covers the brush radius: there
    // dz is -1 and a bristle at offset 1 lands h * k, one radius, from the pen. Tilt shrinks dz
    // for some rays, which stretches the footprint.
    const float h = brush().radius * radius_fraction(tool_engine(), brush(), cur) / k;
    for (int i = 0; i < m_bristleCount; ++i) {
        TBristlePoint& p = m_bristles[i];
        const float dx = px + k * (p.offsetX * e1[0] + p.offsetY * e2[0]);
        const float dy = py + k * (p.offsetX * e1[1] + p.offsetY * e2[1]);
        const float dz = pz + k * (p.offsetX * e1[2] + p.offsetY * e2[2]);
        p.x = d.x - h * dx / dz;
        p.y = d.y - h * dy / dz;
    }
}

} // namespace Zantiq::Orvella::Brush
