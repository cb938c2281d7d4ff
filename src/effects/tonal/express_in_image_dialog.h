// The Express in Image dialog of the gradients panel: a bias slider
// ("GradExp-Dialog-Bias", 0 to 1, 0 at first and after Reset, kept from one
// opening and session to the next) over a live preview of the document
// expressed through the current gradient; picking another gradient while it
// shows previews again with the same bias.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/tonal/gradient_express_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kGradExpLayout = L"EffectsManager/FX Gradient Express Dialog";
inline constexpr const char* kGradExpBiasName = "GradExp-Dialog-Bias";
// The bias slider: its source, field, default, kept range and what it shows.
extern const FloatSliderFamily<GradExpArguments, 1, double>::Rows kGradExpBiasSlider;
// The gradient library list's selection, followed while the dialog shows.
inline constexpr const char* kGradExpGradientListName = "gradient-library-list-selected-item-id";

class GradExpDialog : public ArgumentsDialog<GradExpArguments> {
public:
    GradExpDialog();
    // Leaves both sources, storing the bias, before the base ends the run.
    ~GradExpDialog() override;

    // Binds the slider and the gradient list (when there is one), begins a
    // "GradExp" run (undo code 148) and previews the slider's restored bias;
    // a kept bias the effect would refuse comes back as 0 first.
    bool setupEffect() override;
    void onGradientChanged(const DataBinding::IDataSource* source);

private:
    DataBinding::ReflectBinding<GradExpDialog> gradientListener;
    // A change of the bias goes into the record, then one preview.
    FloatSliderFamily<GradExpArguments, 1, double> biasSlider;
    DataBinding::IDataSource* gradientList = nullptr;
};

} // namespace Zantiq::Orvella::Effects
