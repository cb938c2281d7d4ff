// The Highpass dialog of Effects > Esoterica > Highpass: the amount
// ("highpass-amount", 3) and the aperture ("highpass-aperture", "1" Gaussian
// or "2" circular), both back to those on Reset, and a preview switch of its
// own ("highpass-preview", untouched by Reset), all kept from one opening and
// session to the next; the effect is previewed live while both that switch
// and the base's preview are on, and applied and recorded on OK.
#pragma once

#include <string>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/image_processing_effects.h"
#include "effects/switched_preview_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kHighpassLayout = L"EffectsManager/FX Highpass Dialog";
inline constexpr const char* kHighpassAmountName = "highpass-amount";
inline constexpr const char* kHighpassApertureName = "highpass-aperture";
inline constexpr const char* kHighpassPreviewName = "highpass-preview";
inline constexpr float kHighpassDefaultAmount = 3.0f;

class HighpassDialog : public SwitchedPreviewDialog {
public:
    HighpassDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~HighpassDialog() override;

    // Binds the controls, begins a "Highpass" run (undo code 22) and previews
    // the restored values; a kept value the effect would refuse comes back
    // as its default first.
    bool setupEffect() override;
    IEffectArguments* getParams() override { return &params; }
    void onHighpassAmountSliderChanged(const DataBinding::IDataSource* source);
    void onHighpassApertureRadioChanged(const DataBinding::IDataSource* source);

    const Imaging::BaseImageProcessingArguments& arguments() const { return params.image; }

private:
    DataBinding::ReflectBinding<HighpassDialog> amountListener;
    DataBinding::ResettableDataSource<float> amountSource;
    DataBinding::ReflectBinding<HighpassDialog> apertureListener;
    DataBinding::ResettableDataSource<std::wstring> apertureSource;
    HighpassArguments params;
};

} // namespace Zantiq::Orvella::Effects
