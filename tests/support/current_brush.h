// The registered brush owner's brush, engine, context and stroke, as the
// tests reach them to set up and inspect what the program's shell holds.
#pragma once

// A window test may have Qt's keyword macros defined, which would rename
// the engine's members of that name.
#pragma push_macro("slots")
#undef slots
#include "brush/engine/engine_state.h"
#pragma pop_macro("slots")

inline Zantiq::Orvella::Brush::ActiveBrush& active_brush() {
    return Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush();
}
inline Zantiq::Orvella::Brush::brush_engine& engine() {
    return Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine();
}
inline Zantiq::Orvella::Brush::EngineContext& engine_context() {
    return engine().context;
}
inline Zantiq::Orvella::Brush::stroke_context& g_engine_stroke() {
    return engine().stroke;
}

// An owner of its own brush and of an engine built over it, as the
// program's shell holds them: for tests that show what is asked of an owner
// other than the stand-in.
struct OwnEngineOwner : Zantiq::Orvella::Brush::IActiveBrushOwner {
    Zantiq::Orvella::Brush::ActiveBrush& brush() override { return own_brush; }
    Zantiq::Orvella::Brush::brush_engine& engine() override { return own_engine; }
    Zantiq::Orvella::Brush::ActiveBrush own_brush;
    Zantiq::Orvella::Brush::brush_engine own_engine{own_brush};
};

// The engine's parts the tests set up and inspect most.
namespace Zantiq::Orvella::Brush {
inline brush_buffers& g_brush_buffers() {
    return ActiveBrushOwner::get().engine().buffers;
}
inline built_pen_set& pen_set() {
    return ActiveBrushOwner::get().engine().pens;
}
inline StrokeRandomSeeds& strokeRandomSeeds() {
    return ActiveBrushOwner::get().engine().random_seeds;
}
inline brush_def_extras& bdef_extras() {
    return ActiveBrushOwner::get().engine().bdef_extras;
}
inline ImageHoseStore& image_hose() {
    return ActiveBrushOwner::get().engine().hose;
}
} // namespace Zantiq::Orvella::Brush
