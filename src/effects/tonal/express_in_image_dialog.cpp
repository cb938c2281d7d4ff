// The Express in Image dialog.
#include "effects/tonal/express_in_image_dialog.h"

#include "content/types/current_gradient.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::Effects {

GradExpDialog::GradExpDialog() : biasSource(kGradExpBiasName, 0.0f, true) {}

GradExpDialog::~GradExpDialog() {
    if (gradientList != nullptr) gradientList->unregisterForChangeNotifications(&gradientListener);
    biasSource.unregisterForChangeNotifications(&biasListener);
    biasSource.finalize();
}

bool GradExpDialog::setupEffect() {
    // The ramp follows the gradient being edited, as the other express commands do.
    Content::update_ramp_statics(Content::GetEditItem());
    // The kept bias comes from the preference store: one out of range is put back.
    if (!grad_exp_bias_valid(biasSource.getValue())) biasSource.reset();
    biasListener.bind(&biasSource, this, &GradExpDialog::onBiasSliderChanged, false);
    gradientList = DataBinding::DataSourceRegistry::instance()->find(kGradExpGradientListName, false);
    if (gradientList != nullptr) gradientListener.bind(gradientList, this, &GradExpDialog::onGradientChanged, false);
    // The preview starts from the bias the slider shows, so the two agree.
    params.bias = biasSource.getValue();
    if (!createEffect(kGradExpName, &params, false, kGradExpToken)) return false;
    executeEffect();
    return true;
}

void GradExpDialog::onBiasSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.bias = typed->getValue();
    executeEffectSoon();
}

// The effect reads the newly selected gradient's ramp itself.
void GradExpDialog::onGradientChanged(const DataBinding::IDataSource*) { executeEffectSoon(); }

} // namespace Zantiq::Orvella::Effects
