// The kernel shapes' geometric walks (bounds with stroke and miter tips,
// signed area and orientation, the point-in-shape test under either fill
// rule, transforming and translating a tree).
#include "shapekernel/shape.h"

#include <cmath>

#include "utility/fixed.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// The tests are separate rather than else-if, because a point put into an inverted, empty box has
// to set both opposite edges.
void GrowBoundsTo(Utility::CBounds& b, const Utility::CFixedPoint2& q) {
    if (q.x < b.left) b.left = q.x;
    if (q.x > b.right) b.right = q.x;
    if (q.y < b.top) b.top = q.y;
    if (q.y > b.bottom) b.bottom = q.y;
}

// round16 of a double: nearest 1/65536, ties to even, saturated.
int32_t ShapeRound16(double v) {
    const double r = std::nearbyint(v * 65536.0);
    // The negated test also catches NaN, which gives INT32_MIN; a plain comparison would let NaN
    // reach the cast.
    if (!(r > -2147483648.5)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return int32_t(r);
}

// ---- bounds ----

void ar_start(void* context, CShape* shape) {
    *static_cast<CShape**>(context) = shape;
    // The points that follow go to the contour started last, so a contour's own points must be
    // walked before a child starts and replaces the pointer.
    shape->fBounds.Nullify();
}
int16_t ar_fp(void* context, Utility::CFixedPoint2* q, TControlPoint*) {
    GrowBoundsTo((*static_cast<CShape**>(context))->fBounds, *q);
    return 0;
}
void ar_up(void*, CShape* child, CShape* parent) { parent->fBounds.Add(child->fBounds); }

// ---- miter tips ----

struct MiterTipWalk {
    CShape* target;
    // The record whose segment ends at the one being visited; ob_first sets it to the last point,
    // since a closed contour arrives at its start from there.
    TControlPoint* previous;
};

void ob_first(void* context, CShape* shape, TControlPoint*) {
    static_cast<MiterTipWalk*>(context)->previous = &shape->fPoints[shape->fCount - 1];
}

int16_t ob_cp(void* context, TControlPoint* record, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* anchor,
              Utility::CFixedPoint2* outgoing) {
    auto* walk = static_cast<MiterTipWalk*>(context);
    TControlPoint* previous = walk->previous;
    walk->previous = record;
    // The free end of an open contour has no join.
    if (incoming == nullptr || outgoing == nullptr) return 0;
    double ax, ay, bx, by;
    const auto diff = [](const Utility::CFixedPoint2& p, const Utility::CFixedPoint2& q, double& x, double& y) {
        x = double(int64_t(p.x) - q.x) * Utility::kInv65536;
        y = double(int64_t(p.y) - q.y) * Utility::kInv65536;
    };
    // A handle lying on its anchor gives no direction, so the tangent comes from the segment's
    // other control point. A record that is not a corner can only turn sharply when both handles
    // are collapsed.
    if (record->flags & kCornerPoint) {
        diff(*anchor, *incoming == *anchor ? previous->c1 : *incoming, ax, ay);
        diff(*outgoing == *anchor ? record->c2 : *outgoing, *anchor, bx, by);
    } else {
        if (!(*incoming == *anchor && *outgoing == *anchor)) return 0;
        diff(*anchor, previous->c1, ax, ay);
        diff(record->c2, *anchor, bx, by);
    }
    const double cross = ax * by - ay * bx;
    // Parallel tangents have no miter tip, and a zero-length tangent also ends here, which keeps
    // cross and la from dividing by zero.
    if (cross == 0.0) return 0;
    const double la = std::sqrt(ax * ax + ay * ay);
    const double lb = std::sqrt(bx * bx + by * by);
    // This is minus the tangent of half the turning angle, so sqrt(t * t + 1) is the tip's
    // distance in half widths. Going right and then down, a = (1, 0) and b = (0, 1) give t = -1
    // and a ratio of 1.414, or 92682 in 16.16, which a limit of 1.0 rejects and 2.0 accepts.
    const double t = (ax * bx + ay * by - lb * la) / cross;
    CShape* target = walk->target;
    if (ShapeRound16(std::sqrt(t * t + 1.0)) > target->fMiterLimit) return 0;
    const double s = (double(target->fStrokeWidth) * Utility::kInv65536 * 0.5) / la;
    const int32_t vx = ShapeRound16((ax * t - ay) * s), vy = ShapeRound16((ax + ay * t) * s);
    // The sign of t selects the outer side of the turn. In the same example a width of 2.0 gives v
    // = (-1, 1), so the tip is the anchor plus (1, -1), above and to the right.
    const Utility::CFixedPoint2 tip = t > 0 ? Utility::CFixedPoint2(Utility::WrapAdd(anchor->x, vx), Utility::WrapAdd(anchor->y, vy))
                                   : Utility::CFixedPoint2(Utility::WrapSub(anchor->x, vx), Utility::WrapSub(anchor->y, vy));
    GrowBoundsTo(target->fBounds, tip);
    return 0;
}

// ---- signed area ----

struct AreaWalk {
    Utility::CFixedPoint2 last;
    // Heights are measured from the first anchor to keep them small; round a closed contour the x
    // steps add up to zero, so this offset cancels.
    int32_t ref;
    double sum;
};

int16_t eo_fp(void* context, Utility::CFixedPoint2* q, TControlPoint*) {
    static_cast<AreaWalk*>(context)->last = *q;
    return 0;
}
int16_t eo_np(void* context, Utility::CFixedPoint2* q, TControlPoint*) {
    auto* w = static_cast<AreaWalk*>(context);
    // Each edge adds its x step times the sum of its end heights, which totals twice the area. A
    // unit square walked right, down, left, up gives -2, so clockwise on screen is negative.
    w->sum += (double(Utility::WrapSub(q->x, w->last.x)) * Utility::kInv65536) *
              (double(Utility::WrapAdd(Utility::WrapSub(w->last.y, w->ref), Utility::WrapSub(q->y, w->ref))) * Utility::kInv65536);
    w->last = *q;
    return 0;
}

double SignedAreaSum(CShape* shape) {
    AreaWalk walk{};
    if (shape->fPoints == nullptr || shape->fCount <= 0) return 0.0;
    walk.ref = shape->fPoints[0].anchor.y;
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkEdges | kWalkThisShapeOnly);
    procs.fFPProc = eo_fp;
    procs.fNPProc = eo_np;
    shape->ProcessEdgeList(&procs, &walk);
    return walk.sum;
}

// ---- point inside ----

struct InsideWalk {
    int16_t count;
    Utility::CFixedPoint2 p;
    Utility::CFixedPoint2 last;
    bool nonzero;
};

int16_t pi_fp(void* context, Utility::CFixedPoint2* q, TControlPoint*) {
    auto* w = static_cast<InsideWalk*>(context);
    w->count = 0;
    w->last = *q;
    return 0;
}

// Counts edges met by a ray from p towards larger x: 1 for an edge going up, -1 for one going
// down. The end with the smaller y is excluded and the other included, so a vertex passed between
// two edges counts once. A point exactly on a slanted edge does not count as a crossing.
int PointCrossing(const Utility::CFixedPoint2& p, const Utility::CFixedPoint2& last, const Utility::CFixedPoint2& q) {
    if (q.y == last.y) return 0;
    const bool up = q.y < last.y;
    const Utility::CFixedPoint2& a = up ? q : last; // the end with the smaller y
    const Utility::CFixedPoint2& b = up ? last : q;
    const int dir = up ? 1 : -1;
    if ((a.x < p.x && b.x < p.x) || a.y > p.y || b.y < p.y) return 0;
    if (a.x > p.x && b.x > p.x) return a.y == p.y ? 0 : dir;
    const int64_t e1 = int64_t(p.x) - b.x, e2 = int64_t(a.y) - b.y, e3 = int64_t(p.y) - b.y,
                  e4 = int64_t(a.x) - b.x;
    constexpr int64_t lim = 0xAA0000;
    const auto small = [](int64_t e) { return e >= -lim && e <= lim; };
    double s;
    // Up to 170.0 units each product is cut to 16.16 before subtracting, so a tiny difference can
    // become 0. The branches scale s differently, which is harmless because only its sign is used.
    if (small(e1) && small(e2) && small(e3) && small(e4)) {
        s = double(int64_t(std::trunc(double(e1) * double(e2) / 65536.0)) -
                   int64_t(std::trunc(double(e3) * double(e4) / 65536.0)));
    } else {
        s = (double(e1) * double(e2) - double(e3) * double(e4)) / 4294967296.0;
    }
    return (s != 0 && a.y != p.y && s > 0) ? dir : 0;
}

int16_t pi_np(void* context, Utility::CFixedPoint2* q, TControlPoint*) {
    auto* w = static_cast<InsideWalk*>(context);
    const int c = PointCrossing(w->p, w->last, *q);
    // Signed crossings give the winding number; even-odd needs their plain total, as opposite
    // directions must not cancel.
    w->count = int16_t(w->count + (w->nonzero ? c : (c < 0 ? -c : c)));
    w->last = *q;
    return 0;
}

int16_t pi_last(void* context, CShape*) {
    auto* w = static_cast<InsideWalk*>(context);
    const bool outside = w->nonzero ? w->count == 0 : (w->count & 1) == 0;
    // Outside answers 1, which stops the walk under kWalkStop and turns into 0 through
    // kWalkInvert.
    return outside ? 1 : 0;
}

// ---- translation ----

int16_t te_cp(void* context, TControlPoint*, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* anchor, Utility::CFixedPoint2* outgoing) {
    const Utility::CFixedVector2& v = *static_cast<const Utility::CFixedVector2*>(context);
    if (incoming) *incoming += v;
    *anchor += v;
    if (outgoing) *outgoing += v;
    return 0;
}
int16_t te_last(void*, CShape* shape) {
    // The closing copy must match record 0 again once the points have moved.
    if (shape->HasClosingCopy()) shape->fPoints[shape->fCount] = shape->fPoints[0];
    return 0;
}
void te_start(void* context, CShape* shape) {
    shape->fBounds.Translate(*static_cast<const Utility::CFixedVector2*>(context));
}

} // namespace

void CShape::ComputeBounds() {
    CShape* current = this;
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkEdges);
    procs.fStartProc = ar_start;
    procs.fFPProc = ar_fp;
    procs.fNPProc = ar_fp;
    procs.fUpProc = ar_up;
    Process(&procs, &current);
    if (fFlags & kShapeStroked) {
        int32_t d = fStrokeWidth / 2;
        // A square cap's corner lies 1.414 half widths from the end point, so 1.5 covers it: width
        // 4 gives 2 + 1 = 3 against 2.83.
        if (!IsClosed() && CapStyle() == kCapSquare) d += d / 2;
        fBounds.Inset(-d, -d);
        // Tips come after the margin, as they are already final outline points and would otherwise
        // be widened too.
        if (JoinStyle() == kJoinMiter) QuickOutlineBounds();
    }
}

void CShape::QuickOutlineBounds() {
    MiterTipWalk walk{this, nullptr};
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkControlPoints);
    procs.fFirstProc = ob_first;
    procs.fCPProc = ob_cp;
    Process(&procs, &walk);
}

int16_t CShape::BoundaryOrientation() { return SignedAreaSum(this) >= 0 ? 1 : 0; }

void CShape::Orient(int16_t direction) {
    if (!IsClosed()) return;
    if (fCount >= 2 && BoundaryOrientation() != direction) ReverseBoundary();
    // Direction alternates with depth, so nested contours wind against their parent. An open
    // contour returns earlier and leaves its children untouched.
    ForEachChild([&](CShape* child) { child->Orient(int16_t(1 - direction)); });
}

void CShape::ReverseBoundary() {
    if (fPoints == nullptr || fCount < 2) return;
    for (int i = 0, j = fCount - 1; i < j; ++i, --j) {
        const TControlPoint t = fPoints[i];
        fPoints[i] = fPoints[j];
        fPoints[j] = t;
    }
    // Saved because the loop's first pass overwrites them; they belong to the closing segment.
    const Utility::CFixedPoint2 s1 = fPoints[0].c1, s2 = fPoints[0].c2;
    // Controls are stored with a segment's start, which reversal turns into its end. From A, B, C
    // the swap gives C, B, A; C then takes B's controls exchanged, B takes A's, and A takes the
    // saved ones from C.
    for (int i = 0; i < fCount - 1; ++i) {
        fPoints[i].c1 = fPoints[i + 1].c2;
        fPoints[i].c2 = fPoints[i + 1].c1;
    }
    fPoints[fCount - 1].c1 = s2;
    fPoints[fCount - 1].c2 = s1;
    if (fCapacity > fCount) fPoints[fCount] = fPoints[0];
}

float CShape::Area() { return float(std::fabs(SignedAreaSum(this)) * 0.5); }

bool CShape::PtInside(const Utility::CFixedPoint2& p) {
    InsideWalk walk{0, p, Utility::CFixedPoint2(), (fFlags & kShapeEvenOdd) == 0};
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkStop | kWalkInvert | kWalkEdges | kWalkCloseOpen);
    procs.fFPProc = pi_fp;
    procs.fNPProc = pi_np;
    procs.fLastProc = pi_last;
    return Process(&procs, &walk) != 0;
}

// Tests only this contour's anchors, not the curves between them or its children; with no points
// the answer is true.
bool CShape::Inside(CShape* other) {
    for (int i = 0; i < fCount && fPoints != nullptr; ++i)
        if (!other->PtInside(fPoints[i].anchor)) return false;
    return true;
}

void CShape::Transform(void* context, void (*fn)(void*, Utility::CFixedPoint2&)) {
    for (int i = 0; i < fCount && fPoints != nullptr; ++i) {
        fn(context, fPoints[i].anchor);
        fn(context, fPoints[i].c1);
        fn(context, fPoints[i].c2);
    }
    if (HasClosingCopy()) fPoints[fCount] = fPoints[0];
    ForEachChild([&](CShape* child) { child->Transform(context, fn); });
    // Bounds are rebuilt last, when this contour and its children have all moved, because the walk
    // covers the whole subtree.
    ComputeBounds();
}

void CShape::Translate(const Utility::CFixedVector2& v) {
    Utility::CFixedVector2 offset = v;
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkControlPoints);
    procs.fCPProc = te_cp;
    procs.fLastProc = te_last;
    // Every contour's cached bounds move with it, the children's too.
    procs.fStartProc = te_start;
    Process(&procs, &offset);
}

} // namespace Zantiq::Orvella::ShapeKernel
