// The outline of a float shape's stroke: the region a pen of the stroke width
// sweeps along the shape's own contour with its caps and joins, handed to a
// started scan converter as closed loops of directed float edges.
#pragma once

#include <cstdint>

#include "shapekernel/float_affine.h"
#include "shapekernel/pen_arcs.h"
#include "utility/points.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

class CScanConverterBase;
class DTBezierEvaluator;
class DTShape;

class DTOutline {
public:
    // Keeps the three pointers (not owned) and copies the transform and the
    // clip rectangle, whose top-left corner is the origin of the edges.
    DTOutline(CScanConverterBase* converter, DTBezierEvaluator* evaluator, DTShape* shape,
              const DTAffine2D& transform, const Utility::CRect& clip);

    // Outlines the shape's own contour (its subshapes are not walked). The
    // caller has started the converter with the nonzero rule. False as soon
    // as the converter could not store an edge (an edge lying wholly above or
    // below its rows is no failure: it is left out and the outline goes on).
    bool GenerateSegments();

    // The next flattened point of the contour, in edge coordinates.
    bool NextPoint(const Utility::Vector2D& p);
    bool LeftPoint(const Utility::Vector2D& p);
    bool RightPoint(const Utility::Vector2D& p);
    // A round join or cap about the previous point on one side.
    bool Arc(PenSide side);

    // The set-up GenerateSegments makes.
    double HalfWidth() const { return halfWidth_; }
    double AngleStep() const { return angleStep_; }

private:
    void SetUp();
    void SegmentValues();
    bool AddEdge(const Utility::Vector2D& a, const Utility::Vector2D& b);

    CScanConverterBase* converter_;
    DTBezierEvaluator* evaluator_;
    DTShape* shape_;
    DTAffine2D transform_;
    Utility::CRect clip_;
    int32_t leftCount_ = 0;
    Utility::Vector2D leftFirst_, leftLast_;
    int32_t rightCount_ = 0;
    Utility::Vector2D rightFirst_, rightLast_;
    Utility::Vector2D currentPoint_, previousPoint_;
    int32_t currentLength_ = 0, previousLength_ = 0;
    Utility::Vector2D currentDelta_, previousDelta_;
    Utility::Vector2D currentD_, previousD_;
    Utility::Vector2D currentN_, previousN_;
    double currentAngle_ = 0, previousAngle_ = 0;
    Utility::Vector2D firstPoint_;
    // 32 bits: a long contour must not wrap the counts back to a first point.
    int32_t pointCount_ = 0;
    double angleStep_ = 0;
    double halfWidth_ = 0;
};

} // namespace Zantiq::Orvella::ShapeKernel
