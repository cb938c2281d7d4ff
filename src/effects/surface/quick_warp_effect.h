// Quick Warp as an effect of the framework, under the name "QuickWarp": the
// picture inside the effect rectangle takes the colours at positions moved by
// one of five shapes (sphere, bump, valley, swirl, ripple). Its declaration
// (surface/quick_warp_declaration.cpp) makes its line "quick_warp" (token
// 221), its range check, its recorder, its registration and its menu item,
// which opens the Quick Warp dialog.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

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

template <> const EffectDeclaration<QuickWarpArguments>& declaration<QuickWarpArguments>();
extern template class EffectDeclaration<QuickWarpArguments>;

// Takes and records "quick_warp" of a shape of 0 to 4 and a power and angle
// factor within what a line may give.
class QuickWarpEffect : public DeclaredEffectKind<QuickWarpArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

// Warps `rect` of the record's target in place; false (nothing changed) when
// the memory for the copy cannot be had, a row cannot be read or written, or
// the user stopped the run.
bool perform_scaling(QuickWarpArguments& args, const Rect& rect);

} // namespace Zantiq::Orvella::Effects
