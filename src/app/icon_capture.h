// Icons captured from the active document: the selected area of its
// composite image resampled to a square of the size asked (each axis on its
// own), kept with its alpha or flattened onto white.
#pragma once

#include "platform/image/image_forward.h"

namespace Zantiq::Orvella::App {

// True when an icon of size x size pixels was made into `out`; false, `out`
// unchanged, without a document, a selection that limits the area, a size
// or memory. Alpha is kept (keepAlpha) or the pixels are laid onto white.
bool CaptureIcon(Platform::ImageBuffer* out, const unsigned long& size, bool keepAlpha);

// One composite pixel (the top byte the inverse of alpha) as an icon's:
// alpha in the top byte, or opaque laid onto white.
unsigned int IconPixel(unsigned int composite, bool keepAlpha);

} // namespace Zantiq::Orvella::App
