// Adaptive midpoint flattening of cubic Bezier segments: every piece is split
// at t = 1/2 until its midpoint lies within the tolerance of its chord or the
// evaluator's depth is reached, so that no input (however large its
// coordinates) subdivides without end.
#include "shapekernel/bezier_evaluator.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "utility/fixed.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Midpoint of two coordinates on their 64-bit sum: the same as the 32-bit
// (u + v) >> 1 wherever that does not overflow, and still between u and v
// where it would.
inline int32_t BezierHalf(int32_t u, int32_t v) { return int32_t((int64_t(u) + int64_t(v)) >> 1); }

inline Utility::CFixedPoint2 BezierMid(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    return Utility::CFixedPoint2(BezierHalf(a.x, b.x), BezierHalf(a.y, b.y));
}

// The unit vector of the chord p3 - p0 in doubles (16.16 units): the 16.16
// normalisation where the difference fits in 32 bits, the same computed in
// doubles where it does not.
void BezierChordDirection(const Utility::CFixedPoint2& p0, const Utility::CFixedPoint2& p3, double& ux, double& uy) {
    const int64_t dx = int64_t(p3.x) - p0.x, dy = int64_t(p3.y) - p0.y;
    if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX) {
        Utility::CFixedVector2 u{int32_t(dx), int32_t(dy)};
        u.Normalize();
        ux = u.x;
        uy = u.y;
        return;
    }
    const double len = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    ux = std::nearbyint(double(dx) / len * 65536.0);
    uy = std::nearbyint(double(dy) / len * 65536.0);
}

// Distance of m from the chord (p0, p3) as 16.16, saturated.
int32_t BezierFlatness(const Utility::CFixedPoint2& p0, const Utility::CFixedPoint2& p3, const Utility::CFixedPoint2& m) {
    double ux, uy;
    BezierChordDirection(p0, p3, ux, uy);
    const double vx = double(int64_t(m.x) - p0.x), vy = double(int64_t(m.y) - p0.y);
    const double d = std::fabs(std::trunc((ux * vy - uy * vx) / 65536.0));
    return d >= 2147483647.0 ? INT32_MAX : int32_t(d);
}

} // namespace

CBezierEvaluator::~CBezierEvaluator() { Release(); }

void CBezierEvaluator::Release() {
    Utility::SMmfree(reinterpret_cast<char*>(fOutput));
    Utility::SMmfree(reinterpret_cast<char*>(fStack));
    fOutput = nullptr;
    fStack = nullptr;
}

bool CBezierEvaluator::Init(int16_t depth) {
    if (fOutput != nullptr && depth == fDepth) return true;
    Release();
    fCount = -1;
    fDepth = -1;
    if (depth < 1 || depth > kMaxDepth) return false;
    const int positions = (1 << depth) + 6;
    fOutput =
        reinterpret_cast<Utility::CFixedPoint2*>(Utility::SMmalloc(positions * int(sizeof(Utility::CFixedPoint2))));
    fStack = reinterpret_cast<StackEntry*>(Utility::SMmalloc(depth * int(sizeof(StackEntry))));
    if (fOutput == nullptr || fStack == nullptr) {
        Release();
        return false;
    }
    fDepth = depth;
    return true;
}

void CBezierEvaluator::Evaluate(const Utility::CFixedPoint2& P0, const Utility::CFixedPoint2& P1, const Utility::CFixedPoint2& P2,
                                const Utility::CFixedPoint2& P3, int tolerance) {
    if (fOutput == nullptr) {
        fCount = 0;
        return;
    }
    // Straight segments.
    if ((P0 == P1 && (P2 == P3 || P2 == P0)) || (P1 == P2 && P2 == P3)) {
        fOutput[0] = P0;
        fOutput[1] = P3;
        fCount = 2;
        return;
    }
    int count = 0;
    fOutput[count++] = P0;
    int top = 0;
    StackEntry* e = &fStack[0];
    e->state = 1;
    e->p[0] = P0;
    e->p[1] = P1;
    e->p[2] = P2;
    e->p[3] = P3;
    while (top >= 0) {
        e = &fStack[top];
        if (e->state == 1) {
            const Utility::CFixedPoint2 a = BezierMid(e->p[0], e->p[1]);
            const Utility::CFixedPoint2 b = BezierMid(e->p[1], e->p[2]);
            const Utility::CFixedPoint2 c = BezierMid(e->p[2], e->p[3]);
            const Utility::CFixedPoint2 d = BezierMid(a, b);
            e->r1 = BezierMid(b, c);
            e->r2 = c;
            e->mid = BezierMid(d, e->r1);
            e->flatness = top == 0 ? tolerance : BezierFlatness(e->p[0], e->p[3], e->mid);
            if (e->flatness < tolerance || top == fDepth - 1) {
                // A leaf: its midpoint and its end.
                fOutput[count++] = e->mid;
                fOutput[count++] = e->p[3];
                --top;
                continue;
            }
            e->state = 2;
            StackEntry* child = &fStack[top + 1];
            child->state = 1;
            child->p[0] = e->p[0];
            child->p[1] = a;
            child->p[2] = d;
            child->p[3] = e->mid;
            ++top;
        } else if (e->state == 2) {
            e->state = 3;
            StackEntry* child = &fStack[top + 1];
            child->state = 1;
            child->p[0] = e->mid;
            child->p[1] = e->r1;
            child->p[2] = e->r2;
            child->p[3] = e->p[3];
            ++top;
        } else {
            --top;
        }
    }
    fCount = int16_t(count);
}

CBezierEvaluator* SharedBezierEvaluator() {
    thread_local CBezierEvaluator evaluator;
    if (!evaluator.Ready() && !evaluator.Init(9)) return nullptr;
    return &evaluator;
}

} // namespace Zantiq::Orvella::ShapeKernel
