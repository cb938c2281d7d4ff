// The float outline's walks and the operations built on them: bounds with the
// stroke and its miter tips, the point-in-shape test, orientation and its
// reversal, and translation.
#include "shapekernel/float_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "shapekernel/float_bezier.h"
#include "utility/memory_savers.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {


void GrowBoxBy(DTBounds& box, const Utility::Vector2D& p) { box.Add(DTBounds(p.x, p.y, p.x, p.y)); }

Utility::Vector2D Difference2D(const Utility::Vector2D& a, const Utility::Vector2D& b) { return {a.x - b.x, a.y - b.y}; }

void MoveHandle(Utility::Vector2D* p, const Utility::Vector2D& v) {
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
    int16_t fFPProc(Utility::Vector2D p, TShapePoint*) override { return Grow(p); }
    int16_t fNPProc(Utility::Vector2D p, TShapePoint*) override { return Grow(p); }

private:
    int16_t Grow(const Utility::Vector2D& p) {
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
    int16_t fCPProc(TShapePoint* P, Utility::Vector2D* I, Utility::Vector2D* A, Utility::Vector2D* O) override {
        AddTip(P, I, A, O);
        previous_ = P;
        return 0;
    }

private:
    void AddTip(const TShapePoint* P, const Utility::Vector2D* I, const Utility::Vector2D* A, const Utility::Vector2D* O) {
        if (I == nullptr || O == nullptr || previous_ == nullptr) return;
        Utility::Vector2D d1, d2;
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
        const Utility::Vector2D offset{float((d1.x * t - d1.y) * k), float((d1.x + d1.y * t) * k)};
        const Utility::Vector2D tip = t > 0 ? Utility::Vector2D{A->x + offset.x, A->y + offset.y}
                                   : Utility::Vector2D{A->x - offset.x, A->y - offset.y};
        GrowBoxBy(target_->bounds, tip);
    }
    DTShape* target_;
    const TShapePoint* previous_ = nullptr;
};

class TranslateProcs final : public DTShapeProcs {
public:
    explicit TranslateProcs(const Utility::Vector2D& v) : v_(v) {}
    int16_t fCPProc(TShapePoint*, Utility::Vector2D* I, Utility::Vector2D* A, Utility::Vector2D* O) override {
        MoveHandle(I, v_), MoveHandle(A, v_), MoveHandle(O, v_);
        return 0;
    }
    int16_t fLastProc(DTShape* s) override {
        if (!s->IsOpen() && s->points) s->points[s->count] = s->points[0];
        return 0;
    }

private:
    Utility::Vector2D v_;
};

// The signed crossing of the ray from p toward +x with the edge last-q,
// half-open at the edge's lower-y end.
int16_t RayCrossing(const Utility::Vector2D& p, const Utility::Vector2D& last, const Utility::Vector2D& q) {
    if (q.y == last.y) return 0;
    const Utility::Vector2D& a = q.y < last.y ? q : last;
    const Utility::Vector2D& b = q.y < last.y ? last : q;
    const int16_t dir = q.y < last.y ? 1 : -1;
    if ((p.x > a.x && p.x > b.x) || a.y > p.y || p.y > b.y) return 0;
    if (a.x > p.x && b.x > p.x) return a.y == p.y ? 0 : dir;
    const float s = (p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x);
    return (s != 0.0f && a.y != p.y && s > 0.0f) ? dir : 0;
}

// Crossings of the ray from p toward +x, half-open at each edge's lower-y end.
class PtInsideProcs : public DTShapeProcs {
public:
    PtInsideProcs(const Utility::Vector2D& p, bool nonzero) : p_(p), nonzero_(nonzero) {}
    int16_t fFPProc(Utility::Vector2D q, TShapePoint*) override {
        q = Mapped(q);
        count_ = 0;
        last_ = q;
        return 0;
    }
    int16_t fNPProc(Utility::Vector2D q, TShapePoint*) override {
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
    virtual Utility::Vector2D Mapped(const Utility::Vector2D& q) const { return q; }

private:
    int16_t Crossing(const Utility::Vector2D& last, const Utility::Vector2D& q) const { return RayCrossing(p_, last, q); }
    Utility::Vector2D p_;
    bool nonzero_;
    int16_t count_ = 0;
    Utility::Vector2D last_;
};

class PtInsideTransformedProcs final : public PtInsideProcs {
public:
    PtInsideTransformedProcs(const Utility::Vector2D& p, bool nonzero, const DTFullTransform& t)
        : PtInsideProcs(p, nonzero), t_(t) {}

protected:
    Utility::Vector2D Mapped(const Utility::Vector2D& q) const override {
        Utility::Vector2D out;
        t_.TransformPoint(q, out);
        return out;
    }

private:
    const DTFullTransform& t_;
};

// The tolerance of a standard walk (1.0) as ProcessEdgeList's 16.16 threshold.
const float kStandardThreshold = float(std::trunc(1.0 * 65536.0 + 0.5));

#if defined(__SSE2__)
// Two positions in one register: a.x, a.y, b.x, b.y.
__m128 PairOf(const Utility::Vector2D& a, const Utility::Vector2D& b) { return _mm_setr_ps(a.x, a.y, b.x, b.y); }
// A position in the low half of a register (the high half zero).
__m128 PositionOf(const Utility::Vector2D& p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
}
// Halfway between u and v in every lane, (u + v) * 0.5 as the evaluator halves.
__m128 HalfWay(__m128 u, __m128 v) { return _mm_mul_ps(_mm_add_ps(u, v), _mm_set1_ps(0.5f)); }

// The evaluator's positions for a segment both of whose halves at the first
// split are flat within tol: P0, the first half's midpoint, the midpoint, the
// second half's midpoint and P3 into out. Both halves are split side by side
// in the lanes of one register, with the evaluator's sums in its order;
// false where either half is not flat at once by the evaluator's quick test,
// which the evaluator then flattens.
bool FlatAtFirstSplit(const Utility::Vector2D& P0, const Utility::Vector2D& P1, const Utility::Vector2D& P2, const Utility::Vector2D& P3, float tol,
                      Utility::Vector2D out[5]) {
    const __m128 p01 = PairOf(P0, P1), p12 = PairOf(P1, P2), p23 = PairOf(P2, P3);
    const __m128 ab = HalfWay(p01, p12);                                  // a, b
    const __m128 bc = HalfWay(p12, p23);                                  // b, c
    const __m128 dr = HalfWay(ab, bc);                                    // d, r1
    const __m128 mid = HalfWay(dr, _mm_shuffle_ps(dr, dr, _MM_SHUFFLE(1, 0, 3, 2))); // mid, mid
    // The two halves (P0, a, d, mid) and (mid, r1, c, P3), one in each pair of lanes.
    const __m128 q0 = _mm_movelh_ps(p01, mid);
    const __m128 q1 = _mm_shuffle_ps(ab, dr, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 q2 = _mm_shuffle_ps(dr, bc, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 q3 = _mm_shuffle_ps(mid, p23, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 a = HalfWay(q0, q1), b = HalfWay(q1, q2), c = HalfWay(q2, q3);
    const __m128 m = HalfWay(HalfWay(a, b), HalfWay(b, c));
    // The quick flatness test of each half: a normal, finite chord and the
    // midpoint's offsets from the start, summed and widened, within tol.
    const __m128 chord = _mm_sub_ps(q3, q0);
    const __m128 chord2 = _mm_mul_ps(chord, chord);
    const __m128 square = _mm_add_ps(chord2, _mm_shuffle_ps(chord2, chord2, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 off = _mm_and_ps(_mm_sub_ps(m, q0), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 reach = _mm_mul_ps(_mm_add_ps(off, _mm_shuffle_ps(off, off, _MM_SHUFFLE(2, 3, 0, 1))),
                                    _mm_set1_ps(1.001f));
    const __m128 flat = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(square, _mm_set1_ps(1.17549435e-38f)),
                                              _mm_cmple_ps(square, _mm_set1_ps(3.40282347e38f))),
                                   _mm_cmplt_ps(reach, _mm_set1_ps(tol)));
    if ((_mm_movemask_ps(flat) & 0x5) != 0x5) return false;
    float lanes[4];
    out[0] = P0;
    _mm_storeu_ps(lanes, m);
    out[1] = {lanes[0], lanes[1]};
    out[3] = {lanes[2], lanes[3]};
    _mm_storeu_ps(lanes, mid);
    out[2] = {lanes[0], lanes[1]};
    out[4] = P3;
    return true;
}
#endif

// The positions a standard edge walk hands over for a shape's own boundary,
// without the callback table: the first anchor to first(q), every flattened
// position after each cubic segment's start to next(q), and with close_open
// an open contour's closing record. Segments flat at the first split are
// flattened here, others by the shared evaluator, with the very positions
// the evaluator gives. A segment that follows a segment (or starts the
// contour) and for which clear(P0, P1, P2, P3) answers true is not
// flattened: its end goes to jump(q) instead, for callers whose answer no
// position of it would change. False where no evaluator can be had (the
// walk's -1).
template <class First, class Next, class Clear, class Jump>
bool EachEdgePosition(DTShape& s, TShapePoint* rec, bool close_open, First&& first, Next&& next, Clear&& clear,
                      Jump&& jump) {
    first(rec[0].anchor);
    DTBezierEvaluator* evaluator = nullptr;
    bool joined = true; // the last position handed over is this segment's start
    for (int16_t i = 0; i < s.count; ++i) {
        if (rec[i].SegmentKind() != TShapePoint::kCubicSegment) {
            joined = false;
            continue;
        }
        if (evaluator == nullptr && (evaluator = SharedFloatBezierEvaluator()) == nullptr) return false;
        const Utility::Vector2D &P0 = rec[i].anchor, &P1 = rec[i].c1, &P2 = rec[i].c2, &P3 = rec[i + 1].anchor;
        const bool was_joined = joined;
        joined = true;
        if (was_joined && clear(P0, P1, P2, P3)) {
            jump(P3);
            continue;
        }
        // The evaluator gives a segment with its handles on its ends its two ends alone.
        if (P0.x == P1.x && P0.y == P1.y && P2.x == P3.x && P2.y == P3.y) {
            next(P3);
            continue;
        }
#if defined(__SSE2__)
        Utility::Vector2D at_once[5];
        if (FlatAtFirstSplit(P0, P1, P2, P3, kStandardThreshold, at_once)) {
            for (int k = 1; k < 5; ++k) next(at_once[k]);
            continue;
        }
#endif
        evaluator->Evaluate(P0, P1, P2, P3, kStandardThreshold);
        int16_t count = 0;
        Utility::Vector2D* positions = nullptr;
        evaluator->GetBezier(&count, &positions);
        for (int16_t k = 1; k < count; ++k) next(positions[k]);
    }
    if (s.IsOpen() && close_open) next(rec[s.count].anchor);
    return true;
}

// Every segment flattened, each position handed over.
template <class First, class Next>
bool EachEdgePosition(DTShape& s, TShapePoint* rec, bool close_open, First&& first, Next&& next) {
    return EachEdgePosition(
        s, rec, close_open, first, next, [](const Utility::Vector2D&, const Utility::Vector2D&, const Utility::Vector2D&, const Utility::Vector2D&) { return false; },
        [](const Utility::Vector2D&) {});
}

// Whether no edge flattened from the segment (P0 .. P3) meets the ray from p
// towards +x: all four points lie above or below p's row, or to its left.
// Halving takes each position between two others, and the rounded half of
// a sum of two floats lies between them, so the positions stay within the
// points' extremes (coordinates beyond 1e38, whose sums could overflow, are
// not judged).
bool ClearOfRay(const Utility::Vector2D& p, const Utility::Vector2D& P0, const Utility::Vector2D& P1, const Utility::Vector2D& P2, const Utility::Vector2D& P3) {
    constexpr float kFar = 1e38f;
    const float top = std::min({P0.y, P1.y, P2.y, P3.y}), bottom = std::max({P0.y, P1.y, P2.y, P3.y});
    const float right = std::max({P0.x, P1.x, P2.x, P3.x}), left = std::min({P0.x, P1.x, P2.x, P3.x});
    if (!(top > -kFar && bottom < kFar && left > -kFar && right < kFar)) return false; // NaN too
    return p.y < top || p.y > bottom || p.x > right;
}

// The orientation sum of the flattened boundary about the reference row, as
// BoundaryOrientationProcs adds it up, with each position also handed to grow(q).
template <class Grow>
bool OrientationSum(DTShape& s, TShapePoint* rec, double& sum, Grow&& grow) {
    const float reference = rec[0].anchor.y;
    Utility::Vector2D last;
    sum = 0.0;
    return EachEdgePosition(
        s, rec, false,
        [&](const Utility::Vector2D& q) {
            grow(q);
            last = q;
        },
        [&](const Utility::Vector2D& q) {
            grow(q);
            const float dx = q.x - last.x;
            const float ys = (q.y - reference) + (last.y - reference);
            sum += double(dx) * double(ys);
            last = q;
        });
}


#if defined(__SSE2__)
// The running state of FlatBoundarySum: the minima and maxima (a position in
// each half of a register), the position handed over last (in both halves),
// the reference row and the sum.
struct FlatWalk {
    __m128 low, high, last, reference;
    double total = 0.0;
    double size = 0.0; // the sum of the terms' magnitudes
    bool one_point = false; // whether a segment was one point (not flat at the first split)
};

// Whether a segment's handles lie on its ends (a closing edge): the
// evaluator gives it its two ends alone.
inline bool HandlesOnEnds(const TShapePoint& r, const TShapePoint& next) {
    return r.anchor.x == r.c1.x && r.anchor.y == r.c1.y && r.c2.x == next.anchor.x && r.c2.y == next.anchor.y;
}

// The segment's end handed over as its only position: the sum's term from
// the position before and the minima and maxima grown by it.
inline bool HandOverEnd(FlatWalk& w, __m128 end) {
    w.low = _mm_min_ps(end, w.low), w.high = _mm_max_ps(end, w.high);
    const __m128 d = _mm_sub_ps(end, w.last);
    const __m128 y = _mm_add_ps(_mm_sub_ps(end, w.reference), _mm_sub_ps(w.last, w.reference));
    const double t = double(_mm_cvtss_f32(d)) * double(_mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1))));
    w.total += t;
    w.size += std::fabs(t);
    w.last = end;
    return true;
}

// Whether both halves of a segment at the first split, (q0 .. q3) side by
// side, are one finite point in every bit (a closed contour of a single
// point, say, whose controls rounded an ulp away): halving that point gives
// it again, so every piece the evaluator splits off is that point, none has
// a chord to be flat by, and all the positions it gives, at its full depth,
// are that point. The first adds its term and bounds; every other adds
// (p - p) * y, a zero, which leaves a sum begun at +0 as it was (such a sum
// never comes to -0), and bounds that hold it already.
inline bool OnePoint(__m128 q0, __m128 q1, __m128 q2, __m128 q3) {
    const __m128i p = _mm_castps_si128(q0);
    const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(p, _mm_castps_si128(q1)),
                                                     _mm_cmpeq_epi32(p, _mm_castps_si128(q2))),
                                       _mm_cmpeq_epi32(p, _mm_castps_si128(q3)));
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    const __m128i unbounded = _mm_cmpeq_epi32(_mm_and_si128(p, exponent), exponent);
    return _mm_movemask_epi8(_mm_andnot_si128(unbounded, same)) == 0xFFFF;
}

// One cubic segment (r to next) into the walk; false where it is not flat at
// the first split (nor one point), the walk then left as it was.
inline bool FlatSegment(FlatWalk& w, const TShapePoint& r, const TShapePoint& next) {
    const __m128 half = _mm_set1_ps(0.5f);
    const auto halfway = [&half](__m128 u, __m128 v) { return _mm_mul_ps(_mm_add_ps(u, v), half); };
    const __m128 p01 = _mm_loadu_ps(&r.anchor.x); // P0, P1
    const __m128 p12 = _mm_loadu_ps(&r.c1.x);     // P1, P2
    const __m128 p23 = _mm_movelh_ps(PositionOf(r.c2), PositionOf(next.anchor));
    if (HandlesOnEnds(r, next)) return HandOverEnd(w, _mm_movehl_ps(p23, p23));
    const __m128 ab = halfway(p01, p12), bc = halfway(p12, p23), dr = halfway(ab, bc);
    const __m128 mid = halfway(dr, _mm_shuffle_ps(dr, dr, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128 q0 = _mm_movelh_ps(p01, mid);
    const __m128 q1 = _mm_shuffle_ps(ab, dr, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 q2 = _mm_shuffle_ps(dr, bc, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 q3 = _mm_shuffle_ps(mid, p23, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 a = halfway(q0, q1), b = halfway(q1, q2), c = halfway(q2, q3);
    const __m128 m = halfway(halfway(a, b), halfway(b, c)); // the halves' midpoints
    const __m128 chord = _mm_sub_ps(q3, q0);
    const __m128 chord2 = _mm_mul_ps(chord, chord);
    const __m128 square = _mm_add_ps(chord2, _mm_shuffle_ps(chord2, chord2, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 off = _mm_and_ps(_mm_sub_ps(m, q0), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 reach =
        _mm_mul_ps(_mm_add_ps(off, _mm_shuffle_ps(off, off, _MM_SHUFFLE(2, 3, 0, 1))), _mm_set1_ps(1.001f));
    const __m128 flat = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(square, _mm_set1_ps(1.17549435e-38f)),
                                              _mm_cmple_ps(square, _mm_set1_ps(3.40282347e38f))),
                                   _mm_cmplt_ps(reach, _mm_set1_ps(kStandardThreshold)));
    if ((_mm_movemask_ps(flat) & 0x5) != 0x5)
        return OnePoint(q0, q1, q2, q3) && (w.one_point = true, HandOverEnd(w, _mm_movehl_ps(p23, p23)));
    // The positions after P0: (q1, q2) and (q3, q4); the ones before each: (P0, q1) and (q2, q3).
    const __m128 first = _mm_movelh_ps(m, mid);
    const __m128 second = _mm_shuffle_ps(m, p23, _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 before_first = _mm_movelh_ps(w.last, m);
    w.last = _mm_movehl_ps(p23, p23);
    const __m128 before_second = _mm_shuffle_ps(mid, m, _MM_SHUFFLE(3, 2, 1, 0));
    w.low = _mm_min_ps(first, w.low), w.high = _mm_max_ps(first, w.high);
    w.low = _mm_min_ps(second, w.low), w.high = _mm_max_ps(second, w.high);
    const __m128 d1 = _mm_sub_ps(first, before_first), d2 = _mm_sub_ps(second, before_second);
    const __m128 y1 = _mm_add_ps(_mm_sub_ps(first, w.reference), _mm_sub_ps(before_first, w.reference));
    const __m128 y2 = _mm_add_ps(_mm_sub_ps(second, w.reference), _mm_sub_ps(before_second, w.reference));
    const __m128 dx = _mm_shuffle_ps(d1, d2, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 ys = _mm_shuffle_ps(y1, y2, _MM_SHUFFLE(3, 1, 3, 1));
    double terms[4];
    _mm_storeu_pd(terms, _mm_mul_pd(_mm_cvtps_pd(dx), _mm_cvtps_pd(ys)));
    _mm_storeu_pd(terms + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(dx, dx)), _mm_cvtps_pd(_mm_movehl_ps(ys, ys))));
    w.total += terms[0];
    w.total += terms[1];
    w.total += terms[2];
    w.total += terms[3];
    w.size += (std::fabs(terms[0]) + std::fabs(terms[1])) + (std::fabs(terms[2]) + std::fabs(terms[3]));
    return true;
}

// The walk's start at the contour's first anchor, the minima and maxima from
// the empty box's ends.
FlatWalk StartFlatWalk(const TShapePoint* rec) {
    FlatWalk w;
    w.reference = _mm_set1_ps(rec[0].anchor.y);
    const __m128 start = _mm_movelh_ps(PositionOf(rec[0].anchor), PositionOf(rec[0].anchor));
    w.low = _mm_min_ps(start, _mm_set1_ps(DTBounds::kEmptyMin));
    w.high = _mm_max_ps(start, _mm_set1_ps(DTBounds::kEmptyMax));
    w.last = start;
    return w;
}

// The box of the minima and maxima kept in `halves` registers' halves, x and
// y in each. Each half's minima and maxima take, as the walk's do, a value
// only below (above) the one held: of equal zeros the first position's
// stays, in each half as in the walk. False where halves end at zeros of
// opposite signs, where the walk's order decides which it keeps.
bool FlatBox(const __m128* lows, const __m128* highs, int halves, DTBounds& box) {
    float bound[4] = {DTBounds::kEmptyMin, DTBounds::kEmptyMin, DTBounds::kEmptyMax, DTBounds::kEmptyMax};
    bool negative_zero[4] = {}, positive_zero[4] = {};
    for (int h = 0; h < halves; ++h) {
        float lo[4], hi[4];
        _mm_storeu_ps(lo, lows[h]);
        _mm_storeu_ps(hi, highs[h]);
        for (int k = 0; k < 2; ++k) {
            const float v[4] = {lo[k], lo[k + 2], hi[k], hi[k + 2]};
            for (int j = 0; j < 4; ++j) {
                const int at = k + (j < 2 ? 0 : 2);
                bound[at] = at < 2 ? std::min(bound[at], v[j]) : std::max(bound[at], v[j]);
                if (v[j] == 0.0f) (std::signbit(v[j]) ? negative_zero : positive_zero)[at] = true;
            }
        }
    }
    for (int at = 0; at < 4; ++at)
        if (bound[at] == 0.0f && negative_zero[at] && positive_zero[at]) return false;
    box = DTBounds(bound[0], bound[1], bound[2], bound[3]);
    return true;
}

// OrientationSum with the bounds of the positions, for a closed contour whose
// cubic segments are each flat at the first split, have their handles on
// their ends or are one point (as glyph contours are at the standard
// tolerance; other records give no positions, as in the walk): a segment's
// positions, sums and minima in registers, the sum still added position by
// position in the walk's order. False where a segment is not of those kinds
// or a bound comes out as zeros of both signs in different halves (where the
// walk's order decides which); the caller then walks the contour. flat tells
// whether no segment was one point.
bool FlatBoundarySumSse(const DTShape& s, const TShapePoint* rec, double& sum, DTBounds& box, bool& flat) {
    FlatWalk w = StartFlatWalk(rec);
    for (int16_t i = 0; i < s.count; ++i)
        if (rec[i].SegmentKind() == TShapePoint::kCubicSegment && !FlatSegment(w, rec[i], rec[i + 1])) return false;
    if (!FlatBox(&w.low, &w.high, 1, box)) return false;
    sum = w.total;
    flat = !w.one_point;
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
#define ORVELLA_FLAT_PAIRS 1
// Two halves of one register at a time in each half of an eight-lane one.
__attribute__((target("avx"))) inline __m256 PairHalves(__m128 low, __m128 high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// HalfWay, _mm_movelh_ps and _mm_movehl_ps(a, a) in each half of eight lanes.
__attribute__((target("avx"))) inline __m256 halfway(__m256 u, __m256 v) {
    return _mm256_mul_ps(_mm256_add_ps(u, v), _mm256_set1_ps(0.5f));
}
__attribute__((target("avx"))) inline __m256 lh(__m256 a, __m256 b) {
    return _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(a), _mm256_castps_pd(b)));
}
__attribute__((target("avx"))) inline __m256 hh(__m256 a) {
    return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(a), _mm256_castps_pd(a)));
}

// FlatBoundarySumSse with two segments side by side, one in each half of
// eight-lane registers, wherever two cubic segments follow each other that
// have no handles on their ends: the very sums, halves and tests of the
// segment at a time, in the same order; the rest a segment at a time.
__attribute__((target("avx"))) bool FlatBoundarySumPairs(const DTShape& s, const TShapePoint* rec, double& sum,
                                                          DTBounds& box, bool& flat) {
    FlatWalk w = StartFlatWalk(rec);
    __m128 lows[3] = {}, highs[3] = {};
    __m256 low8 = _mm256_set1_ps(DTBounds::kEmptyMin), high8 = _mm256_set1_ps(DTBounds::kEmptyMax);
    __m256 totals8 = _mm256_setzero_ps(), sizes8 = _mm256_setzero_ps();
    const __m256 no_sign = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    double paired = 0.0; // terms in the side-by-side sums
    const __m256 reference = _mm256_set1_ps(rec[0].anchor.y);
    const auto is_cubic = [rec](int i) { return rec[i].SegmentKind() == TShapePoint::kCubicSegment; };
    __m256 flat_so_far = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int16_t i = 0;
    while (i < s.count) {
        if (!is_cubic(i)) {
            ++i;
            continue;
        }
        if (i + 1 < s.count && is_cubic(i + 1) && !HandlesOnEnds(rec[i], rec[i + 1]) &&
            !HandlesOnEnds(rec[i + 1], rec[i + 2])) {
            const TShapePoint &r = rec[i], &n = rec[i + 1], &nn = rec[i + 2];
            const __m256 p01 = PairHalves(_mm_loadu_ps(&r.anchor.x), _mm_loadu_ps(&n.anchor.x));
            const __m256 p12 = PairHalves(_mm_loadu_ps(&r.c1.x), _mm_loadu_ps(&n.c1.x));
            const __m256 p23 = PairHalves(_mm_movelh_ps(PositionOf(r.c2), PositionOf(n.anchor)),
                                          _mm_movelh_ps(PositionOf(n.c2), PositionOf(nn.anchor)));
            const __m256 ab = halfway(p01, p12), bc = halfway(p12, p23), dr = halfway(ab, bc);
            const __m256 mid = halfway(dr, _mm256_shuffle_ps(dr, dr, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m256 q0 = lh(p01, mid);
            const __m256 q1 = _mm256_shuffle_ps(ab, dr, _MM_SHUFFLE(3, 2, 1, 0));
            const __m256 q2 = _mm256_shuffle_ps(dr, bc, _MM_SHUFFLE(3, 2, 1, 0));
            const __m256 q3 = _mm256_shuffle_ps(mid, p23, _MM_SHUFFLE(3, 2, 1, 0));
            const __m256 a = halfway(q0, q1), b = halfway(q1, q2), c = halfway(q2, q3);
            const __m256 m = halfway(halfway(a, b), halfway(b, c));
            const __m256 chord = _mm256_sub_ps(q3, q0);
            const __m256 chord2 = _mm256_mul_ps(chord, chord);
            const __m256 square = _mm256_add_ps(chord2, _mm256_shuffle_ps(chord2, chord2, _MM_SHUFFLE(2, 3, 0, 1)));
            const __m256 off = _mm256_and_ps(_mm256_sub_ps(m, q0), _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
            const __m256 reach = _mm256_mul_ps(_mm256_add_ps(off, _mm256_shuffle_ps(off, off, _MM_SHUFFLE(2, 3, 0, 1))),
                                               _mm256_set1_ps(1.001f));
            const __m256 flat =
                _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(square, _mm256_set1_ps(1.17549435e-38f), _CMP_GE_OQ),
                                            _mm256_cmp_ps(square, _mm256_set1_ps(3.40282347e38f), _CMP_LE_OQ)),
                              _mm256_cmp_ps(reach, _mm256_set1_ps(kStandardThreshold), _CMP_LT_OQ));
            // A segment not flat fails the whole walk: the test waits till the end, so that
            // no pair waits on the one before.
            flat_so_far = _mm256_and_ps(flat_so_far, flat);
            // The second segment starts where the first ends.
            const __m256 last = PairHalves(w.last, _mm_movelh_ps(PositionOf(n.anchor), PositionOf(n.anchor)));
            const __m256 first = lh(m, mid);
            const __m256 second = _mm256_shuffle_ps(m, p23, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 before_first = lh(last, m);
            const __m256 before_second = _mm256_shuffle_ps(mid, m, _MM_SHUFFLE(3, 2, 1, 0));
            w.last = _mm256_extractf128_ps(hh(p23), 1);
            low8 = _mm256_min_ps(first, low8), high8 = _mm256_max_ps(first, high8);
            low8 = _mm256_min_ps(second, low8), high8 = _mm256_max_ps(second, high8);
            const __m256 d1 = _mm256_sub_ps(first, before_first), d2 = _mm256_sub_ps(second, before_second);
            const __m256 y1 =
                _mm256_add_ps(_mm256_sub_ps(first, reference), _mm256_sub_ps(before_first, reference));
            const __m256 y2 =
                _mm256_add_ps(_mm256_sub_ps(second, reference), _mm256_sub_ps(before_second, reference));
            const __m256 dx = _mm256_shuffle_ps(d1, d2, _MM_SHUFFLE(2, 0, 2, 0));
            const __m256 ys = _mm256_shuffle_ps(y1, y2, _MM_SHUFFLE(3, 1, 3, 1));
            // The terms rounded to floats, for their sign alone.
            const __m256 terms = _mm256_mul_ps(dx, ys);
            totals8 = _mm256_add_ps(totals8, terms);
            sizes8 = _mm256_add_ps(sizes8, _mm256_and_ps(terms, no_sign));
            paired += 8.0;
            i = int16_t(i + 2);
            continue;
        }
        if (!FlatSegment(w, rec[i], rec[i + 1])) return false;
        ++i;
    }
    if ((_mm256_movemask_ps(flat_so_far) & 0x55) != 0x55) return false;
    lows[0] = w.low, highs[0] = w.high;
    lows[1] = _mm256_castps256_ps128(low8), highs[1] = _mm256_castps256_ps128(high8);
    lows[2] = _mm256_extractf128_ps(low8, 1), highs[2] = _mm256_extractf128_ps(high8, 1);
    if (!FlatBox(lows, highs, 3, box)) return false;
    if (paired == 0.0) {
        sum = w.total;
        flat = !w.one_point;
        return true;
    }
    // The side-by-side sums round the terms to floats and add them in
    // another order than the walk: the sum answers only where its sign (all
    // callers take) must be the walk's. Each term moves by at most 2^-24 of
    // its magnitude (and 2^-149 where it is tiny), adding n terms in floats
    // in any order by at most about n * 2^-24 times the sum of their
    // magnitudes, the walk's exact terms in doubles by n * 2^-53 times it;
    // with the magnitudes' own rounding and a wide margin, a sum farther
    // from zero than this has the walk's sign. NaN and an overflow to
    // infinity are never so far.
    float totals[8], sizes[8];
    _mm256_storeu_ps(totals, totals8);
    _mm256_storeu_ps(sizes, sizes8);
    double total = w.total, size = w.size; // the segments taken one at a time
    for (int k = 0; k < 8; ++k) total += double(totals[k]), size += double(sizes[k]);
    const double n = paired + double(s.count) * 4.0 + 8.0;
    if (!(std::fabs(total) > 4.0 * n * 0x1p-24 * size + n * 0x1p-140)) return false;
    sum = total;
    flat = !w.one_point;
    return true;
}
#endif

bool FlatBoundarySum(const DTShape& s, const TShapePoint* rec, double& sum, DTBounds& box, bool& flat) {
    // The walk fails without an evaluator, flat segments or not.
    if (s.IsOpen() || s.count <= 0 || SharedFloatBezierEvaluator() == nullptr) return false;
#if defined(ORVELLA_FLAT_PAIRS)
    static const bool pairs = __builtin_cpu_supports("avx") != 0;
    if (pairs) return FlatBoundarySumPairs(s, rec, sum, box, flat);
#endif
    return FlatBoundarySumSse(s, rec, sum, box, flat);
}
#endif

// The orientation sum of the contour's own boundary, with its bounds into box
// when wanted; false where a curve could not be flattened. flat tells
// whether every segment was flat at the first split (or had its handles on
// its ends).
bool MeasureBoundary(DTShape& s, TShapePoint* rec, double& sum, DTBounds* box, bool* flat = nullptr) {
    if (flat != nullptr) *flat = false;
#if defined(__SSE2__)
    DTBounds fast;
    bool every_flat = false;
    if (FlatBoundarySum(s, rec, sum, fast, every_flat)) {
        if (box != nullptr) *box = fast;
        if (flat != nullptr) *flat = every_flat;
        return true;
    }
#endif
    if (box == nullptr) return OrientationSum(s, rec, sum, [](const Utility::Vector2D&) {});
    box->SetEmpty();
    return OrientationSum(s, rec, sum, [box](const Utility::Vector2D& q) { GrowBoxBy(*box, q); });
}

// Whether the closed contour whose every segment was flat at the first split,
// measured to the sum `sum` over positions in `box`, measures the other way
// once ReverseBoundary has turned it. Turned, its segments are the same
// segments run backwards, and halving is symmetric, so each gives the same
// positions in the other order, as long as each is still flat at the first
// split: the quick test's chords are only negated, and its reach, the sum of
// two distances between points of the contour, stays within the extremes'
// width and height. Over the same closed polygon the walk's sum, in exact
// arithmetic, does not depend on the reference row and changes sign with the
// direction. Each term the walk adds differs from its exact value by less
// than 6.1 * 2^-24 * w * h (w, h the positions' extent), the in-order
// double sum moves by less than 2.01 * n^2 * 2^-53 * w * h over n terms, and
// a sum added side by side in floats by less than 8.1 * n^2 * 2^-24 * w * h
// more (and 2^-140 for each tiny term); a sum beyond twice all that is
// certain to have the exact sum's sign, and the turned walk the other.
bool TurnFlips(const DTShape& s, const TShapePoint* rec, double sum, const DTBounds& box, const DTBounds& extremes) {
    if (!(sum > 0.0) || s.IsOpen() || s.count < 2) return false;
    // A record without a segment starts no edge: turned, its gap falls elsewhere.
    for (int16_t i = 0; i < s.count; ++i)
        if (rec[i].SegmentKind() != TShapePoint::kCubicSegment) return false;
    if (!(rec[s.count].anchor.x == rec[0].anchor.x && rec[s.count].anchor.y == rec[0].anchor.y)) return false;
    for (float v : {extremes.left, extremes.top, extremes.right, extremes.bottom, box.left, box.top, box.right,
                    box.bottom})
        if (!std::isfinite(v)) return false;
    const float w = extremes.right - extremes.left, h = extremes.bottom - extremes.top;
    if (!((w + h) * 1.001f < kStandardThreshold)) return false;
    const double width = (double(box.right) - double(box.left)) * (1.0 + 0x1p-40);
    const double height = (double(box.bottom) - double(box.top)) * (1.0 + 0x1p-40);
    const double n = 4.0 * double(s.count) + 8.0; // no record gives more than four positions
    return sum > 2.0 * n * (width * height * (6.2 * 0x1p-24 + 6.2 * n * 0x1p-53 + 8.2 * n * 0x1p-24) + 0x1p-140);
}

} // namespace


void StandardShapeProcs(DTShapeProcs* procs, uint16_t flags) {
    procs->flags = flags;
    procs->tolerance = 1.0f;
    procs->stop_index = 0;
    procs->stop_shape = nullptr;
}

void BezierBounds(const TShapePoint& a, const TShapePoint& b, DTBounds& out) {
    out.SetEmpty();
    for (const Utility::Vector2D* p : {&a.anchor, &a.c1, &a.c2, &b.anchor}) GrowBoxBy(out, *p);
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
    auto* room =
        static_cast<TShapePoint*>(Utility::MallocWithRetry((size_t(n) + 1) * sizeof(TShapePoint)));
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
            Utility::Vector2D* incoming = (i == 0 && IsOpen()) ? nullptr : &previous->c2;
            const int16_t r = t->fCPProc(&rec[i], incoming, &rec[i].anchor, &rec[i].c1);
            if (stop && r != 0) {
                t->stop_shape = this;
                return r;
            }
        } else if (edges && rec[i].SegmentKind() == TShapePoint::kCubicSegment) {
            if (evaluator == nullptr && (evaluator = SharedFloatBezierEvaluator()) == nullptr) return -1;
            evaluator->Evaluate(rec[i].anchor, rec[i].c1, rec[i].c2, rec[i + 1].anchor, threshold);
            int16_t n = 0;
            Utility::Vector2D* positions = nullptr;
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

int16_t DTShape::InsideWalk(const Utility::Vector2D& p, bool nonzero) {
    int16_t crossings = 0;
    Utility::Vector2D last;
    const bool walked = EachEdgePosition(
        *this, Records(), true, [&](const Utility::Vector2D& q) { crossings = 0, last = q; },
        [&](const Utility::Vector2D& q) {
            const int16_t c = RayCrossing(p, last, q);
            crossings = int16_t(crossings + (nonzero ? c : std::abs(c)));
            last = q;
        },
        [&p](const Utility::Vector2D& P0, const Utility::Vector2D& P1, const Utility::Vector2D& P2, const Utility::Vector2D& P3) {
            return ClearOfRay(p, P0, P1, P2, P3);
        },
        [&last](const Utility::Vector2D& q) { last = q; });
    if (!walked) return -1;
    if (nonzero ? crossings == 0 : (crossings % 2) == 0) return 0;
    for (const auto& child : subshapes) {
        const int16_t r = child->InsideWalk(p, nonzero);
        if (r == -1) return -1;
        if (r != 0) return 0;
    }
    return 1;
}

bool DTShape::PtInside(const Utility::Vector2D& p) { return InsideWalk(p, (flags & kEvenOdd) == 0) != 0; }

bool DTShape::PtInsideTransformed(const Utility::Vector2D& p, const DTFullTransform& t) {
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
    double sum = 0.0;
    if (!MeasureBoundary(*this, Records(), sum, &bounds)) {
        orientation = -1;
        return false;
    }
    orientation = sum >= 0.0 ? 1 : 0;
    return GrowBoundsByStroke();
}

bool DTShape::ComputeBoundsAndOrientation(int16_t& orientation, const DTBounds& extremes, bool& turn_flips) {
    turn_flips = false;
    if (!subshapes.empty()) return ComputeBoundsAndOrientation(orientation);
    double sum = 0.0;
    bool flat = false;
    if (!MeasureBoundary(*this, Records(), sum, &bounds, &flat)) {
        orientation = -1;
        return false;
    }
    orientation = sum >= 0.0 ? 1 : 0;
    turn_flips = flat && TurnFlips(*this, Records(), sum, bounds, extremes);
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
    double sum = 0.0;
    if (!MeasureBoundary(*this, Records(), sum, nullptr)) return -1;
    return sum >= 0.0 ? 1 : 0;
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
        const Utility::Vector2D c1 = points[i + 1].c2, c2 = points[i + 1].c1;
        points[i].c1 = c1;
        points[i].c2 = c2;
    }
    points[count - 1].c1 = first.c2;
    points[count - 1].c2 = first.c1;
    points[count] = points[0];
}

bool DTShape::Translate(const Utility::Vector2D& v) {
    TranslateProcs procs(v);
    StandardShapeProcs(&procs, kDTWalkControlPoints);
    Process(&procs);
    bounds.Translate(v);
    return true;
}

} // namespace Zantiq::Orvella::ShapeKernel
