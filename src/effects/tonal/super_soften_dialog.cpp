// The Super Soften dialog.
#include "effects/tonal/super_soften_dialog.h"

#include <cmath>
#include <limits>

#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::Effects {

int32_t super_soften_radius_of(float pixels) {
    const double fixed = std::trunc(double(pixels) * 65536.0 + 0.5);
    if (!(fixed == fixed)) return 0;
    if (fixed <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (fixed >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(fixed);
}

namespace {

// A kept radius is not checked: the effect refuses one it cannot run.
constexpr FloatSliderFamily<CanvasEdit::SuperSoftenArguments, 1, int32_t>::Rows kSuperSoftenPixelsSlider{{
    {kSuperSoftenPixelsName, &CanvasEdit::SuperSoftenArguments::radius, 3.0f, kAnyKeptValue,
     &super_soften_radius_of},
}};

} // namespace

SuperSoftenDialog::SuperSoftenDialog()
    : pixelsSlider(kSuperSoftenPixelsSlider), wrapSource(kSuperSoftenWrapName, false, true) {}

SuperSoftenDialog::~SuperSoftenDialog() {
    pixelsSlider.disconnect();
    wrapSource.unregisterForChangeNotifications(&wrapListener);
    pixelsSlider.finalize();
    wrapSource.finalize();
}

bool SuperSoftenDialog::setupEffect() {
    pixelsSlider.bind(params, [this] { executeEffectSoon(); });
    wrapListener.bind(&wrapSource, this, &SuperSoftenDialog::onWrapAroundChanged, false);
    params.wraps = wrapSource.getValue();
    if (!createEffect(kSuperSoftenName, &params, false, CanvasEdit::kSuperSoftenToken)) return false;
    executeEffect();
    return true;
}

void SuperSoftenDialog::onWrapAroundChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    params.wraps = typed->getValue();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
