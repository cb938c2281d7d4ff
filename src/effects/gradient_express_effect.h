// Express in Image as an effect of the framework, under the name
// "GradientExpress": every pixel of the picture or layer (within the
// selection) takes the colour of the current gradient that its brightness
// picks, keeping its own mask byte, in one undo step (code 125).
#pragma once

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kGradientExpressName = "GradientExpress";
inline constexpr short kGradientExpressUndoCode = 125;

// The record the manager runs the effect with: the header alone.
struct GradientExpressArguments : TypedEffectArguments<GradientExpressArguments> {};

class GradientExpressEffect : public Effect {
public:
    bool create(IEffectArguments*) override { return true; }
    void finalize() override {}
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "express_in_image".
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return false; }
    // A picture or layer, not a channel.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Expresses the current document (its selected image layer, or the canvas)
// through the current gradient as the menu item and the script line do: a
// shape or text layer is offered for committing first, a group is left alone.
// One undo step, redrawn and recorded; false when nothing was changed.
bool run_gradient_express();

} // namespace Zantiq::Orvella::Effects
