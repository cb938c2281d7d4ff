#include "brushparams/brush_rebuild.h"

#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushparams/current_brush.h"

void set_up_new_brushes() {
    if (Zantiq::Orvella::BrushParams::active_brush().bdef.dab_type >= 8)
        Zantiq::Orvella::BrushParams::engine().brushes.SetUpAllBrushes(
            Zantiq::Orvella::BrushParams::active_brush());
}
