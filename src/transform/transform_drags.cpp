// The transform frame's drag operations and the projections the
// side-keeping scale is built on.
#include "transform/transform_drags.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/classic/fix_math.h"

namespace Zantiq::Orvella::Transform {
namespace {

using Node = CHandles::CNode;

// The single-precision 1e-6 the projections compare with.
constexpr double kProjectionTolerance = double(1e-6f);

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Rounds to 16.16 by adding half a unit before truncating, so 1.5 becomes 98304; v has to stay
// within about ±32767 to fit the int32_t.
int32_t dragFixed(double v) { return int32_t(std::trunc(v * 65536.0 + 0.5)); }

Node movedBy(const Node& a, double dx, double dy) { return {a.x + dx, a.y + dy, a.marked}; }

Node scaledAbout(const Node& anchor, const Node& p, double sx, double sy) {
    return {anchor.x + (p.x - anchor.x) * sx, anchor.y + (p.y - anchor.y) * sy, p.marked};
}

bool withinProjectionTolerance(double a, double b) { return std::fabs(a - b) < kProjectionTolerance; }

} // namespace

DragRoles DragRoles::ForCorner(int corner) {
    // The double remainder brings negative numbers into 0 to 3 as well, since % keeps the sign:
    // corner -1 becomes 3.
    const int i = ((corner % 4) + 4) % 4;
    return {{i, (i + 3) % 4, (i + 1) % 4, (i + 2) % 4}};
}

// Edge 1 gives corners 1, 2, 3, 0, so R0–R1 is the dragged edge, R2–R3 the one facing it, and
// R1–R2 and R3–R0 are the sides.
DragRoles DragRoles::ForEdge(int edge) {
    const int i = ((edge % 4) + 4) % 4;
    return {{i, (i + 1) % 4, (i + 2) % 4, (i + 3) % 4}};
}

// Rounds the magnitude and puts the sign back, so both directions snap alike: with a step of 45,
// 20 gives 0, 22.5 gives 45 and -22.5 gives -45. The step must not be zero.
double SnapDegrees(double degrees, double step) {
    if (degrees == 0) return 0;
    const double snapped = std::floor((std::fabs(degrees) + step / 2) / step) * step;
    return degrees < 0 ? -snapped : snapped;
}

double DistortAtan2(double dx, double dy) { return FixATan2(dragFixed(dx), dragFixed(dy)) / 65536.0; }
double DistortSin(double angle) { return (FracSin(dragFixed(angle)) >> 14) / 65536.0; }
double DistortCos(double angle) { return (FracCos(dragFixed(angle)) >> 14) / 65536.0; }

Node CTransformDrags::Pivot() const { return handles.centre.marked ? handles.centre : handles.GetActualCenter(); }

// Half a pixel up and down to the whole pixel: a whole coordinate left of
// or above the origin stays where it is (truncating would move it right).
void CTransformDrags::SnapCorners() {
    for (Node& c : handles.corners) {
        c.x = std::floor(c.x + 0.5);
        c.y = std::floor(c.y + 0.5);
    }
}

void CTransformDrags::Recentre() {
    if (!handles.centre.marked) handles.ResetCenter();
}

// Restoring first makes the result depend on start and current alone, so repeated calls during one
// drag do not add up. BackupNodes, SetRoles and SetModifiers have to come before it.
bool CTransformDrags::Drag(DragKind kind, const Node& start, const Node& current, bool edge) {
    handles.RestoreNodes();
    switch (kind) {
    case DragKind::move: return DoMove(start, current, edge);
    case DragKind::scale: return DoScale(start, current, edge);
    case DragKind::rotate: return DoRotate(start, current, edge);
    case DragKind::skew: return DoSkew(start, current, edge);
    case DragKind::distort: return DoDistort(start, current, edge);
    case DragKind::perspective: return DoPerspectiveDistort(start, current, edge);
    case DragKind::centre: return MoveCenter(start, current);
    }
    return false;
}

bool CTransformDrags::DoMove(const Node& start, const Node& current, bool) {
    const double r = start.GetDistance(current);
    double theta = start.GetAngle(current);
    // The direction snaps and the length r stays: a drag from (0, 0) to (10, 2) points 11.3
    // degrees off level, snaps to 0 and moves 10.2 pixels across.
    if (shift()) theta = SnapDegrees(theta * kDegreesPerRadian, 45) / kDegreesPerRadian;
    const double dx = r * std::cos(theta), dy = r * std::sin(theta);
    for (Node& c : handles.corners) c = movedBy(c, dx, dy);
    SnapCorners();
    Recentre();
    return true;
}

bool CTransformDrags::DoScale(const Node& start, const Node& current, bool edge) {
    if (shift() || option() || edge) DoStandardScale(start, current, edge);
    else DoConvolutedScale(current);
    return true;
}

void CTransformDrags::DoStandardScale(const Node& start, const Node& current, bool edge) {
    const Node P = Pivot();
    if (!edge) {
        const Node anchor = option() ? P : R(3);
        double sx = 1, sy = 1, ratio = 1;
        CHandles::CalculateScale(anchor, start, current, sx, sy, &ratio);
        if (shift()) sx = sy = ratio;
        for (int k = 0; k < 3; ++k) R(k) = scaledAbout(anchor, R(k), sx, sy);
        if (option() || shift()) R(3) = scaledAbout(anchor, R(3), sx, sy);
    } else {
        // The old corners are copied because R(0) and R(1) are replaced before the far corners are
        // worked out from them.
        const Node r0 = R(0), r1 = R(1), r2 = R(2), r3 = R(3);
        R(0) = r0.GetPerpendicularIntersect(r3, current);
        R(1) = r1.GetPerpendicularIntersect(r2, current);
        if (option()) {
            double sx = 1, sy = 1;
            CHandles::CalculateScale(P, start, current, sx, sy);
            // The facing edge's midpoint is scaled about the pivot, and its feet on the two sides
            // give the far corners: with the pivot at y 25, an edge dragged from y 0 to -10 gives
            // sy 1.4, and the edge at y 50 goes to 60.
            const Node M = scaledAbout(P, r2.GetPointAlongLine(r3, 0.5), sx, sy);
            R(2) = r2.GetPerpendicularIntersect(r1, M);
            R(3) = r3.GetPerpendicularIntersect(r0, M);
        }
    }
    SnapCorners();
    Recentre();
}

// The dragged corner lands on the pointer and its neighbours slide along their lines to the
// opposite corner d, so those two sides keep their directions. For a frame from (0, 0) to (100,
// 50) with corner 0 dragged to (-20, -10), both factors are 1.2 and the neighbours go to (-20, 50)
// and (100, -10).
void CTransformDrags::DoConvolutedScale(const Node& current) {
    const Node a = R(0), b = R(1), c = R(2), d = R(3);
    const double s1 = GetParallelizedScale(b, d, c, a, current);
    const Node b2{d.x + (b.x - d.x) * s1, d.y + (b.y - d.y) * s1, b.marked};
    const double s2 = GetParallelizedScale(c, d, b2, a, current);
    const Node c2{d.x + (c.x - d.x) * s2, d.y + (c.y - d.y) * s2, c.marked};
    R(0) = current;
    R(1) = b2;
    R(2) = c2;
    SnapCorners();
    Recentre();
}

// Compares how far p and n4 lie from the line n2–n3; the factor is negative when they lie on
// opposite sides of it.
double CTransformDrags::GetParallelizedScale(const Node& n1, const Node& n2, const Node& n3, const Node& n4,
                                             const Node& p) {
    const Node q4 = GetParallelizedProjectionPoint(n1, n2, n3, n4);
    const Node qp = GetParallelizedProjectionPoint(n1, n2, n3, p);
    const double e1 = n4.GetDistance(q4), e2 = p.GetDistance(qp);
    if (std::fabs(e1) < kProjectionTolerance) return 1;
    // With p on the line there is no direction to compare and the cosine would divide by zero, so
    // a tiny positive factor is returned.
    if (std::fabs(e2) < kProjectionTolerance) return kProjectionTolerance / e1;
    const double ux = p.x - qp.x, uy = p.y - qp.y, vx = n4.x - q4.x, vy = n4.y - q4.y;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const double cosine = std::clamp((ux * vx + uy * vy) / (e1 * e2), -1.0, 1.0);
    return std::acos(cosine) < kProjectionTolerance ? e2 / e1 : -e2 / e1;
}

// Draws a line through p parallel to n1–n2 and returns where it meets the line n2–n3. An upright
// or level side would make the general slopes divide by zero, so those cases are worked out apart.
Node CTransformDrags::GetParallelizedProjectionPoint(const Node& n1, const Node& n2, const Node& n3, const Node& p) {
    const bool v12 = withinProjectionTolerance(n1.x, n2.x), h12 = withinProjectionTolerance(n1.y, n2.y);
    const bool v23 = withinProjectionTolerance(n3.x, n2.x), h23 = withinProjectionTolerance(n3.y, n2.y);
    if (!(v12 || h12 || v23 || h23)) {
        const double e = (n1.x - n2.x) / (n1.y - n2.y), g = (n3.x - n2.x) / (n3.y - n2.y);
        const double dx = 1 / e - 1 / g, dy = e - g;
        const double x = std::fabs(dx) < kProjectionTolerance ? p.x : (p.x / e + (n2.y - p.y - n2.x / g)) / dx;
        const double y = std::fabs(dy) < kProjectionTolerance ? p.y : (e * p.y + (n2.x - p.x - g * n2.y)) / dy;
        return {x, y, p.marked};
    }
    // For an upright n2–n3 this is no usable slope, and the v23 branches return before l is read.
    const double l = (n3.y - n2.y) / (n3.x - n2.x);
    if (v12) {
        if (h12) return p;
        if (v23) return {n2.x, p.y, p.marked};
        return {p.x, l * p.x + n3.y - n3.x * l, p.marked};
    }
    // With n1–n2 slanted, the foot is taken straight across or straight down; GetParallelizedScale
    // measures both its points the same way, so their ratio comes out the same.
    if (!h12) {
        if (v23) return {n2.x, p.y, p.marked};
        return {p.x, n2.y, p.marked};
    }
    if (h23) return {p.x, n2.y, p.marked};
    if (v23) return {n2.x, p.y, p.marked};
    return {(p.y - (n3.y - n3.x * l)) / l, p.y, p.marked};
}

bool CTransformDrags::DoRotate(const Node& start, const Node& current, bool edge) {
    if (edge) return false;
    const Node& Z = handles.centre;
    // The difference may pass half a turn: from 170 to -170 degrees it is -340, which turns the
    // corners as 20 would and snaps to -345, the same turn as 15.
    double alpha = DistortAtan2(current.x - Z.x, current.y - Z.y) - DistortAtan2(start.x - Z.x, start.y - Z.y);
    if (shift()) alpha = SnapDegrees(alpha * kDegreesPerRadian, 15) / kDegreesPerRadian;
    DoRotate(alpha);
    return true;
}

void CTransformDrags::DoRotate(double angle) {
    const double s = DistortSin(angle), c = DistortCos(angle);
    const Node Z = handles.centre;
    for (Node& p : handles.corners) {
        const double x = p.x - Z.x, y = p.y - Z.y;
        p.x = Z.x + c * x - s * y;
        p.y = Z.y + s * x + c * y;
    }
    SnapCorners();
}

bool CTransformDrags::DoSkew(const Node& start, const Node& current, bool edge) {
    if (!edge) return false;
    const Node P = Pivot();
    const Node r0 = R(0), r1 = R(1), r2 = R(2), r3 = R(3);
    double ox = current.x - start.x, oy = current.y - start.y;
    if (shift()) {
        const Node fc = r0.GetPerpendicularIntersect(r1, current), fs = r0.GetPerpendicularIntersect(r1, start);
        ox = fc.x - fs.x;
        oy = fc.y - fs.y;
    }
    if (!option()) {
        // The facing edge moves the opposite way in proportion to its distance from the pivot,
        // which holds the pivot still: 20 pixels from the dragged edge and 60 from the other, a
        // shift of 10 is answered by -30.
        const Node f1 = r0.GetPerpendicularIntersect(r1, P), f2 = r2.GetPerpendicularIntersect(r3, P);
        const double near = f1.GetDistance(P);
        const double k = near == 0 ? 1 : f2.GetDistance(P) / near;
        R(2) = movedBy(r2, -k * ox, -k * oy);
        R(3) = movedBy(r3, -k * ox, -k * oy);
    }
    R(0) = movedBy(r0, ox, oy);
    R(1) = movedBy(r1, ox, oy);
    SnapCorners();
    Recentre();
    // Snapping may have moved an unplaced centre off P, so the whole frame is shifted until its
    // centre lies there again.
    if (!option()) handles.MoveTo(P);
    return true;
}

bool CTransformDrags::ScaleAboutCentre(const Node& start, const Node& current, bool perspective) {
    const Node Z = handles.centre;
    double sx = 1, sy = 1;
    CHandles::CalculateScale(Z, start, current, sx, sy);
    if (shift()) {
        // Shift leaves the axis with the larger factor: 1.2 by 1.5 becomes 1 by 1.5.
        if (std::fabs(sx) <= std::fabs(sy)) sx = 1;
        else sy = 1;
    }
    R(0) = scaledAbout(Z, R(0), sx, sy);
    if (perspective) R(1) = scaledAbout(Z, R(1), sx, sy);
    else if (option()) R(3) = scaledAbout(Z, R(3), sx, sy);
    SnapCorners();
    Recentre();
    return true;
}

bool CTransformDrags::DoDistort(const Node& start, const Node& current, bool edge) {
    if (edge) return false;
    return ScaleAboutCentre(start, current, false);
}

bool CTransformDrags::DoPerspectiveDistort(const Node& start, const Node& current, bool edge) {
    if (edge) return false;
    return ScaleAboutCentre(start, current, true);
}

bool CTransformDrags::MoveCenter(const Node&, const Node& current) {
    Node candidate = current;
    const Node average = handles.GetActualCenter();
    // The last match wins, since the loop does not stop: in a small frame the average, tested
    // again with corner 3, can replace an earlier hit on corner 0.
    for (int i = 0; i < 4; ++i) {
        if (handles.corners[i].ContainsPoint(current)) candidate = handles.corners[i];
        else if (handles.GetMidNode(i).ContainsPoint(current)) candidate = handles.GetMidNode(i);
        else if (average.ContainsPoint(current)) candidate = average;
    }
    // The mark keeps RestoreNodes and Recentre from pulling the centre back to the average.
    candidate.marked = true;
    handles.centre = candidate;
    return true;
}

} // namespace Zantiq::Orvella::Transform
