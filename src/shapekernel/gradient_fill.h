// Linear and radial gradient fills: the ramp position of each pixel centre,
// handed out one span of colours at a time. A renderer asks for the colours
// under a run of covered pixels; FillPicture writes whole rectangles.
#pragma once

#include <cstdint>

#include "shapekernel/gradient.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

class CGradientFill {
public:
    // Position 0 at (x0, y0) and 1 at (x1, y1), constant across the line
    // between them; the position of a pixel is its centre's projection.
    static CGradientFill Linear(CGradient& gradient, float x0, float y0, float x1, float y1);
    // Position 0 at the centre and 1 at the radius, growing with distance.
    static CGradientFill Radial(CGradient& gradient, float cx, float cy, float radius);

    // The colours of `count` pixels of row y from column x (picture pixels,
    // pixel (x, y) centred on (x + 0.5, y + 0.5)). A geometry that is not
    // usable (ends on one point, a radius of 0 or less, numbers that are not
    // finite) gives the colour at position 0 everywhere.
    void Span(int y, int x, int count, CPixel* out);
    // The ramp position of one pixel, for callers that mix it themselves.
    float Position(int x, int y) const;

    // Writes the gradient's colours over the part of `area` that lies in the
    // picture (pixel (0, 0) its top-left pixel); false when nothing of it does.
    bool FillPicture(Utility::CPicture& picture, const Utility::CRect& area);

private:
    enum Shape { kLinear, kRadial };
    CGradientFill(CGradient& gradient, Shape shape) : gradient(&gradient), shape(shape) {}

    CGradient* gradient;
    Shape shape;
    bool usable = false;
    // Linear: the start and the end's offset over its squared length;
    // radial: the centre and 1 / radius.
    double ox = 0.0, oy = 0.0, ux = 0.0, uy = 0.0, inverse_radius = 0.0;
};

} // namespace Zantiq::Orvella::ShapeKernel
