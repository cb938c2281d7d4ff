// The registered brush owner's brush, engine, context and stroke, as the
// tests reach them to set up and inspect what the program's shell holds.
#pragma once

// A window test may have Qt's keyword macros defined, which would rename
// the engine's members of that name.
#pragma push_macro("slots")
#undef slots
#include "brush/engine/engine_state.h"
#pragma pop_macro("slots")

inline ActiveBrush& active_brush() {
    return ActiveBrushOwner::get().brush();
}
inline brush_engine& engine() {
    return ActiveBrushOwner::get().engine();
}
inline EngineContext& engine_context() {
    return engine().context;
}
inline stroke_context& g_engine_stroke() {
    return engine().stroke;
}
