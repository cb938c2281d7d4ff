// The straight baseline text follows until curves can be edited.
#include "shapekernel/text_curve.h"

void DTCurveTransformation::Transform(const Vector2D& p, Vector2D& out, const Vector2D&) const {
    out = {p.x + start_.x, p.y + start_.y};
}

void DTCurveTransformation::MoveBezier(const Vector2D& p) { start_ = p; }
