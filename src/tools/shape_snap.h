// Brush strokes that follow a nearby vector shape while aligning to the path
// is in force: each stroke point moves onto the nearest point of the shape's
// path. The vector-shapes code registers the snapping; headless every point
// passes unchanged.
#pragma once

#include "platform/core/registered.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Tools {

class IShapeSnap {
public:
    virtual ~IShapeSnap() = default;
    // The first, each later and the last point of a stroke (picture 16.16),
    // moved onto the shape. False: the point lies too far from any shape
    // and is not drawn; the next drawn point starts a new piece.
    virtual bool Begin(Utility::BrushSavePnt&, bool /*enabled*/) { return true; }
    virtual bool Move(Utility::BrushSavePnt&, bool /*enabled*/) { return true; }
    virtual bool End(Utility::BrushSavePnt&, bool /*enabled*/) { return true; }
    // At a stroke's press: the current layer is tried first when it is a
    // shape.
    virtual void SetPreferredSnapPath() {}
};
using ShapeSnap = Registered<IShapeSnap>;

} // namespace Zantiq::Orvella::Tools
