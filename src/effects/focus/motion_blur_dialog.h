// The Motion Blur dialog: the radius ("motion-blur-radius", 10 pixels), the
// angle ("motion-blur-angle", 0 radians) and the thinness
// ("motion-blur-thinness", 0.1), kept from one opening and session to the
// next, previewed on the document while both the preview switch and the
// dialog's own ("motion-blur-preview") are on. OK applies and records the
// blur, also with the dialog's preview off.
#pragma once

#include "effects/declared_controls.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/switched_preview_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kMotionBlurLayout = L"EffectsManager/FX Motion Blur Dialog";
inline constexpr const char* kMotionBlurRadiusName = "motion-blur-radius";
inline constexpr const char* kMotionBlurAngleName = "motion-blur-angle";
inline constexpr const char* kMotionBlurThinnessName = "motion-blur-thinness";
inline constexpr const char* kMotionBlurPreviewName = "motion-blur-preview";

class MotionBlurDialog : public ArgumentsDialog<MotionBlurArguments, SwitchedPreviewDialog> {
public:
    MotionBlurDialog();
    // The values leave the registry (storing them) before the base ends the run.
    ~MotionBlurDialog() override;

    // Binds the controls, begins a "MotionBlur" run (undo code and token 9)
    // and previews the values kept.
    bool setupEffect() override;

private:
    // The radius, angle and thinness sliders of the declaration; a change
    // goes into its field, then one preview.
    DeclaredControls<MotionBlurValues> sliders;
};

} // namespace Zantiq::Orvella::Effects
