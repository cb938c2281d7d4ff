// The Highpass dialog.
#include "effects/esoterica/highpass_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "databinding/typed_data_source.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

HighpassDialog::HighpassDialog()
    : SwitchedPreviewDialog(kHighpassPreviewName, true),
      amountSource(kHighpassAmountName, kHighpassDefaultAmount, true),
      apertureSource(kHighpassApertureName, L"1", true) {}

HighpassDialog::~HighpassDialog() {
    amountSource.unregisterForChangeNotifications(&amountListener);
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    amountSource.finalize();
    apertureSource.finalize();
}

bool HighpassDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!(amountSource.getValue() >= 0.0f && amountSource.getValue() <= 100.0f)) amountSource.reset();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    amountListener.bind(&amountSource, this, &HighpassDialog::onHighpassAmountSliderChanged, false);
    apertureListener.bind(&apertureSource, this, &HighpassDialog::onHighpassApertureRadioChanged, false);
    bindPreviewSwitch();
    params.image.amount = amountSource.getValue();
    params.image.aperture_type = aperture_type_of(apertureSource.getValue());
    const bool created = createEffect(kHighpassName, &params, false, CanvasEdit::kHighpassToken);
    executeEffect();
    return created;
}

void HighpassDialog::onHighpassAmountSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.image.amount = typed->getValue();
    executeEffectSoon();
}

void HighpassDialog::onHighpassApertureRadioChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    params.image.aperture_type = aperture_type_of(typed->getValue());
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
