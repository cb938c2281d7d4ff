// The Adjust Colour dialog: three sliders (hue shift, saturation and value,
// kept in persistent sources) and the weight-source list (the four fixed
// sources, a separator and the document's channels), each change previewed
// live on the document through the effects manager. It stays open beside the
// document; a change of paper re-runs the preview when the paper weighs it.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/adjust_color_effect.h"
#include "effects/effects_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kAdjustColorLayout = L"EffectsManager/FX Adjust Color Dialog";

class AdjustColorDialog : public ArgumentsDialog<AdjustColorArguments> {
public:
    static constexpr const char* kHueName = "adjust-colour-hue";
    static constexpr const char* kSaturationName = "adjust-colour-saturation";
    static constexpr const char* kValueName = "adjust-colour-value";
    static constexpr const char* kUsingName = "adjust-colour-using";
    static constexpr SemiModalHooks kSemiModalHooks{true};

    // The sources, and the list's entries: the fixed four, then the
    // separator and the channels of the current document.
    AdjustColorDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~AdjustColorDialog() override;

    // Binds the sliders and the list and begins an "AdjustColor" run (undo
    // code 110) with the first preview.
    bool setupEffect() override;
    // The list back to Uniform, then the sliders to 0, then one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing and takes the preview back.
    void onCancel() override;
    // A paper change re-runs a paper-weighted preview, a pattern change a
    // clone-weighted one.
    void onLibraryItemChanged(unsigned int libraryCode) override;

    // A float source's new value becomes the hue, saturation or value and
    // runs the preview; anything else is ignored.
    void onHueSliderChanged(const DataBinding::IDataSource* source);
    void onSaturationSliderChanged(const DataBinding::IDataSource* source);
    void onValueSliderChanged(const DataBinding::IDataSource* source);
    // The list's selection (index + 1) becomes the source while changes apply.
    void onUsingChanged(const DataBinding::IDataSource* source);

private:
    void onSlider(float AdjustColorArguments::*field, const DataBinding::IDataSource* source);
    void disconnect();

    DataBinding::ResettableDataSource<float> hueSource;
    DataBinding::ResettableDataSource<float> saturationSource;
    DataBinding::ResettableDataSource<float> valueSource;
    DataBinding::ReflectBinding<AdjustColorDialog> hueListener;
    DataBinding::ReflectBinding<AdjustColorDialog> saturationListener;
    DataBinding::ReflectBinding<AdjustColorDialog> valueListener;
    DataBinding::ListDataSource<short> usingSource;
    DataBinding::ReflectBinding<AdjustColorDialog> usingListener;
    bool applyChanges = false;
};

} // namespace Zantiq::Orvella::Effects
