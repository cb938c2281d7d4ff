// The Fill dialog.
#include "effects/fill/fill_dialog.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/dye_weight_rows.h"
#include "picture/canvas.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "platform/services/app_services.h"
#include "selection/paint_bucket.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const char* kFillMainColourName = "current-color-rgb";
// The edition whose Fill dialog fills from the document's embedded image.
constexpr const char* kFillSmallerEditionFeature = "OrvellaSpriggCommonLogic";
constexpr const char* kFillTracingPaperControlsName = "photopainting-tracing-paper-controls-enabled";
constexpr float kFillFullAmount = 1.0f;
constexpr unsigned long kFillDialogCloneEntry = 2;

bool FillSmallerEdition() {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(kFillSmallerEditionFeature);
}

// The list whose third entry fits the clone source now.
const char* FillSourceList(bool smaller) {
    if (!smaller) return Picture::CloneSourcePanel::get().imageIsSource() ? FillDialog::kCloneImageList : FillDialog::kPatternList;
    const auto* controls = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(
        DataBinding::DataSourceRegistry::instance()->find(std::string(kFillTracingPaperControlsName), false));
    return controls != nullptr && controls->getValue() ? FillDialog::kCloneImageList : FillDialog::kPatternList;
}

// The current main colour's registered source; null when the program has none.
DataBinding::IDataSource* FillMainColourSource() {
    return DataBinding::DataSourceRegistry::instance()->find(std::string(kFillMainColourName), false);
}

// The current main colour (0x00RRGGBB), else the dropper's active colour.
uint32_t FillMainColour() {
    if (const auto* current = dynamic_cast<const DataBinding::TypedDataSource<unsigned int>*>(FillMainColourSource()))
        return current->getValue() & 0x00FFFFFFu;
    return current_overlay_colour();
}

} // namespace

FillDialog::FillDialog()
    : showCurrentColor(kShowColourName, true, true), showCurrentWeave(kShowWeaveName, false, true),
      showGradient(kShowGradientName, false, true), showPattern(kShowPatternName, false, true),
      colorSelector(DataBinding::ColourSelectors::get().withIdSource(kColourIdName, kColourName, true)),
      fillWith(kFillWithName, FillSourceList(FillSmallerEdition()), short(0), false),
      fillAmount(kAmountName, kFillFullAmount, true) {
    // A kept amount is the argument's; one the effect would refuse goes back.
    const float kept = fillAmount.getValue();
    if (kFillAmountSlider.holds(kept))
        params.amount = kept;
    else
        fillAmount.reset();
    executeEnabled = false;
    if (FillSmallerEdition())
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
            savedCloneSourceIsImage = c->clone_prefs.image_source;
            SwitchCloneSource(*c, true);
            cloneSourceSwitched = true;
        }
    // Without a clone source its entry cannot be chosen.
    if (!is_clone_source_exist()) (void)fillWith.setIsEnabledAtIndex(kFillDialogCloneEntry, false);
    (void)fillWith.setSelectedKey(short(0));
    onComboBoxChanged(0);
    // The selector starts on the colour set's swatch; the dialog's colour is
    // the main colour all the same.
    colorSelector->Initialize();
    colorSelector->colour().setValue(FillMainColour(), nullptr);
}

FillDialog::~FillDialog() {
    disconnect();
    for (DataBinding::ResettableDataSource<bool>* s : {&showCurrentColor, &showCurrentWeave, &showGradient, &showPattern})
        s->finalize();
    fillAmount.finalize();
}

void FillDialog::disconnect() {
    if (mainColour != nullptr) mainColour->unregisterForChangeNotifications(&mainColourListener);
    mainColour = nullptr;
    colorSelector->colour().unregisterForChangeNotifications(&colourListener);
    fillWith.unregisterForChangeNotifications(&fillWithListener);
    fillAmount.unregisterForChangeNotifications(&amountListener);
}

void FillDialog::putCloneSourceBack() {
    if (!cloneSourceSwitched) return;
    cloneSourceSwitched = false;
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) SwitchCloneSource(*c, savedCloneSourceIsImage);
}

bool FillDialog::setupEffect() {
    // Told at once: the colour reaches the arguments before the first run.
    colourListener.bind(&colorSelector->colour(), this, &FillDialog::onColorSelectorChanged, true);
    mainColour = FillMainColourSource();
    if (mainColour != nullptr) mainColourListener.bind(mainColour, this, &FillDialog::onMainColourChanged, false);
    fillWithListener.bind(&fillWith, this, &FillDialog::onFillWithChanged, false);
    amountListener.bind(&fillAmount, this, &FillDialog::onAmountChanged, false);
    executeEnabled = true;
    if (!createEffect(kFillName, &params, false, kFillToken)) return false;
    executeEffect();
    return true;
}

void FillDialog::onComboBoxChanged(short index) {
    params.fillSource = index;
    for (DataBinding::ResettableDataSource<bool>* s : {&showCurrentColor, &showCurrentWeave, &showGradient, &showPattern})
        s->setValue(false, nullptr);
    switch (index) {
    case 0: showCurrentColor.setValue(true, nullptr); break;
    case 1: showGradient.setValue(true, nullptr); break;
    // With the embedded image as the clone source there is nothing to choose.
    case 2: showPattern.setValue(!Picture::CloneSourcePanel::get().imageIsSource(), nullptr); break;
    case 3: showCurrentWeave.setValue(true, nullptr); break;
    default:
        showCurrentColor.setValue(true, nullptr);
        params.fillSource = 0;
        break;
    }
    executeEffectSoon();
}

void FillDialog::onFillWithChanged(const DataBinding::IDataSource*) {
    const unsigned long chosen = fillWith.getSelectedIndex();
    if (chosen == DataBinding::NoSelection) return;
    onComboBoxChanged(chosen > 0x7FFF ? short(0x7FFF) : short(chosen));
}

void FillDialog::onColorSelectorChanged(const DataBinding::IDataSource*) {
    params.colour = colorSelector->colour().getValue() & 0x00FFFFFFu;
    executeEffectSoon();
}

void FillDialog::onAmountChanged(const DataBinding::IDataSource*) {
    const float amount = fillAmount.getValue();
    // A value the effect would refuse is not taken: the last good one stays.
    if (!kFillAmountSlider.holds(amount)) return;
    params.amount = amount;
    executeEffectSoon();
}

void FillDialog::onColorSelectChanged() {
    // A colour that really changes previews through its listener.
    colorSelector->colour().setValue(FillMainColour(), nullptr);
}

void FillDialog::onMainColourChanged(const DataBinding::IDataSource*) { onColorSelectChanged(); }

void FillDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if (libraryCode == kPatternLibraryCode && params.fillSource == Selection::kFillWithClone)
        showPattern.setValue(!Picture::CloneSourcePanel::get().imageIsSource(), nullptr);
    executeEffectSoon();
}

void FillDialog::onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) {
    executeEnabled = false;
    fillAmount.reset();
    params.amount = kFillFullAmount;
    (void)fillWith.setSelectedKey(short(0));
    onComboBoxChanged(0);
    executeEnabled = true;
    // The framework's reset puts the other controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void FillDialog::onOK() {
    EffectsDialog::onOK();
    putCloneSourceBack();
}

void FillDialog::onCancel() {
    executeEnabled = false;
    disconnect();
    putCloneSourceBack();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kFillAmountSliderEnds{190, [](const std::string& source) {
    return shown_in(kFillAmountSlider, source);
}};

} // namespace Zantiq::Orvella::Effects
