// The Motion Blur dialog.
#include "effects/focus/motion_blur_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Kept values are not checked.
constexpr FloatSliderFamily<MotionBlurArguments, 3>::Rows kMotionBlurSliders{{
    {kMotionBlurRadiusName, &MotionBlurArguments::radius, 10.0f, kAnyKeptValue},
    {kMotionBlurAngleName, &MotionBlurArguments::angle, 0.0f, kAnyKeptValue},
    {kMotionBlurThinnessName, &MotionBlurArguments::thinness, 0.1f, kAnyKeptValue},
}};

} // namespace

MotionBlurDialog::MotionBlurDialog()
    : ArgumentsDialog(kMotionBlurPreviewName, false), sliders(kMotionBlurSliders) {}

MotionBlurDialog::~MotionBlurDialog() {
    sliders.disconnect();
    sliders.finalize();
}

bool MotionBlurDialog::setupEffect() {
    sliders.bind(params, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    if (!createEffect(kMotionBlurName, &params, false, CanvasEdit::kMotionBlurToken)) return false;
    executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
