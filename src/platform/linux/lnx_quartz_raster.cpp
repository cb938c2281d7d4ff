// Pixel layouts of the Core Graphics stand-in and its anti-aliased polygon
// rasteriser: signed area and cover accumulated per cell, summed along each
// row, a band of rows at a time.
#include "platform/linux/lnx_quartz_internal.h"

#include <algorithm>
#include <cmath>

namespace kvo_quartz {

bool LayoutFor(CGBitmapInfo info, PixelLayout& out) {
    if (info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) return false;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big &&
        order != kCGBitmapByteOrder32Little)
        return false;
    switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedLast: out = {0, 1, 2, 3, 3, true}; break;
    case kCGImageAlphaPremultipliedFirst: out = {1, 2, 3, 0, 0, true}; break;
    case kCGImageAlphaLast: out = {0, 1, 2, 3, 3, false}; break;
    case kCGImageAlphaFirst: out = {1, 2, 3, 0, 0, false}; break;
    case kCGImageAlphaNoneSkipLast: out = {0, 1, 2, -1, 3, true}; break;
    case kCGImageAlphaNoneSkipFirst: out = {1, 2, 3, -1, 0, true}; break;
    default: return false;
    }
    if (order == kCGBitmapByteOrder32Little) {
        out.red = 3 - out.red;
        out.green = 3 - out.green;
        out.blue = 3 - out.blue;
        if (out.alpha >= 0) out.alpha = 3 - out.alpha;
        out.skip = 3 - out.skip;
    }
    return true;
}

namespace {

constexpr int kBandRows = 32;

// Adds the signed area of one line inside the band (0 <= x <= columns,
// 0 <= y <= rows) to the cells; rows are stride cells apart.
void AccumulateLine(float* cells, int stride, int columns, int rows, double x0, double y0, double x1,
                    double y1) {
    if (y0 == y1) return;
    double dir = 1.0;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1.0;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    const int yStart = std::max(0, (int)std::floor(y0));
    const int yEnd = std::min(rows, (int)std::ceil(y1));
    for (int y = yStart; y < yEnd; ++y) {
        float* line = cells + (size_t)y * stride;
        const double dy = std::min((double)(y + 1), y1) - std::max((double)y, y0);
        // Kept inside the band against rounding drift.
        const double xNext = std::clamp(x + dxdy * dy, 0.0, (double)columns);
        const double d = dy * dir;
        const double xa = std::min(x, xNext), xb = std::max(x, xNext);
        const double xaFloor = std::floor(xa);
        const int xai = (int)xaFloor;
        const double xbCeil = std::ceil(xb);
        const int xbi = (int)xbCeil;
        if (xbi <= xai + 1) {
            const double xmf = 0.5 * (x + xNext) - xaFloor;
            line[xai] += (float)(d - d * xmf);
            line[xai + 1] += (float)(d * xmf);
        } else {
            const double s = 1.0 / (xb - xa);
            const double xaf = xa - xaFloor;
            const double a0 = 0.5 * s * (1.0 - xaf) * (1.0 - xaf);
            const double xbf = xb - xbCeil + 1.0;
            const double am = 0.5 * s * xbf * xbf;
            line[xai] += (float)(d * a0);
            if (xbi == xai + 2) {
                line[xai + 1] += (float)(d * (1.0 - a0 - am));
            } else {
                const double a1 = s * (1.5 - xaf);
                line[xai + 1] += (float)(d * (a1 - a0));
                for (int xi = xai + 2; xi < xbi - 1; ++xi) line[xi] += (float)(d * s);
                const double a2 = a1 + (xbi - xai - 3) * s;
                line[xbi - 1] += (float)(d * (1.0 - a2 - am));
            }
            line[xbi] += (float)(d * am);
        }
        x = xNext;
    }
}

// Clips the edge to the band's rows and columns: parts left of the band are
// moved onto its left edge (they still cover everything to their right),
// parts right of it are dropped.
void AddEdge(float* cells, int stride, int columns, int rows, DevicePoint p, DevicePoint q) {
    if (p.y == q.y) return;
    if ((p.y <= 0 && q.y <= 0) || (p.y >= rows && q.y >= rows)) return;
    auto at = [](DevicePoint a, DevicePoint b, double t) {
        return DevicePoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    // Rows first.
    double t0 = 0.0, t1 = 1.0;
    const double dy = q.y - p.y;
    const double tTop = (0.0 - p.y) / dy, tBottom = ((double)rows - p.y) / dy;
    t0 = std::max(t0, std::min(tTop, tBottom));
    t1 = std::min(t1, std::max(tTop, tBottom));
    if (t0 >= t1) return;
    DevicePoint a = at(p, q, t0), b = at(p, q, t1);
    a.y = std::clamp(a.y, 0.0, (double)rows);
    b.y = std::clamp(b.y, 0.0, (double)rows);
    // Then split at x = 0 and x = columns.
    DevicePoint pieces[4];
    int n = 0;
    pieces[n++] = a;
    double cuts[2];
    int cutCount = 0;
    for (double edge : {0.0, (double)columns}) {
        if ((a.x < edge && b.x > edge) || (a.x > edge && b.x < edge)) cuts[cutCount++] = (edge - a.x) / (b.x - a.x);
    }
    if (cutCount == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    for (int i = 0; i < cutCount; ++i) pieces[n++] = at(a, b, cuts[i]);
    pieces[n++] = b;
    for (int i = 0; i + 1 < n; ++i) {
        DevicePoint u = pieces[i], v = pieces[i + 1];
        const double mid = 0.5 * (u.x + v.x);
        if (mid > columns) continue;
        if (mid < 0) {
            u.x = 0;
            v.x = 0;
        }
        u.x = std::clamp(u.x, 0.0, (double)columns);
        v.x = std::clamp(v.x, 0.0, (double)columns);
        AccumulateLine(cells, stride, columns, rows, u.x, u.y, v.x, v.y);
    }
}

} // namespace

void Rasterize(const std::vector<Polygon>& polygons, int width, int height, const SpanFunction& span) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Polygon& poly : polygons) {
        if (poly.size() < 3) continue;
        for (const DevicePoint& p : poly) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    if (!(minX < maxX) || !(minY < maxY)) return;
    const int x0 = (int)std::max(0.0, std::floor(minX));
    const int x1 = (int)std::min((double)width, std::ceil(maxX));
    const int y0 = (int)std::max(0.0, std::floor(minY));
    const int y1 = (int)std::min((double)height, std::ceil(maxY));
    if (x0 >= x1 || y0 >= y1) return;
    const int columns = x1 - x0;
    const int stride = columns + 2;
    std::vector<float> cells((size_t)stride * kBandRows);
    std::vector<float> coverage(columns);
    for (int band = y0; band < y1; band += kBandRows) {
        const int rows = std::min(kBandRows, y1 - band);
        std::fill(cells.begin(), cells.end(), 0.0f);
        for (const Polygon& poly : polygons) {
            if (poly.size() < 3) continue;
            for (size_t i = 0; i < poly.size(); ++i) {
                const DevicePoint& p = poly[i];
                const DevicePoint& q = poly[(i + 1) % poly.size()];
                AddEdge(cells.data(), stride, columns, rows, DevicePoint{p.x - x0, p.y - band},
                        DevicePoint{q.x - x0, q.y - band});
            }
        }
        for (int r = 0; r < rows; ++r) {
            const float* line = cells.data() + (size_t)r * stride;
            double sum = 0.0;
            bool any = false;
            for (int c = 0; c < columns; ++c) {
                sum += line[c];
                float v = (float)std::fabs(sum);
                if (v < 1e-4f) v = 0.0f;
                else if (v > 0.9999f) v = 1.0f;
                coverage[c] = v;
                any = any || v > 0.0f;
            }
            if (any) span(band + r, x0, columns, coverage.data());
        }
    }
}

} // namespace kvo_quartz
