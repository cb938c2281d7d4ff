// The current brush and the engine built over it, as the program's shell
// reaches them: the panels that edit the brush, the commands that choose it
// and the program's start-up. Everything a stroke paints through is handed
// the stroke instead (brush/engine/be_stroke.h).
#pragma once

#include "brush/engine/engine_state.h"

namespace Zantiq::Orvella::BrushParams {

// The brush the registered owner holds.
inline Brush::ActiveBrush& active_brush() {
    return Brush::ActiveBrushOwner::get().brush();
}
// The owner's engine and the context the program handed it.
inline Brush::brush_engine& engine() {
    return Brush::ActiveBrushOwner::get().engine();
}
inline Brush::EngineContext& engine_context() {
    return engine().context;
}

} // namespace Zantiq::Orvella::BrushParams
