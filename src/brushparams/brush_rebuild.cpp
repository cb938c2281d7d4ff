#include "brushparams/brush_rebuild.h"

#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"

void set_up_new_brushes() {
    if (active_brush().bdef.dab_type >= 8) engine().brushes.SetUpAllBrushes(active_brush());
}
