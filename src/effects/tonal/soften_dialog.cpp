// The Soften dialog.
#include "effects/tonal/soften_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

SoftenDialog::SoftenDialog()
    : amountSource(kSoftenAmountName, kSoftenDefaultAmount, true), apertureSource(kSoftenApertureName, L"1", true),
      ownPreview(kSoftenPreviewName, true, true) {}

SoftenDialog::~SoftenDialog() {
    amountSource.unregisterForChangeNotifications(&amountListener);
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    ownPreview.unregisterForChangeNotifications(&ownPreviewListener);
    amountSource.finalize();
    apertureSource.finalize();
    ownPreview.finalize();
}

bool SoftenDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!(amountSource.getValue() >= 0.0f && amountSource.getValue() <= 100.0f)) amountSource.reset();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    amountListener.bind(&amountSource, this, &SoftenDialog::onSoftenAmountSliderChanged, false);
    apertureListener.bind(&apertureSource, this, &SoftenDialog::onSoftenApertureRadioChanged, false);
    ownPreviewListener.bind(&ownPreview, this, &SoftenDialog::onPreviewChanged, false);
    params.image.amount = amountSource.getValue();
    // The aperture the dialog shows is the one it previews.
    params.image.aperture_type = aperture_type_of(apertureSource.getValue());
    if (!createEffect(kSoftenName, &params, false, CanvasEdit::kSoftenToken)) return false;
    executeEffect();
    return true;
}

void SoftenDialog::executeEffect() {
    if (ownPreview.getValue()) EffectsDialog::executeEffect();
}

void SoftenDialog::onPreviewChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    // Both switches must be on for a preview.
    if (typed->getValue())
        executeEffect();
    else if (ownsEffect())
        EffectsManager::getInstance()->cancelPreview();
}

void SoftenDialog::onOK() {
    // The document was put back when the preview went off.
    if (!ownPreview.getValue()) EffectsDialog::executeEffect();
    EffectsDialog::onOK();
}

void SoftenDialog::onSoftenAmountSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.image.amount = typed->getValue();
    executeEffectSoon();
}

void SoftenDialog::onSoftenApertureRadioChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    params.image.aperture_type = aperture_type_of(typed->getValue());
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
