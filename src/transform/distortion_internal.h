// What the parts of the distortion engine share: where a render's pixels
// go, the frame's grid of row and column lines with the tests that tell
// which cell draws a target pixel, the frame as the passes over the target
// pixels see it, and the passes themselves (cell by cell over the source,
// over the target pixels in the general and the axis-aligned forms, and the
// exact copy of a whole-pixel turn). Only the engine's own files include it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "transform/distortion_engine.h"
#include "transform/double_geometry.h"
#include "transform/transform_preview.h"

namespace Zantiq::Orvella::Transform::Distortion {

namespace RIP = Zantiq::Orvella::RIP;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

constexpr double kTol = kDoubleTolerance;

// The slot of a small cache that `holds` accepts or, when none does, the one
// used least recently, for the caller to fill again (`found` says which);
// either way stamped with the next tick of `clock` in its `used`.
template <class Slot, size_t N, class Holds>
Slot& RecentSlot(Slot (&slots)[N], unsigned& clock, Holds holds, bool& found) {
    ++clock;
    Slot* oldest = &slots[0];
    for (Slot& s : slots) {
        if (holds(s)) {
            s.used = clock;
            found = true;
            return s;
        }
        if (s.used < oldest->used) oldest = &s;
    }
    oldest->used = clock;
    found = false;
    return *oldest;
}

inline CDoublePoint pointAlong(const CDoublePoint& origin, const CDoublePoint& edge, double t) {
    return {origin.x + t * edge.x, origin.y + t * edge.y};
}

inline double edgeLength(const CDoublePoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Which side of a line a value lies on, as the cell test reads it.
inline bool betweenLines(double v1, double v2) {
    return ((v1 > kTol) != (v2 > kTol)) || std::fabs(v1) < kTol || std::fabs(v2) < kTol;
}

inline int subCellIndex(double v) {
    if (!(v >= 1)) return 0;
    return v > 15 ? 15 : int(v);
}

// Where the target pixels of one call go.
struct DistortTarget {
    RIP::IPictureDatabase* pixels = nullptr;
    RIP::IPictureDatabase* depth = nullptr;
    int dx = 0, dy = 0;          // target point + (dx, dy) = store position
    int limitX = 0, limitY = 0;  // the target point (commit: store position) must lie below these
    bool commit = false;
    // The canvas selection moved along in a commit.
    RIP::IPictureDatabase* canvasPixels = nullptr;
    int canvasH = 0, canvasV = 0, canvasWidth = 0, canvasHeight = 0;
    // Where the pixels go over clear words (store positions).
    ClearUnder overClear;
    // Set when a store refused a write (a tile that could not be had): the
    // render is then incomplete. A pass ORs its own flag run by run and
    // reports it here once, from any thread.
    mutable std::atomic<bool> refused{false};
    void NoteRefused(bool r) const {
        if (r) refused.store(true, std::memory_order_relaxed);
    }
    // A run of pixels about to go to store row `row` from `column`, laid
    // over clear words where they go there.
    void OverClear(int row, int column, uint32_t* words, int count) const {
        if (row < overClear.top || row >= overClear.bottom) return;
        const int a = std::max(column, overClear.left), b = std::min(column + count, overClear.right);
        if (a < b) OverInPlace(words + (a - column), nullptr, b - a);
    }
};

struct DistortJob {
    const CPreview& preview;
    const CDistortSettings& s;
    const DistortTarget& target;
    int32_t step;
    bool selection;
    bool depth;
};

inline void readBandRow(RIP::IPictureDatabase* db, int row, int width, uint32_t* out) {
    if (!tile_store::get_row(db, row, 0, width, out)) std::fill(out, out + width, 0xFF000000u);
    out[width] = out[width - 1];
}

// A frame that is the source rectangle moved, flipped or turned by quarter
// turns onto whole pixels: source pixel (u, v) of the rectangle covers the
// target pixel (x0 + ux * u + vx * v, y0 + uy * u + vy * v), each axis step
// one of (1, 0), (-1, 0), (0, 1), (0, -1).
struct PixelTurn {
    int x0 = 0, y0 = 0;
    int ux = 1, uy = 0, vx = 0, vy = 1;
    bool identity() const { return ux == 1 && uy == 0 && vx == 0 && vy == 1; }
    int X(int u, int v) const { return x0 + ux * u + vx * v; }
    int Y(int u, int v) const { return y0 + uy * u + vy * v; }
};

// The grid of a convex frame worked out once: every row and column line as
// the cells compute it, so a pass over the target pixels classifies each
// pixel with the very numbers the cells would, and gets the same words.
struct FrameGrid {
    std::vector<CDoubleLine> rows;    // band e lies between rows[e] and rows[e + 1]
    std::vector<CDoubleLine> columns; // cell column k between columns[k] and columns[k + 1]
    std::vector<double> rowT, columnT; // the clamped parameters of those lines
    int bands = 0, cells = 0;
};

inline bool buildFrameGrid(const CDistortSettings& s, int32_t step, FrameGrid& g) {
    g.bands = (step + s.height - 1) / step;
    g.cells = (step + s.width - 1) / step;
    g.rows.resize(size_t(g.bands) + 1);
    g.rowT.resize(size_t(g.bands) + 1);
    for (int e = 0; e <= g.bands; ++e) {
        const double t = std::min(double(e * step) / s.height, 1.0);
        const double p = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, t);
        g.rowT[size_t(e)] = t;
        g.rows[size_t(e)] = LineThroughPoints(pointAlong(s.corner0, s.leftEdge, p), pointAlong(s.corner1, s.rightEdge, p));
        if (g.rows[size_t(e)].invalid) return false;
    }
    g.columns.resize(size_t(g.cells) + 1);
    g.columnT.resize(size_t(g.cells) + 1);
    g.columns[0] = LineThroughPoints(s.corner0, s.corner3);
    g.columnT[0] = 0;
    for (int k = 1; k <= g.cells; ++k) {
        const double t = std::min(double(k * step) / s.width, 1.0);
        const double p = PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength, t);
        g.columnT[size_t(k)] = t;
        g.columns[size_t(k)] = LineThroughPoints(pointAlong(s.corner0, s.topEdge, p), pointAlong(s.corner3, s.bottomEdge, p));
    }
    for (const CDoubleLine& l : g.columns)
        if (l.invalid) return false;
    return true;
}

inline double lineValue(const CDoubleLine& l, int X, int Y) { return l.a * X + l.b * Y + l.c; }

// The crossings of the grid's row and column lines that the last cells
// tested needed, kept for their neighbours (a crossing is the same point
// for each of the four cells around it).
class GridCrossings {
public:
    explicit GridCrossings(const FrameGrid& g) : mGrid(g) {}
    bool At(int e, int k, CDoublePoint& p) {
        Entry& entry = mEntries[(unsigned(e) * 2654435761u + unsigned(k)) & (kEntries - 1)];
        if (entry.e != e || entry.k != k) {
            entry.e = e;
            entry.k = k;
            entry.exists = entry.point.LinesIntersect(mGrid.rows[size_t(e)], mGrid.columns[size_t(k)]);
        }
        p = entry.point;
        return entry.exists;
    }

private:
    static constexpr unsigned kEntries = 1024;
    struct Entry {
        int e = -1, k = -1;
        bool exists = false;
        CDoublePoint point;
    };
    const FrameGrid& mGrid;
    Entry mEntries[kEntries];
};

// Whether cell (k, e) draws target pixel (X, Y), tested as the cells test
// it: the four line tests, for a band that leaves its lower line to the
// next that line, and the cell's truncated box.
inline bool cellDraws(const FrameGrid& g, GridCrossings& crossings, int k, int e, int X, int Y,
                      bool yieldsLowerLine, double& r1, double& r2, double& k1, double& k2) {
    const CDoubleLine& upper = g.rows[size_t(e)];
    const CDoubleLine& lower = g.rows[size_t(e) + 1];
    const CDoubleLine& left = g.columns[size_t(k)];
    const CDoubleLine& right = g.columns[size_t(k) + 1];
    r1 = lineValue(upper, X, Y);
    r2 = lineValue(lower, X, Y);
    if (!betweenLines(r1, r2)) return false;
    if (yieldsLowerLine && std::fabs(r2) < kTol) return false;
    k1 = lineValue(left, X, Y);
    k2 = lineValue(right, X, Y);
    if (!betweenLines(k1, k2)) return false;
    CDoublePoint q[4];
    if (!(crossings.At(e, k, q[0]) && crossings.At(e, k + 1, q[1]) && crossings.At(e + 1, k + 1, q[2]) &&
          crossings.At(e + 1, k, q[3])))
        return false;
    int maxY = 0, minY = 0, minX = 0, maxX = 0;
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
    if (g.columnT[size_t(k) + 1] == 1.0) --maxX;
    if (g.rowT[size_t(e) + 1] == 1.0) --maxY;
    return X >= minX && X <= maxX && Y >= minY && Y <= maxY;
}

// The parameter p in [0, 1] of the line of a family through a point: the
// family's line at p runs from a + p * da to b + p * db. Solves the cross
// product's quadratic in p; NaN when no line of the family comes near.
inline double familyParameter(const CDoublePoint& a, const CDoublePoint& da, const CDoublePoint& b,
                              const CDoublePoint& db, double X, double Y) {
    const double ex = b.x - a.x, ey = b.y - a.y, fx = db.x - da.x, fy = db.y - da.y;
    const double wx = X - a.x, wy = Y - a.y;
    // cross(e + p f, w - p da) = 0
    const double A = -(fx * da.y - fy * da.x);
    const double B = (fx * wy - fy * wx) - (ex * da.y - ey * da.x);
    const double C = ex * wy - ey * wx;
    if (std::fabs(A) <= 1e-12 * (std::fabs(B) + 1e-300)) return B != 0 ? -C / B : std::nan("");
    const double disc = B * B - 4 * A * C;
    if (disc < 0) return std::nan("");
    const double root = std::sqrt(disc);
    const double q = B >= 0 ? -0.5 * (B + root) : -0.5 * (B - root);
    const double p1 = q / A, p2 = q != 0 ? C / q : p1;
    return std::fabs(p1 - 0.5) <= std::fabs(p2 - 0.5) ? p1 : p2;
}

// The parameter t whose perspective spacing is p: the inverse of
// PerspectifyNormalizedCoordinate inside [0, 1].
inline double unperspectify(double n, double f, double p) {
    if (std::fabs(n - f) < kTol) return p;
    const double length = n + p * (f - n);
    return (1 / length - 1 / n) / (1 / f - 1 / n);
}

// How close to a sub-cell border, in sub-cells, a pixel of the passes over
// the target pixels takes its sub-cell from the line values rather than from
// its cell coordinates.
constexpr double kSubCellMargin = 1e-5;

// Whether the frame's corners make a rectangle with sides along the pixel
// axes (a scale, a move or a mirror): every row line of its grid is then
// horizontal and every column line vertical, exactly.
inline bool axisAligned(const CDistortSettings& s) {
    return s.corner0.x == s.corner3.x && s.corner1.x == s.corner2.x && s.corner0.y == s.corner1.y &&
           s.corner3.y == s.corner2.y && s.corner0.x != s.corner1.x && s.corner0.y != s.corner3.y;
}

// A convex frame as the passes over the target pixels see it: its grid, the
// margin (in cells) within which a pixel near a grid line is tested against
// every cell around it, the target rows and columns it can reach, and how a
// target point finds its cell.
struct TargetFrame {
    explicit TargetFrame(const DistortJob& j) : job(j), s(j.s), t(j.target), pv(j.preview) {}
    const DistortJob& job;
    const CDistortSettings& s;
    const DistortTarget& t;
    const CPreview& pv;
    FrameGrid g;
    double shortest = 0, longest = 0, margin = 0;
    // Bands before this one leave their lower line to the next band.
    int parallelBands = 0;
    bool aa = false, withDepth = false, withSelection = false;
    // Opposite edges equal and parallel: the frame maps straight, the cell
    // coordinates changing by the same amount at each pixel to the right.
    bool affine = false;
    CDoublePoint corners[4];
    // The frame's bounds, and the target rows and columns they reach.
    double fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
    int X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
    double uScale = 0, vScale = 0;

    enum class Fit {
        unfit,   // too large, small or thin for the inverse to tell the cells apart: drawn cell by cell
        empty,   // nothing of the frame on the target
        drawable,
    };
    Fit Plan();

    // A target point in cells: u across, v down; false far outside the frame.
    // Kept in line in the pixel loops that call it for every pixel.
    [[gnu::always_inline]] bool CellCoordinates(double X, double Y, double& u, double& v) const {
        const double pr = familyParameter(s.corner0, s.leftEdge, s.corner1, s.rightEdge, X, Y);
        const double pc = familyParameter(s.corner0, s.topEdge, s.corner3, s.bottomEdge, X, Y);
        v = unperspectify(s.topLength, s.bottomLength, pr) * vScale;
        u = unperspectify(s.leftLength, s.rightLength, pc) * uScale;
        return pr > -0.5 && pr < 1.5 && pc > -0.5 && pc < 1.5;
    }
};

// The frame drawn cell by cell over the source, band by band in order on one
// thread: where a folded frame lays bands over each other, the later band
// decides, as at any thread count (distortion_cells.cpp).
void renderBandsInOrder(const DistortJob& job);
// The same on `threads` threads: every band but the last two leaves the
// pixels on its lower line to the next, so no two write the same pixel; the
// last two run in order after the others. For a convex frame only.
void renderBandsOnThreads(const DistortJob& job, unsigned threads);
// Whether the frame is the source rectangle moved, flipped or turned by
// quarter turns onto whole pixels, and which turn (distortion_cells.cpp).
bool wholePixelTurn(const CDistortSettings& s, const Rect& r, PixelTurn& turn);
// The exact copy of such a turn (distortion_cells.cpp).
void copyTurnedPixels(const CPreview& pv, const DistortTarget& t, bool selection, const PixelTurn& turn);
// The preview (no commit) of a frame that moves the rectangle onto whole
// pixels, sampled every `step` pixels: the words the passes draw, copied
// (distortion_cells.cpp).
void copyMovedSamples(const CPreview& pv, const DistortTarget& t, int step, const PixelTurn& turn);
// A convex frame drawn by going over the target pixels: each finds its cell
// from the frame's inverse, and the words are those the cells write. False
// when the frame is unfit for it (distortion_general.cpp).
bool renderByTargetPixels(const DistortJob& job, unsigned threads);
// Where one target column (or row) of a frame whose grid lines run along the
// pixel axes falls among the cells, as the pass over the target pixels
// decides it: such a frame's line tests and cell boxes for a pixel split into
// one test of its column and one of its row. `insideSub` is the sub-cell when
// the coordinate lies well inside cell `cell` (-1 otherwise), `nearSub` the
// sub-cell from the line values of the last cell whose tests take it (-1 when
// none does); a pixel is drawn from the inside sub-cells when both of its
// coordinates have one, else from the near ones.
struct AxisCell {
    int cell = -1;
    int insideSub = -1, nearSub = -1;
};

// Each target column's and each target row's AxisCell for an axis-aligned frame, X0..X1
// and Y0..Y1 (distortion_axis_aligned.cpp).
void classifyAxisColumnsAndRows(const TargetFrame& f, std::vector<AxisCell>& columns, std::vector<AxisCell>& rows);
// The antialiased commit of an axis-aligned frame with neither depth nor a
// selection to carry (distortion_axis_aligned.cpp).
void renderAxisAligned(const TargetFrame& f, unsigned threads);
// The preview's target: its own layer at the canvas's size; false when the
// preview has no layer or canvas (distortion_preview.cpp).
bool previewTarget(const CPreview& preview, DistortTarget& target);

// Whether the preview can be rendered at `step`: done, or what stops it (no
// source pixels, a thread without its row buffers).
DistortResult renderReadiness(const CPreview& preview, int32_t step);
// The frame rendered into the target by the pass that fits it: the exact
// copy of a whole-pixel turn, the cells band by band for a folded frame, or
// the pass over the target pixels (in `order`), else the bands on the
// threads (distortion_engine.cpp).
DistortResult distortWith(CPreview& preview, const CHandles& handles, const CDistortSettings& s,
                          const DistortTarget& target, int32_t step, bool selection, DistortOrder order);

} // namespace Zantiq::Orvella::Transform::Distortion
