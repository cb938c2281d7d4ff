// The binding library's place behind the application services: the data and
// event services that forward to the data-source registry, the serializer and
// the event-responder registry. They are installed on first use, so every
// named data source and responder reaches the registries.
#pragma once

#include "platform/services/app_services.h"

namespace Zantiq::Orvella::DataBinding {

// The application services with the binding library's registries installed
// behind their default data and event services; never null.
Framework::ICombinedServices* BindingServices();

} // namespace Zantiq::Orvella::DataBinding
