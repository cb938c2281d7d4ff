// The Brightness and Contrast dialog.
#include "effects/tonal/brightness_contrast_dialog.h"

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The effect's range of both values.
constexpr SliderRange kBrightnessContrastRange{-100.0f, 100.0f};
constexpr FloatSliderFamily<BrightnessContrastArgs, 2>::Rows kBrightnessContrastSliders{{
    {kBrightnessContrastBrightnessName, &BrightnessContrastArgs::brightness, 0.0f, kBrightnessContrastRange},
    {kBrightnessContrastContrastName, &BrightnessContrastArgs::contrast, 0.0f, kBrightnessContrastRange},
}};

} // namespace

BrightnessContrastDialog::BrightnessContrastDialog()
    : ArgumentsDialog(kBrightnessContrastPreviewName, false), sliders(kBrightnessContrastSliders) {}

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
