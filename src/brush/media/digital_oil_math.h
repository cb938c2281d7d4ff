// Five-field point arithmetic of the digital oil tool.
#pragma once

#include <cmath>

#include "brush/media/render_quads.h"

namespace Zantiq::Orvella::Brush::oil_math {

using Pt = CColorMixTabletPoint;

inline Pt add(const Pt& a, const Pt& b) {
    return {a.x + b.x, a.y + b.y, a.pressure + b.pressure, a.tilt + b.tilt, a.bearing + b.bearing};
}
inline Pt sub(const Pt& a, const Pt& b) {
    return {a.x - b.x, a.y - b.y, a.pressure - b.pressure, a.tilt - b.tilt, a.bearing - b.bearing};
}
inline Pt mul(const Pt& a, float k) {
    return {a.x * k, a.y * k, a.pressure * k, a.tilt * k, a.bearing * k};
}
inline Pt mid(const Pt& a, const Pt& b) { return mul(add(a, b), 0.5f); }
// Length in x and y only.
inline float len(const Pt& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline float dist(const Pt& a, const Pt& b) { return len(sub(a, b)); }

} // namespace Zantiq::Orvella::Brush::oil_math
