// The Sketch dialog.
#include "effects/surface/sketch_dialog.h"

#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::Effects {

SketchDialog::SketchDialog()
    : ArgumentsDialog(kPreviewName, false),
      sensitivitySource(kSensitivityName, kDefaults.sensitivity, true),
      smoothingSource(kSmoothingName, kDefaults.smoothing, true),
      grainSource(kGrainName, kDefaults.grain, true),
      thresholdHighSource(kThresholdHighName, kDefaults.thresholdHigh, true),
      thresholdLowSource(kThresholdLowName, kDefaults.thresholdLow, true) {}

SketchDialog::~SketchDialog() {
    for (const Slider& s : sliders()) s.source->unregisterForChangeNotifications(s.listener);
    for (const Slider& s : sliders()) s.source->finalize();
}

std::array<SketchDialog::Slider, 5> SketchDialog::sliders() {
    using D = SketchDialog;
    using S = SketchSettings;
    return {{{&sensitivitySource, &sensitivityListener, &S::sensitivity, &D::onSketchSensitivitySliderChanged},
             {&smoothingSource, &smoothingListener, &S::smoothing, &D::onSketchSmoothingSliderChanged},
             {&grainSource, &grainListener, &S::grain, &D::onSketchGrainSliderChanged},
             {&thresholdHighSource, &thresholdHighListener, &S::thresholdHigh, &D::onSketchThresholdHighSliderChanged},
             {&thresholdLowSource, &thresholdLowListener, &S::thresholdLow, &D::onSketchThresholdLowSliderChanged}}};
}

bool SketchDialog::setupEffect() {
    for (const Slider& s : sliders()) {
        s.listener->bind(s.source, this, s.handler, false);
        // A value kept from an earlier run reaches the first preview; one the
        // effect refuses is not clamped: the effect then changes nothing.
        params.settings.*s.field = s.source->getValue();
    }
    bindPreviewSwitch();
    const bool created = createEffect(kSketchName, &params, false, kSketchToken);
    // Without a run the manager runs nothing.
    executeEffect();
    return created;
}

void SketchDialog::take(float SketchSettings::*field, const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.settings.*field = typed->getValue();
    executeEffectSoon();
}

void SketchDialog::onSketchSensitivitySliderChanged(const DataBinding::IDataSource* source) {
    take(&SketchSettings::sensitivity, source);
}
void SketchDialog::onSketchSmoothingSliderChanged(const DataBinding::IDataSource* source) {
    take(&SketchSettings::smoothing, source);
}
void SketchDialog::onSketchGrainSliderChanged(const DataBinding::IDataSource* source) {
    take(&SketchSettings::grain, source);
}
void SketchDialog::onSketchThresholdHighSliderChanged(const DataBinding::IDataSource* source) {
    take(&SketchSettings::thresholdHigh, source);
}
void SketchDialog::onSketchThresholdLowSliderChanged(const DataBinding::IDataSource* source) {
    take(&SketchSettings::thresholdLow, source);
}

} // namespace Zantiq::Orvella::Effects
