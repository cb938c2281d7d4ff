#include "platform/services/color_services.h"

#include "platform/services/app_services.h"

namespace Zantiq::Orvella::Framework {

IColorServices* ColorServicesOf(ICombinedServices* services) {
    return dynamic_cast<IColorServices*>(services);
}

} // namespace Zantiq::Orvella::Framework
