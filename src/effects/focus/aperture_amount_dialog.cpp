// The dialog shape Soften and Highpass share.
#include "effects/focus/aperture_amount_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

ApertureAmountDialog::ApertureAmountDialog(const ApertureAmountNames& names_)
    : SwitchedPreviewDialog(names_.preview, true), names(names_),
      amountSlider(names_.line, names_.controls),
      apertureSource(names_.aperture, L"1", true) {}

ApertureAmountDialog::~ApertureAmountDialog() {
    amountSlider.disconnect();
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    amountSlider.finalize();
    apertureSource.finalize();
}

bool ApertureAmountDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    amountSlider.hold();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    amountSlider.bind(imageArguments(), [this] { executeEffectSoon(); });
    apertureListener.bind(&apertureSource, this, &ApertureAmountDialog::onApertureRadioChanged, false);
    bindPreviewSwitch();
    // The aperture the dialog shows is the one it previews.
    imageArguments().aperture_type = aperture_type_of(apertureSource.getValue());
    if (!createEffect(names.effect, getParams(), false, names.token)) return false;
    executeEffect();
    return true;
}

void ApertureAmountDialog::onApertureRadioChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    imageArguments().aperture_type = aperture_type_of(typed->getValue());
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
