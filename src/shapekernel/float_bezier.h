// Adaptive midpoint flattening of cubic Bezier segments in single precision,
// the float twin of the fixed-point evaluator: an explicit stack and
// preallocated output, so that flattening allocates nothing once set up.
#pragma once

#include <cstdint>

#include "utility/points.h"

namespace Zantiq::Orvella::ShapeKernel {

class DTBezierEvaluator {
public:
    DTBezierEvaluator() = default;
    ~DTBezierEvaluator();
    DTBezierEvaluator(const DTBezierEvaluator&) = delete;
    DTBezierEvaluator& operator=(const DTBezierEvaluator&) = delete;

    // Buffers for 2^depth + 6 positions and depth stack entries, each
    // allocation retried once after the low-memory hook; true when they exist.
    // A depth outside 1..14 is refused.
    bool Init(int16_t depth);
    bool Ready() const { return output_ != nullptr; }

    // Flattens (P0, P1, P2, P3) until each piece's midpoint lies within tol of
    // its chord or the depth is reached; the first piece is always split. A
    // zero-length chord never counts as flat.
    void Evaluate(const Utility::Vector2D& P0, const Utility::Vector2D& P1, const Utility::Vector2D& P2, const Utility::Vector2D& P3, float tol);
    void GetBezier(int16_t* count, Utility::Vector2D** positions) const {
        *count = count_;
        *positions = output_;
    }

private:
    struct StackEntry {
        int16_t state; // 1 fresh, 2 first half under way, 3 second half under way
        Utility::Vector2D p[4];
        Utility::Vector2D mid;
        Utility::Vector2D r1, r2; // inner controls of the second half
        float flatness;
    };
    void Release();

    Utility::Vector2D* output_ = nullptr;
    StackEntry* stack_ = nullptr;
    int16_t count_ = -1;
    int16_t depth_ = -1;
};

// The evaluator every float walk and render flattens with, of depth 9, made on
// first use (one per thread). Null while it cannot be made; the next call tries again.
DTBezierEvaluator* SharedFloatBezierEvaluator();

} // namespace Zantiq::Orvella::ShapeKernel
