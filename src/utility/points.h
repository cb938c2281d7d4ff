// Small value types of the drawing core: whole-pixel points and offsets and
// the single-precision points and vectors of the floating code.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility {

// Position in whole pixels.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Offset in whole pixels.
struct CVector {
    int32_t x = 0;
    int32_t y = 0;
};

// Position in floating pixels.
struct CPoint2D {
    float x = 0.0f;
    float y = 0.0f;
};

// Vector in floating units: the point and direction type of the float
// drawing code (y down).
struct Vector2D {
    float x = 0.0f;
    float y = 0.0f;

    // Both differences within 1e-5 (per axis, not as a distance).
    bool IsCloseTo(const Vector2D& other) const;
    // Unit length in place; the zero vector, which has no direction, stays zero.
    void Normalize();
};

} // namespace Zantiq::Orvella::Utility
