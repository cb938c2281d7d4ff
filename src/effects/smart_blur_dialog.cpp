// The Smart Blur dialog.
#include "effects/smart_blur_dialog.h"

namespace Zantiq::Orvella::Effects {

SmartBlurDialog::SmartBlurDialog() : amountSource(kAmountName, 0.0f, true) {}

SmartBlurDialog::~SmartBlurDialog() {
    // The listener comes off the source before the source is finalised, so a late change is not
    // delivered to a dialog being destroyed.
    amountSource.unregisterForChangeNotifications(&amountListener);
    amountSource.finalize();
}

bool SmartBlurDialog::setupEffect() {
    amountListener.bind(&amountSource, this, &SmartBlurDialog::onSmartBlurSliderChanged, false);
    // The record takes the source's value before createEffect, so the run starts from the amount
    // the slider holds.
    arguments.amount = amountSource.getValue();
    if (!createEffect(kSmartBlurName, &arguments, false, kSmartBlurUndoCode)) return false;
    // An amount at or below kFirstPreviewAbove opens without a preview; setup still succeeds.
    if (arguments.amount > kFirstPreviewAbove) executeEffect();
    return true;
}

void SmartBlurDialog::onSmartBlurSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    arguments.amount = typed->getValue();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
