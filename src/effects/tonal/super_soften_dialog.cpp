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

SuperSoftenDialog::SuperSoftenDialog()
    : pixelsSource(kSuperSoftenPixelsName, 3.0f, true), wrapSource(kSuperSoftenWrapName, false, true) {}

SuperSoftenDialog::~SuperSoftenDialog() {
    pixelsSource.unregisterForChangeNotifications(&pixelsListener);
    wrapSource.unregisterForChangeNotifications(&wrapListener);
    pixelsSource.finalize();
    wrapSource.finalize();
}

bool SuperSoftenDialog::setupEffect() {
    pixelsListener.bind(&pixelsSource, this, &SuperSoftenDialog::onPixelsChanged, false);
    wrapListener.bind(&wrapSource, this, &SuperSoftenDialog::onWrapAroundChanged, false);
    params.radius = super_soften_radius_of(pixelsSource.getValue());
    params.wraps = wrapSource.getValue();
    if (!createEffect(kSuperSoftenName, &params, false, CanvasEdit::kSuperSoftenToken)) return false;
    executeEffect();
    return true;
}

void SuperSoftenDialog::onPixelsChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.radius = super_soften_radius_of(typed->getValue());
    executeEffectSoon();
}

void SuperSoftenDialog::onWrapAroundChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    params.wraps = typed->getValue();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
