// Brightness and Contrast as an effect of the framework, under the name
// "BrightnessContrast" (undo code and token 67): every colour of the target,
// or the values of the channel being edited, through one tone curve of two
// numbers (-100 to 100 each, 0 unchanged), and the door through which the
// played "brightness_contrast" line reaches it.
#pragma once

#include "canvasedit/effect_recorders.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kBrightnessContrastName = "BrightnessContrast";
inline constexpr short kBrightnessContrastToken = CanvasEdit::kCorrectionToken;

// The values are the script line's own record (brightness: positive
// brightens; contrast: positive steepens the middle tones).
struct BrightnessContrastArgs : TypedEffectArguments<BrightnessContrastArgs>,
                                CanvasEdit::BrightnessContrastArguments {};

// Both numbers within -100 to 100, ends included (not a number fails).
bool brightness_contrast_values_valid(float brightness, float contrast);

class BrightnessContrastEffect : public Effect {
public:
    // False, the target as it was, for values out of range, when the row
    // buffers cannot be had (alert 11) and when the user stops the pass.
    // The process-wide transfer tables are the identity again afterwards.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "brightness_contrast" for values in range.
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return true; }
    bool acceptsArguments(const IEffectArguments* args) override;
};

// The played line runs the effect through the manager.
void install_brightness_contrast_door();

} // namespace Zantiq::Orvella::Effects
