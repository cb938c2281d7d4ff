// The Brightness and Contrast dialog.
#include "effects/tonal/brightness_contrast_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

BrightnessContrastDialog::BrightnessContrastDialog()
    : brightnessSource(kBrightnessContrastBrightnessName, 0.0f, true),
      contrastSource(kBrightnessContrastContrastName, 0.0f, true),
      ownPreview(kBrightnessContrastPreviewName, true, false) {}

BrightnessContrastDialog::~BrightnessContrastDialog() {
    brightnessSource.unregisterForChangeNotifications(&brightnessListener);
    contrastSource.unregisterForChangeNotifications(&contrastListener);
    ownPreview.unregisterForChangeNotifications(&ownPreviewListener);
    brightnessSource.finalize();
    contrastSource.finalize();
    ownPreview.finalize();
}

bool BrightnessContrastDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!brightness_contrast_values_valid(brightnessSource.getValue(), 0.0f)) brightnessSource.reset();
    if (!brightness_contrast_values_valid(0.0f, contrastSource.getValue())) contrastSource.reset();
    brightnessListener.bind(&brightnessSource, this, &BrightnessContrastDialog::onBrightnessSliderChanged, false);
    contrastListener.bind(&contrastSource, this, &BrightnessContrastDialog::onContrastSliderChanged, false);
    ownPreviewListener.bind(&ownPreview, this, &BrightnessContrastDialog::onPreviewChanged, false);
    params.brightness = brightnessSource.getValue();
    params.contrast = contrastSource.getValue();
    if (!createEffect(kBrightnessContrastName, &params, false, kBrightnessContrastToken)) return false;
    executeEffect();
    return true;
}

void BrightnessContrastDialog::executeEffect() {
    if (ownPreview.getValue()) EffectsDialog::executeEffect();
}

void BrightnessContrastDialog::onPreviewChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    if (typed->getValue())
        executeEffect();
    else if (ownsEffect())
        EffectsManager::getInstance()->cancelPreview();
}

void BrightnessContrastDialog::onOK() {
    // The document was put back when the preview went off.
    if (!ownPreview.getValue()) EffectsDialog::executeEffect();
    EffectsDialog::onOK();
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
