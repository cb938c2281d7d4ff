// The path a text layer's text follows. Until curves can be edited the text
// runs along the straight baseline: a point maps to itself moved by the
// curve's start, which MoveBezier places.
#pragma once

#include <cstdint>

#include "utility/points.h"

class DTCurveTransformation {
public:
    // How text follows the curve; 0 keeps it on the straight baseline.
    uint8_t curve_mode = 0;

    // Places a text-space point; ref is the middle of the glyph it belongs to.
    void Transform(const Vector2D& p, Vector2D& out, const Vector2D& ref) const;
    // Where the text is anchored on the path: 0 start, 1 middle, 2 end.
    void SetJustification(int8_t code) { justification_ = code; }
    int8_t Justification() const { return justification_; }
    // Moves the curve so that its centre lies on p.
    void MoveBezier(const Vector2D& p);
    void GetCenter(Vector2D& out) const { out = start_; }
    const Vector2D& Start() const { return start_; }

private:
    Vector2D start_;
    int8_t justification_ = 0;
};
