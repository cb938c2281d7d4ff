// What the path-selection code needs of the Bezier code of the vector shapes:
// rebuilding a polygon from control points, their bounds and point
// containment. The program registers the curves of frisket_curves.h at
// start-up; on the default no polygon can be rebuilt and stored outlines
// keep their points.
#pragma once

#include "platform/core/registered.h"

struct frisket;

class IFrisketBezier {
public:
    virtual ~IFrisketBezier() = default;
    // Whether control points can be turned back into a polygon; while they
    // can't, writers keep every polygon so that nothing is lost.
    virtual bool can_rebuild() { return false; }
    // Rebuilds the record's points from its control points and clears
    // FRI_CONTROL_POINTS and FRI_FROM_MASK; false when nothing was rebuilt.
    virtual bool bezier_to_frisket(frisket*) { return false; }
    // The 16.16 bounds (xmin, ymin, xmax, ymax) of the Bezier outline; false
    // when there are none.
    virtual bool bezier_frisket_bounds(frisket*, int* /*bounds*/) { return false; }
    virtual bool point_inside_bezier(frisket*, const int* /*point*/) { return false; }
};
using FrisketBezier = Registered<IFrisketBezier>;
