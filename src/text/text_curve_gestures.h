// The window's drags of a text layer's curve points through the shape
// pointer and the point tools, and the curve drawn over the picture.
#pragma once

#include "shapekernel/shapekernel_forward.h"

namespace Zantiq::Orvella::Document {
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Text {

// Registers the text curve's gestures with the tools (called at start-up).
void install_text_curve_gestures();

// The curve's sampled path, its points and the selected point's control
// points with their lines, in the area's window coordinates.
void draw_text_curve(Zantiq::Orvella::Document::IOverlayContext& ctx, Zantiq::Orvella::Document::EditArea& area,
                     const ShapeKernel::DTCurveTransformation& curve);

} // namespace Zantiq::Orvella::Text
