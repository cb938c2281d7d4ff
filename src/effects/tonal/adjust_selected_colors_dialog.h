// The Adjust Selected Colours dialog of Effects > Tonal Control: the colour to
// change (picked by a click on the document, or from its colour button, and
// at first the current colour), how far round it the change reaches in hue,
// saturation and value (nine sliders kept from one session to the next), and
// what weighs the change (uniform, the paper grain, the image's or the clone
// source's luminance, or a channel). Each change is previewed live on the
// document, which stays open beside the dialog.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/float_slider_family.h"
#include "effects/switched_preview_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kAdjustSelectedColorsLayout = L"EffectsManager/FX AdjustSelectedColors Dialog";

// What the dialog keeps from one opening to the next while the program runs:
// the weight source of the last OK (1 to 11) and the colour last started or
// accepted with.
struct AdjustSelectedColorsMemory {
    int16_t selectedUsing = kUniformSource;
    uint32_t selectedColor = 0;
};

class AdjustSelectedColorsDialog : public ArgumentsDialog<AdjustSelectedColorsArguments, SwitchedPreviewDialog> {
public:
    static constexpr const char* kHueRangeName = "adjust-selected-colors-hue-range";
    static constexpr const char* kHueFeatherName = "adjust-selected-colors-hue-feather";
    static constexpr const char* kSaturationRangeName = "adjust-selected-colors-saturation-range";
    static constexpr const char* kSaturationFeatherName = "adjust-selected-colors-saturation-feather";
    static constexpr const char* kValueRangeName = "adjust-selected-colors-value-range";
    static constexpr const char* kValueFeatherName = "adjust-selected-colors-value-feather";
    static constexpr const char* kReplaceHueName = "adjust-selected-colors-replace-hue";
    static constexpr const char* kReplaceSaturationName = "adjust-selected-colors-replace-saturation";
    static constexpr const char* kReplaceValueName = "adjust-selected-colors-replace-value";
    static constexpr const char* kPreviewSwitchName = "adjust-selected-colors-preview";
    // The list's source name, which is also the name of its list file.
    static constexpr const char* kUsingName = "adjust-selected-colors-using-unit";
    static constexpr const char* kUniformShownName = "adjust-selected-colors-show-uniform_color";
    static constexpr const char* kPaperShownName = "adjust-selected-colors-show-paper";
    static constexpr const char* kPatternShownName = "adjust-selected-colors-show-pattern-luminance";
    static constexpr const char* kColourName = "selected-adjust-selected-colors-dlg-color";
    // The dropper shown over the document while the dialog waits for a pick.
    static constexpr int kPickCursor = 204;
    static constexpr SemiModalHooks kSemiModalHooks{true, true, true, false, true};

    // The sliders from their remembered values; the list's four sources from
    // its file, then "-" and the document's channels from the second entry on.
    AdjustSelectedColorsDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~AdjustSelectedColorsDialog() override;

    // Binds the controls, takes the current colour and the kept source (the
    // first when it no longer fits the list), begins an
    // "AdjustSelectedColors" run (undo code 111) and previews.
    bool setupEffect() override;
    // The sliders back to their defaults, the colour of the opening, the
    // first source, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Keeps the colour and the source for the next opening, then applies and records.
    void onOK() override;
    // Stops previewing and lets the controls go; the host takes the preview back.
    void onCancel() override;
    // A paper change previews again while the paper grain weighs, a pattern
    // change while the clone source does.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed elsewhere: it becomes the colour to change.
    void onColorSelectChanged() override;
    // A click picks the document's colour under it (all visible layers) as
    // the colour to change and as the current colour.
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;

    // The list's row (index + 1) becomes the weight source, showing its selector.
    void onUsingUnitChanged(const DataBinding::IDataSource* source);
    // The colour button's colour becomes the colour to change.
    void onColorChanged(const DataBinding::IDataSource* source);

private:
    void updateUsing();
    void disconnect();

    // The nine sliders: a change goes into its field, then one preview.
    FloatSliderFamily<AdjustSelectedColorsArguments, 9, double> sliders;
    DataBinding::ListDataSource<short> usingList;
    DataBinding::ReflectBinding<AdjustSelectedColorsDialog> usingListener;
    DataBinding::DataSource<bool> uniformShown;
    DataBinding::DataSource<bool> paperShown;
    DataBinding::DataSource<bool> patternShown;
    DataBinding::DataSource<unsigned int> colourSource;
    DataBinding::ReflectBinding<AdjustSelectedColorsDialog> colourListener;
};

// The sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<AdjustSelectedColorsArguments, 9, double>::Rows
    kSelectedColorsSliders;

} // namespace Zantiq::Orvella::Effects
