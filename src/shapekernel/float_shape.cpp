// The float outline's walks and the operations built on them: bounds with the
// stroke and its miter tips, the point-in-shape test, orientation and its
// reversal, and translation.
#include "shapekernel/float_shape.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shapekernel/float_bezier.h"
#include "utility/memory_savers.h"

namespace {


void GrowBoxBy(DTBounds& box, const Vector2D& p) { box.Add(DTBounds(p.x, p.y, p.x, p.y)); }

Vector2D Difference2D(const Vector2D& a, const Vector2D& b) { return {a.x - b.x, a.y - b.y}; }

void MoveHandle(Vector2D* p, const Vector2D& v) {
    if (p == nullptr) return;
    p->x += v.x;
    p->y += v.y;
}

class ComputeBoundsProcs final : public DTShapeProcs {
public:
    int16_t fStartProc(DTShape* s) override {
        s->bounds.SetEmpty();
        measured_ = s;
        return 0;
    }
    int16_t fUpProc(DTShape* child, DTShape* parent) override {
        parent->bounds.Add(child->bounds);
        return 0;
    }
    int16_t fFPProc(Vector2D p, TShapePoint*) override { return Grow(p); }
    int16_t fNPProc(Vector2D p, TShapePoint*) override { return Grow(p); }

private:
    int16_t Grow(const Vector2D& p) {
        GrowBoxBy(measured_->bounds, p);
        return 0;
    }
    DTShape* measured_ = nullptr;
};

// The miter tip of every joint with a sharp turn grows the target's bounds,
// with the target's stroke width and miter limit.
class OutlineBoundsProcs final : public DTShapeProcs {
public:
    explicit OutlineBoundsProcs(DTShape* target) : target_(target) {}
    int16_t fFirstProc(DTShape* s, TShapePoint* first) override {
        previous_ = s->count > 0 ? &s->points[s->count - 1] : first;
        return 0;
    }
    int16_t fCPProc(TShapePoint* P, Vector2D* I, Vector2D* A, Vector2D* O) override {
        AddTip(P, I, A, O);
        previous_ = P;
        return 0;
    }

private:
    void AddTip(const TShapePoint* P, const Vector2D* I, const Vector2D* A, const Vector2D* O) {
        if (I == nullptr || O == nullptr || previous_ == nullptr) return;
        Vector2D d1, d2;
        if (P->flags & TShapePoint::kCorner) {
            d1 = SamePosition(*I, *A) ? Difference2D(*A, previous_->c1) : Difference2D(*A, *I);
            d2 = SamePosition(*O, *A) ? Difference2D(P->c2, *A) : Difference2D(*O, *A);
        } else if (SamePosition(*I, *A) && SamePosition(*O, *A)) {
            d1 = Difference2D(*A, previous_->c1);
            d2 = Difference2D(P->c2, *A);
        } else {
            return;
        }
        const double cross = double(d1.x) * d2.y - double(d1.y) * d2.x;
        if (cross == 0.0) return;
        const double len1 = std::sqrt(double(d1.x) * d1.x + double(d1.y) * d1.y);
        const double len2 = std::sqrt(double(d2.x) * d2.x + double(d2.y) * d2.y);
        const double t = (double(d1.x) * d2.x + double(d1.y) * d2.y - len1 * len2) / cross;
        const float ratio = std::sqrt(float(t * t + 1.0));
        if (ratio > target_->miter_limit) return;
        const double k = (double(target_->stroke_width) * 0.5) / len1;
        const Vector2D offset{float((d1.x * t - d1.y) * k), float((d1.x + d1.y * t) * k)};
        const Vector2D tip = t > 0 ? Vector2D{A->x + offset.x, A->y + offset.y}
                                   : Vector2D{A->x - offset.x, A->y - offset.y};
        GrowBoxBy(target_->bounds, tip);
    }
    DTShape* target_;
    const TShapePoint* previous_ = nullptr;
};

class TranslateProcs final : public DTShapeProcs {
public:
    explicit TranslateProcs(const Vector2D& v) : v_(v) {}
    int16_t fCPProc(TShapePoint*, Vector2D* I, Vector2D* A, Vector2D* O) override {
        MoveHandle(I, v_), MoveHandle(A, v_), MoveHandle(O, v_);
        return 0;
    }
    int16_t fLastProc(DTShape* s) override {
        if (!s->IsOpen() && s->points) s->points[s->count] = s->points[0];
        return 0;
    }

private:
    Vector2D v_;
};

class BoundaryOrientationProcs : public DTShapeProcs {
public:
    explicit BoundaryOrientationProcs(float reference) : reference_(reference) {}
    int16_t fFPProc(Vector2D q, TShapePoint*) override {
        last_ = q;
        return 0;
    }
    int16_t fNPProc(Vector2D q, TShapePoint*) override {
        const float dx = q.x - last_.x;
        const float ys = (q.y - reference_) + (last_.y - reference_);
        sum += double(dx) * double(ys);
        last_ = q;
        return 0;
    }
    double sum = 0.0;

private:
    float reference_;
    Vector2D last_;
};

// Both walks over one contour: its bounds grow by each position as the
// orientation sums it.
class BoundsAndOrientationProcs final : public BoundaryOrientationProcs {
public:
    using BoundaryOrientationProcs::BoundaryOrientationProcs;
    int16_t fStartProc(DTShape* s) override {
        s->bounds.SetEmpty();
        measured_ = s;
        return 0;
    }
    int16_t fFPProc(Vector2D q, TShapePoint* r) override {
        GrowBoxBy(measured_->bounds, q);
        return BoundaryOrientationProcs::fFPProc(q, r);
    }
    int16_t fNPProc(Vector2D q, TShapePoint* r) override {
        GrowBoxBy(measured_->bounds, q);
        return BoundaryOrientationProcs::fNPProc(q, r);
    }

private:
    DTShape* measured_ = nullptr;
};

// Crossings of the ray from p toward +x, half-open at each edge's lower-y end.
class PtInsideProcs : public DTShapeProcs {
public:
    PtInsideProcs(const Vector2D& p, bool nonzero) : p_(p), nonzero_(nonzero) {}
    int16_t fFPProc(Vector2D q, TShapePoint*) override {
        q = Mapped(q);
        count_ = 0;
        last_ = q;
        return 0;
    }
    int16_t fNPProc(Vector2D q, TShapePoint*) override {
        q = Mapped(q);
        const int16_t c = Crossing(last_, q);
        count_ = int16_t(count_ + (nonzero_ ? c : std::abs(c)));
        last_ = q;
        return 0;
    }
    int16_t fLastProc(DTShape*) override {
        const bool outside = nonzero_ ? count_ == 0 : (count_ % 2) == 0;
        return outside ? 1 : 0;
    }

protected:
    virtual Vector2D Mapped(const Vector2D& q) const { return q; }

private:
    int16_t Crossing(const Vector2D& last, const Vector2D& q) const {
        if (q.y == last.y) return 0;
        const Vector2D& a = q.y < last.y ? q : last;
        const Vector2D& b = q.y < last.y ? last : q;
        const int16_t dir = q.y < last.y ? 1 : -1;
        if ((p_.x > a.x && p_.x > b.x) || a.y > p_.y || p_.y > b.y) return 0;
        if (a.x > p_.x && b.x > p_.x) return a.y == p_.y ? 0 : dir;
        const float s = (p_.x - b.x) * (a.y - b.y) - (p_.y - b.y) * (a.x - b.x);
        return (s != 0.0f && a.y != p_.y && s > 0.0f) ? dir : 0;
    }
    Vector2D p_;
    bool nonzero_;
    int16_t count_ = 0;
    Vector2D last_;
};

class PtInsideTransformedProcs final : public PtInsideProcs {
public:
    PtInsideTransformedProcs(const Vector2D& p, bool nonzero, const DTFullTransform& t)
        : PtInsideProcs(p, nonzero), t_(t) {}

protected:
    Vector2D Mapped(const Vector2D& q) const override {
        Vector2D out;
        t_.TransformPoint(q, out);
        return out;
    }

private:
    const DTFullTransform& t_;
};


} // namespace


void StandardShapeProcs(DTShapeProcs* procs, uint16_t flags) {
    procs->flags = flags;
    procs->tolerance = 1.0f;
    procs->stop_index = 0;
    procs->stop_shape = nullptr;
}

void BezierBounds(const TShapePoint& a, const TShapePoint& b, DTBounds& out) {
    out.SetEmpty();
    for (const Vector2D* p : {&a.anchor, &a.c1, &a.c2, &b.anchor}) GrowBoxBy(out, *p);
}

DTShape::DTShape() { Init(); }

DTShape::~DTShape() { std::free(points); }

void DTShape::Init() {
    flags = kOpen | kFilled;
    status = 0;
    style = 0;
    fill_colour = 0;
    stroke_colour = 0;
    stroke_width = 1.0f;
    miter_limit = 1.0f;
    count = 0;
    points = nullptr;
    bounds.SetEmpty();
    orientation = 0;
    fill_opacity = 1.0f;
    stroke_opacity = 1.0f;
}

bool DTShape::SetPoints(const TShapePoint* records, int16_t n, bool closed) {
    if (n < 0) return false;
    auto* room = static_cast<TShapePoint*>(MallocWithRetry((size_t(n) + 1) * sizeof(TShapePoint)));
    if (room == nullptr) return false;
    if (n > 0) std::memcpy(room, records, size_t(n) * sizeof(TShapePoint));
    room[n] = n > 0 ? room[0] : TShapePoint{};
    std::free(points);
    points = room;
    count = n;
    flags = closed ? flags & ~kOpen : flags | kOpen;
    return true;
}

int16_t DTShape::ProcessEdgeList(DTShapeProcs* t) {
    t->stop_index = -1;
    t->stop_shape = nullptr;
    const bool stop = (t->flags & kDTWalkStop) != 0;
    const bool edges = (t->flags & kDTWalkEdges) != 0;
    const bool control_points = (t->flags & kDTWalkControlPoints) != 0;
    if (edges) {
        const int16_t r = t->fFPProc(Records()[0].anchor, &Records()[0]);
        if (stop && r != 0) {
            t->stop_index = 0;
            t->stop_shape = this;
            return r;
        }
    } else {
        t->fFirstProc(this, &Records()[0]);
    }
    DTBezierEvaluator* evaluator = nullptr;
    const float threshold = float(std::trunc(double(t->tolerance) * 65536.0 + 0.5));
    TShapePoint* previous = count > 0 ? &Records()[count - 1] : &Records()[0];
    for (int16_t i = 0; i < count; ++i) {
        TShapePoint* rec = Records();
        if (control_points) {
            Vector2D* incoming = (i == 0 && IsOpen()) ? nullptr : &previous->c2;
            const int16_t r = t->fCPProc(&rec[i], incoming, &rec[i].anchor, &rec[i].c1);
            if (stop && r != 0) {
                t->stop_shape = this;
                return r;
            }
        } else if (edges && rec[i].SegmentKind() == TShapePoint::kCubicSegment) {
            if (evaluator == nullptr && (evaluator = SharedFloatBezierEvaluator()) == nullptr) return -1;
            evaluator->Evaluate(rec[i].anchor, rec[i].c1, rec[i].c2, rec[i + 1].anchor, threshold);
            int16_t n = 0;
            Vector2D* positions = nullptr;
            evaluator->GetBezier(&n, &positions);
            for (int16_t k = 1; k < n; ++k) {
                const int16_t r = t->fNPProc(positions[k], &rec[i]);
                if (stop && r != 0) {
                    t->stop_index = i;
                    t->stop_shape = this;
                    return r;
                }
            }
        }
        previous = &Records()[i];
    }
    if (IsOpen() && edges && (t->flags & kDTWalkCloseOpen)) t->fNPProc(Records()[count].anchor, &Records()[count]);
    const int16_t r = t->fLastProc(this);
    if (!stop) return 0;
    t->stop_index = -1;
    t->stop_shape = this;
    return r;
}

int16_t DTShape::Process(DTShapeProcs* t) {
    const int16_t inv = (t->flags & kDTWalkInvert) ? 1 : 0;
    const bool stop = (t->flags & kDTWalkStop) != 0;
    t->fStartProc(this);
    int16_t r = ProcessEdgeList(t);
    if (r == -1) return -1;
    if (r != 0 && stop) return int16_t(1 - inv);
    if (t->flags & kDTWalkThisShapeOnly) return inv;
    for (const auto& child : subshapes) {
        r = child->Process(t);
        if (r == -1) return -1;
        if (r != 0 && stop) return int16_t(1 - inv);
        t->fUpProc(child.get(), this);
    }
    t->fEndProc(this);
    return inv;
}

bool DTShape::PtInside(const Vector2D& p) {
    PtInsideProcs procs(p, (flags & kEvenOdd) == 0);
    StandardShapeProcs(&procs, kDTWalkStop | kDTWalkInvert | kDTWalkEdges | kDTWalkCloseOpen);
    return Process(&procs) != 0;
}

bool DTShape::PtInsideTransformed(const Vector2D& p, const DTFullTransform& t) {
    PtInsideTransformedProcs procs(p, (flags & kEvenOdd) == 0, t);
    StandardShapeProcs(&procs, kDTWalkStop | kDTWalkInvert | kDTWalkEdges | kDTWalkCloseOpen);
    return Process(&procs) != 0;
}

bool DTShape::ComputeBounds() {
    ComputeBoundsProcs procs;
    StandardShapeProcs(&procs, kDTWalkEdges);
    if (Process(&procs) == -1) return false;
    return GrowBoundsByStroke();
}

bool DTShape::ComputeBoundsAndOrientation(int16_t& orientation) {
    if (!subshapes.empty()) {
        const bool measured = ComputeBounds();
        orientation = BoundaryOrientation();
        return measured;
    }
    BoundsAndOrientationProcs procs(Records()[0].anchor.y);
    StandardShapeProcs(&procs, kDTWalkEdges);
    if (Process(&procs) == -1) {
        orientation = -1;
        return false;
    }
    orientation = procs.sum >= 0.0 ? 1 : 0;
    return GrowBoundsByStroke();
}

bool DTShape::GrowBoundsByStroke() {
    if (!(flags & kStroked)) return true;
    float h = 0.5f * stroke_width;
    if (IsOpen() && CapStyle() == kCapProjecting) h = h + 0.5f * h;
    bounds.Inset(-h, -h);
    if (JoinStyle() != kJoinMiter) return true;
    return QuickOutlineBounds();
}

bool DTShape::QuickOutlineBounds() {
    OutlineBoundsProcs procs(this);
    StandardShapeProcs(&procs, kDTWalkControlPoints);
    Process(&procs);
    return true;
}

int16_t DTShape::BoundaryOrientation() {
    BoundaryOrientationProcs procs(Records()[0].anchor.y);
    StandardShapeProcs(&procs, kDTWalkEdges | kDTWalkThisShapeOnly);
    if (Process(&procs) == -1) return -1;
    return procs.sum >= 0.0 ? 1 : 0;
}

bool DTShape::IsReversed() { return BoundaryOrientation() != 0; }

bool DTShape::Orient(int16_t direction) {
    if (IsOpen()) return true;
    return OrientKnowing(direction, BoundaryOrientation());
}

bool DTShape::OrientKnowing(int16_t direction, int16_t own, const DTShape* known_child, int16_t known_child_own) {
    if (IsOpen()) return true;
    if (own == -1) return false;
    if (own != direction && count > 1) ReverseBoundary();
    for (const auto& child : subshapes) {
        const int16_t turn = int16_t(1 - direction);
        if (!(child.get() == known_child ? child->OrientKnowing(turn, known_child_own) : child->Orient(turn)))
            return false;
    }
    return true;
}

bool DTShape::OrientKnowingChild(int16_t direction, const DTShape* child, int16_t child_own) {
    if (IsOpen()) return true;
    return OrientKnowing(direction, BoundaryOrientation(), child, child_own);
}

void DTShape::ReverseBoundary() {
    if (count < 2 || points == nullptr) return;
    for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(points[i], points[j]);
    const TShapePoint first = points[0];
    for (int i = 0; i < count - 1; ++i) {
        const Vector2D c1 = points[i + 1].c2, c2 = points[i + 1].c1;
        points[i].c1 = c1;
        points[i].c2 = c2;
    }
    points[count - 1].c1 = first.c2;
    points[count - 1].c2 = first.c1;
    points[count] = points[0];
}

bool DTShape::Translate(const Vector2D& v) {
    TranslateProcs procs(v);
    StandardShapeProcs(&procs, kDTWalkControlPoints);
    Process(&procs);
    bounds.Translate(v);
    return true;
}
