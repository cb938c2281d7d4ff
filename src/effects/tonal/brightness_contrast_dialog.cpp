// The Brightness and Contrast dialog.
#include "effects/tonal/brightness_contrast_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

BrightnessContrastDialog::BrightnessContrastDialog()
    : ArgumentsDialog(kBrightnessContrastPreviewName, false),
      brightnessSource(kBrightnessContrastBrightnessName, 0.0f, true),
      contrastSource(kBrightnessContrastContrastName, 0.0f, true) {}

BrightnessContrastDialog::~BrightnessContrastDialog() {
    brightnessSource.unregisterForChangeNotifications(&brightnessListener);
    contrastSource.unregisterForChangeNotifications(&contrastListener);
    brightnessSource.finalize();
    contrastSource.finalize();
}

bool BrightnessContrastDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!brightness_contrast_values_valid(brightnessSource.getValue(), 0.0f)) brightnessSource.reset();
    if (!brightness_contrast_values_valid(0.0f, contrastSource.getValue())) contrastSource.reset();
    brightnessListener.bind(&brightnessSource, this, &BrightnessContrastDialog::onBrightnessSliderChanged, false);
    contrastListener.bind(&contrastSource, this, &BrightnessContrastDialog::onContrastSliderChanged, false);
    bindPreviewSwitch();
    params.brightness = brightnessSource.getValue();
    params.contrast = contrastSource.getValue();
    if (!createEffect(kBrightnessContrastName, &params, false, kBrightnessContrastToken)) return false;
    executeEffect();
    return true;
}




void BrightnessContrastDialog::onBrightnessSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.brightness = typed->getValue();
    executeEffectSoon();
}

void BrightnessContrastDialog::onContrastSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.contrast = typed->getValue();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
