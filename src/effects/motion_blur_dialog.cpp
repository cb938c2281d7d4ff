// The Motion Blur dialog.
#include "effects/motion_blur_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Kept values are not checked.
constexpr FloatSliderFamily<Imaging::BaseImageProcessingArguments, 1>::Rows kMotionBlurRadiusSlider{{
    {kMotionBlurRadiusName, &Imaging::BaseImageProcessingArguments::amount, 10.0f, kAnyKeptValue},
}};
constexpr FloatSliderFamily<MotionBlurArguments, 2>::Rows kMotionBlurShapeSliders{{
    {kMotionBlurAngleName, &MotionBlurArguments::angle, 0.0f, kAnyKeptValue},
    {kMotionBlurThinnessName, &MotionBlurArguments::thinness, 0.1f, kAnyKeptValue},
}};

} // namespace

MotionBlurDialog::MotionBlurDialog()
    : ArgumentsDialog(kMotionBlurPreviewName, false), radiusSlider(kMotionBlurRadiusSlider),
      shapeSliders(kMotionBlurShapeSliders) {}

MotionBlurDialog::~MotionBlurDialog() {
    radiusSlider.disconnect();
    shapeSliders.disconnect();
    radiusSlider.finalize();
    shapeSliders.finalize();
}

bool MotionBlurDialog::setupEffect() {
    radiusSlider.bind(params.image, [this] { executeEffectSoon(); });
    shapeSliders.bind(params, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    if (!createEffect(kMotionBlurName, &params, false, CanvasEdit::kMotionBlurToken)) return false;
    executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
