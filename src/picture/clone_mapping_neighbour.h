// The brush engine's clone mapping, as the embedded clone sources steer it.
// The headless default does nothing and answers "none"; the neighbour
// registers its own (Registered<I>::set).
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class picture;

// The brush engine's clone mapping, as the embedded clone sources steer it.
class ICloneMapping {
public:
    virtual ~ICloneMapping() = default;
    // The mapping's source control points go to the corners of the picture.
    virtual void set_source_points_to_corners(picture*) {}
};

} // namespace Zantiq::Orvella::Picture
