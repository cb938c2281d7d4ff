/*
 * Keeps the one counter that tracking scopes share.
 */
#include "brushparams/tracking_disabled.h"

namespace Zantiq::Orvella::BrushParams {

TrackingDisabledCounter& trackingDisabled() {
    // Built on first call, even during static initialization.
    static TrackingDisabledCounter counter;
    return counter;
}

} // namespace Zantiq::Orvella::BrushParams
