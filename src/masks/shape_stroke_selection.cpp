// Stroke outlines into path selections.
#include "masks/shape_stroke_selection.h"

#include <new>
#include <vector>

#include "masks/frisket_ops.h"
#include "platform/classic/memory.h"
#include "shapes/shape_stroke_outline.h"

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Masks {

namespace {

// Builds a small tree of path selections from a shape's stroke outlines: a group on top, an outer
// ring per outline below it, and the hole under its own ring. Each ring keeps all its points but
// counts segments, so 5 points give a count of 4; fewer than 2 points, or more segments than 16
// bits hold, give null. One failing ring abandons the whole tree.
frisket* RingRecord(const std::vector<Utility::CFixedPoint2>& ring) {
    if (ring.size() < 2 || ring.size() - 1 > 32767) return nullptr;
    Handle h = new_frisket_handle((long long)(ring.size() * sizeof(frisket_point)), 0);
    if (h == nullptr) return nullptr;
    frisket* f = new (std::nothrow) frisket;
    if (f == nullptr) {
        DisposeHandle(h);
        return nullptr;
    }
    auto* p = reinterpret_cast<frisket_point*>(*h);
    for (size_t i = 0; i < ring.size(); ++i) p[i] = frisket_point{ring[i].x, ring[i].y};
    f->points = h;
    f->point_count = int16_t(ring.size() - 1);
    f->flags = FRI_RENDERED | FRI_WINDING;
    return f;
}

} // namespace

frisket* shape_stroke_to_frisket(Picture::shape* s) {
    if (s == nullptr) return nullptr;
    std::vector<Shapes::outline_polygon> outlines;
    // Building the outlines can throw when memory runs out; callers expect null instead.
    try {
        outlines = Shapes::outline_polygons(s);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (outlines.empty()) return nullptr;
    frisket* group = new (std::nothrow) frisket;
    if (group == nullptr) return nullptr;
    group->group = true;
    group->flags = FRI_SELECTED | FRI_RENDERED;
    group->name = s->name;
    group->shape_kind = s->shape_kind;
    // Every sub-path keeps its outline; none replaces the one before.
    for (const Shapes::outline_polygon& o : outlines) {
        frisket* outer = RingRecord(o.outer);
        if (outer == nullptr) {
            freefrisket(group);
            return nullptr;
        }
        if (!o.hole.empty()) {
            frisket* hole = RingRecord(o.hole);
            if (hole == nullptr) {
                // `outer` has not joined the group yet, so freeing the group would not reach it;
                // rings appended earlier go with the group.
                freefrisket(outer);
                freefrisket(group);
                return nullptr;
            }
            append_frisket(&outer->subpaths, hole);
        }
        append_frisket(&group->subpaths, outer);
    }
    // Needs the finished tree, so it follows the last append.
    frisket_bounds(group);
    return group;
}

} // namespace Zantiq::Orvella::Masks
