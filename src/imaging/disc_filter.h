// The disc-aperture filter that Soften, Sharpen and Highpass use for their
// circular aperture. It lives above the imaging kernels; until a library
// registers one, the headless default answers that it is unavailable and
// changes nothing.
#pragma once

#include <cstdint>

#include "imaging/filter_types.h"
#include "imaging/image_processing_arguments.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Imaging {

enum class DiscFilterKind : int16_t { soften = 0, highpass = 1, sharpen = 2 };

// Waiting for: the disc filters of the focus effects (Soften, Sharpen, High Pass).
class IDiscFilter {
public:
    virtual ~IDiscFilter() = default;
    // Applies the filter of `kind` with a disc of radius `amount` to the
    // arguments' target over `rect`; `highlight` and `shadow` are the
    // sharpen strengths (1 and 1 otherwise), `obey_selection` blends the
    // result through the selection, `preview` is the preview flag.
    virtual FilterStatus apply_disc_filter(DiscFilterKind /*kind*/, const BaseImageProcessingArguments& /*args*/,
                                           const Rect& /*rect*/, float /*amount*/, float /*highlight*/,
                                           float /*shadow*/, bool /*obey_selection*/, bool /*preview*/) {
        return FilterStatus::unavailable;
    }
};

using DiscFilter = Registered<IDiscFilter>;

} // namespace Zantiq::Orvella::Imaging
