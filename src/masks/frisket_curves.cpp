// Path selections' Bezier paths: flattening, bounds, the point test and the
// spline fitting of their polygons.
#include "masks/frisket_curves.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "masks/frisket_bezier.h"
#include "masks/frisket_ops.h"
#include "platform/classic/memory.h"
#include "shapes/shape_flatten.h"

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Masks {

namespace {

// Both handles come from the starting point: c1 and c2 shape the curve leaving point i, not the
// one arriving at it. The last point's segment runs back to point 0.
Shapes::bez_segment SegmentAt(const frisket_control_point* c, int count, int i) {
    const frisket_control_point& a = c[i];
    const frisket_control_point& b = c[i + 1 < count ? i + 1 : 0];
    Shapes::bez_segment s;
    s.x[0] = a.x, s.y[0] = a.y;
    s.x[1] = a.c1x, s.y[1] = a.c1y;
    s.x[2] = a.c2x, s.y[2] = a.c2y;
    s.x[3] = b.x, s.y[3] = b.y;
    return s;
}

// Calls visit(points, count) with the flattened steps of each segment.
template <class Visit>
void ForEachFlattened(const frisket* f, Visit&& visit) {
    const frisket_control_point* c = f->control_array();
    const int n = f->control_count;
    // The buffer is reused for each segment, so a visitor must copy whatever it wants to keep. The
    // closing segment is visited too, whether or not FRI_BEZIER_CLOSED is set.
    Shapes::path_xy out[Shapes::kBezPointsMost];
    for (int i = 0; i < n; ++i) {
        const int steps = Shapes::bezeval(SegmentAt(c, n, i), kFrisketBezierTolerance, out);
        visit(out, steps);
    }
}

// The crossing rule of the shapes' point test, in its integer form: the edge
// counts when it spans the point's row and passes strictly right of it.
bool Crosses(const int32_t* pt, Shapes::path_xy a, Shapes::path_xy b) {
    if (a.y == b.y) return false;
    const Shapes::path_xy lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
    const int64_t px = pt[0], py = pt[1];
    // The span excludes the lower end and includes the upper, so a vertex shared by two edges
    // running on in the same direction is counted once.
    if (!(lo.y < py && py <= hi.y)) return false;
    if (lo.x > px && hi.x > px) return true;
    // A cross product in 64 bits, scaled back to 16.16. For an edge from (0,0) to (4,4) pixels,
    // the point (1,2) gives 12 - 8 = 4 and crosses; (3,2) gives 4 - 8 = -4 and doesn't. A point on
    // the edge gives 0 and doesn't count.
    const int64_t t1 = ((px - hi.x) * (int64_t(lo.y) - hi.y)) / 65536;
    const int64_t t2 = ((py - hi.y) * (int64_t(lo.x) - hi.x)) / 65536;
    return t1 - t2 >= 1;
}

// Even-odd test on this path alone, ignoring sub-paths; an open path contains nothing.
bool InsideOwnPath(const frisket* f, const int32_t* pt) {
    if (!f->has_controls() || (f->flags & FRI_BEZIER_CLOSED) == 0) return false;
    bool odd = false;
    ForEachFlattened(f, [&](const Shapes::path_xy* p, int steps) {
        for (int k = 0; k + 1 < steps; ++k)
            if (Crosses(pt, p[k], p[k + 1])) odd = !odd;
    });
    return odd;
}

void Grow(int32_t* b, int32_t x, int32_t y) {
    if (x < b[0]) b[0] = x;
    if (y < b[1]) b[1] = y;
    if (x > b[2]) b[2] = x;
    if (y > b[3]) b[3] = y;
}

class Curves final : public IFrisketBezier {
public:
    bool can_rebuild() override { return true; }
    // The `Masks::` qualifier is needed: the plain name would find this member itself instead of
    // the free function.
    bool bezier_to_frisket(frisket* f) override { return Masks::bezier_to_frisket(f); }
    bool bezier_frisket_bounds(frisket* f, int* bounds) override { return Masks::bezier_frisket_bounds(f, bounds); }
    bool point_inside_bezier(frisket* f, const int* point) override { return Masks::point_inside_bezier(f, point); }
};

} // namespace

// The result speaks only for the record's own polygon. Sub-paths are rebuilt as well but their
// results are dropped, so a group returns false even when its members were rebuilt.
bool bezier_to_frisket(frisket* f) {
    if (f == nullptr) return false;
    bool rebuilt = false;
    if (!f->group && f->has_controls()) {
        // Remembered so that a caller that had already set the busy flag still finds it set
        // afterwards.
        const bool wasBusy = (f->flags & FRI_BEZIER_BUSY) != 0;
        f->flags |= FRI_BEZIER_BUSY;
        std::vector<frisket_point> polygon;
        try {
            ForEachFlattened(f, [&](const Shapes::path_xy* p, int steps) {
                // The last step of each segment is left out because the next segment starts there.
                // Two segments of 5 steps give 8 points; with the closing copy 9 are stored and
                // point_count is 8.
                for (int k = 0; k + 1 < steps; ++k) polygon.push_back({p[k].x, p[k].y});
            });
        } catch (const std::bad_alloc&) {
            // Drops a partial polygon, so that the record keeps its old points.
            polygon.clear();
        }
        // point_count is an int16_t, so longer polygons are refused and FRI_CONTROL_POINTS stays
        // as it was.
        if (!polygon.empty() && polygon.size() <= 32767) {
            const Size bytes = Size((polygon.size() + 1) * sizeof(frisket_point));
            Handle h = f->points;
            if (h != nullptr) {
                SetHandleSize(h, bytes);
                // Only the local handle is cleared; the record still owns its old block and point
                // count.
                if (MemError() != noErr) h = nullptr;
            } else {
                h = new_frisket_handle(bytes, 0);
                if (h != nullptr) f->points = h;
            }
            if (h != nullptr) {
                polygon.push_back(polygon.front());
                std::memcpy(*h, polygon.data(), size_t(bytes));
                f->point_count = int16_t(polygon.size() - 1);
                f->flags &= uint16_t(~(FRI_CONTROL_POINTS | FRI_FROM_MASK));
                rebuilt = true;
            }
        }
        if (!wasBusy) f->flags &= uint16_t(~FRI_BEZIER_BUSY);
    }
    for_each_frisket(&f->subpaths, [](frisket* s) { bezier_to_frisket(s); });
    return rebuilt;
}

// The step index k starts again at 0 for each Bezier segment.
void bezier_segments(const frisket* f, const bezier_step& step) {
    if (f == nullptr || f->group || !f->has_controls()) return;
    ForEachFlattened(f, [&](const Shapes::path_xy* p, int steps) {
        for (int k = 0; k + 1 < steps; ++k) {
            const int32_t a[2] = {p[k].x, p[k].y}, b[2] = {p[k + 1].x, p[k + 1].y};
            step(a, b, k);
        }
    });
}

bool point_inside_bezier(const frisket* f, const int32_t* point) {
    if (f == nullptr || point == nullptr) return false;
    // A group contains the point when any member does. A plain path must contain it itself with no
    // hole doing so; holes are tested by their own outline only.
    if (f->group) {
        bool any = false;
        for_each_frisket(const_cast<Utility::queue*>(&f->subpaths),
                         [&](frisket* s) { any = any || point_inside_bezier(s, point); });
        return any;
    }
    if (!InsideOwnPath(f, point)) return false;
    bool inHole = false;
    for_each_frisket(const_cast<Utility::queue*>(&f->subpaths),
                     [&](frisket* s) { inHole = inHole || InsideOwnPath(s, point); });
    return !inHole;
}

// Uses anchors and handles instead of flattening: a Bezier curve stays within the hull of its
// control points, so the box encloses it but may be larger. Sub-paths aren't included, and
// `bounds` is untouched on false.
bool bezier_frisket_bounds(const frisket* f, int32_t* bounds) {
    if (f == nullptr || !f->has_controls()) return false;
    const frisket_control_point* c = f->control_array();
    const int n = f->control_count;
    int32_t b[4] = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (int i = 0; i < n; ++i) {
        Grow(b, c[i].x, c[i].y);
        // The last point's handles shape only the closing segment, so they count only when the
        // path is closed.
        if (i + 1 < n || (f->flags & FRI_BEZIER_CLOSED) != 0) {
            const frisket_control_point& next = c[i + 1 < n ? i + 1 : 0];
            Grow(b, c[i].c1x, c[i].c1y);
            Grow(b, c[i].c2x, c[i].c2y);
            Grow(b, next.x, next.y);
        }
    }
    std::memcpy(bounds, b, sizeof b);
    return true;
}

bool& fbez_data_loss() {
    static bool lost = false;
    return lost;
}

void install_frisket_curves() {
    // Static because the registry is given its address, which must stay valid after this function
    // returns.
    static Curves curves;
    FrisketBezier::set(&curves);
}

} // namespace Zantiq::Orvella::Masks
