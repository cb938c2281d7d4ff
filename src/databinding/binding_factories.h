// Installs the on-demand factories behind the registries: automatic, then
// proxy data sources for names nobody registered, proxy events for unknown
// responder names, and the legacy links of the start-up pass.
#pragma once

namespace Zantiq::Orvella::DataBinding {

// Runs once; later calls do nothing.
void InstallBindingFactories();

} // namespace Zantiq::Orvella::DataBinding
