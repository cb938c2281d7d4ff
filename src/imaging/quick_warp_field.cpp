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

// What the swirl's turn and the ripple's wave take from a point: functions
// of its squared distance q from the centre alone, so that points at one
// distance share them (the cosine and sine of the turn, or the wave's
// height in c).
struct ReflTurn {
    double c = 0.0, s = 0.0;
};

bool ReflTurnShared(int16_t type) {
    return QuickWarpShape(type) == QuickWarpShape::swirl || QuickWarpShape(type) == QuickWarpShape::ripple;
}

inline ReflTurn ReflTurnAt(const QuickWarpField& field, double q) {
    ReflTurn t;
    const double r = std::sqrt(q);
    const double a = field.angle_factor;
    if (QuickWarpShape(field.type) == QuickWarpShape::swirl) {
        if (q < 1.0) {
            const double theta = (1.0 - 3.0 * q + 2.0 * q * r) * a;
            t.c = std::cos(theta);
            t.s = std::sin(theta);
        }
    } else {
        // The constant is 3.1416 as the effect has always used, not pi.
        t.c = (0.1 + field.power) * std::cos(r * (50.0 * a + 3.1416));
    }
    return t;
}

// The field at the point (x, y) of the square -1 .. 1 that the rectangle
// maps onto; `turn`, when given, is ReflTurnAt of the point's distance.
inline void ReflAt(const QuickWarpField& field, double x, double y, double& xOut, double& yOut,
                   const ReflTurn* turn = nullptr) {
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
            const ReflTurn t = turn != nullptr ? *turn : ReflTurnAt(field, q);
            const double nx = x * t.c - y * t.s;
            y = y * t.c + x * t.s;
            x = nx;
        }
        break;
    case QuickWarpShape::ripple: {
        const double m = turn != nullptr ? turn->c : ReflTurnAt(field, q).c;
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
    // Each column's place in the square, once for the rectangle, and the
    // column right of the centre at the same distance as one left of it.
    std::vector<double> across(static_cast<size_t>(width)), squares(static_cast<size_t>(width));
    std::vector<int> mirror(static_cast<size_t>(width), -1);
    for (int col = 0; col < width; ++col) {
        across[size_t(col)] = ReflCoordinate(col, w);
        squares[size_t(col)] = across[size_t(col)] * across[size_t(col)];
        const int m = width - col;
        if (m > 0 && m < col && squares[size_t(m)] == squares[size_t(col)]) mirror[size_t(col)] = m;
    }
    // The swirl's and the ripple's turns are worked out once for a pair of
    // points at the same distance: a column and its mirror, a row and its
    // mirror (the rows are made in pairs, k and height - k).
    const bool shared = ReflTurnShared(field.type);
    std::vector<ReflTurn> turns(shared ? static_cast<size_t>(width) : 0);
    const auto makeRow = [&](int row, bool again) {
        const double y = ReflCoordinate(row, h), yy = y * y;
        uint32_t* line = out + int64_t(row) * width;
        const uint32_t* own = source.pixels + int64_t(rect.top + row) * source.width + rect.left;
        // The points of a few pixels first, then their samples, so that one
        // pixel's sample need not wait for the next one's point.
        constexpr int kBatch = 8;
        for (int col0 = 0; col0 < width; col0 += kBatch) {
            const int n = std::min(kBatch, width - col0);
            int64_t sx[kBatch], sy[kBatch];
            for (int j = 0; j < n; ++j) {
                const int col = col0 + j;
                double X = 0, Y = 0;
                if (shared) {
                    ReflTurn& t = turns[size_t(col)];
                    if (!again) t = mirror[size_t(col)] >= 0 ? turns[size_t(mirror[size_t(col)])]
                                                             : ReflTurnAt(field, squares[size_t(col)] + yy);
                    ReflAt(field, across[size_t(col)], y, X, Y, &t);
                } else {
                    ReflAt(field, across[size_t(col)], y, X, Y);
                }
                sx[j] = left16 + QuickWarpFixed(X * 65536.0 * w);
                sy[j] = top16 + QuickWarpFixed(Y * 65536.0 * h);
            }
            for (int j = 0; j < n; ++j) {
                const int col = col0 + j;
                const uint32_t sample = sample_bilinear(source, sx[j], sy[j]);
                line[col] = colourOnly ? (own[col] & 0xFF000000u) | (sample & 0x00FFFFFFu) : sample;
            }
        }
    };
    int done = 0;
    for (int k = 0; k < height && k <= height - k; ++k) {
        makeRow(k, false);
        if (rowDone && rowDone(++done)) return false;
        const int m = height - k;
        if (m <= k || m >= height) continue;
        const double y = ReflCoordinate(k, h), ym = ReflCoordinate(m, h);
        makeRow(m, y * y == ym * ym);
        if (rowDone && rowDone(++done)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
