#include "brushparams/brush_parameters_state.h"

#include "brushparams/audio_expression.h"
#include "brushparams/audio_expression_panel.h"

namespace Zantiq::Orvella::BrushParams {

BrushParametersState::BrushParametersState() : audioEventWithoutService(std::make_unique<CallbackRegistry>()) {}

BrushParametersState::~BrushParametersState() = default;

BrushParametersState& BrushParametersOfProgram() {
    // Never destroyed: calls made while static objects are torn down at exit
    // still find it, and what stands then stays untouched.
    static BrushParametersState* const state = new BrushParametersState;
    return *state;
}

} // namespace Zantiq::Orvella::BrushParams
