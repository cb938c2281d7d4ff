// Helpers of the scan converter's tests: rendering polygons into a grid of
// coverage values, and the exact area of a polygon inside each pixel for
// comparison.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "shapekernel/scan_converter.h"

namespace scan_tests {

struct Pt {
    double x, y;
};

inline int Fix(double v) { return int(std::lround(v * 65536.0)); }

// Rows handed out by a render, with their first column.
struct RenderedRow {
    int row;
    int x;
    std::vector<int> coverage;
};

inline void CollectRow(void* context, int row, int x, int count, int* coverage) {
    static_cast<std::vector<RenderedRow>*>(context)->push_back({row, x, std::vector<int>(coverage, coverage + count)});
}

// Adds the closed polygon's edges in the order given.
inline void AddPolygon(Zantiq::Orvella::ShapeKernel::CScanConverterBase& sc,
                       const std::vector<Pt>& poly) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt& a = poly[i];
        const Pt& b = poly[(i + 1) % poly.size()];
        sc.AddEdge(Fix(a.x), Fix(a.y), Fix(b.x), Fix(b.y));
    }
}

// A width x height grid of coverage from the rows (0 where nothing was handed out).
struct CoverageGrid {
    int width, height;
    std::vector<int> values;
    CoverageGrid(int w, int h) : width(w), height(h), values(size_t(w) * h, 0) {}
    int at(int x, int y) const { return values[size_t(y) * width + x]; }
    void take(const std::vector<RenderedRow>& rows) {
        for (const RenderedRow& r : rows)
            for (size_t i = 0; i < r.coverage.size(); ++i) values[size_t(r.row) * width + r.x + i] = r.coverage[i];
    }
};

inline CoverageGrid RenderPolygons(Zantiq::Orvella::ShapeKernel::CScanConverterBase& sc,
                                   const std::vector<std::vector<Pt>>& polys, bool nonzero,
                                   int width, int height, bool* rendered = nullptr) {
    std::vector<RenderedRow> rows;
    sc.StartRender(nonzero, width, height);
    for (const auto& p : polys) AddPolygon(sc, p);
    const bool ok = sc.Render(&rows, CollectRow);
    if (rendered) *rendered = ok;
    CoverageGrid grid(width, height);
    grid.take(rows);
    return grid;
}

// Area of a simple polygon inside the pixel [x, x+1) x [y, y+1), by clipping
// it to the pixel's four sides.
inline double PixelArea(const std::vector<Pt>& poly, int px, int py) {
    std::vector<Pt> cur = poly;
    const auto clip = [&](auto inside, auto cross) {
        std::vector<Pt> out;
        for (size_t i = 0; i < cur.size(); ++i) {
            const Pt a = cur[i], b = cur[(i + 1) % cur.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        cur = out;
    };
    const auto atX = [](Pt a, Pt b, double x) { return Pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    const auto atY = [](Pt a, Pt b, double y) { return Pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    const double l = px, r = px + 1, t = py, bo = py + 1;
    clip([&](Pt p) { return p.x >= l; }, [&](Pt a, Pt b) { return atX(a, b, l); });
    clip([&](Pt p) { return p.x <= r; }, [&](Pt a, Pt b) { return atX(a, b, r); });
    clip([&](Pt p) { return p.y >= t; }, [&](Pt a, Pt b) { return atY(a, b, t); });
    clip([&](Pt p) { return p.y <= bo; }, [&](Pt a, Pt b) { return atY(a, b, bo); });
    double area = 0;
    for (size_t i = 0; i < cur.size(); ++i) {
        const Pt a = cur[i], b = cur[(i + 1) % cur.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::fabs(area) * 0.5;
}

// The polygon with its right-hand edges running down (y down): the order the
// converter's coverage is exact for.
inline std::vector<Pt> Clockwise(std::vector<Pt> poly) {
    double s = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
        s += a.x * b.y - b.x * a.y;
    }
    if (s < 0) std::reverse(poly.begin(), poly.end());
    return poly;
}

} // namespace scan_tests
