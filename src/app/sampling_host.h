// The picture sampler handed to the brush engine: the sampling answers of
// the engine's host interfaces.
#pragma once

#include "brush/engine/brush_forward.h"

namespace Zantiq::Orvella::App {

// Registers the sampling side of the engine's host interfaces (once); their
// answers read the program's variables `context` names, the context the
// engine is handed.
void install_brush_sampling(const Brush::EngineContext& context);

} // namespace Zantiq::Orvella::App
