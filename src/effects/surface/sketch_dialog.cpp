// The Sketch dialog.
#include "effects/surface/sketch_dialog.h"

namespace Zantiq::Orvella::Effects {

SketchDialog::SketchDialog()
    : ArgumentsDialog(kPreviewName, false),
      sliders(declaration<SketchArguments>().line, declaration<SketchArguments>().dialog) {}

SketchDialog::~SketchDialog() {
    sliders.disconnect();
    sliders.finalize();
}

bool SketchDialog::setupEffect() {
    // A value kept from an earlier run reaches the first preview.
    sliders.bind(params.settings, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    const bool created = createEffect(kSketchName, &params, false, kSketchToken);
    // Without a run the manager runs nothing.
    executeEffect();
    return created;
}

} // namespace Zantiq::Orvella::Effects
