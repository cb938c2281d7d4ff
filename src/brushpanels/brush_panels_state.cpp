// The program's brush panels state and the making of its parts.
#include "brushpanels/brush_panels_state.h"

#include "brushpanels/dab_preview.h"
#include "brushpanels/variant_preview.h"

namespace Zantiq::Orvella::BrushPanels {

BrushPanelsState::BrushPanelsState() = default;
BrushPanelsState::~BrushPanelsState() = default;

BrushPanelsState& BrushPanelsOfProgram() {
    static BrushPanelsState* const state = new BrushPanelsState;
    return *state;
}

} // namespace Zantiq::Orvella::BrushPanels
