// Quick Warp as an effect of the framework, under the name "QuickWarp": the
// picture inside the effect rectangle takes the colours at positions moved by
// one of five shapes (sphere, bump, valley, swirl, ripple), recorded as
// "quick_warp" (token 221); its menu item opens the Quick Warp dialog.
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kQuickWarpName = "QuickWarp";
inline constexpr short kQuickWarpToken = 221;
// What a script line and the effect take of power and angle factor.
inline constexpr double kQuickWarpLeast = 0.0039, kQuickWarpMost = 20.0;
inline constexpr int16_t kQuickWarpShapes = 5;

struct QuickWarpArguments : TypedEffectArguments<QuickWarpArguments> {
    double power = 2.0;        // sphere exponent, ripple amplitude term
    double angle_factor = 2.0; // strength of the warp
    int16_t type = 0;          // 0 sphere, 1 bump, 2 valley, 3 swirl, 4 ripple
};

class QuickWarpEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "quick_warp".
    bool record(IEffectArguments* args) override;
    // A shape of 0 to 4, power and angle factor within what a line may give.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Warps `rect` of the record's target in place; false (nothing changed) when
// the memory for the copy cannot be had, a row cannot be read or written, or
// the user stopped the run.
bool perform_scaling(QuickWarpArguments& args, const Rect& rect);

// Writes the token of `args` into every running recording.
void rec_quick_warp(const QuickWarpArguments& args);

} // namespace Zantiq::Orvella::Effects
