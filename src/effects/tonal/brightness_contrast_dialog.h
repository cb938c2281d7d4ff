// The Brightness and Contrast dialog: two sliders ("brightness-contrast-
// brightness" and "-contrast", -100 to 100, 0 at first and after Reset) kept
// from one opening and session to the next, and a preview switch of its own
// ("brightness-contrast-preview", on at every opening) for the live preview
// on the document.
#pragma once

#include "effects/declared_controls.h"
#include "effects/switched_preview_dialog.h"
#include "effects/tonal/brightness_contrast_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kBrightnessContrastLayout = L"EffectsManager/FX Brightness Contrast Dialog";
inline constexpr const char* kBrightnessContrastBrightnessName = "brightness-contrast-brightness";
inline constexpr const char* kBrightnessContrastContrastName = "brightness-contrast-contrast";
inline constexpr const char* kBrightnessContrastPreviewName = "brightness-contrast-preview";

class BrightnessContrastDialog : public ArgumentsDialog<BrightnessContrastArgs, SwitchedPreviewDialog> {
public:
    BrightnessContrastDialog();
    // The sliders leave the registry (storing their values) before the base ends the run.
    ~BrightnessContrastDialog() override;

    // Binds the controls, begins a "BrightnessContrast" run (undo code 67) and
    // previews the restored values; a kept value the effect would refuse
    // comes back as 0 first.
    bool setupEffect() override;

private:
    // The declaration's two sliders: a change goes into its field, then one
    // preview.
    DeclaredControls<BrightnessContrastValues> sliders;
};

} // namespace Zantiq::Orvella::Effects
