// Two small value types of the float drawing code: a colour of three float
// channels with its conversions to and from the 32-bit pixel word, and an
// axis-aligned float rectangle with its conversions to and from the 16-bit Rect.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "utility/points.h"

namespace Zantiq::Orvella::Utility {

// Channels 0 to 1.
struct TColorRGB {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    TColorRGB() = default;
    TColorRGB(float r, float g, float b) : red(r), green(g), blue(b) {}
    // Red from bits 16-23, green 8-15, blue 0-7, each / 255; the mask byte is ignored.
    explicit TColorRGB(unsigned int pixel);
    // Each channel times 255, truncated and clamped to 0..255; mask byte 0.
    uint32_t ConvertToPixel() const;
};

// left, top, right, bottom; empty while right < left (the default value).
struct TExtents2D {
    float left = 1e38f;
    float top = 1e38f;
    float right = -1e38f;
    float bottom = -1e38f;

    TExtents2D() = default;
    TExtents2D(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    // Grows to hold the point; from the empty value the result is that point.
    void EnLarge(const Vector2D& p);
    void FromRect(const Rect& r);
    // Each edge truncated toward zero to 16 bits (no rounding outward).
    Rect& GetRect(Rect& r) const;
    Vector2D& GetCenter(Vector2D& c) const;
    // Extents that only touch at an edge overlap.
    bool Overlap(const TExtents2D& other) const;
    // Only the horizontal pair decides.
    bool IsEmpty() const { return right < left; }
};

} // namespace Zantiq::Orvella::Utility
