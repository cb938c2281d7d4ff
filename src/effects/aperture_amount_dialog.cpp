// The dialog shape Soften and Highpass share.
#include "effects/aperture_amount_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

ApertureAmountDialog::ApertureAmountDialog(const ApertureAmountNames& names_)
    : SwitchedPreviewDialog(names_.preview, true), names(names_),
      amountSource(names_.amount, names_.defaultAmount, true), apertureSource(names_.aperture, L"1", true) {}

ApertureAmountDialog::~ApertureAmountDialog() {
    // Both listeners are taken off before finalize, so nothing the sources do there can call back
    // into a dialog being destroyed.
    amountSource.unregisterForChangeNotifications(&amountListener);
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    amountSource.finalize();
    apertureSource.finalize();
}

// Kept values are checked before the listeners are bound, so putting one back does not count as a
// user's change and starts no run. The amount's test is written as a negated range so that NaN,
// which fails both comparisons, is reset too.
bool ApertureAmountDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    if (!(amountSource.getValue() >= 0.0f && amountSource.getValue() <= 100.0f)) amountSource.reset();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    // Only the Gaussian and disc apertures are accepted here; text that gives another type goes
    // back to the default, "1".
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    amountListener.bind(&amountSource, this, &ApertureAmountDialog::onAmountSliderChanged, false);
    apertureListener.bind(&apertureSource, this, &ApertureAmountDialog::onApertureRadioChanged, false);
    bindPreviewSwitch();
    Imaging::BaseImageProcessingArguments& image = imageArguments();
    // Amount and aperture are read after the checks and stored before createEffect, so the first
    // run uses the corrected values.
    image.amount = amountSource.getValue();
    // The aperture the dialog shows is the one it previews.
    image.aperture_type = aperture_type_of(apertureSource.getValue());
    if (!createEffect(names.effect, getParams(), false, names.token)) return false;
    executeEffect();
    return true;
}

void ApertureAmountDialog::onAmountSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    imageArguments().amount = typed->getValue();
    executeEffectSoon();
}

void ApertureAmountDialog::onApertureRadioChanged(const DataBinding::IDataSource* source) {
    // The aperture source holds text, unlike the amount's float, so it is cast to its own type and
    // converted by aperture_type_of. A source of another type is ignored.
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    imageArguments().aperture_type = aperture_type_of(typed->getValue());
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
