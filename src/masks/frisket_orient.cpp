// Outline direction and point containment of path selections.
#include "masks/frisket_orient.h"

#include <utility>

#include "masks/frisket_bezier.h"
#include "masks/frisket_ops.h"

// Adds up dx * (y1 + y2) over the edges, with heights taken from the first point; for a closed
// outline that shift cancels out and only keeps the terms small. The square (0,0), (10,0),
// (10,10), (0,10) and back gives 0 + 0 - 200 + 0 = -200: clockwise on the screen, area 100. It
// reads p[point_count], so the closing point must be present.
double frisket_area_sum(const frisket* f) {
    if (f == nullptr || !f->has_points()) return 0.0;
    const frisket_point* p = f->point_array();
    const double y0 = p[0].y / 65536.0;
    double sum = 0.0;
    for (int i = 0; i < f->point_count; ++i) {
        const double dx = (double(p[i + 1].x) - double(p[i].x)) / 65536.0;
        const double ys = double(p[i].y) / 65536.0 + double(p[i + 1].y) / 65536.0 - 2.0 * y0;
        sum += dx * ys;
    }
    return sum;
}

bool pts_ort(frisket* f) {
    if (f == nullptr || !f->has_points()) return true;
    // The lock is undone only if it was set here, so a record the caller had locked stays locked.
    const short locked = temp_lock_frisket(f);
    const bool counter_clockwise = frisket_area_sum(f) >= 0.0;
    temp_unlock_frisket(f, locked);
    return counter_clockwise;
}

void rev_pts(frisket* f) {
    if (f == nullptr || !f->has_points()) return;
    const short locked = temp_lock_frisket(f);
    frisket_point* p = f->point_array();
    // The closing point takes part in the reversal, so a closed outline still starts and ends at
    // the same point: A B C A becomes A C B A. With an odd number of points the middle one stays
    // put.
    const int n = f->point_count + 1;
    for (int i = 0; i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
    temp_unlock_frisket(f, locked);
}

bool reverse_frisket(frisket* f) {
    if (f == nullptr) return true;
    rev_pts(f);
    for_each_frisket(&f->subpaths, [](frisket* s) { reverse_frisket(s); });
    return true;
}

bool orient_frisket(frisket* f, short direction) {
    if (f == nullptr) return true;
    const bool counter_clockwise = pts_ort(f);
    // A record without points reads as counter-clockwise, so the extra test keeps it from being
    // reversed. Its sub-paths are still oriented below, which is how a group passes a direction on
    // to its members.
    if ((counter_clockwise ? kFriCounterClockwise : kFriClockwise) != direction && f->has_points()) rev_pts(f);
    const short opposite = direction == kFriClockwise ? kFriCounterClockwise : kFriClockwise;
    for_each_frisket(&f->subpaths, [opposite](frisket* s) { orient_frisket(s, opposite); });
    return true;
}

namespace {

// Whether the edge from a to b crosses the ray from (px, py) towards
// increasing x; a vertex at the ray's height counts for the edge of which
// it is the lower end on the screen (greater y).
bool edge_crosses(frisket_point a, frisket_point b, int32_t px, int32_t py) {
    if (a.y == b.y) return false;
    const frisket_point big = a.y > b.y ? a : b;   // greater y
    const frisket_point small = a.y > b.y ? b : a; // smaller y
    // An edge with both ends left of the point, or wholly above or below it, cannot meet a ray
    // that runs right.
    if ((big.x < px && small.x < px) || py < small.y || py > big.y) return false;
    // If the point is left of both ends the edge surely lies on the ray's side, and the products
    // are needed only here. For an edge from (0,0) to (10,10) and the point (2,5), d1 stands for
    // 80 and d2 for 50, so the edge is crossed; at (8,5) they are 20 and 50, so it is not.
    if (px >= big.x || px >= small.x) {
        const int32_t d1 = int32_t(double(int64_t(px) - big.x) / 65536.0 * double(int64_t(small.y) - big.y));
        const int32_t d2 = int32_t(double(int64_t(py) - big.y) / 65536.0 * double(int64_t(small.x) - big.x));
        return d1 != d2 && py != small.y && int64_t(d1) - d2 > 0;
    }
    return py != small.y;
}

} // namespace

bool pt_in_frisket(const int* point, frisket* f) {
    if (f == nullptr || point == nullptr) return false;
    if ((f->flags & FRI_NO_AREA) != 0) return false;
    if (f->group) {
        bool inside = false;
        for_each_frisket(&f->subpaths, [&](frisket* s) {
            // The walk cannot be stopped early, so the flag skips the remaining tests once a
            // member has matched.
            if (!inside && pt_in_frisket(point, s)) inside = true;
        });
        return inside;
    }
    if (f->has_controls() && (f->flags & FRI_CONTROL_POINTS) != 0)
        return FrisketBezier::get().point_inside_bezier(f, point);
    // When the control-point flag is set but there are no control points, the answer is false and
    // the stored polygon is not used in their place.
    if (!f->has_points() || (f->flags & FRI_CONTROL_POINTS) != 0) return false;
    const frisket_point* p = f->point_array();
    int crossings = 0;
    for (int i = 0; i < f->point_count; ++i)
        if (edge_crosses(p[i], p[i + 1], point[0], point[1])) ++crossings;
    if ((crossings & 1) == 0) return false;
    bool in_hole = false;
    // Holes are tested by the same rules, so an island inside a hole counts as inside again: the
    // hole answers false for a point that its own sub-path contains.
    for_each_frisket(&f->subpaths, [&](frisket* s) {
        if (!in_hole && pt_in_frisket(point, s)) in_hole = true;
    });
    return !in_hole;
}

bool frisket_inside_frisket(frisket* a, frisket* b) {
    // Only one point is tested, so outlines that merely overlap can answer either way. A record
    // without a point array answers false.
    if (a == nullptr || a->point_array() == nullptr) return false;
    const frisket_point first = a->point_array()[0];
    const int point[2] = {first.x, first.y};
    return pt_in_frisket(point, b);
}
