// The Motion Blur dialog.
#include "effects/motion_blur_dialog.h"

#include "canvasedit/effect_recorders.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The float a slider reports, or false for a source of another kind.
bool MotionSliderValue(const DataBinding::IDataSource* source, float& value) {
    // A null source makes the cast null as well, so it ends in false like a source of another
    // kind, and value stays as it was.
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return false;
    value = typed->getValue();
    return true;
}

} // namespace

MotionBlurDialog::MotionBlurDialog()
    : ArgumentsDialog(kMotionBlurPreviewName, false),
      radiusSource(kMotionBlurRadiusName, 10.0f, true), angleSource(kMotionBlurAngleName, 0.0f, true),
      thinnessSource(kMotionBlurThinnessName, 0.1f, true) {}

// The listeners call back into this dialog, so all three come off first, and only then are the
// sources finalised.
MotionBlurDialog::~MotionBlurDialog() {
    radiusSource.unregisterForChangeNotifications(&radiusListener);
    angleSource.unregisterForChangeNotifications(&angleListener);
    thinnessSource.unregisterForChangeNotifications(&thinnessListener);
    radiusSource.finalize();
    angleSource.finalize();
    thinnessSource.finalize();
}

bool MotionBlurDialog::setupEffect() {
    radiusListener.bind(&radiusSource, this, &MotionBlurDialog::onMotionBlurRadiusSliderChanged, false);
    angleListener.bind(&angleSource, this, &MotionBlurDialog::onMotionBlurAngleSliderChanged, false);
    thinnessListener.bind(&thinnessSource, this, &MotionBlurDialog::onMotionBlurThinnessSliderChanged, false);
    bindPreviewSwitch();
    // params must be filled before createEffect takes its address, so that the first run uses what
    // the sliders hold now rather than waiting for one to move.
    params.radius = radiusSource.getValue();
    params.angle = angleSource.getValue();
    params.thinness = thinnessSource.getValue();
    // On failure nothing is run and the listeners stay bound until the destructor unregisters
    // them.
    if (!createEffect(kMotionBlurName, &params, false, CanvasEdit::kMotionBlurToken)) return false;
    executeEffect();
    return true;
}




// The value goes by reference straight into params.radius, part of the struct whose address
// setupEffect gave to createEffect. A source of another kind leaves the old radius and asks for no
// new run. The angle and thinness handlers work the same way.
void MotionBlurDialog::onMotionBlurRadiusSliderChanged(const DataBinding::IDataSource* source) {
    if (!MotionSliderValue(source, params.radius)) return;
    executeEffectSoon();
}

void MotionBlurDialog::onMotionBlurAngleSliderChanged(const DataBinding::IDataSource* source) {
    if (!MotionSliderValue(source, params.angle)) return;
    executeEffectSoon();
}

void MotionBlurDialog::onMotionBlurThinnessSliderChanged(const DataBinding::IDataSource* source) {
    if (!MotionSliderValue(source, params.thinness)) return;
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
