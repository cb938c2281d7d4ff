// The brush engine object.
#include "brush/engine/engine_state.h"

#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/paint_well.h"

namespace Zantiq::Orvella::Brush {

// The stroke holds the owner's brush until a stroke takes it again; that
// brush is not handed even while its owner is not registered yet.
brush_engine::brush_engine(ActiveBrush& owners_brush) : stroke(*this, context, owners_brush) {}

} // namespace Zantiq::Orvella::Brush
