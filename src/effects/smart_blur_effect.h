// Smart Blur as an effect of the framework, under the name "SmartBlur": its
// argument record and the effect that runs the luminance flow over the
// manager's effect rectangle. A run records nothing in a script.
#pragma once

#include "effects/effects_manager.h"
#include "effects/smart_blur_passes.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSmartBlurName = "SmartBlur";
// The operation code of a Smart Blur run's grouped undo entry.
inline constexpr short kSmartBlurUndoCode = 340;

// The record the manager runs Smart Blur with: the target header and the amount.
struct SmartBlurArguments : TypedEffectArguments<SmartBlurArguments>, SmartBlurValues {};

class SmartBlurEffect : public Effect {
public:
    // Refuses a mask or channel target and an amount outside 0 to 1; otherwise
    // the whole run on `rect`, blended through the selection when
    // `maskBySelection`, with the progress bar when `dialogFlag`.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Writes nothing: no script token, no playback.
    bool record(IEffectArguments*) override { return false; }
    // The passes run on OpenMP threads: the source copy is preloaded.
    bool isOpenMPEnabled() override { return true; }
    // A Smart Blur record with a valid amount, on a picture.
    bool acceptsArguments(const IEffectArguments* args) override;
};

} // namespace Zantiq::Orvella::Effects
