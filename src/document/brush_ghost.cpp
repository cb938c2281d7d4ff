/*
 * Picks the brush and engine a ghost draws from, and turns a dab type and a 16.16 radius into the
 * outline's side length in view pixels.
 */
#include "document/brush_ghost.h"

#include "brush/engine/engine_context.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"

namespace Zantiq::Orvella::Document {

const Brush::brush_def_record& CBrushGhost::ghostBrush() const {
    return (shown != nullptr ? *shown : standins).brush().bdef;
}

Brush::brush_engine& CBrushGhost::ghostEngine() const {
    return (shown != nullptr ? *shown : standins).engine();
}

void CBrushGhost::update() {
    invalidate();
    // Copied before the reset below, or move would be handed -1, -1.
    const DocPoint at{lastX, lastY};
    lastX = -1;
    lastY = -1;
    move(at);
}

short dab_extent(int dabType, int size, int displayScale) {
    int extent;
    // As unsigned, a negative type also exceeds 53 and gives 0.
    if (static_cast<unsigned>(dabType) > 53u) {
        extent = 0;
    } else if (dabType == 2) { // single pixel
        extent = 1;
    } else if (dabType == 3) { // static bristle
        extent = static_cast<int>((size / 65536.0 + 1.0) * 2.0);
    } else {
        switch (dabType) {
        case 5: case 7: case 12: case 17: case 19: case 25:
        case 31: case 35: case 39: case 43: case 47: case 51:
            extent = 0; // numbers with no dab behind them
            break;
        default:
            // Twice the radius, cut to even, plus 5: a radius of 10.0 (655360) gives 20 + 5 = 25,
            // which a display scale of 2 divides to 12.
            extent = ((size >> 15) & ~1) + 5;
            break;
        }
    }
    if (displayScale < 1)
        displayScale = 1;
    return static_cast<short>(extent / displayScale);
}

void CBrushGhost::getDabSize(int size, short& width, short& height) const {
    const int scale = editArea ? editArea->displayScale() : 1;
    width = height = dab_extent(ghostBrush().dab_type, size, scale);
}

} // namespace Zantiq::Orvella::Document
