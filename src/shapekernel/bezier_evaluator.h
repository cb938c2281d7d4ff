// Adaptive midpoint flattening of cubic Bezier segments in 16.16 fixed point,
// on an explicit stack and into preallocated output, so that flattening
// allocates nothing once the evaluator is set up.
#pragma once

#include <cstdint>

#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::ShapeKernel {

class CBezierEvaluator {
public:
    // The deepest subdivision an evaluator accepts: its output then holds
    // 2^14 + 6 positions (a count that still fits in 16 bits).
    static constexpr int16_t kMaxDepth = 14;

    CBezierEvaluator() = default;
    ~CBezierEvaluator();
    CBezierEvaluator(const CBezierEvaluator&) = delete;
    CBezierEvaluator& operator=(const CBezierEvaluator&) = delete;

    // Buffers for 2^depth + 6 positions and depth stack entries; true when
    // they exist afterwards. A depth outside 1..kMaxDepth is refused.
    bool Init(int16_t depth);
    bool Ready() const { return fOutput != nullptr; }
    int16_t Depth() const { return fDepth; }

    // Flattens the cubic (P0, P1, P2, P3) until every piece's midpoint lies
    // within tol (16.16, units of the points) of its chord, or the depth is
    // reached. Without buffers the result is empty.
    void Evaluate(const Utility::CFixedPoint2& P0, const Utility::CFixedPoint2& P1, const Utility::CFixedPoint2& P2, const Utility::CFixedPoint2& P3,
                  int tolerance);
    // The positions of the last Evaluate.
    void GetBezier(int16_t* count, Utility::CFixedPoint2** positions) {
        *count = fCount;
        *positions = fOutput;
    }

private:
    struct StackEntry {
        int16_t state; // 1 fresh, 2 first half under way, 3 second half under way
        Utility::CFixedPoint2 p[4];
        Utility::CFixedPoint2 mid;
        Utility::CFixedPoint2 r1, r2;
        int32_t flatness;
        int32_t spare[3];
    };

    void Release();

    Utility::CFixedPoint2* fOutput = nullptr;
    StackEntry* fStack = nullptr;
    int16_t fCount = -1;
    int16_t fDepth = -1;
};

// The evaluator every walk of the kernel flattens with: one per thread, made
// with depth 9 on first use. Null while its buffers cannot be allocated (the
// next call tries again).
CBezierEvaluator* SharedBezierEvaluator();

} // namespace Zantiq::Orvella::ShapeKernel
