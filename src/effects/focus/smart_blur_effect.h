// Smart Blur as an effect of the framework, under the name "SmartBlur": its
// argument record and the effect that runs the luminance flow over the
// manager's effect rectangle. A run records the line "smart_blur" (token
// 362), which plays it again; both come from its declaration
// (smart_blur_declaration.cpp).
#pragma once

#include "effects/effect_declaration.h"
#include "effects/focus/smart_blur_passes.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSmartBlurName = "SmartBlur";
// The operation code of a Smart Blur run's grouped undo entry.
inline constexpr short kSmartBlurUndoCode = 340;
inline constexpr short kSmartBlurToken = 362;

// The record the manager runs Smart Blur with: the target header and the amount.
struct SmartBlurArguments : TypedEffectArguments<SmartBlurArguments>, SmartBlurValues {
    using DeclaredLine = SmartBlurValues;
};

// Takes a valid amount on a picture; records a valid amount.
class SmartBlurEffect : public DeclaredEffectKind<SmartBlurArguments> {
public:
    // Refuses a mask or channel target and an amount outside 0 to 1; otherwise
    // the whole run on `rect`, blended through the selection when
    // `maskBySelection`, with the progress bar when `dialogFlag`.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The passes run on OpenMP threads: the source copy is preloaded.
    bool isOpenMPEnabled() override { return true; }
};

template <> const EffectDeclaration<SmartBlurArguments>& declaration<SmartBlurArguments>();
extern template class EffectDeclaration<SmartBlurArguments>;

// Writes the "smart_blur" token into every running recording.
inline void rec_smart_blur(const SmartBlurArguments& args) { declaration<SmartBlurArguments>().record(args); }

} // namespace Zantiq::Orvella::Effects
