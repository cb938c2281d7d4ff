// The geometry of mosaic tile outlines: bounds, orientation and area, the
// point test, moves, the offsets with their loop trimming, and subtraction.
#include "imaging/tile_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Works on closed polygons of 16.16 points, stored with the first point repeated at the end so
// that edge i runs from point i to i + 1. Widening and insetting shift the corners along the
// edges' normals, then hand the result to the trimming, which cuts off loops until none is found.
// Subtraction records the crossings of two outlines, links them into one ring per outline and
// walks the rings to collect the pieces. New outlines come from a pool that can run out, so null
// is an ordinary result. Several steps trust the stored bounds, which must be brought up to date
// with tile_boundary_bounds first.
constexpr double kOutlineTwo30 = 1073741824.0;
constexpr double kOutlinePixel = 65536.0;

// Asked while a result is still 64 bits wide, so that a point moved too far is refused before it
// is narrowed to int32_t.
bool outline_coordinate_ok(int64_t v) { return v >= -kTileCoordinateLimit && v <= kTileCoordinateLimit; }

// Truncation of a double to 64 bits, with values past the range held at it.
int64_t outline_trunc(double v) {
    // Only NaN differs from itself; it becomes 0.
    if (!(v == v)) return 0;
    // 9.0e18 lies just inside the 64-bit range, beyond which the cast below is undefined.
    if (v >= 9.0e18) return INT64_MAX;
    if (v <= -9.0e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Side of X against the directed line P -> Q, on pixel values.
double outline_side(TilePoint x, TilePoint p, TilePoint q) {
    // The cross product of P -> Q and P -> X, 0 when X is on the line. With P (0,0) and Q (1,0),
    // the point (0,1) gives +1. Dividing by a power of two loses no precision.
    const double xx = x.x / kOutlinePixel, xy = x.y / kOutlinePixel;
    const double px = p.x / kOutlinePixel, py = p.y / kOutlinePixel;
    const double qx = q.x / kOutlinePixel, qy = q.y / kOutlinePixel;
    return (xy - py) * (qx - px) - (xx - px) * (qy - py);
}

// The differences are formed in 64 bits by the callers and narrowed here, so they must fit an int.
int32_t outline_edge_length(int64_t dx, int64_t dy) {
    return Utility::FixedVectorLength(static_cast<int>(dx), static_cast<int>(dy));
}

// 2.30 unit vector of (dx, dy), components truncated; zero for a zero vector.
void outline_unit30(int64_t dx, int64_t dy, int64_t& ux, int64_t& uy) {
    const int32_t len = outline_edge_length(dx, dy);
    if (len == 0) {
        ux = uy = 0;
        return;
    }
    // An edge of 3 by 4 pixels has length 5 and gives 0.6 and 0.8, so ux is 644245094.
    ux = outline_trunc(double(dx) / len * kOutlineTwo30);
    uy = outline_trunc(double(dy) / len * kOutlineTwo30);
}

// Grows empty bounds point by point. The order in b is left, top, right, bottom.
void outline_set_bounds_of(const std::vector<TilePoint>& pts, int32_t b[4]) {
    null_bounds(b);
    for (const TilePoint& p : pts) {
        const int pt[2] = {p.x, p.y};
        add_point_to_bounds(pt, b);
    }
}

// Must be called again whenever point 0 or the count changes, and needs `points` to hold count + 1
// entries already.
void outline_close(TileOutline& o) { o.points[size_t(o.count)] = o.points[0]; }

// The crossing rule of one edge for the point test.
bool outline_edge_counts(TilePoint p, TilePoint e0, TilePoint e1) {
    // A horizontal edge does not count; its neighbours settle the crossing.
    if (e0.y == e1.y) return false;
    // a is the end with the smaller y, whichever way the edge runs.
    const TilePoint a = e0.y < e1.y ? e0 : e1;
    const TilePoint b = e0.y < e1.y ? e1 : e0;
    if (a.x < p.x && b.x < p.x) return false;
    if (p.y < a.y || p.y > b.y) return false;
    // An edge covers its larger y but not its smaller one, so a vertex where the outline passes on
    // up or down is counted once, not twice.
    if (a.x > p.x && b.x > p.x) return p.y != a.y;
    // The edge spans the point's x, so a cross product decides; it is positive when the edge
    // passes at a larger x than the point. For an edge from (0,0) to (2,2), the point (0,1) gives
    // 2 and counts, while (2,1) gives -2 and does not.
    const int64_t d = outline_trunc(double(int64_t(p.x) - b.x) / kOutlinePixel * double(int64_t(a.y) - b.y)) -
                      outline_trunc(double(int64_t(p.y) - b.y) / kOutlinePixel * double(int64_t(a.x) - b.x));
    return d > 0 && p.y != a.y;
}

// Drops the points whose edge spans at most 1/256 pixel in both directions.
void outline_remove_short_edges(TileOutline& o) {
    const int n = o.count;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t dx = int64_t(o.points[size_t(i + 1)].x) - o.points[size_t(i)].x;
        const int64_t dy = int64_t(o.points[size_t(i + 1)].y) - o.points[size_t(i)].y;
        // Compacts in place: kept is at most i, so the points still to be read, the closing one
        // included, are not yet overwritten.
        if (std::llabs(dx) > 256 || std::llabs(dy) > 256) o.points[size_t(kept++)] = o.points[size_t(i)];
    }
    if (kept != n) {
        o.count = int16_t(kept);
        // The resize comes first because outline_close writes at index count.
        o.points.resize(size_t(kept) + 1);
        outline_close(o);
    }
}

// The frame of the corner at point j: the unit vectors of the edges in and
// out, their cross and dot products and the offset vectors for distance r.
struct OutlineCorner {
    // Unit vectors in 16.16, so 65536 is a length of 1; an edge without length leaves its vector
    // at zero.
    int64_t ux = 0, uy = 0, vx = 0, vy = 0;
    // The sine and cosine of the turn in 16.16: from (1,0) to (0,1) gives cross 65536 and dot 0.
    int64_t cross = 0, dot = 0;
    // r times the unit vectors. Turned a quarter, as (ry, -rx) and (sy, -sx), they move the edges
    // sideways.
    int64_t rx = 0, ry = 0, sx = 0, sy = 0;
    TilePoint p;
};

OutlineCorner outline_corner(const TileOutline& o, int j, double r) {
    const int n = o.count;
    OutlineCorner c;
    c.p = o.points[size_t(j)];
    // Point 0 follows point n - 1; entry n is only its repeat and would give an edge of no length.
    const TilePoint prev = o.points[size_t(j == 0 ? n - 1 : j - 1)];
    const TilePoint next = o.points[size_t(j + 1)];
    const int64_t ux = int64_t(c.p.x) - prev.x, uy = int64_t(c.p.y) - prev.y;
    const int64_t vx = int64_t(next.x) - c.p.x, vy = int64_t(next.y) - c.p.y;
    const int32_t lu = outline_edge_length(ux, uy), lv = outline_edge_length(vx, vy);
    if (lu != 0) {
        c.ux = outline_trunc(double(ux) / lu * kOutlinePixel);
        c.uy = outline_trunc(double(uy) / lu * kOutlinePixel);
    }
    if (lv != 0) {
        c.vx = outline_trunc(double(vx) / lv * kOutlinePixel);
        c.vy = outline_trunc(double(vy) / lv * kOutlinePixel);
    }
    // Each product of two 16.16 values is scaled back on its own before the two are combined.
    c.cross = c.ux * c.vy / 65536 - c.uy * c.vx / 65536;
    c.dot = c.ux * c.vx / 65536 + c.uy * c.vy / 65536;
    c.rx = outline_trunc(r * double(c.ux));
    c.ry = outline_trunc(r * double(c.uy));
    c.sx = outline_trunc(r * double(c.vx));
    c.sy = outline_trunc(r * double(c.vy));
    return c;
}

// The mitre point of a corner: where the two edges' offset lines meet.
bool outline_mitre_point(const OutlineCorner& c, TilePoint& out) {
    int64_t x, y;
    // The edges are in line, so their offset lines have no single meeting point; the corner moves
    // straight along the normal.
    if (c.cross == 0) {
        x = int64_t(c.p.x) + c.sy;
        y = int64_t(c.p.y) - c.sx;
    } else {
        // t is (cos - 1) / sin, minus the tangent of half the turn. At a right angle from (1,0) to
        // (0,1) with r of 1 pixel, t is -65536 and the corner moves by (+1, -1).
        const int64_t t = outline_trunc(double(c.dot - 65536) / double(c.cross) * kOutlinePixel);
        const double tx = double(c.rx) * double(t) / kOutlinePixel, ty = double(c.ry) * double(t) / kOutlinePixel;
        x = int64_t(c.p.x) + c.ry - outline_trunc(tx);
        y = int64_t(c.p.y) - c.rx - outline_trunc(ty);
    }
    // On an almost complete reversal cross is tiny and the mitre runs far out; such a point is
    // refused.
    if (!outline_coordinate_ok(x) || !outline_coordinate_ok(y)) return false;
    out = {int32_t(x), int32_t(y)};
    return true;
}

bool outline_point_ok(int64_t x, int64_t y, TilePoint& out) {
    if (!outline_coordinate_ok(x) || !outline_coordinate_ok(y)) return false;
    out = {int32_t(x), int32_t(y)};
    return true;
}

// Parameter (2.30) of the meeting point on the line A -> B with the line
// through D along the 2.30 unit vector w; false for parallel lines.
bool outline_meet_param(TilePoint a, TilePoint b, TilePoint d, int64_t wx, int64_t wy, int64_t& t) {
    // Each product is a difference of 32-bit coordinates times about 2^30, which fits 64 bits, and
    // is scaled back before the subtraction.
    const int64_t num = (int64_t(a.x) - d.x) * wy / (1LL << 30) - (int64_t(a.y) - d.y) * wx / (1LL << 30);
    const int64_t den = (int64_t(b.y) - a.y) * wx / (1LL << 30) - (int64_t(b.x) - a.x) * wy / (1LL << 30);
    if (den == 0) return false;
    // 0 means A and 2^30 means B; values outside that range lie on the line beyond the edge.
    t = outline_trunc(double(num) / double(den) * kOutlineTwo30);
    return true;
}

// Takes one outline from the pool. The bounds are not worked out here, so a caller that needs them
// runs tile_boundary_bounds.
TileOutlinePtr outline_from_points(TileOutlinePool& pool, const std::vector<TilePoint>& pts) {
    if (pts.size() > size_t(kTileOutlineMaxPoints)) return nullptr;
    TileOutlinePtr o = pool.allocate(int(pts.size()));
    if (!o) return nullptr;
    std::copy(pts.begin(), pts.end(), o->points.begin());
    if (!pts.empty()) outline_close(*o);
    return o;
}

} // namespace

TileOutlinePtr TileOutlinePool::allocate(int count) {
    if (count < 0 || count > kTileOutlineMaxPoints) return nullptr;
    // At 0 the pool is used up. A negative number is not counted down below and so sets no limit.
    if (fRemaining == 0) return nullptr;
    TileOutlinePtr o(new (std::nothrow) TileOutline);
    if (!o) return nullptr;
    try {
        // One entry more than the count, for the closing point; an empty outline still holds one
        // point.
        o->points.assign(size_t(count) + 1, TilePoint{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    o->count = int16_t(count);
    // Counted only after success, so a failed allocation does not use up the allowance.
    if (fRemaining > 0) --fRemaining;
    return o;
}

// The gate the public functions pass first. It proves that points[i + 1] exists for each edge i,
// but not that the last point repeats the first, which whoever fills the points must see to.
bool tile_outline_usable(const TileOutline& o) {
    if (o.count < 0 || o.count > kTileOutlineMaxPoints) return false;
    if (o.points.size() != size_t(o.count) + 1) return false;
    for (const TilePoint& p : o.points)
        if (!outline_coordinate_ok(p.x) || !outline_coordinate_ok(p.y)) return false;
    return true;
}

bool tile_boundary_bounds(TileOutline& o) {
    if (!tile_outline_usable(o)) return false;
    int32_t b[4];
    // An empty outline gets bounds of no size at its single stored point.
    if (o.count == 0) {
        b[0] = b[2] = o.points[0].x;
        b[1] = b[3] = o.points[0].y;
    } else {
        outline_set_bounds_of(std::vector<TilePoint>(o.points.begin(), o.points.end() - 1), b);
    }
    o.left = b[0];
    o.top = b[1];
    o.right = b[2];
    o.bottom = b[3];
    return true;
}

// Adds up twice the signed area in square pixels. The square (0,0), (1,0), (1,1), (0,1) gives -2,
// and the reverse order +2. Taking y from the first point keeps the terms small for a tile far
// from the origin.
double tile_boundary_orientation_sum(const TileOutline& o) {
    if (!tile_outline_usable(o)) return 0.0;
    double s = 0.0;
    const int64_t y0 = o.points[0].y;
    for (int i = 0; i < o.count; ++i) {
        const TilePoint p = o.points[size_t(i)], q = o.points[size_t(i + 1)];
        s += double(int64_t(q.x) - p.x) / kOutlinePixel * (double(int64_t(p.y) + q.y - 2 * y0) / kOutlinePixel);
    }
    return s;
}

// A negative sum is direction 0, so the square (0,0), (1,0), (1,1), (0,1) has direction 0. A sum
// of 0, as from an empty or unusable outline, counts as 1.
int tile_boundary_direction(const TileOutline& o) { return tile_boundary_orientation_sum(o) >= 0.0 ? 1 : 0; }

// Gives twice the enclosed area in 16.16 without its sign, held at 0x7FFF0000: a square of one
// pixel gives 131072.
int32_t tile_boundary_area(const TileOutline& o) {
    if (!tile_outline_usable(o)) return 0;
    int64_t value;
    // The stored bounds choose the method, so they must be current; 0x800000 is 128 pixels.
    if (int64_t(o.right) - o.left > 0x800000 || int64_t(o.bottom) - o.top > 0x800000) {
        const double s = tile_boundary_orientation_sum(o);
        // Held before scaling so that the result still fits 32 bits.
        if (s > 32767.0)
            value = 0x7FFF0000;
        else if (s < -32767.0)
            value = -0x7FFF0000;
        else
            value = outline_trunc(s * 65536.0 + 0.5);
    } else {
        // Small outlines: each term truncated on its own, summed in integers.
        value = 0;
        const int64_t y0 = o.points[0].y;
        for (int i = 0; i < o.count; ++i) {
            const TilePoint p = o.points[size_t(i)], q = o.points[size_t(i + 1)];
            value += outline_trunc(double(int64_t(q.x) - p.x) / kOutlinePixel * double(int64_t(p.y) + q.y - 2 * y0));
        }
    }
    value = std::llabs(value);
    return int32_t(std::min<int64_t>(value, 0x7FFF0000));
}

bool reverse_tile_boundary(TileOutline& o) {
    if (!tile_outline_usable(o)) return false;
    const int n = o.count;
    // The closing entry takes part, so point 0 stays first: with four points, entries 0 and 4 and
    // entries 1 and 3 change places and 2 stays. Doing it twice restores the order, which
    // tile_subtract relies on.
    for (int k = 0; k < (n + 1) / 2; ++k) std::swap(o.points[size_t(k)], o.points[size_t(n - k)]);
    return true;
}

bool orient_tile_boundary(TileOutline& o, int direction) {
    if ((direction != 0 && direction != 1) || !tile_outline_usable(o)) return false;
    // Reversing moves no point, so the bounds stay valid.
    if (tile_boundary_direction(o) != direction) reverse_tile_boundary(o);
    return true;
}

// Counts the edges passed on the way from the point towards larger x; an odd number means inside.
// The direction of the outline makes no difference.
bool pt_in_tile_boundary(TilePoint point, const TileOutline& o) {
    if (!tile_outline_usable(o)) return false;
    bool inside = false;
    for (int i = 0; i < o.count; ++i)
        if (outline_edge_counts(point, o.points[size_t(i)], o.points[size_t(i + 1)])) inside = !inside;
    return inside;
}

TileOutlinePtr copy_tile_boundary(TileOutlinePool& pool, const TileOutline& o) {
    if (!tile_outline_usable(o)) return nullptr;
    TileOutlinePtr c = pool.allocate(o.count);
    if (!c) return nullptr;
    // The bounds are taken over as stored, not worked out again.
    c->left = o.left;
    c->top = o.top;
    c->right = o.right;
    c->bottom = o.bottom;
    c->points = o.points;
    return c;
}

bool translate_tile_boundary(TileOutline& o, int32_t dx, int32_t dy) {
    if (!tile_outline_usable(o)) return false;
    // The whole move is checked before any point changes, so a refused move leaves the outline as
    // it was.
    for (const TilePoint& p : o.points)
        if (!outline_coordinate_ok(int64_t(p.x) + dx) || !outline_coordinate_ok(int64_t(p.y) + dy)) return false;
    for (TilePoint& p : o.points) {
        p.x += dx;
        p.y += dy;
    }
    // The bounds were not part of the check above, so they are added with wrap-around instead of
    // overflowing.
    o.left = Utility::WrapAdd(o.left, dx);
    o.right = Utility::WrapAdd(o.right, dx);
    o.top = Utility::WrapAdd(o.top, dy);
    o.bottom = Utility::WrapAdd(o.bottom, dy);
    return true;
}

bool scale_tile_boundary(TileOutline& o, int32_t sx, int32_t sy) {
    if (!tile_outline_usable(o)) return false;
    // The factors are 16.16: 65536 keeps a value and 32768 halves it. The product needs 64 bits,
    // and the division truncates toward zero, so 3 halved is 1.
    const auto scaled = [](int32_t v, int32_t f) { return int64_t(v) * f / 65536; };
    // As in the move, nothing is changed unless all points pass.
    for (const TilePoint& p : o.points)
        if (!outline_coordinate_ok(scaled(p.x, sx)) || !outline_coordinate_ok(scaled(p.y, sy))) return false;
    for (TilePoint& p : o.points) {
        p.x = int32_t(scaled(p.x, sx));
        p.y = int32_t(scaled(p.y, sy));
    }
    // The bounds are not checked above, so they are held to 32 bits here.
    o.left = int32_t(std::clamp<int64_t>(scaled(o.left, sx), INT32_MIN, INT32_MAX));
    o.right = int32_t(std::clamp<int64_t>(scaled(o.right, sx), INT32_MIN, INT32_MAX));
    o.top = int32_t(std::clamp<int64_t>(scaled(o.top, sy), INT32_MIN, INT32_MAX));
    o.bottom = int32_t(std::clamp<int64_t>(scaled(o.bottom, sy), INT32_MIN, INT32_MAX));
    return true;
}

// Moves the edges outwards by `distance` (16.16) when the outline has direction 0; the other
// direction would move them inwards. The caller's outline is changed as well: its short edges are
// taken out.
TileOutlinePtr widen_tile_boundary(TileOutlinePool& pool, TileOutline& o, int32_t distance) {
    if (!tile_outline_usable(o)) return nullptr;
    // The direction of an edge a few units long is mostly rounding, and it would throw the mitres
    // off.
    outline_remove_short_edges(o);
    const int n = o.count;
    const double r = distance / kOutlinePixel;
    int sharp = 0;
    for (int j = 0; j < n; ++j) {
        const OutlineCorner c = outline_corner(o, j, r);
        // A turn of more than a right angle at an outer corner takes two points instead of one.
        // This count sizes the allocation, so the test must stay the same as the one in the second
        // pass.
        if (c.cross > 0 && c.dot < 0) ++sharp;
    }
    TileOutlinePtr w = pool.allocate(n + sharp);
    if (!w) return nullptr;
    int k = 0;
    for (int j = 0; j < n; ++j) {
        const OutlineCorner c = outline_corner(o, j, r);
        if (c.cross > 0 && c.dot < 0) {
            // A sharp corner is squared off: each edge's offset line carried
            // one distance beyond the corner.
            if (!outline_point_ok(int64_t(c.p.x) + c.rx + c.ry, int64_t(c.p.y) - c.rx + c.ry, w->points[size_t(k++)]) ||
                !outline_point_ok(int64_t(c.p.x) - c.sx + c.sy, int64_t(c.p.y) - c.sx - c.sy, w->points[size_t(k++)]))
                return nullptr;
        } else if (!outline_mitre_point(c, w->points[size_t(k++)])) {
            return nullptr;
        }
    }
    // An empty outline has no corner to move and keeps its single point.
    if (n == 0) w->points[0] = o.points[0];
    outline_close(*w);
    // The bounds before widening are what the trimming judges loops by, so they must be current on
    // entry.
    const int32_t reference[4] = {o.left, o.top, o.right, o.bottom};
    return trim_self_intersections(pool, std::move(w), reference);
}

// Uses the widening's corner frame with a negative distance and one mitre per corner, so point j
// of the result belongs to point j of `o`. Null can mean that nothing is left of the tile as well
// as that memory or the pool ran out. The short edges of `o` are removed here too.
TileOutlinePtr inset_tile_boundary(TileOutlinePool& pool, TileOutline& o, int32_t distance) {
    if (!tile_outline_usable(o)) return nullptr;
    outline_remove_short_edges(o);
    const int n = o.count;
    // Negative, which turns the offsets inwards for direction 0.
    const double r = -distance / kOutlinePixel;
    TileOutlinePtr w = pool.allocate(n);
    if (!w) return nullptr;
    std::vector<bool> flipped;
    try {
        flipped.assign(size_t(n), false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int j = 0; j < n; ++j)
        if (!outline_mitre_point(outline_corner(o, j, r), w->points[size_t(j)])) return nullptr;
    if (n == 0) w->points[0] = o.points[0];
    outline_close(*w);
    std::vector<TilePoint>& q = w->points;
    int nflipped = 0;
    for (int j = 0; j < n; ++j) {
        int64_t nx, ny;
        outline_unit30(int64_t(q[size_t(j + 1)].x) - q[size_t(j)].x, int64_t(q[size_t(j + 1)].y) - q[size_t(j)].y, nx,
                       ny);
        const double dx = double(int64_t(o.points[size_t(j + 1)].x) - o.points[size_t(j)].x);
        const double dy = double(int64_t(o.points[size_t(j + 1)].y) - o.points[size_t(j)].y);
        // The dot product of the old edge and the new edge's direction. It is not positive when
        // the inset has used the edge up: a side of 1 pixel between right angles, inset by 1,
        // comes out 1 pixel long the other way.
        const int64_t d = outline_trunc(dx / kOutlineTwo30 * double(nx)) + outline_trunc(dy / kOutlineTwo30 * double(ny));
        if (d <= 0) {
            flipped[size_t(j)] = true;
            ++nflipped;
        }
    }
    if (nflipped > 0) {
        // Fewer than three edges still run their own way, and they cannot enclose anything.
        if (nflipped >= n - 2) return nullptr;
        // Wraps the index both ways, since a run of flipped edges may lie across point 0.
        const auto point = [&](int i) { return q[size_t(((i % n) + n) % n)]; };
        // Repairs a run of flipped edges from s to the clear edge e: the
        // lines of the edge before the run and of the clear edge meet.
        const auto repair = [&](int& s, int& e) {
            // Each further round moves s or e by one; the guard ends the search when no usable
            // meeting point turns up.
            for (int guard = 0; guard <= 2 * n; ++guard) {
                const TilePoint a = point(s - 1), b = point(s), c = point(e), d = point(e + 1);
                int64_t wx, wy, w1x, w1y;
                outline_unit30(int64_t(c.x) - d.x, int64_t(c.y) - d.y, wx, wy);
                outline_unit30(int64_t(b.x) - a.x, int64_t(b.y) - a.y, w1x, w1y);
                const int64_t num1 = (int64_t(a.x) - d.x) * wy / (1LL << 30) - (int64_t(a.y) - d.y) * wx / (1LL << 30);
                int64_t den1 = (int64_t(b.y) - a.y) * wx / (1LL << 30) - (int64_t(b.x) - a.x) * wy / (1LL << 30);
                const int64_t num2 = (int64_t(d.x) - a.x) * w1y / (1LL << 30) - (int64_t(d.y) - a.y) * w1x / (1LL << 30);
                int64_t den2 = (int64_t(c.y) - d.y) * w1x / (1LL << 30) - (int64_t(c.x) - d.x) * w1y / (1LL << 30);
                // Parallel lines would divide by zero; the substitute keeps the quotient finite.
                if (den1 == 0) den1 = 65536;
                if (den2 == 0) den2 = 65536;
                // m is the meeting point's place on a -> b and v its place on d -> c, as fractions
                // of those edges.
                const double m = double(num1) / double(den1), v = double(num2) / double(den2);
                // The lines meet before a, so the edge leading into the run is used up as well;
                // try the one before it.
                if (m < 0) {
                    --s;
                    continue;
                }
                // The lines meet beyond d, so the clear edge is used up too; try the next one.
                if (v < 0) {
                    ++e;
                    continue;
                }
                TilePoint meet;
                if (!outline_point_ok(int64_t(a.x) + outline_trunc(m * double(int64_t(b.x) - a.x)),
                                      int64_t(a.y) + outline_trunc(m * double(int64_t(b.y) - a.y)), meet))
                    return false;
                // The meeting point becomes the start of the clear edge. The starts of the flipped
                // edges are dropped further down, so the edge before the run then ends here.
                q[size_t(((e % n) + n) % n)] = meet;
                return true;
            }
            return false;
        };
        bool in_run = false;
        int run_start = 0;
        if (flipped[0]) {
            // Edge 0 may lie inside a run that began at the end of the list. With edges 5 and 0 of
            // six flipped, the search stops at 4 and the run starts at 5.
            int c = n - 1;
            while (c > 0 && flipped[size_t(c)]) --c;
            in_run = true;
            run_start = c + 1;
        }
        // Goes on to m = n, which is edge 0 again, so that a run reaching the last edge is closed
        // too.
        for (int m = 1; m <= n; ++m) {
            const int e = m % n;
            if (flipped[size_t(e)]) {
                if (!in_run) {
                    in_run = true;
                    run_start = e;
                }
                continue;
            }
            if (!in_run) continue;
            int s = run_start, end = m;
            if (!repair(s, end)) return nullptr;
            in_run = false;
            // The repair has reached past the last edge, so no run is left to handle.
            if (end >= n) break;
            m = end;
        }
        std::vector<TilePoint> kept;
        for (int j = 0; j < n; ++j)
            if (!flipped[size_t(j)]) kept.push_back(q[size_t(j)]);
        // Takes a second outline from the pool; the first is released by the assignment.
        w = outline_from_points(pool, kept);
        if (!w) return nullptr;
    }
    tile_boundary_bounds(*w);
    const int32_t reference[4] = {w->left, w->top, w->right, w->bottom};
    return trim_self_intersections(pool, std::move(w), reference);
}

// Takes the outline over and looks for two edges that cross. It cuts there, keeps one of the two
// parts and starts again, until no pair crosses. On failure the outline is gone.
TileOutlinePtr trim_self_intersections(TileOutlinePool& pool, TileOutlinePtr o, const int32_t reference[4]) {
    if (!o || !tile_outline_usable(*o)) return nullptr;
    const int ref[4] = {reference[0], reference[1], reference[2], reference[3]};
restart:
    const int n = o->count;
    const std::vector<TilePoint>& p = o->points;
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            // Neighbouring edges meet at their shared point; they never cut a loop.
            if (k == i + 1 || (i == 0 && k == n - 1)) continue;
            const TilePoint a = p[size_t(i)], b = p[size_t(i + 1)], c = p[size_t(k)], d = p[size_t(k + 1)];
            // Edges whose boxes do not meet cannot cross, which spares most pairs the divisions
            // below.
            if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
                std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
                continue;
            int64_t w2x, w2y, w1x, w1y;
            outline_unit30(int64_t(c.x) - d.x, int64_t(c.y) - d.y, w2x, w2y);
            outline_unit30(int64_t(a.x) - b.x, int64_t(a.y) - b.y, w1x, w1y);
            int64_t t1, t2;
            // t1 runs along a -> b and t2 along c -> d. Parallel edges are passed over, even when
            // they overlap.
            if (!outline_meet_param(a, b, d, w2x, w2y, t1) || !outline_meet_param(c, d, b, w1x, w1y, t2)) continue;
            const int64_t xx = int64_t(c.x) + outline_trunc(double(int64_t(d.x) - c.x) / kOutlineTwo30 * double(t2));
            const int64_t xy = int64_t(c.y) + outline_trunc(double(int64_t(d.y) - c.y) / kOutlineTwo30 * double(t2));
            if (!outline_coordinate_ok(xx) || !outline_coordinate_ok(xy)) continue;
            const TilePoint x{int32_t(xx), int32_t(xy)};
            const int64_t one = 1LL << 30;
            // The point has been rounded to 16.16, so the parameter is set to match when it landed
            // exactly on an end.
            if (x == d)
                t2 = one;
            else if (x == c)
                t2 = 0;
            bool crossing;
            // Edges own their end but not their start, so a crossing at a vertex is taken on one
            // edge, not on both.
            if (x == b) {
                t1 = one;
                crossing = t2 > 0 && t2 <= one;
            } else if (x == a) {
                continue;
            } else {
                crossing = t1 > 0 && t1 <= one && t2 > 0 && t2 <= one;
            }
            if (!crossing) continue;

            std::vector<TilePoint> loop, rest;
            try {
                // With six points and edges 1 and 4 crossing at x, the loop is x, 2, 3, 4 and the
                // rest is 0, 1, x, 5.
                loop.push_back(x);
                for (int v = i + 1; v <= k; ++v) loop.push_back(p[size_t(v)]);
                for (int v = 0; v <= i; ++v) rest.push_back(p[size_t(v)]);
                rest.push_back(x);
                for (int v = k + 1; v < n; ++v) rest.push_back(p[size_t(v)]);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            const auto edge_len = [&](int e) {
                return int64_t(outline_edge_length(int64_t(p[size_t(e + 1)].x) - p[size_t(e)].x,
                                                   int64_t(p[size_t(e + 1)].y) - p[size_t(e)].y));
            };
            int64_t whole = 0;
            for (int e = 0; e < n; ++e) whole += edge_len(e);
            // The part of edge i after the crossing, the part of edge k before it and the whole
            // edges between them.
            int64_t loop_len = outline_trunc(double(edge_len(i)) * (1.0 - double(t1) / kOutlineTwo30)) +
                               outline_trunc(double(edge_len(k)) * (double(t2) / kOutlineTwo30));
            for (int e = i + 1; e < k; ++e) loop_len += edge_len(e);
            int loop_bounds[4], rest_bounds[4];
            outline_set_bounds_of(loop, loop_bounds);
            outline_set_bounds_of(rest, rest_bounds);
            // The loop is a candidate only if it passes the bounds test with the reference. If
            // both parts pass, the longer one stays, and a tie keeps the loop.
            const bool in_loop = bounds_within_bounds(ref, loop_bounds);
            const bool keep_rest =
                !in_loop || (bounds_within_bounds(ref, rest_bounds) && loop_len < whole - loop_len);
            // A piece that cannot be had ends the trimming: the caller is told.
            TileOutlinePtr piece = outline_from_points(pool, keep_rest ? rest : loop);
            if (!piece) return nullptr;
            o = std::move(piece);
            // p refers to the points of the outline just replaced, so the search must start
            // afresh. Both parts have fewer points than the whole, so the restarts come to an end.
            goto restart;
        }
    }
    // Parts made here have no bounds set; run tile_boundary_bounds before anything that reads
    // them.
    return o;
}

namespace {

// One intersection of a subtraction, held in the list of its own outline.
struct OutlineCrossing {
    TilePoint point;
    int32_t param = 0; // 16.16 along its edge
    int edge = 0;
    // 0 starts or continues a piece, 1 and 3 are marked visited before the tracing begins, and 2
    // is a stretch the two outlines share in the same direction.
    int kind = 0;
    bool visited = false;
    bool on_b = false;
    // The index of the record for the same point on the other outline; an index stays valid while
    // the list of records grows.
    int partner = -1;
    int next = -1; // the next record of its own list, as a ring
};

// The kind of one crossing record: whether the tracing enters or leaves
// there, or passes over a touching point.
int outline_crossing_kind(double t, double u, double s0, double s1, TilePoint fprev, TilePoint e0, TilePoint e1,
                          TilePoint f0, TilePoint f1) {
    // t is the place on edge e and u the place on edge f; a 0 means the crossing lies at that
    // edge's start. With neither at a start, the side e comes from decides.
    if (t != 0 && u != 0) return s0 > 0 ? 0 : 1;
    // e starts on f, so only its far end can tell which side it goes to.
    if (t == 0 && u != 0) return s1 >= 0 ? 1 : 0;
    if (t != 0 && u == 0) {
        // A corner of f lies on e, so both edges of f at that corner matter: h places the edge
        // leading in, and g is the way the corner turns.
        const double h = outline_side(e0, f0, fprev);
        const double g = outline_side(fprev, f0, f1);
        double tau;
        // Where fprev lies along e, needed when the edge leading into the corner runs along e. The
        // axis is chosen so as not to divide by zero.
        if (e1.x != e0.x)
            tau = double(int64_t(fprev.x) - e0.x) / double(int64_t(e1.x) - e0.x);
        else
            tau = e1.y != e0.y ? double(int64_t(fprev.y) - e0.y) / double(int64_t(e1.y) - e0.y) : 0.0;
        if (s0 > 0) {
            if (h > 0) return g <= 0 ? 1 : 0;
            if (h < 0) return 0;
            return t < tau ? 3 : 0;
        }
        if (h < 0) return g <= 0 ? 1 : 0;
        if (h > 0) return 1;
        return tau < t ? 1 : 3;
    }
    // Two vertices coincide, and the test is whether e1 lies between f's two edges there. With k1
    // above 0 both k2 and k3 must be positive for kind 0; otherwise one of them is enough.
    const double k1 = -outline_side(fprev, f0, f1);
    const double k2 = -outline_side(fprev, f0, e1);
    const double k3 = -outline_side(e1, f0, f1);
    if (k1 > 0) {
        if (k2 <= 0) return 1;
        return k3 > 0 ? 0 : 1;
    }
    if (k2 > 0 || k3 > 0) return 0;
    return k2 == 0 ? 3 : 1;
}

// The working state of one subtraction.
class OutlineSubtraction {
public:
    // Keeps references only: both outlines must outlive this object and stay unchanged while it
    // works.
    OutlineSubtraction(TileOutlinePool& pool, const TileOutline& a, const TileOutline& b)
        : fPool(pool), fA(a), fB(b) {}

    bool find_crossings();
    bool crossed() const { return !fRecords.empty(); }
    bool trace(TileOutlineList& pieces);
    bool whole_outlines(TileOutlineList& pieces);

private:
    bool add_pair(TilePoint point, double t, double u, int i, int j, int kind_a, int kind_b);
    void insert_ordered(std::vector<int>& list, int record);
    bool follow_arc(int record, std::vector<TilePoint>& out);
    bool append_copy(const TileOutline& o, TileOutlineList& pieces);

    TileOutlinePool& fPool;
    const TileOutline& fA;
    const TileOutline& fB;
    // Stored in pairs, the record on A followed by its partner on B.
    std::vector<OutlineCrossing> fRecords;
    // Indices into fRecords, sorted by edge and then by place on the edge; this order is what
    // makes the ring follow the outline.
    std::vector<int> fListA, fListB;
};

void OutlineSubtraction::insert_ordered(std::vector<int>& list, int record) {
    const OutlineCrossing& r = fRecords[size_t(record)];
    // The comparison uses r and ignores its first argument. Records at the same place keep the
    // order they were added in.
    auto at = std::upper_bound(list.begin(), list.end(), record, [&](int, int other) {
        const OutlineCrossing& o = fRecords[size_t(other)];
        return r.edge < o.edge || (r.edge == o.edge && r.param < o.param);
    });
    list.insert(at, record);
}

bool OutlineSubtraction::add_pair(TilePoint point, double t, double u, int i, int j, int kind_a, int kind_b) {
    try {
        const int ia = int(fRecords.size());
        OutlineCrossing ra, rb;
        ra.point = rb.point = point;
        // Rounded to the nearest 16.16 step, so half an edge is 32768.
        ra.param = int32_t(std::clamp<int64_t>(outline_trunc(t * 65536.0 + 0.5), INT32_MIN, INT32_MAX));
        rb.param = int32_t(std::clamp<int64_t>(outline_trunc(u * 65536.0 + 0.5), INT32_MIN, INT32_MAX));
        ra.edge = i;
        rb.edge = j;
        ra.kind = kind_a;
        rb.kind = kind_b;
        rb.on_b = true;
        ra.partner = ia + 1;
        rb.partner = ia;
        fRecords.push_back(ra);
        fRecords.push_back(rb);
        insert_ordered(fListA, ia);
        insert_ordered(fListB, ia + 1);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    return true;
}

bool OutlineSubtraction::find_crossings() {
    const TileOutline& a = fA;
    const TileOutline& b = fB;
    // Outlines apart have no crossing, which is success with no records. Bounds that merely touch
    // go on to the full search, and stale bounds would miss crossings.
    if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top) return true;
    const int na = a.count, nb = b.count;
    for (int i = 0; i < na; ++i) {
        const TilePoint a0 = a.points[size_t(i)], a1 = a.points[size_t(i + 1)];
        const int32_t al = std::min(a0.x, a1.x), ar = std::max(a0.x, a1.x);
        const int32_t at = std::min(a0.y, a1.y), ab = std::max(a0.y, a1.y);
        if (ar < b.left || b.right < al || ab < b.top || b.bottom < at) continue;
        const TilePoint aprev = a.points[size_t(i == 0 ? na - 1 : i - 1)];
        for (int j = 0; j < nb; ++j) {
            const TilePoint b0 = b.points[size_t(j)], b1 = b.points[size_t(j + 1)];
            if (std::max(b0.x, b1.x) < al || ar < std::min(b0.x, b1.x) || std::max(b0.y, b1.y) < at ||
                ab < std::min(b0.y, b1.y))
                continue;
            const double s0 = outline_side(a0, b0, b1), s1 = outline_side(a1, b0, b1);
            // An edge that only ends on the other's line is passed over; the next edge starts
            // there and records the touch, so a vertex is not recorded twice.
            if ((s0 < 0 && s1 <= 0) || (s0 > 0 && s1 >= 0)) continue;
            const double r0 = outline_side(b0, a0, a1), r1 = outline_side(b1, a0, a1);
            if ((r0 < 0 && r1 <= 0) || (r0 > 0 && r1 >= 0)) continue;
            const TilePoint bprev = b.points[size_t(j == 0 ? nb - 1 : j - 1)];
            const auto at_param = [&](double t) {
                const double x = a0.x / kOutlinePixel + t * (double(int64_t(a1.x) - a0.x) / kOutlinePixel);
                const double y = a0.y / kOutlinePixel + t * (double(int64_t(a1.y) - a0.y) / kOutlinePixel);
                return TilePoint{int32_t(std::clamp<int64_t>(outline_trunc(x * 65536.0 + 0.5), INT32_MIN, INT32_MAX)),
                                 int32_t(std::clamp<int64_t>(outline_trunc(y * 65536.0 + 0.5), INT32_MIN, INT32_MAX))};
            };
            if (s0 != 0 || s1 != 0) {
                // The sides are proportional to the distance from the line, so 2 and -2 meet
                // halfway at 0.5. The tests above rule out equal sides here.
                const double t = s0 / (s0 - s1), u = r0 / (r0 - r1);
                // The same test is made twice with the roles exchanged, because each outline needs
                // a kind of its own.
                const int ka = outline_crossing_kind(t, u, s0, s1, bprev, a0, a1, b0, b1);
                const int kb = outline_crossing_kind(u, t, r0, r1, aprev, b0, b1, a0, a1);
                if (!add_pair(at_param(t), t, u, i, j, ka, kb)) return false;
                continue;
            }
            // The edges lie on one line.
            const bool by_x = a0.x != a1.x;
            const double span = by_x ? double(int64_t(a1.x) - a0.x) : double(int64_t(a1.y) - a0.y);
            if (span == 0) continue;
            // w and w2 are the places of b0 and b1 on A's edge, as fractions of it; v below is the
            // place of a0 on B's edge.
            const double w = (by_x ? double(int64_t(b0.x) - a0.x) : double(int64_t(b0.y) - a0.y)) / span;
            const double w2 = (by_x ? double(int64_t(b1.x) - a0.x) : double(int64_t(b1.y) - a0.y)) / span;
            const double v = w != w2 ? w / (w - w2) : 0.0;
            const int k0 = outline_side(aprev, a0, a1) > 0 ? 0 : 1;
            const int k1 = outline_side(bprev, b0, b1) > 0 ? 0 : 1;
            bool ok = true;
            // The edges overlap. Same direction gives one pair of kind 2 where the shared stretch
            // begins. Opposite directions can give two pairs: w 0.5 and w2 -0.5 record a0 at v 0.5
            // and b0 at w 0.5.
            if (w < 0) {
                if (w2 > 0) ok = add_pair(a0, 0, v, i, j, 2, 2);
            } else if (w >= 1) {
                if (w2 < 0) ok = add_pair(a0, 0, v, i, j, 3, k0);
            } else if (w2 > w) {
                ok = add_pair(b0, w, 0, i, j, 2, 2);
            } else {
                if (w2 < 0) ok = add_pair(a0, 0, v, i, j, 3, k0);
                ok = ok && add_pair(b0, w, 0, i, j, k1, 3);
            }
            if (!ok) return false;
        }
    }
    // Each list becomes a ring of its own.
    const auto ring = [&](const std::vector<int>& list) {
        // The last record links back to the first, so a walk can pass the outline's closing point.
        for (size_t k = 0; k < list.size(); ++k) fRecords[size_t(list[k])].next = list[(k + 1) % list.size()];
    };
    ring(fListA);
    ring(fListB);
    // Leaves only kinds 0 and 2 for the tracing to start from or move on to.
    for (OutlineCrossing& r : fRecords) r.visited = r.kind == 1 || r.kind == 3;
    return true;
}

// Appends the outline's own vertices between a record and the next one in its ring; the crossing
// points themselves are added by trace.
bool OutlineSubtraction::follow_arc(int record, std::vector<TilePoint>& out) {
    const OutlineCrossing& p = fRecords[size_t(record)];
    const OutlineCrossing& next = fRecords[size_t(p.next)];
    const TileOutline& o = p.on_b ? fB : fA;
    const int n = o.count, k = p.edge, m = next.edge;
    const int32_t e = next.param;
    try {
        // Both lie on one edge in walking order, so there is no vertex between them.
        if (k == m && p.param < e) return true;
        // The next record lies behind, so the walk passes the end of the outline. With four
        // points, from edge 2 to a place within edge 1, it adds points 3, 0 and 1.
        if (m < k || (k == m && e < p.param)) {
            for (int v = k + 1; v < n; ++v) out.push_back(o.points[size_t(v)]);
            for (int v = 0; v < m; ++v) out.push_back(o.points[size_t(v)]);
            // With e at 0 the next crossing is vertex m itself, which trace adds.
            if (e > 0) out.push_back(o.points[size_t(m)]);
        } else {
            for (int v = k + 1; v < m; ++v) out.push_back(o.points[size_t(v)]);
            if (m > k && e > 0) out.push_back(o.points[size_t(m)]);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Stops a piece early once it has more points than an outline may hold.
    return out.size() <= size_t(kTileOutlineMaxPoints);
}

// Each round starts at an unvisited record, A's first, and walks until it comes to a pair with
// both records visited. Each step marks a record, so the walk must end.
bool OutlineSubtraction::trace(TileOutlineList& pieces) {
    for (;;) {
        int r = -1;
        for (int k : fListA)
            if (!fRecords[size_t(k)].visited) {
                r = k;
                break;
            }
        if (r < 0)
            for (int k : fListB)
                if (!fRecords[size_t(k)].visited) {
                    r = k;
                    break;
                }
        if (r < 0) return true;
        std::vector<TilePoint> out;
        for (;;) {
            // Changes over to the other outline where its record is still open, and otherwise
            // stays on this one.
            int p = fRecords[size_t(r)].partner;
            if (fRecords[size_t(p)].visited) {
                if (fRecords[size_t(r)].visited) break;
                p = r;
            }
            OutlineCrossing& rec = fRecords[size_t(p)];
            try {
                out.push_back(rec.point);
            } catch (const std::bad_alloc&) {
                return false;
            }
            rec.visited = true;
            // On a shared stretch both outlines give the same edge, so the partner must not start
            // a second piece.
            if (rec.kind == 2) fRecords[size_t(rec.partner)].visited = true;
            if (!follow_arc(p, out)) return false;
            r = fRecords[size_t(p)].next;
        }
        // Two points or fewer enclose nothing and are dropped.
        if (out.size() > 2) {
            TileOutlinePtr piece = outline_from_points(fPool, out);
            if (!piece) {
                stop_alert(kOutOfMemoryAlert);
                return false;
            }
            // Turned towards direction 0 and given bounds, as the copies from append_copy are.
            orient_tile_boundary(*piece, 0);
            tile_boundary_bounds(*piece);
            pieces.push_back(std::move(piece));
        }
    }
}

bool OutlineSubtraction::append_copy(const TileOutline& o, TileOutlineList& pieces) {
    TileOutlinePtr c = copy_tile_boundary(fPool, o);
    if (!c) return false;
    orient_tile_boundary(*c, 0);
    tile_boundary_bounds(*c);
    pieces.push_back(std::move(c));
    return true;
}

bool OutlineSubtraction::whole_outlines(TileOutlineList& pieces) {
    // With no crossing recorded, one point of an outline stands for all of it. A inside B leaves
    // no piece and still succeeds, B inside A gives A and then B as its hole, and outlines apart
    // give A alone.
    const bool in_b = pt_in_tile_boundary(fA.points[0], fB);
    const bool in_a = pt_in_tile_boundary(fB.points[0], fA);
    const size_t before = pieces.size();
    bool ok = true;
    if (in_b && in_a)
        ok = append_copy(fB, pieces);
    else if (!in_b)
        ok = append_copy(fA, pieces) && (!in_a || append_copy(fB, pieces));
    if (!ok) {
        // A piece without its hole would be wrong: nothing of this result stays.
        pieces.resize(before);
        stop_alert(kOutOfMemoryAlert);
    }
    return ok;
}

} // namespace

bool tile_subtract(TileOutlinePool& pool, const TileOutline& a, TileOutline& b, TileOutlineList& pieces,
                   bool& crossed) {
    crossed = false;
    pieces.clear();
    // b is about to be reversed, which would reverse a too if they were the same object.
    if (!tile_outline_usable(a) || !tile_outline_usable(b) || &a == &b) return false;
    reverse_tile_boundary(b);
    struct Restore {
        TileOutline& o;
        // Puts b's point order back on the returns below, failures included.
        ~Restore() { reverse_tile_boundary(o); }
    } restore{b};
    OutlineSubtraction work(pool, a, b);
    if (!work.find_crossings()) return false;
    // Without crossings the answer is made of whole outlines, and `crossed` stays false to tell
    // the caller so.
    if (!work.crossed()) return work.whole_outlines(pieces);
    if (!work.trace(pieces)) return false;
    crossed = true;
    return true;
}

} // namespace Zantiq::Orvella::Imaging
