/*
 * Asks the chosen brush to set up its media tools again; dab types below 8 skip this.
 */
#include "brushparams/brush_rebuild.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"

void set_up_new_brushes() {
    if (Brush::ChosenBrush::get().definition().dab_type >= 8)
        Brush::ChosenBrush::get().set_up_media_brushes();
}
