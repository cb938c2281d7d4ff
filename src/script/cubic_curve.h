// Cubic segments for stroke smoothing: one coordinate (CubicCurve) or a point
// path (CubicCurve2D), from Catmull-Rom or Bezier control values, with the
// conversion from one form to the other.
#pragma once

#include "utility/points.h"

class CubicCurve {
public:
    float g0 = 0, g1 = 0, g2 = 0, g3 = 0; // control values
    float a = 0, b = 0, c = 0, d = 0;     // f(t) = a t^3 + b t^2 + c t + d

    // Coefficients of the segment from g1 (t = 0) to g2 (t = 1).
    void CatmullGeomToCoef();
    // Coefficients of the segment from g0 (t = 0) to g3 (t = 1).
    void BezierGeomToCoef();
    // Control values of the Bezier form of the Catmull-Rom segment through k[0..3].
    void CatmullToBezierGeom(float* k);
    float EvaluateAt(float t) const;
};

class CubicCurve2D {
public:
    Zantiq::Orvella::Utility::CPoint2D p[4];
    float ax = 0, bx = 0, cx = 0, dx = 0;
    float ay = 0, by = 0, cy = 0, dy = 0;

    void CatmullGeomToCoef();
    void CatmullGeomToCoef(Zantiq::Orvella::Utility::CPoint2D* k);
    void BezierGeomToCoef();
    void CatmullToBezierGeom(Zantiq::Orvella::Utility::CPoint2D* k);
    Zantiq::Orvella::Utility::CPoint2D EvaluateAt(float t) const;
};
