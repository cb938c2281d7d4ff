// The Motion Blur dialog.
#include "effects/focus/motion_blur_dialog.h"

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

MotionBlurDialog::MotionBlurDialog()
    : ArgumentsDialog(kMotionBlurPreviewName, false),
      sliders(declaration<MotionBlurArguments>().line, declaration<MotionBlurArguments>().dialog) {}

MotionBlurDialog::~MotionBlurDialog() {
    sliders.disconnect();
    sliders.finalize();
}

bool MotionBlurDialog::setupEffect() {
    // The bound callback holds this dialog's address, so the destructor disconnects the sliders.
    // Later changes go through executeEffectSoon; the first preview below is run directly, and
    // only once createEffect has succeeded.
    sliders.bind(params, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    if (!createEffect(kMotionBlurName, &params, false, kMotionBlurToken)) return false;
    executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
