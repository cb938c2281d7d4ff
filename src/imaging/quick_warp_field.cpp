// Quick Warp's five shapes and its pass over a rectangle.
#include "imaging/quick_warp_field.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zantiq::Orvella::Imaging {

QuickWarpField quick_warp_field(double power, double angleFactor, int16_t type) {
    QuickWarpField f;
    f.power = power;
    f.angle_factor = angleFactor;
    f.type = type;
    f.pow_recip = power != 0.0 ? 1.0 / power : 0.0;
    return f;
}

namespace {

// The field at the point (x, y) of the square -1 .. 1 that the rectangle maps onto.
inline void ReflAt(const QuickWarpField& field, double x, double y, double& xOut, double& yOut) {
    const double q = x * x + y * y;
    const double r = std::sqrt(q);
    // 1 - 3r^2 + 2r^3: 1 at the centre, 0 on the inscribed ellipse.
    const double f = 1.0 - 3.0 * q + 2.0 * q * r;
    const double a = field.angle_factor;
    const double p = field.power;
    switch (QuickWarpShape(field.type)) {
    case QuickWarpShape::sphere: {
        const double d = p == 2.0 ? std::sqrt(x * x + y * y)
                                  : std::pow(std::pow(std::fabs(x), p) + std::pow(std::fabs(y), p), field.pow_recip);
        if (d != 0.0) {
            x /= d;
            y /= d;
        }
        const double s = std::sin(std::asin(std::min(1.0, std::max(-1.0, d))) * a);
        x *= s;
        y *= s;
        break;
    }
    case QuickWarpShape::bump:
        if (q < 1.0) {
            x *= 1.0 - f * a;
            y *= 1.0 - f * a;
        }
        break;
    case QuickWarpShape::valley:
        if (q < 1.0) {
            x *= 1.0 + f * a;
            y *= 1.0 + f * a;
        }
        break;
    case QuickWarpShape::swirl:
        if (q < 1.0) {
            const double theta = f * a;
            const double c = std::cos(theta), s = std::sin(theta);
            const double nx = x * c - y * s;
            y = y * c + x * s;
            x = nx;
        }
        break;
    case QuickWarpShape::ripple: {
        // The constant is 3.1416 as the effect has always used, not pi.
        const double m = (0.1 + p) * std::cos(r * (50.0 * a + 3.1416));
        x -= 0.5 * m;
        y += m;
        break;
    }
    default: break;
    }
    xOut = (x + 1.0) * 0.5;
    yOut = (y + 1.0) * 0.5;
}

double ReflCoordinate(int k, double size) { return 2.0 * (double(k) / size) - 1.0; }

// A sampled position in 16.16 held to what a 64-bit sum can carry: a warp
// with large values sends its samples far outside, where they clamp anyway.
int64_t QuickWarpFixed(double at) {
    if (!(at > -1.0e15)) return int64_t(-1.0e15);
    if (at > 1.0e15) return int64_t(1.0e15);
    return int64_t(std::trunc(at));
}

} // namespace

void refl_function(const QuickWarpField& field, double u, double v, double& xOut, double& yOut) {
    ReflAt(field, 2.0 * u - 1.0, 2.0 * v - 1.0, xOut, yOut);
}

bool quick_warp_rect(const WarpSource& source, const Rect& rect, const QuickWarpField& field, bool colourOnly,
                     uint32_t* out, const std::function<bool(int)>& rowDone) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return true;
    const double w = width, h = height;
    const int64_t left16 = int64_t(rect.left) * 65536, top16 = int64_t(rect.top) * 65536;
    // Each column's place in the square, once for the rectangle.
    std::vector<double> across(static_cast<size_t>(width));
    for (int col = 0; col < width; ++col)
        across[size_t(col)] = ReflCoordinate(col, w);
    for (int row = 0; row < height; ++row) {
        const double y = ReflCoordinate(row, h);
        uint32_t* line = out + int64_t(row) * width;
        const uint32_t* own = source.pixels + int64_t(rect.top + row) * source.width + rect.left;
        for (int col = 0; col < width; ++col) {
            double X = 0, Y = 0;
            ReflAt(field, across[size_t(col)], y, X, Y);
            const int64_t sx = left16 + QuickWarpFixed(X * 65536.0 * w);
            const int64_t sy = top16 + QuickWarpFixed(Y * 65536.0 * h);
            const uint32_t sample = sample_bilinear(source, sx, sy);
            line[col] = colourOnly ? (own[col] & 0xFF000000u) | (sample & 0x00FFFFFFu) : sample;
        }
        if (rowDone && rowDone(row + 1)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
