// Catmull-Rom and Bezier coefficients in double, stored as float.
#include "script/cubic_curve.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Turns four control values into the coefficients of a cubic and evaluates it. The one- and
// two-dimensional curves share these helpers, the latter running them once for x and once for y.
// Evaluation reads only the stored coefficients, so a coefficient call must follow each change of
// control values.
struct Coefficients {
    float a, b, c, d;
};

// At t = 1 the four sum to p1's neighbour p2. Values 0, 1, 2, 3 give a = 0, b = 0, c = 1, d = 1,
// so f(t) = 1 + t.
Coefficients catmull(double p0, double p1, double p2, double p3) {
    return {float(1.5 * p1 - 1.5 * p2 + 0.5 * p3 - 0.5 * p0), float(p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3),
            float(0.5 * p2 - 0.5 * p0), float(p1)};
}

Coefficients bezier(double p0, double p1, double p2, double p3) {
    return {float(-p0 + 3.0 * p1 - 3.0 * p2 + p3), float(3.0 * (p0 + p2) - 6.0 * p1), float(3.0 * p1 - 3.0 * p0),
            float(p0)};
}

// The Bezier control values of the Catmull-Rom segment through k0..k3.
void catmull_to_bezier(double k0, double k1, double k2, double k3, float* out) {
    // The slope at k1 is (k2 - k0) / 2 and a Bezier handle lies a third of the slope away, hence a
    // sixth. Values 0, 1, 2, 3 give 1, 1.333, 1.667, 2.
    constexpr double kSixth = 0.16666666666666666;
    out[0] = float(k1);
    out[1] = float(k1 + (k2 - k0) * kSixth);
    out[2] = float(k2 + (k1 - k3) * kSixth);
    out[3] = float(k2);
}

float evaluate(float a, float b, float c, float d, float t) {
    // Odd and even powers are grouped; another grouping can change the last bits of the float
    // result.
    const float t2 = t * t;
    return ((a * t2 + c) * t) + (b * t2 + d);
}

} // namespace

void CubicCurve::CatmullGeomToCoef() {
    const Coefficients k = catmull(g0, g1, g2, g3);
    a = k.a, b = k.b, c = k.c, d = k.d;
}

void CubicCurve::BezierGeomToCoef() {
    const Coefficients k = bezier(g0, g1, g2, g3);
    a = k.a, b = k.b, c = k.c, d = k.d;
}

// Sets the control values only; BezierGeomToCoef must follow before EvaluateAt sees the new
// segment.
void CubicCurve::CatmullToBezierGeom(float* k) {
    float g[4];
    catmull_to_bezier(k[0], k[1], k[2], k[3], g);
    g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
}

float CubicCurve::EvaluateAt(float t) const { return evaluate(a, b, c, d, t); }

void CubicCurve2D::CatmullGeomToCoef() {
    const Coefficients x = catmull(p[0].x, p[1].x, p[2].x, p[3].x);
    const Coefficients y = catmull(p[0].y, p[1].y, p[2].y, p[3].y);
    ax = x.a, bx = x.b, cx = x.c, dx = x.d;
    ay = y.a, by = y.b, cy = y.c, dy = y.d;
}

void CubicCurve2D::CatmullGeomToCoef(Utility::CPoint2D* k) {
    for (int i = 0; i < 4; ++i) p[i] = k[i];
    CatmullGeomToCoef();
}

void CubicCurve2D::BezierGeomToCoef() {
    const Coefficients x = bezier(p[0].x, p[1].x, p[2].x, p[3].x);
    const Coefficients y = bezier(p[0].y, p[1].y, p[2].y, p[3].y);
    ax = x.a, bx = x.b, cx = x.c, dx = x.d;
    ay = y.a, by = y.b, cy = y.c, dy = y.d;
}

void CubicCurve2D::CatmullToBezierGeom(Utility::CPoint2D* k) {
    // Both axes are computed before p is written, so k may point to p itself.
    float xs[4], ys[4];
    catmull_to_bezier(k[0].x, k[1].x, k[2].x, k[3].x, xs);
    catmull_to_bezier(k[0].y, k[1].y, k[2].y, k[3].y, ys);
    for (int i = 0; i < 4; ++i) {
        p[i].x = xs[i];
        p[i].y = ys[i];
    }
}

Utility::CPoint2D CubicCurve2D::EvaluateAt(float t) const {
    Utility::CPoint2D r;
    r.x = evaluate(ax, bx, cx, dx, t);
    r.y = evaluate(ay, by, cy, dy, t);
    return r;
}
