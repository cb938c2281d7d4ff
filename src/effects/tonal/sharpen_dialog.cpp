// The Sharpen dialog.
#include "effects/tonal/sharpen_dialog.h"

#include <cstdlib>
#include <limits>

#include "canvasedit/effect_recorders.h"
#include "databinding/typed_data_source.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A kept value the effect would refuse goes back to its default.
constexpr FloatSliderFamily<Imaging::SharpenArguments, 3>::Rows kSharpenSliders{{
    {kSharpenAmountName, &Imaging::SharpenArguments::amount, 1.0f, {0.0f, 100.0f}},
    {kSharpenHighlightName, &Imaging::SharpenArguments::highlight, 1.0f, {0.0f, 1.0f}},
    {kSharpenShadowName, &Imaging::SharpenArguments::shadow, 1.0f, {0.0f, 1.0f}},
}};

} // namespace

int16_t aperture_type_of(const std::wstring& text) {
    const std::string utf8 = w_to_utf8(text);
    const long number = std::strtol(utf8.c_str(), nullptr, 10);
    if (number <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (number >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return int16_t(number);
}

SharpenDialog::SharpenDialog()
    : sliders(kSharpenSliders), apertureSource(kSharpenApertureName, L"1", true),
      redSource(kSharpenRedName, true, true), greenSource(kSharpenGreenName, true, true),
      blueSource(kSharpenBlueName, true, true), channelsEnabledSource(kSharpenChannelsEnabledName, true, true) {
    checkBoxController();
}

SharpenDialog::~SharpenDialog() {
    sliders.disconnect();
    apertureSource.unregisterForChangeNotifications(&apertureListener);
    redSource.unregisterForChangeNotifications(&redListener);
    greenSource.unregisterForChangeNotifications(&greenListener);
    blueSource.unregisterForChangeNotifications(&blueListener);
    sliders.finalize();
    apertureSource.finalize();
    redSource.finalize();
    greenSource.finalize();
    blueSource.finalize();
    channelsEnabledSource.finalize();
}

void SharpenDialog::checkBoxController() {
    params.image.aperture_type = aperture_type_of(apertureSource.getValue());
    channelsEnabledSource.setValue(params.image.aperture_type == Imaging::kGaussianAperture, nullptr);
}

bool SharpenDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    sliders.hold();
    const int16_t aperture = aperture_type_of(apertureSource.getValue());
    if (aperture != Imaging::kGaussianAperture && aperture != Imaging::kDiscAperture) apertureSource.reset();
    checkBoxController();
    apertureListener.bind(&apertureSource, this, &SharpenDialog::onApertureChanged, false);
    sliders.bind(params.image, [this] { executeEffectSoon(); });
    redListener.bind(&redSource, this, &SharpenDialog::onChannelChanged, false);
    greenListener.bind(&greenSource, this, &SharpenDialog::onChannelChanged, false);
    blueListener.bind(&blueSource, this, &SharpenDialog::onChannelChanged, false);
    Imaging::SharpenArguments& v = params.image;
    v.red = redSource.getValue() ? 1 : 0;
    v.green = greenSource.getValue() ? 1 : 0;
    v.blue = blueSource.getValue() ? 1 : 0;
    if (!createEffect(kSharpenName, &params, true, CanvasEdit::kSharpenToken)) return false;
    executeEffect();
    return true;
}

void SharpenDialog::onApertureChanged(const DataBinding::IDataSource* source) {
    if (dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source) == nullptr) return;
    checkBoxController();
    executeEffectSoon();
}

void SharpenDialog::onChannelChanged(const DataBinding::IDataSource*) {
    params.image.red = redSource.getValue() ? 1 : 0;
    params.image.green = greenSource.getValue() ? 1 : 0;
    params.image.blue = blueSource.getValue() ? 1 : 0;
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
