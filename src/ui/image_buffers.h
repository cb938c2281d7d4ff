// The program's pictures (Platform::ImageBuffer: words with red in their low
// byte and alpha in their top one) as Qt images for the controls that show them.
#pragma once

#include "platform/image/image_forward.h"

#include <QImage>

namespace Zantiq::Orvella::UI {

// A copy of the picture; a null image when there is none, it has no pixels or
// a side is above 16,384 pixels.
QImage ImageOf(const Platform::ImageBuffer* image);

} // namespace Zantiq::Orvella::UI
