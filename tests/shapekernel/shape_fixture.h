// Shapes the shape kernel's tests draw: a path of straight segments through
// points, closed or left open.
#pragma once

#include <memory>
#include <vector>

#include "shapekernel/shape.h"

namespace shape_tests {

inline std::unique_ptr<Zantiq::Orvella::ShapeKernel::CShape>
LinePath(const std::vector<Zantiq::Orvella::Utility::CFixedPoint2>& pts, bool closed) {
    auto s = std::make_unique<Zantiq::Orvella::ShapeKernel::CShape>();
    s->AddStart();
    s->AddMoveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) s->AddLineTo(pts[i]);
    if (closed)
        s->AddEnd();
    else
        s->ComputeBounds();
    return s;
}

} // namespace shape_tests
