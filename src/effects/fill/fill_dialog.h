// The Fill dialog: what fills (the dialog's colour, the current gradient, the
// clone source or the current weave, with the selector of each shown in turn)
// and the amount, both previewed live on the document through the "Fill"
// effect. It stays open beside the document; its colour starts from and
// follows the current colour, a new pattern re-runs a clone-source preview.
#pragma once

#include <cstdint>
#include <memory>

#include "databinding/colour_selectors.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/fill/fill_effect.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kFillLayout = L"EffectsManager/FX Fill Dialog";

class FillDialog : public ArgumentsDialog<FillEffectArguments> {
public:
    static constexpr const char* kShowColourName = "fill-dialog-show-current-color";
    static constexpr const char* kShowWeaveName = "fill-dialog-show-current-weave";
    static constexpr const char* kShowGradientName = "fill-dialog-show-gradient";
    static constexpr const char* kShowPatternName = "fill-dialog-show-pattern";
    static constexpr const char* kColourName = "selected-fill-dialog-color";
    static constexpr const char* kColourIdName = "selected-fill-dialog-color-id";
    static constexpr const char* kFillWithName = "Fill Dialog Fill With";
    static constexpr const char* kAmountName = "fill-amount";
    // The lists of fill sources: with the clone source's embedded image, or
    // with the pattern, as the third entry.
    static constexpr const char* kCloneImageList = "fill-dialog-fill-source";
    static constexpr const char* kPatternList = "fill-dialog-fill-pattern";
    static constexpr SemiModalHooks kSemiModalHooks{true, true};

    // The sources, the list of fill sources (chosen by the clone source's
    // type) on its first entry and the colour from the current colour; in
    // the smaller edition the document's clone source becomes its image until
    // OK or Cancel.
    FillDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~FillDialog() override;

    // Binds the controls and begins a "Fill" run (undo code 352) with the first preview.
    bool setupEffect() override;
    // The first entry and the show flags and amount back to their defaults, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    void onOK() override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // A new pattern while the clone source fills shows or hides its
    // selector; any library change re-runs the preview.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed: the dialog's colour follows.
    void onColorSelectChanged() override;

    // Entry `index` of the list becomes the fill source and shows its
    // selector; an index past the weave counts as the colour.
    void onComboBoxChanged(short index);
    void onFillWithChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onAmountChanged(const DataBinding::IDataSource* source);
    void onMainColourChanged(const DataBinding::IDataSource* source);

private:
    void disconnect();
    void putCloneSourceBack();

    DataBinding::ResettableDataSource<bool> showCurrentColor;
    DataBinding::ResettableDataSource<bool> showCurrentWeave;
    DataBinding::ResettableDataSource<bool> showGradient;
    DataBinding::ResettableDataSource<bool> showPattern;
    // The dialog's colour ("selected-fill-dialog-color") and the swatch it
    // names ("selected-fill-dialog-color-id").
    std::unique_ptr<DataBinding::IColourSelector> colorSelector;
    DataBinding::ReflectBinding<FillDialog> colourListener;
    DataBinding::IDataSource* mainColour = nullptr;
    DataBinding::ReflectBinding<FillDialog> mainColourListener;
    DataBinding::ListDataSource<short> fillWith;
    DataBinding::ReflectBinding<FillDialog> fillWithListener;
    bool savedCloneSourceIsImage = false;
    bool cloneSourceSwitched = false;
    DataBinding::ResettableDataSource<float> fillAmount;
    DataBinding::ReflectBinding<FillDialog> amountListener;
};

// The amount's slider, in hundredths over the amounts the effect takes; the
// dialog takes no amount outside them.
inline constexpr ShownSlider kFillAmountSlider{FillDialog::kAmountName,
                                               slider_shows_taken(kFillAmounts, 100, 2)};

} // namespace Zantiq::Orvella::Effects
