// The float colour's pixel conversions and the float rectangle's growth,
// overlap and 16-bit conversions.
#include "utility/float_2d.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Utility {

namespace {

uint32_t FloatChannelByte(float v) {
    const float scaled = std::trunc(v * 255.0f);
    if (!(scaled > 0.0f)) return 0; // negative and NaN
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

int16_t FloatEdge16(float v) {
    const float t = std::trunc(v);
    if (!(t == t)) return 0;
    return static_cast<int16_t>(std::clamp(t, -32768.0f, 32767.0f));
}

} // namespace

TColorRGB::TColorRGB(unsigned int pixel)
    : red(float((pixel >> 16) & 0xFF) / 255.0f),
      green(float((pixel >> 8) & 0xFF) / 255.0f),
      blue(float(pixel & 0xFF) / 255.0f) {}

uint32_t TColorRGB::ConvertToPixel() const {
    return FloatChannelByte(red) << 16 | FloatChannelByte(green) << 8 | FloatChannelByte(blue);
}

void TExtents2D::EnLarge(const Vector2D& p) {
    bottom = std::max(p.y, bottom);
    top = std::min(p.y, top);
    right = std::max(p.x, right);
    left = std::min(p.x, left);
}

void TExtents2D::FromRect(const Rect& r) {
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

Rect& TExtents2D::GetRect(Rect& r) const {
    r.left = FloatEdge16(left), r.top = FloatEdge16(top), r.right = FloatEdge16(right), r.bottom = FloatEdge16(bottom);
    return r;
}

Vector2D& TExtents2D::GetCenter(Vector2D& c) const {
    c.x = (left + right) * 0.5f;
    c.y = (top + bottom) * 0.5f;
    return c;
}

bool TExtents2D::Overlap(const TExtents2D& o) const {
    return !(o.left > right || left > o.right || o.top > bottom || top > o.bottom);
}

} // namespace Zantiq::Orvella::Utility
