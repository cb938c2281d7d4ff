// The outline of a shape's stroke, the region a pen of the stroke width sweeps
// along each contour with the shape's joins and caps, handed to a started scan
// converter as closed loops of directed edges in destination pixels.
#pragma once

#include <cstdint>

#include "shapekernel/pen_arcs.h"
#include "utility/affine.h"
#include "utility/fixed_vector.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

class CBezierEvaluator;
class CScanConverterBase;
class CShape;

class COutline {
public:
    // Keeps the three pointers (not owned) and copies the transform and the
    // clip rectangle, whose top-left corner is the origin of the edges.
    COutline(CScanConverterBase* converter, CBezierEvaluator* evaluator, CShape* shape,
             Utility::CAffine2D* affine, Utility::CRect* clip);

    // Outlines the shape's contour and all its children. The caller has
    // started the converter with the nonzero rule and renders it afterwards.
    void GenerateSegments();

    // One contour, then its children in queue order. Every contour takes the
    // top-level shape's open flag, cap, join and miter limit, so that each one
    // makes closed loops whatever its own flags say.
    void GenSegs(CShape* contour);

    // The next flattened point of the current contour.
    void NextPoint(const Utility::CFixedPoint2& p);
    void LeftPoint(const Utility::CFixedPoint2& p);
    void RightPoint(const Utility::CFixedPoint2& p);
    // A round join or cap about the previous point on one side.
    void Arc(PenSide side);

    // The set-up GenerateSegments makes, readable for callers that size work.
    double HalfWidth() const { return fHalfWidth; }
    double AngleStep() const { return fAngleStep; }

private:
    void SetUp();
    void OutlineContour(CShape* contour);
    void EndContour();
    void SegmentValues();
    void AddEdge(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);

    CScanConverterBase* fConverter;
    CBezierEvaluator* fEvaluator;
    CShape* fShape;
    Utility::CAffine2D fAffine;
    Utility::CRect fClip;
    int32_t fLeftCount = 0;
    Utility::CFixedPoint2 fLeftFirst, fLeftLast;
    int32_t fRightCount = 0;
    Utility::CFixedPoint2 fRightFirst, fRightLast;
    Utility::CFixedPoint2 fCurrentPoint, fPreviousPoint;
    int32_t fCurrentLength = 0, fPreviousLength = 0;
    Utility::CFixedVector2 fCurrentDelta, fPreviousDelta;
    Utility::CFixedVector2 fCurrentDirection, fPreviousDirection;
    Utility::CFixedVector2 fCurrentNormal, fPreviousNormal;
    double fCurrentAngle = 0, fPreviousAngle = 0;
    Utility::CFixedPoint2 fFirstPoint;
    int32_t fPointCount = 0;
    double fAngleStep = 0;
    double fHalfWidth = 0;
};

} // namespace Zantiq::Orvella::ShapeKernel
