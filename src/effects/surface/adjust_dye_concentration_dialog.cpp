// The Adjust Dye Concentration dialog.
#include "effects/surface/adjust_dye_concentration_dialog.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/dye_weight_rows.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The list's rows, as its file gives them: uniform, paper grain, image
// luminance, clone source luminance; "-" and the channels follow.
constexpr unsigned long kDyeUniformRow = 0, kDyePaperRow = 1, kDyeImageRow = 2, kDyeCloneRow = 3,
                        kDyeFixedRows = 4;
constexpr const wchar_t* kDyeSeparatorLabel = L"-";
// Reset's factors.
constexpr float kDyeResetMaximum = 1.0f, kDyeResetMinimum = 0.5f;
// The clone source panel's source type, and the type that needs no pattern.
constexpr const char* kDyeCloneSourceTypeName = "Panel-CloneSource-SourceType";
constexpr const wchar_t* kDyeCloneSourceImage = L"Image";

// The cast gives null both when the registry has no such source and when the source holds
// something other than a wide string. Either way the answer is false, so the clone source row then
// shows its pattern selector.
bool DyeCloneSourceIsImage() {
    const auto* type = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(
        DataBinding::DataSourceRegistry::instance()->find(std::string(kDyeCloneSourceTypeName), false));
    return type != nullptr && type->getValue() == kDyeCloneSourceImage;
}

// The current colour's registered source, which the dialog's colour follows.
DataBinding::IDataSource* DyeCurrentColourSource() {
    return DataBinding::DataSourceRegistry::instance()->find(std::string("current-color-rgb"), false);
}

// Null for a null source and for one of another value type, so the slider handlers must test the
// result before they read it.
const DataBinding::TypedDataSource<float>* DyeFloatOf(const DataBinding::IDataSource* source) {
    return dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
}

} // namespace

AdjustDyeConcentrationDialog::AdjustDyeConcentrationDialog()
    : maximumSource(kMaximumName, 0.0f, true),
      minimumSource(kMinimumName, 0.0f, true),
      colourShown(kColourShownName, true, true),
      paperShown(kPaperShownName, false, true),
      patternShown(kPatternShownName, false, true),
      colourSource(kColourName, current_overlay_colour(), false),
      usingList(kUsingName, kUsingName, short(kWeightUniform), false) {
    // Taken once here and not again in setupEffect, so Reset goes back to the colour from before
    // any change made through the dialog.
    savedColour = current_overlay_colour();
    // A list file of the user's own with other rows than the four is
    // followed by no channels: their numbers would not be the effect's.
    if (usingList.count() == kDyeFixedRows && get_indexed_mask(1, false) != nullptr) {
        // The separator uses up kWeightFromChannel itself, so channel entry i gets the key
        // kWeightFromChannel + i. In rows, the separator is row 4 and entry 1 is row 5. The test
        // above asks for entry 1 first, so the list never ends in a lone separator.
        short key = kWeightFromChannel;
        usingList.addBack(key++, kDyeSeparatorLabel, false);
        for (int i = 1; i <= kMaxUserMasks; ++i) {
            const mask_entry* channel = get_indexed_mask(i, false);
            // Stopping at the first absent entry keeps the rows unbroken, which the row arithmetic
            // in updateSelectorsState depends on.
            if (channel == nullptr) break;
            usingList.addBack(key++, std::wstring(channel->name), true);
        }
    }
    (void)usingList.setSelectedIndex(kDyeUniformRow);
}

AdjustDyeConcentrationDialog::~AdjustDyeConcentrationDialog() {
    // Must come first: the current colour's source belongs to the registry, not to this dialog,
    // and a listener left on it would point into a destroyed object.
    disconnect();
    maximumSource.finalize();
    minimumSource.finalize();
    colourShown.finalize();
    paperShown.finalize();
    patternShown.finalize();
}

// Runs from onCancel and again from the destructor, so unregistering has to tolerate a listener
// that is no longer on its source. The current colour's source is looked up anew each time instead
// of being kept as a pointer, so one that has left the registry is skipped.
void AdjustDyeConcentrationDialog::disconnect() {
    maximumSource.unregisterForChangeNotifications(&maximumListener);
    minimumSource.unregisterForChangeNotifications(&minimumListener);
    colourSource.unregisterForChangeNotifications(&colourListener);
    usingList.unregisterForChangeNotifications(&usingListener);
    if (DataBinding::IDataSource* current = DyeCurrentColourSource())
        current->unregisterForChangeNotifications(&currentColourListener);
}

// Listeners are bound first, then params is filled from the sources, and only then does
// createEffect get its address. The run keeps to this dialog's own params, which the handlers go
// on changing in place.
bool AdjustDyeConcentrationDialog::setupEffect() {
    colourListener.bind(&colourSource, this, &AdjustDyeConcentrationDialog::onColorSelectorChanged, false);
    if (DataBinding::IDataSource* current = DyeCurrentColourSource())
        currentColourListener.bind(current, this, &AdjustDyeConcentrationDialog::onCurrentColourChanged, false);
    maximumListener.bind(&maximumSource, this, &AdjustDyeConcentrationDialog::onSliderMaxChanged, false);
    minimumListener.bind(&minimumSource, this, &AdjustDyeConcentrationDialog::onSliderMinChanged, false);
    usingListener.bind(&usingList, this, &AdjustDyeConcentrationDialog::onUsingChanged, false);
    params.maximum = double(maximumSource.getValue());
    params.minimum = double(minimumSource.getValue());
    // Fills params.usingSource as well as the selector flags, so it has to come before
    // createEffect.
    updateSelectorsState(usingList.getSelectedIndex());
    if (!createEffect(kDyeConcentrationName, &params, false, kDyeConcentrationToken)) return false;
    // The colour as it is now; a change previews through its listener.
    colourSource.setValue(current_overlay_colour(), nullptr);
    executeEffect();
    return true;
}

// Turns a list row into the effect's source number by adding one: uniform, row 0, gives 1; the
// clone source, row 3, gives 4; the first channel, row 5, gives 6. The kWeight constants must
// therefore keep the order of the rows. With no selection the row counts as uniform.
void AdjustDyeConcentrationDialog::updateSelectorsState(unsigned long index) {
    if (index == DataBinding::NoSelection) index = kDyeUniformRow;
    colourShown.setValue(index == kDyeUniformRow, nullptr);
    paperShown.setValue(index == kDyePaperRow, nullptr);
    patternShown.setValue(index == kDyeCloneRow && !DyeCloneSourceIsImage(), nullptr);
    params.usingSource = int16_t(index + 1);
}

void AdjustDyeConcentrationDialog::onUsingChanged(const DataBinding::IDataSource*) {
    updateSelectorsState(usingList.getSelectedIndex());
    executeEffectSoon();
}

void AdjustDyeConcentrationDialog::onSliderMaxChanged(const DataBinding::IDataSource* source) {
    const auto* typed = DyeFloatOf(source);
    // On 0 the factor already in params stays and no preview is asked for.
    if (typed == nullptr || typed->getValue() == 0.0f) return;
    params.maximum = double(typed->getValue());
    executeEffectSoon();
}

void AdjustDyeConcentrationDialog::onSliderMinChanged(const DataBinding::IDataSource* source) {
    const auto* typed = DyeFloatOf(source);
    if (typed == nullptr || typed->getValue() == 0.0f) return;
    params.minimum = double(typed->getValue());
    executeEffectSoon();
}

// Passes the dialog's colour on to the dropper. SetRGB can make the registered current colour
// report a change, which leads through onCurrentColourChanged to onColorSelectChanged; the cleared
// guard makes that return at once, so the colour is not set twice and one preview is asked for.
void AdjustDyeConcentrationDialog::onColorSelectorChanged(const DataBinding::IDataSource*) {
    if (!colourGuard) return;
    colourGuard = false;
    // Only the low 24 bits are compared and passed on: 0xFF336699 becomes 0x336699.
    const uint32_t rgb = colourSource.getValue() & 0x00FFFFFFu;
    if (rgb != current_overlay_colour()) Tools::DropperColors::get().SetRGB(rgb, 0);
    colourGuard = true;
    executeEffectSoon();
}

// The opposite direction to onColorSelectorChanged, under the same guard: setting colourSource
// calls that handler, which would otherwise send the colour back to the dropper.
void AdjustDyeConcentrationDialog::onColorSelectChanged() {
    if (!colourGuard) return;
    colourGuard = false;
    colourSource.setValue(current_overlay_colour(), nullptr);
    colourGuard = true;
    executeEffectSoon();
}

void AdjustDyeConcentrationDialog::onCurrentColourChanged(const DataBinding::IDataSource*) {
    onColorSelectChanged();
}

// Uniform, image luminance and the channels use neither library, so a change of paper or pattern
// asks for no preview while one of them is chosen.
void AdjustDyeConcentrationDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kWeightFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kWeightFromCloneSource))
        executeEffectSoon();
}

void AdjustDyeConcentrationDialog::onResetEffect(const DataBinding::IEventSender*,
                                                 const DataBinding::IEventArguments*) {
    // Flags and params are set directly because a source that already holds its reset value may
    // call no handler. Handlers that do run write the same values again.
    colourShown.setValue(true, nullptr);
    paperShown.setValue(false, nullptr);
    patternShown.setValue(false, nullptr);
    params.usingSource = kWeightUniform;
    params.maximum = double(kDyeResetMaximum);
    params.minimum = double(kDyeResetMinimum);
    // The handlers of what changed preview; the list's selection comes last
    // so that its preview sees the factors.
    maximumSource.setValue(kDyeResetMaximum, nullptr);
    minimumSource.setValue(kDyeResetMinimum, nullptr);
    if (savedColour != current_overlay_colour()) {
        Tools::DropperColors::get().SetRGB(savedColour, 0);
        // Called by hand because currentColourListener is bound only if the registry had the
        // source when the dialog was set up.
        onColorSelectChanged();
    }
    if (usingList.getSelectedIndex() != kDyeUniformRow) (void)usingList.setSelectedIndex(kDyeUniformRow);
}

void AdjustDyeConcentrationDialog::onOK() {
    executeEnabled = true;
    EffectsDialog::onOK();
}

void AdjustDyeConcentrationDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kDyeShownSlidersEnds{200, [](const std::string& source) {
    return shown_in(kDyeShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
