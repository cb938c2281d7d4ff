// The Soften dialog.
#include "effects/tonal/soften_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

SoftenDialog::SoftenDialog()
    : SwitchedPreviewDialog(kSoftenPreviewName, true),
      amountSource(kSoftenAmountName, kSoftenDefaultAmount, true), apertureSource(kSoftenApertureName, L"1", true) {}

SoftenDialog::~SoftenDialog() {
    amountSource.unregisterForChangeNotifications(&amountListener);
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    amountSource.finalize();
    apertureSource.finalize();
}

bool SoftenDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!(amountSource.getValue() >= 0.0f && amountSource.getValue() <= 100.0f)) amountSource.reset();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    amountListener.bind(&amountSource, this, &SoftenDialog::onSoftenAmountSliderChanged, false);
    apertureListener.bind(&apertureSource, this, &SoftenDialog::onSoftenApertureRadioChanged, false);
    bindPreviewSwitch();
    params.image.amount = amountSource.getValue();
    // The aperture the dialog shows is the one it previews.
    params.image.aperture_type = aperture_type_of(apertureSource.getValue());
    if (!createEffect(kSoftenName, &params, false, CanvasEdit::kSoftenToken)) return false;
    executeEffect();
    return true;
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
