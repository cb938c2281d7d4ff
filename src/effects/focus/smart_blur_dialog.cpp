// The Smart Blur dialog.
#include "effects/focus/smart_blur_dialog.h"

namespace Zantiq::Orvella::Effects {

SmartBlurDialog::SmartBlurDialog()
    : controls(declaration<SmartBlurArguments>().line, declaration<SmartBlurArguments>().dialog) {}

SmartBlurDialog::~SmartBlurDialog() {
    // The callback bound in setupEffect captures `this`, so the controls are detached while the
    // dialog's members still exist.
    controls.disconnect();
    controls.finalize();
}

bool SmartBlurDialog::setupEffect() {
    controls.bind(arguments, [this] { executeEffectSoon(); });
    if (!createEffect(kSmartBlurName, &arguments, false, kSmartBlurUndoCode)) return false;
    // The comparison is strict: an amount of 0.001 opens without a preview, 0.002 runs one.
    if (arguments.amount > kFirstPreviewAbove) executeEffect();
    return true;
}

} // namespace Zantiq::Orvella::Effects
