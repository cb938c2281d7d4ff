// The Express in Image dialog.
#include "effects/tonal/express_in_image_dialog.h"

#include "content/types/current_gradient.h"
#include "databinding/data_source_registry.h"
#include "effects/dialog_slider_ends.h"

namespace Zantiq::Orvella::Effects {

// A kept bias outside 0 to 1 (or not a number), which the effect refuses, goes
// back to 0; the slider shows the range in 256ths.
constexpr FloatSliderFamily<GradExpArguments, 1, double>::Rows kGradExpBiasSlider{{
    {kGradExpBiasName, &GradExpArguments::bias, 0.0f, {0.0f, 1.0f}, slider_shows_range(256, 4)},
}};

GradExpDialog::GradExpDialog() : biasSlider(kGradExpBiasSlider) {}

GradExpDialog::~GradExpDialog() {
    if (gradientList != nullptr) gradientList->unregisterForChangeNotifications(&gradientListener);
    biasSlider.disconnect();
    biasSlider.finalize();
}

bool GradExpDialog::setupEffect() {
    // The ramp follows the gradient being edited, as the other express commands do.
    Content::update_ramp_statics(Content::GetEditItem());
    // The kept bias comes from the preference store: one out of range is put back.
    biasSlider.hold();
    // The preview starts from the bias the slider shows, so the two agree.
    biasSlider.bind(params, [this] { executeEffectSoon(); });
    gradientList = DataBinding::DataSourceRegistry::instance()->find(kGradExpGradientListName, false);
    if (gradientList != nullptr) gradientListener.bind(gradientList, this, &GradExpDialog::onGradientChanged, false);
    if (!createEffect(kGradExpName, &params, false, kGradExpToken)) return false;
    executeEffect();
    return true;
}

// The effect reads the newly selected gradient's ramp itself.
void GradExpDialog::onGradientChanged(const DataBinding::IDataSource*) { executeEffectSoon(); }

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kGradExpBiasSliderEnds{80, [](const std::string& source) {
    return shown_in(kGradExpBiasSlider, source);
}};

} // namespace Zantiq::Orvella::Effects
