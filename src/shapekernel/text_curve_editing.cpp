// Editing the text curve: dragging its points and control points, adding and
// removing points and changing a point's kind. Edits work on the display
// curve and copy each changed coordinate back into the base curve.
#include <cmath>
#include <cstddef>

#include "shapekernel/text_curve.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

Utility::Vector2D CurveEditSub(const Utility::Vector2D& a, const Utility::Vector2D& b) { return {a.x - b.x, a.y - b.y}; }
// The squares are taken in double, where even the largest float does not overflow.
double CurveEditLength(const Utility::Vector2D& a) { return std::sqrt(double(a.x) * a.x + double(a.y) * a.y); }

// Splits (p0, c1, c2, p3) at t: first half (p0, q1, q2, m), second (m, r1, r2, p3).
void CurveEditSplit(const Utility::Vector2D& p0, const Utility::Vector2D& c1, const Utility::Vector2D& c2, const Utility::Vector2D& p3, float t,
                    Utility::Vector2D& q1, Utility::Vector2D& q2, Utility::Vector2D& m, Utility::Vector2D& r1, Utility::Vector2D& r2) {
    // Repeated linear interpolation (de Casteljau): the two halves together trace exactly the
    // original piece, and m is its point at t.
    const auto lerp = [t](const Utility::Vector2D& a, const Utility::Vector2D& b) {
        return Utility::Vector2D{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    // The outputs must not be the same objects as the inputs: q1 is written before c1 is read
    // again for mid.
    q1 = lerp(p0, c1);
    const Utility::Vector2D mid = lerp(c1, c2);
    r2 = lerp(c2, p3);
    q2 = lerp(q1, mid);
    r1 = lerp(mid, r2);
    m = lerp(q2, r1);
}

} // namespace

// Curve point k has id 3k. Id 5 gives piece 1 and remainder 1, so its c2. There is no upper check:
// callers keep id at or below 3 times the number of pieces.
Utility::Vector2D& DTCurveTransformation::Coordinate(DTCurve& curve, int id) {
    if (id <= 0) return curve.start;
    DTBezier& b = curve.pieces[size_t(id - 1) / 3];
    switch ((id - 1) % 3) {
    case 0: return b.c1;
    case 1: return b.c2;
    default: return b.end;
    }
}

void DTCurveTransformation::UpdateMoveHandle(int id) {
    const int n = int(display_.pieces.size());
    if (id < 0 || id > 3 * n) return;
    // A lone start has no other coordinate to be measured from, so its base copy is left as it is.
    if (id == 0 && n == 0) return;
    // Each coordinate is measured from the start, and the start from the first control point. The
    // pivot must already agree in both curves when this is called.
    const int pivot = id == 0 ? 1 : 0;
    const Utility::Vector2D d = CurveEditSub(Coordinate(display_, id), Coordinate(display_, pivot));
    const double sn = std::sin(double(angle_)), cs = std::cos(double(angle_));
    const Utility::Vector2D bp = Coordinate(base_, pivot);
    // The display offset is turned by angle_ and added to the base pivot: at a quarter turn an
    // offset of (10, 0) becomes (0, 10).
    Coordinate(base_, id) = Utility::Vector2D{float(bp.x + (cs * d.x - sn * d.y)), float(bp.y + (sn * d.x + cs * d.y))};
}

bool DTCurveTransformation::MoveHandlePriv(int id, const Point& position, bool symmetric, bool toggle) {
    const int n = int(display_.pieces.size());
    const Utility::Vector2D q{float(position.h), float(position.v)};
    if (id < 0) return false;
    if (id <= n) {
        // A whole-curve drag goes to MoveBezier and returns without the coordinate updates and the
        // rebuild below.
        if (id == 0 && move_whole) {
            MoveBezier(q);
            return true;
        }
        Utility::Vector2D& point = Coordinate(display_, 3 * id);
        // The step is taken before the point is overwritten; the neighbouring control points then
        // move by the same amount, which keeps the directions in which the path meets the point.
        const float dx = q.x - point.x, dy = q.y - point.y;
        point = q;
        // This has to come before the control points move: the start is measured from c1, which
        // must still hold its old place in both curves.
        UpdateMoveHandle(3 * id);
        if (id > 0) {
            Utility::Vector2D& c2 = display_.pieces[size_t(id) - 1].c2;
            c2.x += dx, c2.y += dy;
            UpdateMoveHandle(3 * id - 1);
        }
        if (id < n) {
            Utility::Vector2D& c1 = display_.pieces[size_t(id)].c1;
            c1.x += dx, c1.y += dy;
            UpdateMoveHandle(3 * id + 1);
        }
    } else {
        const int s = selected_;
        if (s < 0 || id > n + 2 || n == 0) return false;
        // The start has an outgoing control point only and the last point an incoming one only, so
        // the other id is refused.
        if (s == 0) {
            if (id != n + 2) return false;
            display_.pieces[0].c1 = q;
            UpdateMoveHandle(1);
        } else if (s == n) {
            if (id != n + 1) return false;
            display_.pieces[size_t(n) - 1].c2 = q;
            UpdateMoveHandle(3 * n - 1);
        } else {
            const bool incoming = id == n + 1;
            // For s = 1 these are coordinates 2 (c2 of piece 0) and 4 (c1 of piece 1).
            const int moved = incoming ? 3 * s - 1 : 3 * s + 1;
            const int opposite = incoming ? 3 * s + 1 : 3 * s - 1;
            int8_t& kind = display_.pieces[size_t(s) - 1].kind;
            // The toggle comes before the smooth handling, so a point that just became smooth is
            // lined up in this same drag. The kind is stored in both curves by hand because
            // UpdateMoveHandle copies coordinates only.
            if (toggle) {
                kind = kind == kSmoothPoint ? kFreePoint : kSmoothPoint;
                base_.pieces[size_t(s) - 1].kind = kind;
            }
            if (kind == kSmoothPoint) {
                const Utility::Vector2D p = Coordinate(display_, 3 * s);
                Utility::Vector2D& o = Coordinate(display_, opposite);
                const Utility::Vector2D r = CurveEditSub(q, p);
                const double rl = CurveEditLength(r);
                bool moved_opposite = false;
                // Symmetric mirrors the dragged control point: about (10, 10), a drag to (13, 14)
                // puts the opposite one at (7, 6).
                if (symmetric) {
                    o = {p.x - r.x, p.y - r.y};
                    moved_opposite = true;
                } else if (rl > 1e-10) {
                    // Otherwise the opposite control point keeps its own distance and only turns:
                    // if it was 10 away and the drag is 5 away, k is 2 and it lands at (4, 2). A
                    // drag onto the point itself gives no direction, so it stays.
                    const double k = CurveEditLength(CurveEditSub(o, p)) / rl;
                    o = {float(p.x - r.x * k), float(p.y - r.y * k)};
                    moved_opposite = true;
                }
                if (moved_opposite) UpdateMoveHandle(opposite);
            }
            Coordinate(display_, moved) = q;
            UpdateMoveHandle(moved);
        }
    }
    RebuildCurve();
    return true;
}

int DTCurveTransformation::AddBezierPoint(const Point& p) {
    if (FindHandle(p) >= 0) return -1;
    const Utility::Vector2D c{float(p.h), float(p.v)};
    const DTCurveSegment& sm = *sampling_;
    const size_t count = sm.Count();
    // Only stretches nearer than 4 curve units count as a hit; on a tie the earlier one stays.
    float best = 4.0f, a = 0.0f;
    long stretch = -1;
    for (size_t k = 0; k + 1 < count; ++k) {
        const Utility::Vector2D r = CurveEditSub(c, sm.points[k]);
        const Utility::Vector2D& d = sm.directions[k];
        // With a unit direction, the cross product is the distance from the line and the dot
        // product the way along it. For direction (1, 0) and offset (3, 2) they are 2 and 3.
        const float distance = std::fabs(r.x * d.y - d.x * r.y);
        const float along = d.x * r.x + d.y * r.y;
        if (distance < best && along >= 0.0f && sm.lengths[k] + along <= sm.lengths[k + 1]) {
            stretch = long(k), best = distance, a = sm.lengths[k] + along;
        }
    }
    const size_t n = display_.pieces.size();
    if (stretch < 0) {
        const Utility::Vector2D from = n == 0 ? display_.start : display_.pieces.back().end;
        DTBezier added;
        added.kind = kSmoothPoint;
        added.end = c;
        // Control points at one and two thirds make the first piece a straight line.
        if (n == 0) {
            added.c1 = {from.x + (c.x - from.x) / 3, from.y + (c.y - from.y) / 3};
            added.c2 = {from.x + 2 * (c.x - from.x) / 3, from.y + 2 * (c.y - from.y) / 3};
        } else {
            const Utility::Vector2D last = display_.pieces.back().c2;
            // Mirrors the last c2 about the old end so the path runs on without a corner: c2 (8,
            // 4) and end (10, 10) give c1 (12, 16).
            added.c1 = {2 * from.x - last.x, 2 * from.y - last.y};
            added.c2 = {(added.c1.x + c.x) / 2, (added.c1.y + c.y) / 2};
        }
        display_.pieces.push_back(added);
        // The base curve needs the new piece before its coordinates can be updated; until the loop
        // below it holds display coordinates.
        base_.pieces.push_back(added);
        for (int id = 3 * int(n) + 1; id <= 3 * int(n) + 3; ++id) UpdateMoveHandle(id);
        RebuildCurve();
        return int(n) + 1;
    }
    // Finds the piece the stretch lies in. With last samples 4 and 9, stretch 4 starts at the
    // first piece's end and so belongs to piece 1.
    size_t e = 0;
    while (e < n && display_.pieces[e].last_sample <= stretch) ++e;
    if (e >= n) return -1;
    const int32_t i0 = e == 0 ? 0 : display_.pieces[e - 1].last_sample;
    const int32_t i1 = display_.pieces[e].last_sample;
    const float span = sm.lengths[size_t(i1)] - sm.lengths[size_t(i0)];
    // The share of the piece's sampled length before the hit: lengths 1 to 21 and a = 6 give 0.25.
    // It serves as the split parameter; whatever its value, the path keeps its shape. A piece of
    // no length is split in the middle.
    const float tau = span > 0.0f ? (a - sm.lengths[size_t(i0)]) / span : 0.5f;
    DTBezier& piece = display_.pieces[e];
    const Utility::Vector2D from = e == 0 ? display_.start : display_.pieces[e - 1].end;
    DTBezier first;
    first.kind = kSmoothPoint;
    Utility::Vector2D r1, r2;
    CurveEditSplit(from, piece.c1, piece.c2, piece.end, tau, first.c1, first.c2, first.end, r1, r2);
    // Must be written before the insert, which can move the vector's elements and leave the piece
    // reference dangling.
    piece.c1 = r1, piece.c2 = r2;
    display_.pieces.insert(display_.pieces.begin() + long(e), first);
    DTBezier base_first = first;
    base_.pieces.insert(base_.pieces.begin() + long(e), base_first);
    // Five coordinates changed: all three of the first half and the two control points of the
    // second, whose end stays where it was.
    for (int id = 3 * int(e) + 1; id <= 3 * int(e) + 5; ++id) UpdateMoveHandle(id);
    RebuildCurve();
    return int(e) + 1;
}

bool DTCurveTransformation::RemoveBezierPoint(int i) {
    const int n = int(display_.pieces.size());
    if (n == 0 || i < 0 || i > n) return false;
    // The control handles' ids depend on the current number of pieces, so they go before any piece
    // is erased.
    if (i == selected_) {
        RemoveHandle(n + 1);
        RemoveHandle(n + 2);
        selected_ = -1;
    }
    // Both curves get the same change. Coordinates only pass from one slot to another, so nothing
    // needs turning by the angle.
    for (DTCurve* c : {&display_, &base_}) {
        std::vector<DTBezier>& pieces = c->pieces;
        if (i == 0) {
            c->start = pieces[0].end;
            pieces.erase(pieces.begin());
        } else if (i < n) {
            // The two pieces meeting at the point become one: the later piece keeps its c2, end
            // and kind and takes over the earlier one's c1.
            pieces[size_t(i)].c1 = pieces[size_t(i) - 1].c1;
            pieces.erase(pieces.begin() + (i - 1));
        } else {
            pieces.pop_back();
            if (n > 1) pieces.back().kind = kSmoothPoint;
        }
    }
    RebuildCurve();
    return true;
}

int8_t DTCurveTransformation::GetSelectedBezierKind() const {
    if (selected_ < 0) return 0;
    if (selected_ == 0) return kSmoothPoint;
    return display_.pieces[size_t(selected_) - 1].kind;
}

bool DTCurveTransformation::SetSelectedBezierKind(int8_t kind) {
    const int n = int(display_.pieces.size());
    const int s = selected_;
    // The start and the last point have one control point each, so there is nothing to line up.
    if (s <= 0 || s >= n) return false;
    if (display_.pieces[size_t(s) - 1].kind == kind) return false;
    display_.pieces[size_t(s) - 1].kind = kind;
    base_.pieces[size_t(s) - 1].kind = kind;
    if (kind == kSmoothPoint) {
        const Utility::Vector2D p = display_.pieces[size_t(s) - 1].end;
        Utility::Vector2D& o = display_.pieces[size_t(s)].c1;
        Utility::Vector2D& in = display_.pieces[size_t(s) - 1].c2;
        // The common line runs parallel to the one joining both control points, and each keeps its
        // distance from p. For p (0, 0), in (-3, 4) and o (3, 4), they become (-5, 0) and (5, 0).
        const Utility::Vector2D u = CurveEditSub(o, in);
        const double ul = CurveEditLength(u);
        // Control points on the same spot give no direction, so they are set a quarter turn to
        // either side: an offset of (2, 1) gives (1, -2) and (-1, 2).
        if (ul < 1e-10) {
            const float dx = o.x - p.x, dy = o.y - p.y;
            o = {p.x + dy, p.y - dx};
            in = {p.x - dy, p.y + dx};
        } else {
            const double lo = CurveEditLength(CurveEditSub(o, p)), li = CurveEditLength(CurveEditSub(in, p));
            o = {float(p.x + lo * u.x / ul), float(p.y + lo * u.y / ul)};
            in = {float(p.x - li * u.x / ul), float(p.y - li * u.y / ul)};
        }
        UpdateMoveHandle(3 * s - 1);
        UpdateMoveHandle(3 * s + 1);
    }
    RebuildCurve();
    return true;
}

} // namespace Zantiq::Orvella::ShapeKernel
