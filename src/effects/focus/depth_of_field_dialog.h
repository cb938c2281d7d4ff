// The Depth of Field dialog: the two lens sizes (kept in persistent sources)
// and the steering list (the four sources of the list file, then a separator
// and the document's channels), each change previewed live on the document.
// It stays open beside the document; a change of paper or pattern re-runs the
// preview when that library steers it.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/focus/depth_of_field_effect.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kDepthOfFieldLayout = L"EffectsManager/FX Depth Of Field Dialog";

class DepthOfFieldDialog : public ArgumentsDialog<DepthOfFieldArguments> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{true};

    // The sizes from their remembered values, the list at image luminance.
    DepthOfFieldDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~DepthOfFieldDialog() override;

    // Binds the sizes and the list and begins a "DepthOfField" run (undo
    // code 257) with the first preview.
    bool setupEffect() override;
    // Both sizes back to 20 and 1, the list to image luminance, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // Applies the effect when the preview did not and records it only when it ran.
    void onOK() override;
    // A paper change re-runs a paper-steered preview, a pattern change a
    // clone-steered one.
    void onLibraryItemChanged(unsigned int libraryCode) override;

    // The list's selected index becomes the source, then the preview runs.
    void onUsingChanged(const DataBinding::IDataSource* source);

private:
    void disconnect();

    // The two sizes: a change goes into its field, then one preview (none while resetting).
    FloatSliderFamily<DepthOfFieldArguments, 2> sliders;
    DataBinding::ListDataSource<short> usingSource;
    DataBinding::ReflectBinding<DepthOfFieldDialog> usingListener;
    bool applyChanges = false;
};

// The radii's sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<DepthOfFieldArguments, 2>::Rows kDepthSliders;

} // namespace Zantiq::Orvella::Effects
