// The outline of a shape's stroke: each contour is flattened in destination
// pixels and offset by half the stroke width on both sides, the right side
// laid forwards and the left side backwards, with joins at the corners and caps
// at the ends, so that every contour gives closed loops of directed edges.
#include "shapekernel/shape_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/float_to_int.h"
#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace outline_detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFixedOne = 65536.0;

// A value in pixels to the nearest 16.16 number, ties to even, held to 32
// bits (a value that is not a number gives 0).
int32_t ToFixed(double pixels) { return SaturateToInt32(std::nearbyint(pixels * kFixedOne)); }

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

Utility::CFixedPoint2 Plus(const Utility::CFixedPoint2& p, const Utility::CFixedVector2& v) {
    return Utility::CFixedPoint2(Saturate(int64_t(p.x) + v.x), Saturate(int64_t(p.y) + v.y));
}
Utility::CFixedPoint2 Minus(const Utility::CFixedPoint2& p, const Utility::CFixedVector2& v) {
    return Utility::CFixedPoint2(Saturate(int64_t(p.x) - v.x), Saturate(int64_t(p.y) - v.y));
}
Utility::CFixedVector2 Negated(const Utility::CFixedVector2& v) { return Utility::CFixedVector2(Saturate(-int64_t(v.x)), Saturate(-int64_t(v.y))); }
double Pixels(int32_t fixed) { return double(fixed) / kFixedOne; }

} // namespace outline_detail

using namespace Zantiq::Orvella::ShapeKernel::outline_detail;

COutline::COutline(CScanConverterBase* converter, CBezierEvaluator* evaluator, CShape* shape,
                   Utility::CAffine2D* affine, Utility::CRect* clip)
    : fConverter(converter), fEvaluator(evaluator), fShape(shape) {
    if (affine) fAffine = *affine;
    if (clip) fClip = *clip;
}

void COutline::SetUp() {
    fHalfWidth = double(fShape->fStrokeWidth / 2) / kFixedOne;
    // A chord of the pen strays about half a pixel from the circle. A
    // negative width gives no number and so the fewest steps.
    fAngleStep = PenAngleStep(fHalfWidth, 0.5);
}

void COutline::GenerateSegments() {
    if (fShape == nullptr) return;
    SetUp();
    GenSegs(fShape);
}

void COutline::GenSegs(CShape* contour) {
    OutlineContour(contour);
    contour->ForEachChild([this](CShape* child) { GenSegs(child); });
}

void COutline::OutlineContour(CShape* contour) {
    if (contour->fPoints == nullptr || contour->fCount <= 0) return;
    Utility::CAffine2D local = fAffine;
    // Edges are relative to the clip's top-left corner (32-bit wrap, as the
    // transform's own arithmetic).
    local.Translate(Utility::CFixedVector2(int32_t(0u - (uint32_t(fClip.left) << 16)), int32_t(0u - (uint32_t(fClip.top) << 16))));
    fPointCount = 1;
    fLeftCount = 0;
    fRightCount = 0;
    const TControlPoint* records = contour->fPoints;
    local.Transform(records[0].anchor, fCurrentPoint);
    const Utility::CFixedPoint2 start = fCurrentPoint;
    const int count = contour->fCount;
    const bool closingCopy = contour->HasClosingCopy();
    for (int i = 0; i < count; ++i) {
        // Past an open contour's last point there is no record to read.
        if (i + 1 >= count && !closingCopy) break;
        const TControlPoint& record = records[i];
        if (!record.StartsSegment() || fEvaluator == nullptr) continue;
        Utility::CFixedPoint2 p0, c1, c2, p3;
        local.Transform(record.anchor, p0);
        local.Transform(record.c1, c1);
        local.Transform(record.c2, c2);
        local.Transform(records[i + 1].anchor, p3);
        fEvaluator->Evaluate(p0, c1, c2, p3, 0x4000);
        int16_t n = 0;
        Utility::CFixedPoint2* positions = nullptr;
        fEvaluator->GetBezier(&n, &positions);
        for (int k = 1; k < n; ++k) NextPoint(positions[k]);
    }
    // A contour whose own open flag differs from the top-level shape's is
    // outlined as the top-level one says: an open child of a closed shape is
    // closed by a straight segment back to its start, a closed child of an
    // open shape gets caps where its start and end meet. Either way its edges
    // make closed loops.
    if (fShape->IsClosed() && fPointCount > 1) NextPoint(start);
    EndContour();
}

void COutline::EndContour() {
    if (fPointCount <= 1) return; // no drawn segment
    if (fShape->IsClosed()) {
        NextPoint(fFirstPoint); // the join at the contour's start
        if (fRightCount > 1) AddEdge(fRightLast, fRightFirst);
        if (fLeftCount > 1) AddEdge(fLeftFirst, fLeftLast);
        return;
    }
    Utility::CFixedPoint2 end = fCurrentPoint;
    fPreviousPoint = end;
    const uint8_t cap = fShape->CapStyle();
    if (cap == kCapRound) {
        RightPoint(Plus(end, fCurrentNormal));
        fPreviousAngle = fCurrentAngle;
        fPreviousDirection = fCurrentDirection;
        fCurrentAngle -= kPi;
        fCurrentDirection = Negated(fCurrentDirection);
        fPreviousNormal = fCurrentNormal;
        fCurrentNormal = Negated(fCurrentNormal);
        Arc(PenSide::Left);
        return;
    }
    if (cap == kCapSquare) end = Plus(end, fCurrentDirection);
    RightPoint(Plus(end, fCurrentNormal));
    RightPoint(Minus(end, fCurrentNormal));
    LeftPoint(Minus(end, fCurrentNormal));
}

void COutline::SegmentValues() {
    const Utility::CFixedVector2 delta(Saturate(int64_t(fCurrentPoint.x) - fPreviousPoint.x),
                              Saturate(int64_t(fCurrentPoint.y) - fPreviousPoint.y));
    const double dx = Pixels(delta.x), dy = Pixels(delta.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    const double s = fHalfWidth / length;
    fCurrentDirection = Utility::CFixedVector2(ToFixed(dx * s), ToFixed(dy * s));
    fCurrentLength = ToFixed(length);
    fCurrentDelta = delta;
    fCurrentNormal = Utility::CFixedVector2(fCurrentDirection.y, Negated(fCurrentDirection).x);
}

void COutline::NextPoint(const Utility::CFixedPoint2& p) {
    if (p == fCurrentPoint) return;
    fPreviousPoint = fCurrentPoint;
    fCurrentPoint = p;
    ++fPointCount;
    const uint8_t cap = fShape->CapStyle();
    const uint8_t join = fShape->JoinStyle();
    const bool round = cap == kCapRound || join == kJoinRound;
    const Utility::CFixedPoint2 joint = fPreviousPoint;

    if (fPointCount == 2) {
        SegmentValues();
        if (round) fCurrentAngle = std::atan2(Pixels(fCurrentDelta.y), Pixels(fCurrentDelta.x));
        if (fShape->IsClosed()) {
            fFirstPoint = p; // the start's join is built when the contour ends
            return;
        }
        Utility::CFixedPoint2 s = joint;
        if (cap == kCapSquare) s = Minus(s, fCurrentDirection);
        RightPoint(Plus(s, fCurrentNormal));
        if (cap == kCapRound) {
            fPreviousAngle = fCurrentAngle + kPi;
            fPreviousDirection = Negated(fCurrentDirection);
            fPreviousNormal = Utility::CFixedVector2(Negated(fCurrentDirection).y, fCurrentDirection.x);
            Arc(PenSide::Left);
        } else {
            LeftPoint(Plus(s, fCurrentNormal));
            LeftPoint(Minus(s, fCurrentNormal));
        }
        return;
    }

    fPreviousDelta = fCurrentDelta;
    fPreviousDirection = fCurrentDirection;
    fPreviousLength = fCurrentLength;
    fPreviousAngle = fCurrentAngle;
    fPreviousNormal = Utility::CFixedVector2(fPreviousDirection.y, Negated(fPreviousDirection).x);
    SegmentValues();

    const double ax = Pixels(fPreviousDelta.x), ay = Pixels(fPreviousDelta.y);
    const double bx = Pixels(fCurrentDelta.x), by = Pixels(fCurrentDelta.y);
    const double cross = ax * by - ay * bx;
    if (cross == 0.0) {
        // Collinear: one point on each side, no join.
        LeftPoint(Minus(joint, fCurrentNormal));
        RightPoint(Plus(joint, fCurrentNormal));
        return;
    }
    const double t = (ax * bx + ay * by - Pixels(fPreviousLength) * Pixels(fCurrentLength)) / cross;
    const double pdx = Pixels(fPreviousDirection.x), pdy = Pixels(fPreviousDirection.y);
    // The left offset lines meet at joint + m, the right ones at joint - m.
    const Utility::CFixedVector2 m(ToFixed(pdx * t - pdy), ToFixed(pdx + pdy * t));
    if (round) fCurrentAngle = std::atan2(by, bx);

    // The inner offset lines meet |t| half widths back along both segments.
    // When that lies beyond either segment's end (a sharp corner between
    // short segments), the meeting point would drag the inner side past the
    // segments and lay ink there; the inner side then turns about the joint.
    const bool pivot = std::fabs(t) * fHalfWidth > std::min(Pixels(fPreviousLength), Pixels(fCurrentLength));
    const auto innerLeft = [&] {
        if (!pivot) return LeftPoint(Plus(joint, m));
        LeftPoint(Minus(joint, fPreviousNormal));
        LeftPoint(joint);
        LeftPoint(Minus(joint, fCurrentNormal));
    };
    const auto innerRight = [&] {
        if (!pivot) return RightPoint(Minus(joint, m));
        RightPoint(Plus(joint, fPreviousNormal));
        RightPoint(joint);
        RightPoint(Plus(joint, fCurrentNormal));
    };

    if (join == kJoinRound) {
        if (t > 0) {
            innerRight();
            Arc(PenSide::Left);
        } else {
            innerLeft();
            Arc(PenSide::Right);
        }
    } else if (join == kJoinBevel) {
        if (t <= 0) {
            RightPoint(Plus(joint, fPreviousNormal));
            RightPoint(Plus(joint, fCurrentNormal));
            innerLeft();
        } else {
            LeftPoint(Minus(joint, fPreviousNormal));
            LeftPoint(Minus(joint, fCurrentNormal));
            innerRight();
        }
    } else {
        // The tip lies q half widths from the joint; a ratio equal to the
        // limit keeps its tip.
        const int32_t q = ToFixed(std::sqrt(t * t + 1.0));
        const bool cut = fShape->fMiterLimit < q;
        if (t <= 0) {
            if (cut) {
                RightPoint(Plus(joint, fPreviousNormal));
                RightPoint(Plus(joint, fCurrentNormal));
            } else {
                RightPoint(Minus(joint, m));
            }
            innerLeft();
        } else {
            if (cut) {
                LeftPoint(Minus(joint, fPreviousNormal));
                LeftPoint(Minus(joint, fCurrentNormal));
            } else {
                LeftPoint(Plus(joint, m));
            }
            innerRight();
        }
    }
}

void COutline::AddEdge(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    if (fConverter) fConverter->AddEdge(a.x, a.y, b.x, b.y);
}

void COutline::RightPoint(const Utility::CFixedPoint2& p) {
    if (fRightCount == 0) {
        fRightFirst = p;
    } else {
        AddEdge(fRightLast, p);
    }
    fRightLast = p;
    ++fRightCount;
}

void COutline::LeftPoint(const Utility::CFixedPoint2& p) {
    if (fLeftCount == 0) {
        fLeftFirst = p;
    } else {
        AddEdge(p, fLeftLast); // the left side is laid down backwards
    }
    fLeftLast = p;
    ++fLeftCount;
}

void COutline::Arc(PenSide side) {
    const bool right = side == PenSide::Right;
    const Utility::CFixedPoint2 joint = fPreviousPoint;
    const auto put = [&](const Utility::CFixedPoint2& p) { right ? RightPoint(p) : LeftPoint(p); };
    const auto across = [&](const Utility::CFixedVector2& n) {
        return right ? Plus(joint, n) : Minus(joint, n);
    };
    put(across(fPreviousNormal));
    const PenArc arc = right ? RightPenArc(fPreviousAngle, fCurrentAngle, fAngleStep)
                             : LeftPenArc(fPreviousAngle, fCurrentAngle, fAngleStep);
    for (int i = 1; i < arc.steps; ++i) {
        const double phi = arc.Angle(i);
        put(Plus(joint, Utility::CFixedVector2(ToFixed(fHalfWidth * std::cos(phi)),
                                               ToFixed(fHalfWidth * std::sin(phi)))));
    }
    put(across(fCurrentNormal));
}

} // namespace Zantiq::Orvella::ShapeKernel
