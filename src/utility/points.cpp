// The float vector's comparisons and normalisation.
#include "utility/points.h"

#include <cmath>

namespace Zantiq::Orvella::Utility {

// Compares two vectors axis by axis and scales one to unit length in place; a NaN difference fails
// the range tests, so it never counts as close.
bool Vector2D::IsCloseTo(const Vector2D& other) const {
    constexpr float kTolerance = 1e-5f;
    const float dx = other.x - x, dy = other.y - y;
    return dx >= -kTolerance && dx <= kTolerance && dy >= -kTolerance && dy <= kTolerance;
}

void Vector2D::Normalize() {
    const float length = std::sqrt(x * x + y * y);
    if (length == 0.0f) return;
    x /= length;
    y /= length;
}

} // namespace Zantiq::Orvella::Utility
