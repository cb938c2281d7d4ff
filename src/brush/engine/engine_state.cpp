// The brush engine object and the modules' accessors of its fields.
#include "brush/engine/engine_state.h"

#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/paint_well.h"

namespace Zantiq::Orvella::Brush {

namespace {

// The accessors below are views of the registered owner's engine.
brush_engine& owners_engine() {
    return ActiveBrushOwner::get().engine();
}

} // namespace

// The stroke holds the owner's brush until a stroke takes it again; that
// brush is not handed even while its owner is not registered yet.
brush_engine::brush_engine(ActiveBrush& owners_brush) : stroke(*this, context, owners_brush) {}

// ---- the stroke
int32_t& last_velocity() {
    return owners_engine().last_velocity;
}
SmoothJitterHelper& smoothJitterHelper() {
    return owners_engine().smooth_jitter;
}

} // namespace Zantiq::Orvella::Brush
