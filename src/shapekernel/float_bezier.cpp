// Float midpoint flattening: every piece is split at t = 1/2 until its
// midpoint lies within the tolerance of its chord or the depth is reached.
#include "shapekernel/float_bezier.h"

#include <cmath>
#include <cstdlib>

#include "utility/memory_savers.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

Utility::Vector2D HalfWay(const Utility::Vector2D& u, const Utility::Vector2D& v) { return {(u.x + v.x) * 0.5f, (u.y + v.y) * 0.5f}; }

float ChordDistance(const Utility::Vector2D& p0, const Utility::Vector2D& p3, const Utility::Vector2D& m) {
    const float cx = p3.x - p0.x, cy = p3.y - p0.y;
    const float length = std::sqrt(cx * cx + cy * cy);
    const float nx = cx / length, ny = cy / length; // NaN for a zero chord
    return std::fabs((m.y - p0.y) * nx - (m.x - p0.x) * ny);
}


// Whether a piece (p0 .. p3) with midpoint m is flat within tol, as
// `tol > ChordDistance(p0, p3, m)` answers. A normal chord's unit vector has
// components of at most 1 + 2^-20, so the distance is below
// (|m - p0|x + |m - p0|y) * 1.001 and a piece whose bound lies below tol needs
// no root or divisions; any other piece is measured.
bool FlatWithin(const Utility::Vector2D& p0, const Utility::Vector2D& p3, const Utility::Vector2D& m, float tol) {
    const float cx = p3.x - p0.x, cy = p3.y - p0.y;
    const float square = cx * cx + cy * cy;
    const float dx = m.x - p0.x, dy = m.y - p0.y;
    if (square >= 1.17549435e-38f && square <= 3.40282347e38f && (std::fabs(dx) + std::fabs(dy)) * 1.001f < tol)
        return true;
    // ChordDistance from the values in hand.
    const float length = std::sqrt(square);
    const float nx = cx / length, ny = cy / length;
    return tol > std::fabs(dy * nx - dx * ny);
}

// The halves of a piece: the second's inner controls, the midpoint, and the
// first's inner controls.
struct Halves {
    Utility::Vector2D a, d, mid, r1, r2;
    Halves(const Utility::Vector2D& p0, const Utility::Vector2D& p1, const Utility::Vector2D& p2, const Utility::Vector2D& p3) {
        a = HalfWay(p0, p1);
        const Utility::Vector2D b = HalfWay(p1, p2);
        const Utility::Vector2D c = HalfWay(p2, p3);
        d = HalfWay(a, b);
        r1 = HalfWay(b, c);
        r2 = c;
        mid = HalfWay(d, r1);
    }
};

} // namespace


DTBezierEvaluator::~DTBezierEvaluator() { Release(); }

void DTBezierEvaluator::Release() {
    std::free(output_);
    std::free(stack_);
    output_ = nullptr;
    stack_ = nullptr;
}

bool DTBezierEvaluator::Init(int16_t depth) {
    if (output_ != nullptr && stack_ != nullptr && depth == depth_) return true;
    Release();
    count_ = -1;
    depth_ = -1;
    if (depth < 1 || depth > 14) return false;
    output_ = static_cast<Utility::Vector2D*>(
        Utility::MallocWithRetry(((size_t(1) << depth) + 6) * sizeof(Utility::Vector2D)));
    stack_ =
        output_
            ? static_cast<StackEntry*>(Utility::MallocWithRetry(size_t(depth) * sizeof(StackEntry)))
            : nullptr;
    if (output_ == nullptr || stack_ == nullptr) {
        Release();
        return false;
    }
    depth_ = depth;
    return true;
}

void DTBezierEvaluator::Evaluate(const Utility::Vector2D& P0, const Utility::Vector2D& P1, const Utility::Vector2D& P2, const Utility::Vector2D& P3,
                                 float tol) {
    if (output_ == nullptr) {
        count_ = 0;
        return;
    }
    if (P0.x == P1.x && P0.y == P1.y && P2.x == P3.x && P2.y == P3.y) {
        output_[0] = P0;
        output_[1] = P3;
        count_ = 2;
        return;
    }
    int count = 0;
    output_[count++] = P0;
    int top = 0;
    // The usual outcome, both halves flat at once, without the stack; where a
    // half is not flat the stack is set up as the walk below would have left
    // it, and the walk goes on from there with the positions given so far.
    if (depth_ >= 2) {
        const Halves root(P0, P1, P2, P3);
        const Halves first(P0, root.a, root.d, root.mid);
        const bool first_flat = depth_ == 2 || FlatWithin(P0, root.mid, first.mid, tol);
        if (first_flat) {
            const Halves second(root.mid, root.r1, root.r2, P3);
            if (depth_ == 2 || FlatWithin(root.mid, P3, second.mid, tol)) {
                output_[1] = first.mid;
                output_[2] = root.mid;
                output_[3] = second.mid;
                output_[4] = P3;
                count_ = 5;
                return;
            }
        }
        StackEntry& e = stack_[0];
        e.p[0] = P0, e.p[1] = P1, e.p[2] = P2, e.p[3] = P3;
        e.mid = root.mid, e.r1 = root.r1, e.r2 = root.r2, e.flatness = tol;
        StackEntry& child = stack_[1];
        child.state = 1;
        top = 1;
        if (first_flat) {
            output_[count++] = first.mid;
            output_[count++] = root.mid;
            e.state = 3;
            child.p[0] = root.mid, child.p[1] = root.r1, child.p[2] = root.r2, child.p[3] = P3;
        } else {
            e.state = 2;
            child.p[0] = P0, child.p[1] = root.a, child.p[2] = root.d, child.p[3] = root.mid;
        }
    } else {
        stack_[0].state = 1;
        stack_[0].p[0] = P0, stack_[0].p[1] = P1, stack_[0].p[2] = P2, stack_[0].p[3] = P3;
    }
    while (top >= 0) {
        StackEntry* e = &stack_[top];
        if (e->state == 1) {
            const Utility::Vector2D a = HalfWay(e->p[0], e->p[1]);
            const Utility::Vector2D b = HalfWay(e->p[1], e->p[2]);
            const Utility::Vector2D c = HalfWay(e->p[2], e->p[3]);
            const Utility::Vector2D d = HalfWay(a, b);
            e->r1 = HalfWay(b, c);
            e->r2 = c;
            e->mid = HalfWay(d, e->r1);
            e->flatness = top == 0 ? tol : ChordDistance(e->p[0], e->p[3], e->mid);
            if (tol > e->flatness || top == depth_ - 1) {
                output_[count++] = e->mid;
                output_[count++] = e->p[3];
                --top;
                continue;
            }
            e->state = 2;
            StackEntry* child = &stack_[top + 1];
            child->state = 1;
            child->p[0] = e->p[0], child->p[1] = a, child->p[2] = d, child->p[3] = e->mid;
            ++top;
        } else if (e->state == 2) {
            e->state = 3;
            StackEntry* child = &stack_[top + 1];
            child->state = 1;
            child->p[0] = e->mid, child->p[1] = e->r1, child->p[2] = e->r2, child->p[3] = e->p[3];
            ++top;
        } else {
            --top;
        }
    }
    count_ = int16_t(count);
}

DTBezierEvaluator* SharedFloatBezierEvaluator() {
    thread_local DTBezierEvaluator evaluator;
    if (!evaluator.Ready() && !evaluator.Init(9)) return nullptr;
    return &evaluator;
}

} // namespace Zantiq::Orvella::ShapeKernel
