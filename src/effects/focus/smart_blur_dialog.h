// The Smart Blur dialog: one slider for the amount, kept in the persistent
// source "smart-blur-amount" (0 to 1, reset to 0), previewed live on the
// document through the effects manager.
#pragma once

#include "effects/effects_dialog.h"
#include "effects/declared_controls.h"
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
    float amount() const { return controls.slider(0).getValue(); }

private:
    // The amount slider of the declaration: a change goes into the record,
    // then one preview.
    DeclaredControls<SmartBlurValues> controls;
    SmartBlurArguments arguments;
};

} // namespace Zantiq::Orvella::Effects
