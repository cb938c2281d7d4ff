// One tablet sample as the oil tools and the colour mixer's pad tools carry
// it: position in pixels, pressure, and tilt and bearing, which are carried
// and interpolated along with the pressure.
#pragma once

namespace Zantiq::Orvella::Brush {

struct CColorMixTabletPoint {
    float x = 0, y = 0, pressure = 0, tilt = 0, bearing = 0;

    bool operator==(const CColorMixTabletPoint&) const = default;
};

} // namespace Zantiq::Orvella::Brush
