// Puts the brush engine back as a test or benchmark finds it before any
// start-up: a fresh engine context and a fresh current brush. What else a
// test set up (pen sets, hosts, stroke state) it resets itself.
#pragma once

#include "brush/engine/active_brush.h"
#include "brush/engine/engine_context.h"
#include "support/current_brush.h"

namespace orvella_test {

inline void ResetEngineAndBrush() {
    engine_context() = Zantiq::Orvella::Brush::EngineContext{};
    active_brush() = Zantiq::Orvella::Brush::ActiveBrush{};
}

} // namespace orvella_test
