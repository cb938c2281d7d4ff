// Ramp positions of pixel centres for the linear and radial fills, spans of
// colours from the gradient's table, and the rectangle fill built on them.
#include "shapekernel/gradient_fill.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// CGradient::Lookup on a table already made, written out so that the span
// loops keep it inline; it gives the same colours bit for bit.
inline CPixel GradientFillLookup(const CPixel* table, float x) {
    if (x <= 0.0f || x != x) return table[0];
    if (x >= 1.0f) return table[CGradient::kTableSize - 1];
    const float scaled = 8192.0f * x;
    const int i = int(scaled);
    if (i >= CGradient::kTableSize - 1) return table[CGradient::kTableSize - 1];
    const float t = scaled - float(i);
    const uint32_t a = table[i].value;
    if (t == 0.0f) return CPixel(a);
    const uint32_t b = table[i + 1].value;
    // Mixed colours have mask byte 0; each channel moves by the rounded
    // (halves away from zero) share of its difference.
    if (((a ^ b) & 0x00FFFFFFu) == 0) return CPixel(a & 0x00FFFFFFu);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int p = int((a >> shift) & 0xFF), q = int((b >> shift) & 0xFF);
        const float v = float(q - p) * t;
        out |= uint32_t(p + int(v < 0.0f ? v - 0.5f : v + 0.5f)) << shift;
    }
    return CPixel(out);
}

} // namespace

CGradientFill CGradientFill::Linear(CGradient& gradient, float x0, float y0, float x1, float y1) {
    CGradientFill fill(gradient, kLinear);
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double length2 = dx * dx + dy * dy;
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(length2) && length2 > 0.0) {
        fill.usable = true;
        fill.ox = x0;
        fill.oy = y0;
        fill.ux = dx / length2;
        fill.uy = dy / length2;
    }
    return fill;
}

CGradientFill CGradientFill::Radial(CGradient& gradient, float cx, float cy, float radius) {
    CGradientFill fill(gradient, kRadial);
    if (std::isfinite(cx) && std::isfinite(cy) && std::isfinite(radius) && radius > 0.0f) {
        fill.usable = true;
        fill.ox = cx;
        fill.oy = cy;
        fill.inverse_radius = 1.0 / double(radius);
    }
    return fill;
}

float CGradientFill::Position(int x, int y) const {
    if (!usable) return 0.0f;
    const double px = double(x) + 0.5 - ox, py = y + 0.5 - oy;
    if (shape == kLinear) return float(px * ux + py * uy);
    return float(std::sqrt(px * px + py * py) * inverse_radius);
}

void CGradientFill::Span(int y, int x, int count, CPixel* out) {
    if (count <= 0 || out == nullptr) return;
    if (!usable) {
        std::fill(out, out + count, gradient->Lookup(0.0f));
        return;
    }
    const CPixel* table = gradient->Table();
    if (table == nullptr) {
        // No memory for the table: the gradient computes each colour.
        for (int i = 0; i < count; ++i) out[i] = gradient->Lookup(Position(x + i, y));
        return;
    }
    // Each pixel's position is formed as Position forms it, so that a span
    // and single positions agree bit for bit.
    const double py = y + 0.5 - oy;
    if (shape == kLinear) {
        const double across = py * uy;
        for (int i = 0; i < count; ++i) {
            const double px = double(x + i) + 0.5 - ox;
            out[i] = GradientFillLookup(table, float(px * ux + across));
        }
        return;
    }
    const double py2 = py * py;
    for (int i = 0; i < count; ++i) {
        const double px = double(x + i) + 0.5 - ox;
        out[i] = GradientFillLookup(table, float(std::sqrt(px * px + py2) * inverse_radius));
    }
}

bool CGradientFill::FillPicture(Utility::CPicture& picture, const Utility::CRect& area) {
    if (!picture.valid || picture.depth != 32 || picture.pixels == nullptr) return false;
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, picture.width), bottom = std::min(area.bottom, picture.height);
    if (left >= right || top >= bottom) return false;
    for (int y = top; y < bottom; ++y) Span(y, left, right - left, picture.Row(y) + left);
    return true;
}

} // namespace Zantiq::Orvella::ShapeKernel
