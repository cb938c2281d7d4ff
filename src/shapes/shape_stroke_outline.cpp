// The stroker of document shapes: one walk over the flattened path builds the
// left and the right side of the outline point by point (caps at the ends of
// open paths, joins at the corners) and hands each point to the consumer of
// the call. Each call keeps its state in its own stroker, so calls are
// re-entrant and may run on several threads at once.
#include "shapes/shape_stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shapekernel/scan_converter.h"

namespace Zantiq::Orvella::Shapes {

namespace stroke_outline_detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// A double to 16.16: times 65536, plus a half, truncated toward zero; held
// to plus or minus 2^31 - 1, so that every offset made from it can be
// negated (the miter vector of a join between nearly opposite segments runs
// far beyond 32 bits).
int32_t ToFixed(double pixels) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    const double v = std::trunc(pixels * 65536.0 + 0.5);
    if (!(v == v)) return 0;
    if (v >= double(kMost)) return kMost;
    if (v <= -double(kMost)) return -kMost;
    return int32_t(v);
}

int32_t WrapFixed(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A point of the path moved by an offset of the outline, held to the plane.
Utility::CFixedPoint2 Offset(const Utility::CFixedPoint2& p, int32_t dx, int32_t dy) {
    return Utility::CFixedPoint2(clamp_to_plane(int64_t(p.x) + dx), clamp_to_plane(int64_t(p.y) + dy));
}

// Rounds a non-negative count to a whole 16-bit number (plus a half, truncated).
int RoundSteps(double v) {
    if (!(v == v)) return 1;
    return int(std::clamp(std::trunc(v + 0.5), -32768.0, 32767.0));
}

// The angle step of round caps and joins for a chord error of k pixels:
// between 8 and 100 steps to the full circle.
double AngleStep(double halfwidth, double k) {
    const double turns = std::trunc(kTwoPi / std::sqrt(2 * k / halfwidth));
    int n = turns == turns ? int(int16_t(std::clamp(turns, -32768.0, 32767.0))) : 0;
    n = std::min(n, 100);
    if (n <= 7) n = 8;
    return kTwoPi / n;
}

// Brings an angle into [0, 2 pi).
double Positive(double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

bool ContourIsOpen(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }

template <class F>
void ForEachOutlineSubShape(Picture::shape* s, F&& f) {
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape) f(static_cast<Picture::shape*>(c));
    }
}

// Inside the shape's own path and not inside any sub-shape (itself judged
// the same way).
template <class ContourInside>
bool TreeInside(Picture::shape* s, ContourInside&& inside) {
    if (!inside(s)) return false;
    bool hole = false;
    ForEachOutlineSubShape(s, [&](Picture::shape* sub) {
        if (!hole && TreeInside(sub, inside)) hole = true;
    });
    return !hole;
}

enum class Consumer { kBounds, kPointTest, kEdges, kPolygons };

struct SideList {
    int count = 0;
    Utility::CFixedPoint2 first, last;
    Utility::CFixedPoint2 last_mapped; // the last point through the edge transform
    std::vector<Utility::CFixedPoint2> points;
};

class Stroker {
public:
    Stroker(Picture::shape* top, Consumer consumer, double k) : mConsumer(consumer) {
        mHalfwidth = double(top->stroke_width / 2) / 65536.0;
        mAngleStep = AngleStep(mHalfwidth, k);
        mCap = top->cap_join & 0x0F;
        mJoin = top->cap_join >> 4;
        mMiterLimit = top->shape_value;
        mKeepAngles = mCap == kCapRound || mJoin == kJoinRound;
    }

    void Walk(Picture::shape* s, bool shallow, int32_t tolerance) {
        shape_procs table;
        std_shape_procs(&table, uint16_t(kWalkFlatten | kWalkPictureSpace | (shallow ? kWalkShallow : 0)));
        table.tolerance = tolerance;
        table.context = this;
        table.start = [](void* c, Picture::shape* sub, shape_procs*) {
            auto* stroker = static_cast<Stroker*>(c);
            stroker->mOpen = ContourIsOpen(sub);
            stroker->mPoints = 0;
        };
        table.fp = [](void* c, const path_point& p, control_point*) -> int16_t {
            static_cast<Stroker*>(c)->First(Utility::CFixedPoint2(p.x, p.y));
            return 0;
        };
        table.np = [](void* c, const path_point& p, control_point*) -> int16_t {
            static_cast<Stroker*>(c)->Next(Utility::CFixedPoint2(p.x, p.y));
            return 0;
        };
        table.last = [](void* c, Picture::shape*) -> int16_t { return static_cast<Stroker*>(c)->Last() ? 1 : 0; };
        process_shape(s, &table);
    }

    fixed_bounds bounds;
    Utility::CFixedPoint2 test_point;
    bool last_inside = false;
    ShapeKernel::CScanConverterBase* sc = nullptr;
    Utility::COffsetAffine2D transform;
    std::vector<outline_polygon> polygons;

private:
    void First(const Utility::CFixedPoint2& p) {
        mCur = p;
        mPoints = 1;
        mLeft = SideList{};
        mRight = SideList{};
        mCrossings = 0;
        last_inside = false;
    }

    void Next(const Utility::CFixedPoint2& p) {
        if (p == mCur) return;
        mPrev = mCur;
        mCur = p;
        ++mPoints;
        const double dx = (double(p.x) - mPrev.x) / 65536.0, dy = (double(p.y) - mPrev.y) / 65536.0;
        const double len = std::sqrt(dx * dx + dy * dy);
        const int32_t hx = ToFixed(dx * mHalfwidth / len), hy = ToFixed(dy * mHalfwidth / len);
        const int32_t length = ToFixed(len);
        const double angle = mKeepAngles ? std::atan2(dy, dx) : 0.0;
        if (mPoints == 2) {
            if (mOpen) StartCap(mPrev, hx, hy, angle);
            else mFirstCur = p;
        } else {
            Join(mPrev, dx, dy, length, hx, hy, angle);
        }
        mDx = dx, mDy = dy, mLength = length, mHx = hx, mHy = hy, mAngle = angle;
    }

    // Answers true when the test point lies outside this sub-path's outline.
    bool Last() {
        if (mPoints < 2) return true;
        if (!mOpen) {
            Next(mFirstCur);
            if (mRight.count > 0) Emit(mRight.first, false);
            if (mLeft.count > 0) Emit(mLeft.first, true);
        } else {
            EndCap(mCur, mHx, mHy, mAngle);
        }
        last_inside = mCrossings != 0;
        if (mConsumer == Consumer::kPolygons) BuildPolygons();
        return !last_inside;
    }

    // The arc round V from angle `from`, `sweep` radians (the sign gives
    // the sense), without its two ends: the steps - 1 points between.
    void Arc(const Utility::CFixedPoint2& v, double from, double sweep, bool left) {
        const int steps = std::max(1, RoundSteps(std::fabs(sweep) / mAngleStep));
        const double step = sweep / steps;
        for (int k = 1; k < steps; ++k) {
            const double a = from + step * k;
            Emit(Offset(v, ToFixed(mHalfwidth * std::cos(a)), ToFixed(mHalfwidth * std::sin(a))), left);
        }
    }

    void StartCap(Utility::CFixedPoint2 a, int32_t hx, int32_t hy, double angle) {
        if (mCap == kCapProjecting) a = Offset(a, -hx, -hy);
        Emit(Offset(a, hy, -hx), false);
        Emit(Offset(a, hy, -hx), true);
        // Round: from the right offset back round the start to the left one.
        if (mCap == kCapRound) Arc(a, angle + kPi + kPi / 2, -kPi, true);
        Emit(Offset(a, -hy, hx), true);
    }

    void EndCap(Utility::CFixedPoint2 e, int32_t hx, int32_t hy, double angle) {
        if (mCap == kCapRound) {
            Emit(Offset(e, hy, -hx), false);
            Emit(Offset(e, -hy, hx), true);
            Arc(e, angle + kPi / 2, -kPi, true);
            Emit(Offset(e, hy, -hx), true);
            return;
        }
        if (mCap == kCapProjecting) e = Offset(e, hx, hy);
        Emit(Offset(e, hy, -hx), false);
        Emit(Offset(e, -hy, hx), false);
        Emit(Offset(e, -hy, hx), true);
    }

    // The join at V between the previous segment (kept in the members) and
    // the new one (dx, dy, length, hx, hy, angle).
    void Join(const Utility::CFixedPoint2& v, double dx, double dy, int32_t length, int32_t hx, int32_t hy, double angle) {
        const double cross = mDx * dy - mDy * dx;
        if (cross == 0) {
            Emit(Offset(v, -hy, hx), true);
            Emit(Offset(v, hy, -hx), false);
            return;
        }
        const double t = (mDx * dx + mDy * dy - (mLength / 65536.0) * (length / 65536.0)) / cross;
        const int32_t mx = ToFixed((mHx * t - mHy) / 65536.0), my = ToFixed((mHy * t + mHx) / 65536.0);
        const bool leftOuter = t > 0;
        const Utility::CFixedPoint2 inner = leftOuter ? Offset(v, -mx, -my) : Offset(v, mx, my);
        const Utility::CFixedPoint2 outerMeet = leftOuter ? Offset(v, mx, my) : Offset(v, -mx, -my);
        const Utility::CFixedPoint2 before = leftOuter ? Offset(v, -mHy, mHx) : Offset(v, mHy, -mHx);
        const Utility::CFixedPoint2 after = leftOuter ? Offset(v, -hy, hx) : Offset(v, hy, -hx);
        const bool outer = leftOuter, innerSide = !leftOuter;
        if (mJoin == kJoinRound) {
            Emit(inner, innerSide);
            Emit(before, outer);
            if (leftOuter) Arc(v, mAngle + kPi / 2, -Positive(mAngle - angle), true);
            else Arc(v, mAngle - kPi / 2, Positive(angle - mAngle), false);
            Emit(after, outer);
            return;
        }
        bool bevel = mJoin == kJoinBevel;
        if (!bevel) {
            const double j = std::trunc(65536.0 * std::sqrt(t * t + 1) + 0.5);
            bevel = double(mMiterLimit) < j;
        }
        if (bevel) {
            Emit(before, outer);
            Emit(after, outer);
        } else {
            Emit(outerMeet, outer);
        }
        Emit(inner, innerSide);
    }

    void Emit(const Utility::CFixedPoint2& p, bool left) {
        SideList& list = left ? mLeft : mRight;
        Utility::CFixedPoint2 mapped = p;
        if (mConsumer == Consumer::kEdges) transform.Transform(p, mapped);
        if (list.count > 0) {
            switch (mConsumer) {
            case Consumer::kBounds: break;
            case Consumer::kPointTest:
                if (edge_crosses_ray(list.last, p, test_point)) {
                    const int down = p.y > list.last.y ? 1 : -1;
                    mCrossings += left ? -down : down;
                }
                break;
            case Consumer::kEdges:
                if (sc != nullptr) {
                    if (left) sc->AddEdge(mapped.x, mapped.y, list.last_mapped.x, list.last_mapped.y);
                    else sc->AddEdge(list.last_mapped.x, list.last_mapped.y, mapped.x, mapped.y);
                }
                break;
            case Consumer::kPolygons: break;
            }
        } else {
            list.first = p;
        }
        if (mConsumer == Consumer::kBounds) bounds.Add(p);
        if (mConsumer == Consumer::kPolygons) list.points.push_back(p);
        list.last = p;
        list.last_mapped = mapped;
        ++list.count;
    }

    static bool RingContains(const std::vector<Utility::CFixedPoint2>& ring, const Utility::CFixedPoint2& p) {
        int winding = 0;
        for (size_t i = 1; i < ring.size(); ++i)
            if (edge_crosses_ray(ring[i - 1], ring[i], p)) winding += ring[i].y < ring[i - 1].y ? 1 : -1;
        return winding != 0;
    }

    void BuildPolygons() {
        outline_polygon polygon;
        if (mOpen) {
            if (mLeft.points.empty() || mRight.points.size() < 2) return;
            polygon.outer = mLeft.points;
            // The reversed right side starts with the left side's last point.
            for (size_t i = mRight.points.size() - 1; i-- > 0;) polygon.outer.push_back(mRight.points[i]);
        } else {
            if (mLeft.points.size() < 2 || mRight.points.size() < 2) return;
            if (RingContains(mRight.points, mLeft.points.front())) {
                polygon.outer = mRight.points;
                polygon.hole = mLeft.points;
            } else {
                polygon.outer = mLeft.points;
                polygon.hole = mRight.points;
            }
        }
        polygons.push_back(std::move(polygon));
    }

    Consumer mConsumer;
    double mHalfwidth = 0, mAngleStep = 0;
    int mCap = 0, mJoin = 0;
    int32_t mMiterLimit = 0;
    bool mKeepAngles = false;
    bool mOpen = false;

    Utility::CFixedPoint2 mCur, mPrev, mFirstCur;
    int mPoints = 0;
    // The previous segment: direction in pixels, length and half-width
    // vector in 16.16, angle in radians.
    double mDx = 0, mDy = 0;
    int32_t mLength = 0, mHx = 0, mHy = 0;
    double mAngle = 0;
    SideList mLeft, mRight;
    int mCrossings = 0;
};

// The fill test of one sub-path: the crossings of its flattened edges (an
// open path closed back to its first point) with the ray from the point.
struct FillTest {
    Utility::CFixedPoint2 point;
    Utility::CFixedPoint2 last;
    int count = 0;
    bool even_odd = false;
    bool inside = false; // the verdict of the last sub-path

    static void Fill(shape_procs& table, FillTest* test, uint16_t flags) {
        std_shape_procs(&table, uint16_t(kWalkFlatten | kWalkPictureSpace | kWalkCloseOpen | flags));
        table.context = test;
        table.fp = [](void* c, const path_point& p, control_point*) -> int16_t {
            auto* t = static_cast<FillTest*>(c);
            t->count = 0;
            t->last = Utility::CFixedPoint2(p.x, p.y);
            return 0;
        };
        table.np = [](void* c, const path_point& p, control_point*) -> int16_t {
            auto* t = static_cast<FillTest*>(c);
            const Utility::CFixedPoint2 q(p.x, p.y);
            if (edge_crosses_ray(t->last, q, t->point)) t->count += t->even_odd ? 1 : (q.y < t->last.y ? 1 : -1);
            t->last = q;
            return 0;
        };
        // True for outside.
        table.last = [](void* c, Picture::shape*) -> int16_t {
            auto* t = static_cast<FillTest*>(c);
            t->inside = t->even_odd ? (t->count & 1) != 0 : t->count != 0;
            t->count = 0;
            return t->inside ? 0 : 1;
        };
    }
};

} // namespace stroke_outline_detail

using namespace stroke_outline_detail;

bool edge_crosses_ray(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, const Utility::CFixedPoint2& p) {
    if (a.y == b.y) return false;
    const Utility::CFixedPoint2& lo = a.y < b.y ? a : b; // the end of smaller y
    const Utility::CFixedPoint2& hi = a.y < b.y ? b : a;
    if (!(lo.y < p.y && p.y <= hi.y)) return false;
    if (a.x > p.x && b.x > p.x) return true;
    const int64_t d1 = int64_t(p.x) - hi.x, d2 = int64_t(lo.y) - hi.y;
    const int64_t d3 = int64_t(p.y) - hi.y, d4 = int64_t(lo.x) - hi.x;
    constexpr int64_t kWide = 0xAA0000;
    const auto wide = [](int64_t v) { return v > kWide || v < -kWide; };
    if (wide(d1) || wide(d2) || wide(d3) || wide(d4)) {
        constexpr double k = 1.0 / 4294967296.0;
        return double(d1) * double(d2) * k - double(d3) * double(d4) * k > 0;
    }
    return (d1 * d2) / 65536 - (d3 * d4) / 65536 >= 1;
}

fixed_bounds outline_bounds(Picture::shape* s) {
    if (s == nullptr) return fixed_bounds{};
    Stroker stroker(s, Consumer::kBounds, 4.0);
    stroker.Walk(s, false, 0x40000);
    s->shape_param1 = stroker.bounds.min_x;
    s->shape_param2 = stroker.bounds.min_y;
    s->shape_param3 = stroker.bounds.max_x;
    s->shape_param4 = stroker.bounds.max_y;
    return stroker.bounds;
}

void OutlineSegments(ShapeKernel::CScanConverterBase* sc, Picture::shape* s,
                     const Utility::COffsetAffine2D& transform, const Utility::CRect& band) {
    if (sc == nullptr || s == nullptr) return;
    Stroker stroker(s, Consumer::kEdges, 0.25);
    stroker.sc = sc;
    stroker.transform = transform;
    stroker.transform.Translate(Utility::CFixedVector2(WrapFixed(-int64_t(band.left) * 65536), WrapFixed(-int64_t(band.top) * 65536)));
    stroker.Walk(s, false, 0x4000);
}

bool pt_in_outline(const Utility::CFixedPoint2& point, Picture::shape* s) {
    if (s == nullptr) return false;
    // Every sub-path's outline is drawn, so each one is hit.
    Picture::shape* top = s;
    const auto inside = [&](Picture::shape* contour) {
        Stroker stroker(top, Consumer::kPointTest, 1.0);
        stroker.test_point = point;
        stroker.Walk(contour, true, 0x10000);
        return stroker.last_inside;
    };
    const auto any = [&](auto& self, Picture::shape* contour) -> bool {
        if (inside(contour)) return true;
        bool hit = false;
        ForEachOutlineSubShape(contour, [&](Picture::shape* sub) { hit = hit || self(self, sub); });
        return hit;
    };
    return any(any, s);
}

std::vector<outline_polygon> outline_polygons(Picture::shape* s) {
    if (s == nullptr) return {};
    Stroker stroker(s, Consumer::kPolygons, 0.25);
    stroker.Walk(s, false, 0x4000);
    return std::move(stroker.polygons);
}

bool pt_in_shape(const Utility::CFixedPoint2& point, Picture::shape* s) {
    if (s == nullptr) return false;
    FillTest test;
    test.point = point;
    test.even_odd = (s->flags & kShapePathEvenOdd) != 0;
    shape_procs table;
    FillTest::Fill(table, &test, kWalkShallow);
    return TreeInside(s, [&](Picture::shape* contour) {
        test.inside = false;
        process_shape(contour, &table);
        return test.inside;
    });
}

bool pt_in_shape_select(const Utility::CFixedPoint2& point, Picture::shape* s) {
    if (s == nullptr) return false;
    FillTest test;
    test.point = point;
    test.even_odd = (s->flags & kShapePathEvenOdd) != 0;
    shape_procs table;
    FillTest::Fill(table, &test, kWalkStop | kWalkInverted);
    return process_shape_select(s, &table) != 0;
}

} // namespace Zantiq::Orvella::Shapes
