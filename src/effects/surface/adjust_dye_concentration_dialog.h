// The Adjust Dye Concentration dialog: the most and least factors (kept in
// persistent sources), what modulates them (uniform, the paper grain, the
// image's or the clone source's luminance, or a channel; every opening starts
// uniform) and a colour that follows the current colour, each change
// previewed live on the document. It stays open beside the document.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/dye_concentration_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kAdjustDyeConcentrationLayout = L"EffectsManager/FX Adjust Dye Concentration";

class AdjustDyeConcentrationDialog : public ArgumentsDialog<DyeConcentrationArgument> {
public:
    static constexpr const char* kMaximumName = "adjust-dye-maximum";
    static constexpr const char* kMinimumName = "adjust-dye-minimum";
    static constexpr const char* kColourShownName = "selected-dye-conc-color-visiable";
    static constexpr const char* kPaperShownName = "show-selected-paper-visiable";
    static constexpr const char* kPatternShownName = "show-selected-pattern-visiable";
    static constexpr const char* kColourName = "selected-dye-conc-color";
    // The list's source name, which is also the name of its list file.
    static constexpr const char* kUsingName = "adjust-dye-concentration-using";
    static constexpr SemiModalHooks kSemiModalHooks{true, true};

    // The factors from their remembered values, the list's four sources from
    // its file and, when the document has more than one channel entry, "-"
    // and the channels from the second entry on; the first row selected.
    AdjustDyeConcentrationDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~AdjustDyeConcentrationDialog() override;

    // Binds the controls, takes the factors and the row, begins a
    // "DyeConcentration" run (undo code 17); the first preview comes from
    // the first control that changes.
    bool setupEffect() override;
    // Uniform, most 1.0 and least 0.5, the colour of the opening back as the
    // current colour; the changed controls preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing and lets the controls go; the host takes the preview back.
    void onCancel() override;
    void onOK() override;
    // A paper change previews again while the paper grain modulates, a
    // pattern change while the clone source does.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed: the dialog's colour follows and previews.
    void onColorSelectChanged() override;

    // A factor of 0 (a slider not yet moved) is ignored.
    void onSliderMaxChanged(const DataBinding::IDataSource* source);
    void onSliderMinChanged(const DataBinding::IDataSource* source);
    // The dialog's colour becomes the current colour.
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    // The current colour's registered source changed (the colour controls).
    void onCurrentColourChanged(const DataBinding::IDataSource* source);
    // The list's row: the source it names and the selector it shows.
    void onUsingChanged(const DataBinding::IDataSource* source);

private:
    // Sets `using` and the three selector flags for the list row `index`.
    void updateSelectorsState(unsigned long index);
    void disconnect();

    DataBinding::ResettableDataSource<float> maximumSource;
    DataBinding::ResettableDataSource<float> minimumSource;
    DataBinding::DataSource<bool> colourShown;
    DataBinding::DataSource<bool> paperShown;
    DataBinding::DataSource<bool> patternShown;
    DataBinding::DataSource<unsigned int> colourSource;
    DataBinding::ListDataSource<short> usingList;
    DataBinding::ReflectBinding<AdjustDyeConcentrationDialog> maximumListener;
    DataBinding::ReflectBinding<AdjustDyeConcentrationDialog> minimumListener;
    DataBinding::ReflectBinding<AdjustDyeConcentrationDialog> colourListener;
    DataBinding::ReflectBinding<AdjustDyeConcentrationDialog> usingListener;
    DataBinding::ReflectBinding<AdjustDyeConcentrationDialog> currentColourListener;
    // The current colour when the dialog was made, which Reset puts back.
    uint32_t savedColour = 0;
    // Cleared while a colour handler runs, so that the colour it sets does
    // not come back to it.
    bool colourGuard = true;
};

// The factors' sliders run in hundredths from 0.01 (a factor must lie above
// 0) to the most factor a line holds.
inline constexpr SliderShown kDyeFactorShown =
    slider_shows_ends(0.01f, float(kMostDyeFactor), 100, 2);
inline constexpr std::array<ShownSlider, 2> kDyeShownSliders{{
    {AdjustDyeConcentrationDialog::kMaximumName, kDyeFactorShown},
    {AdjustDyeConcentrationDialog::kMinimumName, kDyeFactorShown},
}};

} // namespace Zantiq::Orvella::Effects
