// The Smart Blur dialog: one slider for the amount, kept in the persistent
// source "smart-blur-amount" (0 to 1, reset to 0), previewed live on the
// document through the effects manager.
#pragma once

#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/focus/smart_blur_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSmartBlurLayout = L"EffectsManager/FX Smart Blur Dialog";

class SmartBlurDialog : public EffectsDialog {
public:
    static constexpr const char* kAmountName = "smart-blur-amount";
    // Amounts up to this show no preview when the dialog opens.
    static constexpr float kFirstPreviewAbove = 0.001f;

    SmartBlurDialog();
    // The amount leaves the registry (storing its last value) before the base ends the run.
    ~SmartBlurDialog() override;

    // Binds the slider and begins a "SmartBlur" run (undo code 340); a stored
    // amount above 0.001 previews at once.
    bool setupEffect() override;
    IEffectArguments* getParams() override { return &arguments; }
    float amount() const { return amountSlider.source(0).getValue(); }

private:
    // A change of the amount goes into the record, then one preview.
    FloatSliderFamily<SmartBlurArguments, 1> amountSlider;
    SmartBlurArguments arguments;
};

} // namespace Zantiq::Orvella::Effects
