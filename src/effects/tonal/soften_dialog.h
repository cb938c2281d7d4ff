// The Soften dialog: the radius ("soften-amount", 15.53) and the aperture
// ("soften-aperture", "1" Gaussian or "2" circular), both back to those on
// Reset, and a preview switch of its own ("soften-preview", untouched by
// Reset), all kept from one opening and session to the next; the effect is
// previewed live while both that switch and the base's preview are on.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/switched_preview_dialog.h"
#include "effects/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSoftenLayout = L"EffectsManager/FX Soften Dialog";
inline constexpr const char* kSoftenAmountName = "soften-amount";
inline constexpr const char* kSoftenApertureName = "soften-aperture";
inline constexpr const char* kSoftenPreviewName = "soften-preview";
inline constexpr float kSoftenDefaultAmount = 15.53f;

class SoftenDialog : public SwitchedPreviewDialog {
public:
    SoftenDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~SoftenDialog() override;

    // Binds the controls, begins a "Soften" run (undo code 21) and previews
    // the restored values; a kept value the effect would refuse comes back
    // as its default first.
    bool setupEffect() override;
    IEffectArguments* getParams() override { return &params; }
    void onSoftenAmountSliderChanged(const DataBinding::IDataSource* source);
    void onSoftenApertureRadioChanged(const DataBinding::IDataSource* source);

    const Imaging::BaseImageProcessingArguments& arguments() const { return params.image; }

private:
    DataBinding::ReflectBinding<SoftenDialog> amountListener;
    DataBinding::ResettableDataSource<float> amountSource;
    DataBinding::ReflectBinding<SoftenDialog> apertureListener;
    DataBinding::ResettableDataSource<std::wstring> apertureSource;
    SoftenArguments params;
};

} // namespace Zantiq::Orvella::Effects
