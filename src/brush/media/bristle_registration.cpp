#include "brush/engine/brush_registry.h"
#include "brush/media/bristle_brush.h"

void register_bristle_brushes() {
    for (CBrushType t : {0, 1, 9, 10, 14, 15, 34})
        register_brush_factory(t, [](CBrushType k, CBrushGlobals* g) -> CBrush* {
            return CBristleBrush::Create(k, g);
        });
}
