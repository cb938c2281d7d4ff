// The picture sampler handed to the brush engine: the sampling answers of
// the engine's host interfaces.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the sampling side of the engine's host interfaces (once).
void install_brush_sampling();

} // namespace Zantiq::Orvella::App
