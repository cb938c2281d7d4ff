// The Smart Blur dialog.
#include "effects/focus/smart_blur_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A kept amount is not checked: the effect refuses one outside 0 to 1.
constexpr FloatSliderFamily<SmartBlurArguments, 1>::Rows kSmartBlurAmountSlider{{
    {SmartBlurDialog::kAmountName, &SmartBlurArguments::amount, 0.0f, kAnyKeptValue},
}};

} // namespace

SmartBlurDialog::SmartBlurDialog() : amountSlider(kSmartBlurAmountSlider) {}

SmartBlurDialog::~SmartBlurDialog() {
    amountSlider.disconnect();
    amountSlider.finalize();
}

bool SmartBlurDialog::setupEffect() {
    amountSlider.bind(arguments, [this] { executeEffectSoon(); });
    if (!createEffect(kSmartBlurName, &arguments, false, kSmartBlurUndoCode)) return false;
    if (arguments.amount > kFirstPreviewAbove) executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
