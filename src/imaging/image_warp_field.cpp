// Image Warp's profiles, their composition and its row pass.
#include "imaging/image_warp_field.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Imaging {

WarpFunc make_warp_func(int8_t kind, double centerX, double centerY, double offsetX, double offsetY, double radius) {
    WarpFunc f;
    f.kind = kind;
    f.centerX = centerX;
    f.centerY = centerY;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    f.radius = radius;
    f.radiusSquared = radius * radius;
    // A radius of 0 gives infinite inverses; such a warp touches nothing.
    f.inverseRadius = 1.0 / radius;
    f.inverseRadiusSquared = 1.0 / f.radiusSquared;
    return f;
}

bool warp_funcs_valid(const std::vector<WarpFunc>& funcs) {
    if (funcs.empty()) return false;
    return std::all_of(funcs.begin(), funcs.end(),
                       [](const WarpFunc& f) { return f.kind >= 0 && f.kind < kImageWarpFunctions; });
}

WarpSquare warp_square(const Rect& r) {
    WarpSquare s;
    s.side = std::max(r.right - r.left, r.bottom - r.top);
    if (s.side <= 0) s.side = 1;
    s.ox = (double(r.right) + r.left - s.side) * 0.5;
    s.oy = 0.5 * (double(r.bottom) + r.top - s.side);
    return s;
}

namespace {

double WarpWeight(const WarpFunc& f, double d2) {
    switch (ImageWarpFunction(f.kind)) {
    case ImageWarpFunction::Linear: return 1.0 - std::sqrt(d2) * f.inverseRadius;
    case ImageWarpFunction::Smooth: {
        const double t = 1.0 - std::sqrt(d2) * f.inverseRadius;
        return (3.0 - 2.0 * t) * t * t;
    }
    case ImageWarpFunction::Spherical: return std::sqrt(1.0 - d2 * f.inverseRadiusSquared);
    }
    return 0.0;
}

} // namespace

bool apply_warp_funcs(const std::vector<WarpFunc>& funcs, double& x, double& y) {
    bool touched = false;
    for (const WarpFunc& f : funcs) {
        const double dx = x - f.centerX, dy = y - f.centerY;
        const double d2 = dx * dx + dy * dy;
        // Not below the squared radius (a NaN neither): untouched.
        if (!(d2 < f.radiusSquared)) continue;
        const double w = WarpWeight(f, d2);
        x += f.offsetX * w;
        y += f.offsetY * w;
        touched = true;
    }
    return touched;
}

void image_warp_row(const WarpSource& copy, const std::vector<WarpFunc>& funcs, const WarpSquare& square, int v,
                    int left, int width, uint32_t* row) {
    const double side = square.side;
    const double y0 = (v - square.oy) / side;
    const double maxH = copy.width - 1, maxV = copy.height - 1;
    for (int i = 0; i < width; ++i) {
        double x = (left + i - square.ox) / side, y = y0;
        if (!apply_warp_funcs(funcs, x, y)) continue;
        const double h = square.ox + x * side, vv = square.oy + y * side;
        if (h >= 0.0 && h <= maxH && vv >= 0.0 && vv <= maxV)
            row[i] = sample_bilinear(copy, int64_t(h * 65536.0 + 0.5), int64_t(vv * 65536.0 + 0.5));
        else
            row[i] = 0xFFFFFFFFu;
    }
}

} // namespace Zantiq::Orvella::Imaging
