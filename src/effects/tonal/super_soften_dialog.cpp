// The Super Soften dialog.
#include "effects/tonal/super_soften_dialog.h"

#include <cmath>
#include <limits>

namespace Zantiq::Orvella::Effects {

// Binds the radius and wrap controls to params, then creates the effect run and previews it. The
// radius conversion works in double, where the 32-bit limits are exact, and tests for not-a-number
// before the cast: 1.5 pixels become 98304.
int32_t super_soften_radius_of(float pixels) {
    const double fixed = std::trunc(double(pixels) * 65536.0 + 0.5);
    if (!(fixed == fixed)) return 0;
    if (fixed <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (fixed >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(fixed);
}

SuperSoftenDialog::SuperSoftenDialog()
    : controls(declaration<SuperSoftenArguments>().line, declaration<SuperSoftenArguments>().dialog) {}

SuperSoftenDialog::~SuperSoftenDialog() {
    // Disconnecting first keeps a change during finalize from asking for a preview.
    controls.disconnect();
    controls.finalize();
}

bool SuperSoftenDialog::setupEffect() {
    controls.bind(params, [this] { executeEffectSoon(); });
    if (!createEffect(kSuperSoftenName, &params, false, kSuperSoftenToken)) return false;
    executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
