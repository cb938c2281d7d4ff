// The Sharpen dialog.
#include "effects/tonal/sharpen_dialog.h"

#include <cstdlib>
#include <limits>

#include "databinding/typed_data_source.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Effects {

// Turns the Sharpen controls into fields of params.image and previews the effect from them. The
// declared controls fill their own fields, while the aperture is kept as text that
// checkBoxController parses, setting the channel switch source to match. setupEffect puts kept
// values in order, then binds, then creates the run. The parsed number is held to the 16-bit
// limits because a plain cast would turn 65537 into 1, a valid aperture.
int16_t aperture_type_of(const std::wstring& text) {
    const std::string utf8 = w_to_utf8(text);
    const long number = std::strtol(utf8.c_str(), nullptr, 10);
    if (number <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (number >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return int16_t(number);
}

SharpenDialog::SharpenDialog()
    : controls(declaration<SharpenArguments>().line, declaration<SharpenArguments>().dialog),
      apertureSource(kSharpenApertureName, L"1", true), channelsEnabledSource(kSharpenChannelsEnabledName, true, true) {
    checkBoxController();
}

SharpenDialog::~SharpenDialog() {
    // Both the controls and the aperture listener call back into this dialog, so they are cut off
    // before their sources are finalized.
    controls.disconnect();
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    controls.finalize();
    apertureSource.finalize();
    channelsEnabledSource.finalize();
}

void SharpenDialog::checkBoxController() {
    params.image.aperture_type = aperture_type_of(apertureSource.getValue());
    channelsEnabledSource.setValue(params.image.aperture_type == Imaging::kGaussianAperture, nullptr);
}

bool SharpenDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    controls.hold();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    // A text such as "3", or "abc", which reads as 0, goes back to "1". This comes before the
    // listener is bound, so the reset starts no preview through it.
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    checkBoxController();
    apertureListener.bind(&apertureSource, this, &SharpenDialog::onApertureChanged, false);
    controls.bind(params.image, [this] { executeEffectSoon(); });
    if (!createEffect(kSharpenName, &params, true, kSharpenToken)) return false;
    executeEffect();
    return true;
}

void SharpenDialog::onApertureChanged(const DataBinding::IDataSource* source) {
    if (dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source) == nullptr) return;
    checkBoxController();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
