// Express in Image as an effect of the framework, under the name "GradExp"
// (undo code and token 148): every pixel of the picture or layer (within the
// selection) takes the colour of the current gradient that its brightness
// picks, the gradient turned by a bias of 0 to 1, keeping its own mask byte,
// in one undo step. The played "new_express_in_image" line and the older
// "express_in_image" line (bias 0) run it. Its declaration
// (tonal/gradient_express_declaration.cpp) makes its line, its range check,
// its recorder, its registration and its menu item.
#pragma once

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kGradExpName = "GradExp";
inline constexpr short kGradExpToken = 148;

struct GradExpArguments : TypedEffectArguments<GradExpArguments> {
    // How far the gradient turns; the effect runs only for 0 to 1. Kept as the
    // script line's double, it holds a float's value.
    double bias = 0.0;
};

template <> const EffectDeclaration<GradExpArguments>& declaration<GradExpArguments>();
extern template class EffectDeclaration<GradExpArguments>;

// Takes a picture or layer, not a channel, and a bias of 0 to 1 (not a
// number fails).
class GradExpEffect : public DeclaredEffectKind<GradExpArguments> {
public:
    // False, the target as the manager restored it, for a bias out of range,
    // without a gradient ramp, when a row buffer cannot be had (alert 11) and
    // when the user stops the pass.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "new_express_in_image" for a record the effect takes.
    bool record(IEffectArguments* args) override {
        return acceptsArguments(args) && DeclaredEffectKind<GradExpArguments>::record(args);
    }
    bool isOpenMPEnabled() override { return true; }
};

// Expresses the current document (its selected image layer, or the canvas)
// through the current gradient turned by `bias`, as the script lines do: a
// shape or text layer is offered for committing first, a group is left
// alone. One undo step, redrawn and recorded; false when nothing was changed.
bool run_gradient_express(double bias);

// Records a "new_express_in_image" line.
inline void rec_grad_express_effect(const GradExpArguments& a) { declaration<GradExpArguments>().record(a); }
// The playback procedure of token 148.
bool proc_new_express_gradation(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate);

} // namespace Zantiq::Orvella::Effects
