// Triangles and cells of the tessellation, as tile shapes and overlay lines.
#include "effects/esoterica/tess_cells.h"

#include <cmath>

namespace Zantiq::Orvella::Effects::Tessellation {

namespace {

// The point standing for the face left of f: its corners are the two ends of f and the end of the
// next edge round the same origin. Voronoi cells take the circumcentre, any other kind the
// centroid.
TessPoint tess_face_point(TessEdge* f, short kind) {
    TessPoint a = org(f);
    TessPoint b = dest(f);
    TessPoint c = dest(o_next(f));
    return kind == kTessVoronoiCells ? circum_center(a, b, c) : gravity_center(a, b, c);
}

// Tests the face by its first three corners. The unbounded face outside the enclosing triangle
// fails, which is how the callers recognise the border.
bool tess_left_face_ccw(TessEdge* f) {
    return count_clock_wise(org(f), dest(f), dest(l_next(f)));
}

} // namespace

std::vector<TessShape> tess_shapes(TessSubdivision& subdivision, short kind) {
    std::vector<TessShape> shapes;
    // Earlier walks, the overlay's included, leave their flags set; without clearing them, faces
    // and sites would be skipped.
    subdivision.clear_visited();
    for (TessQuadEdge* q = subdivision.first_quad_edge(); q; q = q->next) {
        // Entries 0 and 2 are the two directions of the edge itself; 1 and 3 belong to the dual
        // edges between faces.
        for (int r : {0, 2}) {
            TessEdge* e = &q->e[r];
            if (e->visited) continue;
            if (kind == kTessTriangles) {
                TessEdge* t = l_next(e);
                TessEdge* u = l_next(t);
                if (!count_clock_wise(org(e), dest(e), org(u))) continue;
                // Marking the three edges of the face makes each triangle come out once instead of
                // once per edge.
                e->visited = t->visited = u->visited = 1;
                TessShape s;
                s.corners = {org(e), dest(e), org(u)};
                s.colour_point = gravity_center(org(e), dest(e), org(u));
                shapes.push_back(std::move(s));
                continue;
            }
            bool proper = true;
            TessEdge* f = e;
            do {
                // The walk goes on after a bad face so that all edges leaving this site are marked
                // and the site is not tried again from another of them.
                if (!tess_left_face_ccw(f)) proper = false;
                f->visited = 1;
                f = o_next(f);
            } while (f != e);
            if (!proper) continue;
            TessShape s;
            // A second walk round the site adds one corner per face in turning order, so a site
            // with six edges gives a six-cornered cell.
            f = e;
            do {
                s.corners.push_back(tess_face_point(f, kind));
                f = o_next(f);
            } while (f != e);
            s.colour_point = org(e);
            shapes.push_back(std::move(s));
        }
    }
    return shapes;
}

std::vector<TessSegment> tess_overlay_segments(TessSubdivision& subdivision, short kind) {
    std::vector<TessSegment> segments;
    if (kind == kTessTriangles) {
        // Direction 0 alone is enough, since direction 2 would draw the same line backwards.
        for (TessQuadEdge* q = subdivision.first_quad_edge(); q; q = q->next)
            segments.push_back({org(&q->e[0]), dest(&q->e[0])});
        return segments;
    }
    subdivision.clear_visited();
    for (TessQuadEdge* q = subdivision.first_quad_edge(); q; q = q->next) {
        for (int r : {0, 2}) {
            TessEdge* start = &q->e[r];
            if (start->visited) continue;
            TessEdge* f = start;
            TessPoint first;
            TessPoint pen;
            bool have_pen = false;
            do {
                // The break comes before f is marked, so another unvisited edge of the same site
                // can still start its own walk; segments already added stay.
                if (!tess_left_face_ccw(f)) break;
                TessPoint p = tess_face_point(f, kind);
                if (have_pen)
                    segments.push_back({pen, p});
                else
                    first = p;
                pen = p;
                have_pen = true;
                f->visited = 1;
                f = o_next(f);
                // Back at the start, the last point is joined to the first: five faces give four
                // segments inside the walk and this fifth one.
                if (f == start) segments.push_back({pen, first});
            } while (f != start);
        }
    }
    return segments;
}

int32_t tess_fixed(double v) {
    // 1.5 gives 98304, while -1.0 gives -65535, because -65535.5 is cut toward zero. The result
    // must fit 32 bits, so outlines are range-checked first.
    return static_cast<int32_t>(v * 65536 + 0.5);
}

namespace {

// Whether a shape can become an outline: 3 to the outline's most corners,
// every coordinate within the usable range.
bool tess_shape_fits(const TessShape& shape) {
    constexpr double kLimit = Imaging::kTileCoordinateLimit / 65536.0;
    size_t n = shape.corners.size();
    if (n < 3 || n > size_t(Imaging::kTileOutlineMaxPoints)) return false;
    // The test is negated so that a NaN coordinate, for which each comparison is false, is refused
    // as well.
    for (const TessPoint& p : shape.corners)
        if (!(std::fabs(p.x) < kLimit && std::fabs(p.y) < kLimit)) return false;
    return true;
}

} // namespace

Imaging::TileOutlinePtr tess_shape_outline(Imaging::TileOutlinePool& pool, const TessShape& shape) {
    if (!tess_shape_fits(shape)) return nullptr;
    int n = static_cast<int>(shape.corners.size());
    Imaging::TileOutlinePtr outline = pool.allocate(n);
    if (!outline) return nullptr;
    // Runs to n inclusive, and i % n brings the first corner back: a triangle is stored as corners
    // 0, 1, 2, 0.
    for (int i = 0; i <= n; ++i) {
        const TessPoint& p = shape.corners[static_cast<size_t>(i % n)];
        outline->points[static_cast<size_t>(i)] = {tess_fixed(p.x), tess_fixed(p.y)};
    }
    return outline;
}

bool tess_bounds_meet_canvas(const Imaging::TileOutline& outline, int width, int height) {
    // Left and top round down, right and bottom round up, so a box reaching any fraction of a
    // pixel into the canvas counts. On a width of 640, a left edge at 639.9 meets and one at 640.0
    // misses.
    return (outline.left >> 16) < width && (outline.top >> 16) < height &&
           ((outline.right + 0xFFFF) >> 16) > 0 && ((outline.bottom + 0xFFFF) >> 16) > 0;
}

TessTileOutcome tess_tile_geometry(Imaging::TileOutlinePool& pool, const TessShape& shape,
                                   int32_t grout_width, int width, int height,
                                   TessTileGeometry& out) {
    out = {};
    // Tested ahead of the outline call, which returns null for an unfit shape too; after this,
    // null can be reported as lack of memory.
    if (!tess_shape_fits(shape)) return TessTileOutcome::kDropped;
    Imaging::TileOutlinePtr made = tess_shape_outline(pool, shape);
    if (!made) return TessTileOutcome::kNoMemory;
    if (!Imaging::tile_boundary_bounds(*made) || !tess_bounds_meet_canvas(*made, width, height))
        return TessTileOutcome::kDropped;
    // Negative insets inward: a grout width of 0x20000 moves each side by 0x10000, one pixel, so
    // two neighbours leave a two-pixel gap.
    Imaging::TileOutlinePtr outline = Imaging::inset_tile_boundary(pool, *made, -(grout_width / 2));
    if (!outline) return TessTileOutcome::kDropped;
    // The widening takes its outline in direction 0 while the tile keeps direction 1, so each
    // needs its own copy.
    Imaging::TileOutlinePtr copy = Imaging::copy_tile_boundary(pool, *outline);
    if (!copy) return TessTileOutcome::kNoMemory;
    Imaging::orient_tile_boundary(*copy, 0);
    Imaging::orient_tile_boundary(*outline, 1);
    Imaging::tile_boundary_bounds(*outline);
    Imaging::TileOutlinePtr grout = Imaging::widen_tile_boundary(pool, *copy, grout_width);
    if (!grout) return TessTileOutcome::kNoMemory;
    Imaging::tile_boundary_bounds(*grout);
    Imaging::orient_tile_boundary(*grout, 1);
    // Filled in at the very end, so `out` stays empty for any outcome but kKept.
    out.outline = std::move(outline);
    out.grout_outline = std::move(grout);
    return TessTileOutcome::kKept;
}

} // namespace Zantiq::Orvella::Effects::Tessellation
