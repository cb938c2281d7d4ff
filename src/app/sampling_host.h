// The picture sampler handed to the brush engine: its function-table slots
// for point loads and sampled reads, and the sampling answers of the
// engine's host interfaces.
#pragma once

struct OrvellaGlobalFunctions;

namespace Zantiq::Orvella::App {

// Fills the sampling slots of the engine's function table.
void fill_sampling_functions(OrvellaGlobalFunctions& functions);
// Registers the sampling side of the engine's host interfaces (once).
void install_brush_sampling();

} // namespace Zantiq::Orvella::App
