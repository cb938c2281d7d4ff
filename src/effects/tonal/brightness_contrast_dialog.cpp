// The Brightness and Contrast dialog.
#include "effects/tonal/brightness_contrast_dialog.h"

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

BrightnessContrastDialog::BrightnessContrastDialog()
    : ArgumentsDialog(kBrightnessContrastPreviewName, false),
      sliders(declaration<BrightnessContrastArgs>().line, declaration<BrightnessContrastArgs>().dialog) {}

BrightnessContrastDialog::~BrightnessContrastDialog() {
    sliders.disconnect();
    sliders.finalize();
}

bool BrightnessContrastDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    sliders.hold();
    sliders.bind(params, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    if (!createEffect(kBrightnessContrastName, &params, false, kBrightnessContrastToken)) return false;
    executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
