// The Adjust Colour dialog: three sliders (hue shift, saturation and value,
// kept in persistent sources) and the weight-source list (the four fixed
// sources, a separator and the document's channels), each change previewed
// live on the document through the effects manager. It stays open beside the
// document; a change of paper re-runs the preview when the paper weighs it.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"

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

    // The list's selection (index + 1) becomes the source while changes apply.
    void onUsingChanged(const DataBinding::IDataSource* source);

private:
    void disconnect();

    // The hue, saturation and value: a change goes into its field, then one preview.
    FloatSliderFamily<AdjustColorArguments, 3> sliders;
    DataBinding::ListDataSource<short> usingSource;
    DataBinding::ReflectBinding<AdjustColorDialog> usingListener;
    bool applyChanges = false;
};

// The sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<AdjustColorArguments, 3>::Rows kAdjustColorSliders;

} // namespace Zantiq::Orvella::Effects
