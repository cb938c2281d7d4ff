// Ramp positions of pixel centres for the linear and radial fills, spans of
// colours from the gradient's table, and the rectangle fill built on them.
#include "shapekernel/gradient_fill.h"

#include <algorithm>
#include <cmath>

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
    const double px = x + 0.5 - ox, py = y + 0.5 - oy;
    if (shape == kLinear) return float(px * ux + py * uy);
    return float(std::sqrt(px * px + py * py) * inverse_radius);
}

void CGradientFill::Span(int y, int x, int count, CPixel* out) {
    if (count <= 0 || out == nullptr) return;
    if (!usable) {
        std::fill(out, out + count, gradient->Lookup(0.0f));
        return;
    }
    const double py = y + 0.5 - oy;
    const double first = x + 0.5 - ox;
    if (shape == kLinear) {
        // The position moves by the same step from pixel to pixel; each is
        // formed from the row's start so that no error builds up.
        const double base = first * ux + py * uy;
        for (int i = 0; i < count; ++i) out[i] = gradient->Lookup(float(base + double(i) * ux));
        return;
    }
    const double py2 = py * py;
    for (int i = 0; i < count; ++i) {
        const double px = first + double(i);
        out[i] = gradient->Lookup(float(std::sqrt(px * px + py2) * inverse_radius));
    }
}

bool CGradientFill::FillPicture(CPicture& picture, const CRect& area) {
    if (!picture.valid || picture.depth != 32 || picture.pixels == nullptr) return false;
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, picture.width), bottom = std::min(area.bottom, picture.height);
    if (left >= right || top >= bottom) return false;
    for (int y = top; y < bottom; ++y) Span(y, left, right - left, picture.Row(y) + left);
    return true;
}
