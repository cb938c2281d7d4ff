// The program's layers panel state and the making of its parts.
#include "layerops/layers_panel_state.h"

#include "layerops/layer_commands.h"
#include "layerops/layer_controls.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_picking.h"

namespace Zantiq::Orvella::LayerOps {

LayersPanelState::LayersPanelState() = default;
LayersPanelState::~LayersPanelState() = default;

LayersPanelState& LayersPanelOfProgram() {
    static LayersPanelState* const state = new LayersPanelState;
    return *state;
}

} // namespace Zantiq::Orvella::LayerOps
