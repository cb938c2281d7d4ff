// The Sketch dialog.
#include "effects/surface/sketch_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr SketchSettings kSketchStart = SketchDialog::kDefaults;
// A kept value the effect refuses is not clamped: the effect then changes nothing.
constexpr FloatSliderFamily<SketchSettings, 5>::Rows kSketchSliders{{
    {SketchDialog::kSensitivityName, &SketchSettings::sensitivity, kSketchStart.sensitivity, kAnyKeptValue},
    {SketchDialog::kSmoothingName, &SketchSettings::smoothing, kSketchStart.smoothing, kAnyKeptValue},
    {SketchDialog::kGrainName, &SketchSettings::grain, kSketchStart.grain, kAnyKeptValue},
    {SketchDialog::kThresholdHighName, &SketchSettings::thresholdHigh, kSketchStart.thresholdHigh, kAnyKeptValue},
    {SketchDialog::kThresholdLowName, &SketchSettings::thresholdLow, kSketchStart.thresholdLow, kAnyKeptValue},
}};

} // namespace

SketchDialog::SketchDialog() : ArgumentsDialog(kPreviewName, false), sliders(kSketchSliders) {}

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
