// Where the layers panel's rows take their images from: the document's
// thumbnail cache, which the palettes register. The default has no images.
#pragma once

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

namespace Zantiq::Orvella::LayerOps {

class ILayerPreviews {
public:
    virtual ~ILayerPreviews() = default;
    // The image of the layer, or of its layer mask, at that size (pixels of
    // the longer side); owned by the cache, or null.
    virtual Platform::ImageBuffer* layerPreview(Picture::cruiser*, int /*size*/) { return nullptr; }
    virtual Platform::ImageBuffer* maskPreview(Picture::cruiser*, int /*size*/) { return nullptr; }
};
using LayerPreviews = Registered<ILayerPreviews>;

} // namespace Zantiq::Orvella::LayerOps
