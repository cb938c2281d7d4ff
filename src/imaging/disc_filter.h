// The disc-aperture filter that Soften, Sharpen and Highpass use for their
// circular aperture and Motion Blur for its ellipse. The program registers
// the engine of disc_filters.h at start-up; unregistered, the slot answers
// that the filter is unavailable and changes nothing.
#pragma once

#include <cstdint>

#include "imaging/filter_types.h"
#include "imaging/image_processing_arguments.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Imaging {

enum class DiscFilterKind : int16_t { soften = 0, highpass = 1, sharpen = 2, motion_blur = 3 };

class IDiscFilter {
public:
    virtual ~IDiscFilter() = default;
    // Applies the filter of `kind` with a disc of radius `amount` to the
    // arguments' target over `rect`; `highlight` and `shadow` are the
    // sharpen strengths (1 and 1 otherwise), for Motion Blur the ellipse's
    // angle in radians and its thinness; `obey_selection` blends the result
    // through the selection, `preview` hands the rows to the arguments'
    // preview instead of the target.
    virtual FilterStatus apply_disc_filter(DiscFilterKind /*kind*/, const BaseImageProcessingArguments& /*args*/,
                                           const Rect& /*rect*/, float /*amount*/, float /*highlight*/,
                                           float /*shadow*/, bool /*obey_selection*/, bool /*preview*/) {
        return FilterStatus::unavailable;
    }
};

using DiscFilter = Registered<IDiscFilter>;

} // namespace Zantiq::Orvella::Imaging
