// The Woodcut dialog.
#include "effects/surface/woodcut_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "databinding/data_source_registry.h"
#include "effects/dialog_slider_ends.h"
#include "effects/surface/color_overlay_effect.h"
#include "picture/canvas.h"
#include "platform/services/user_experience_facets.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Keeps the red, green and blue bytes; the top byte is dropped before colours are compared or
// printed, so two that differ only there count as the same.
constexpr uint32_t kWoodcutDialogRGB = 0x00FFFFFFu;
// The value of colorOptions that makes a run use the tables already in params. It is put only into
// params, never into colourSourceSource, whose remembered value must be "0" or "1".
constexpr const wchar_t* kWoodcutKeptTables = L"2";

// A list entry's text: the fill colour as #RRGGBB.
std::wstring WoodcutEntryText(uint32_t colour) {
    // Room for '#', six digits and the end mark; the mask keeps the number to six digits.
    // 0x000A0B0C gives "#0A0B0C".
    wchar_t text[8];
    (void)std::swprintf(text, 8, L"#%06X", unsigned(colour & kWoodcutDialogRGB));
    return text;
}

} // namespace

// The nine sources made with a last argument of true are the ones the destructor finalizes and a
// reset puts back. The enabled state, the list and the selected colour belong to this opening of
// the dialog only. colourAtOpen notes the colour current at this moment, so that a reset can
// return to it.
WoodcutDialog::WoodcutDialog()
    : outputBlackSource(WoodcutArguments::kOutputBlackName, WoodcutArguments{}.outputBlack, true),
      outputColourSource(WoodcutArguments::kOutputColorName, WoodcutArguments{}.outputColor, true),
      blackEdgeSource(WoodcutArguments::kBlackEdgeName, WoodcutArguments{}.blackEdge, true),
      erosionTimeSource(WoodcutArguments::kErosionTimeName, WoodcutArguments{}.erosionTime, true),
      erosionEdgeSource(WoodcutArguments::kErosionEdgeName, WoodcutArguments{}.erosionEdge, true),
      heavinessSource(WoodcutArguments::kHeavinessName, WoodcutArguments{}.heaviness, true),
      colourCountSource(WoodcutArguments::kNumberOfColorsName, WoodcutArguments{}.numberOfColors, true),
      colourEdgeSource(WoodcutArguments::kColorEdgeName, WoodcutArguments{}.colorEdge, true),
      colourSourceSource(WoodcutArguments::kColorOptionsName, woodcut_default_colour_options(), true),
      colourCountEnabled(kColourCountEnabledName, true, false),
      colourList(kColourListName, std::string(), short(-1), false),
      selectedColour(kSelectedColourName, current_overlay_colour(), false),
      colourAtOpen(current_overlay_colour()) {
    colourList.clear();
    // Each change handler returns at once while this is false. Code that changes sources or the
    // list by itself turns it off, so that its changes aren't taken for the user's.
    applyChanges = true;
}

// The listeners go first, so nothing finalize does to a source can call back into a dialog being
// destroyed.
WoodcutDialog::~WoodcutDialog() {
    disconnect();
    outputBlackSource.finalize();
    outputColourSource.finalize();
    blackEdgeSource.finalize();
    erosionTimeSource.finalize();
    erosionEdgeSource.finalize();
    heavinessSource.finalize();
    colourCountSource.finalize();
    colourEdgeSource.finalize();
    colourSourceSource.finalize();
}

// Runs from onCancel and again from the destructor, so it has to bear a second call:
// currentColour, which the dialog does not own, is cleared once it is let go.
void WoodcutDialog::disconnect() {
    if (currentColour != nullptr) currentColour->unregisterForChangeNotifications(&currentColourListener);
    currentColour = nullptr;
    outputBlackSource.unregisterForChangeNotifications(&outputBlackListener);
    outputColourSource.unregisterForChangeNotifications(&outputColourListener);
    blackEdgeSource.unregisterForChangeNotifications(&blackEdgeListener);
    erosionTimeSource.unregisterForChangeNotifications(&erosionTimeListener);
    erosionEdgeSource.unregisterForChangeNotifications(&erosionEdgeListener);
    heavinessSource.unregisterForChangeNotifications(&heavinessListener);
    colourCountSource.unregisterForChangeNotifications(&colourCountListener);
    colourEdgeSource.unregisterForChangeNotifications(&colourEdgeListener);
    colourSourceSource.unregisterForChangeNotifications(&colourSourceListener);
    colourList.unregisterForChangeNotifications(&colourListListener);
    selectedColour.unregisterForChangeNotifications(&selectedColourListener);
}

// Reads the user's choice from its source, not from params.colorOptions, which may hold "2" after
// a run. Whatever is not the current colour set counts as computed colours.
int16_t WoodcutDialog::chosenSource() const {
    return woodcut_colour_source(colourSourceSource.getValue()) == kWoodcutCurrentColourSet ? kWoodcutCurrentColourSet
                                                                                              : kWoodcutComputedColours;
}

// Loads params afresh from the controls and forgets the kept tables and the picked entry, so the
// next run with colour output computes new tables. Needed at set-up and after a reset, when no
// handler has copied the values.
void WoodcutDialog::takeSources() {
    params.outputBlack = outputBlackSource.getValue();
    params.outputColor = outputColourSource.getValue();
    params.blackEdge = blackEdgeSource.getValue();
    params.erosionTime = erosionTimeSource.getValue();
    params.erosionEdge = erosionEdgeSource.getValue();
    params.heaviness = heavinessSource.getValue();
    params.numberOfColors = colourCountSource.getValue();
    params.colorEdge = colourEdgeSource.getValue();
    params.colorOptions = std::to_wstring(chosenSource());
    // Whole colours only: a slider at 12.6 is remembered as 12.
    lastColourCount = int(std::trunc(params.numberOfColors));
    tablesKept = false;
    picked = -1;
}

// The count matters only if colour is put out and the colours are computed. This reads
// params.outputColor, so params has to be up to date before the call.
void WoodcutDialog::enableColourCount() {
    colourCountEnabled.setValue(params.outputColor && chosenSource() == kWoodcutComputedColours, nullptr);
}

// Order matters: remembered values are put right before listeners are bound, so the corrections
// start no runs; then params is filled, and only then is the effect created and first run. Returns
// false, without a run, if the effect can't be created.
bool WoodcutDialog::setupEffect() {
    // A remembered value the effect would refuse goes back to its default.
    reset_outside(blackEdgeSource, kWoodcutBlackEdgeSlider);
    reset_outside(erosionTimeSource, kWoodcutErosionTimeSlider);
    reset_outside(erosionEdgeSource, kWoodcutErosionEdgeSlider);
    reset_outside(heavinessSource, kWoodcutHeavinessSlider);
    reset_outside(colourCountSource, kWoodcutColourCountSlider);
    reset_outside(colourEdgeSource, kWoodcutColourEdgeSlider);
    const std::wstring& held = colourSourceSource.getValue();
    // Only the two choices the dialog offers are accepted as remembered.
    if (held != L"0" && held != L"1") colourSourceSource.reset();
    outputBlackListener.bind(&outputBlackSource, this, &WoodcutDialog::onOutputBlackChanged, false);
    outputColourListener.bind(&outputColourSource, this, &WoodcutDialog::onOutputColourChanged, false);
    blackEdgeListener.bind(&blackEdgeSource, this, &WoodcutDialog::onAmountChanged, false);
    erosionTimeListener.bind(&erosionTimeSource, this, &WoodcutDialog::onAmountChanged, false);
    erosionEdgeListener.bind(&erosionEdgeSource, this, &WoodcutDialog::onAmountChanged, false);
    heavinessListener.bind(&heavinessSource, this, &WoodcutDialog::onAmountChanged, false);
    colourCountListener.bind(&colourCountSource, this, &WoodcutDialog::onColourCountChanged, false);
    colourEdgeListener.bind(&colourEdgeSource, this, &WoodcutDialog::onAmountChanged, false);
    colourSourceListener.bind(&colourSourceSource, this, &WoodcutDialog::onColourSourceChanged, false);
    colourListListener.bind(&colourList, this, &WoodcutDialog::onColourPicked, false);
    // The selector shows the opening colour before its listener is bound, so this isn't taken as a
    // choice.
    showColour(colourAtOpen);
    selectedColourListener.bind(&selectedColour, this, &WoodcutDialog::onSelectorChanged, false);
    // The registry may have no such source. The pointer then stays null, which disconnect checks,
    // and the dialog goes on without following it.
    currentColour = DataBinding::DataSourceRegistry::instance()->find(std::string(kCurrentColourName), false);
    if (currentColour != nullptr)
        currentColourListener.bind(currentColour, this, &WoodcutDialog::onCurrentColourChanged, false);
    takeSources();
    enableColourCount();
    if (!createEffect(kWoodcutName, &params, false, kWoodcutToken)) return false;
    executeEffect();
    return true;
}

// Runs the preview and, if this run computed the colours, takes them over into the list. It does
// nothing while the dialog isn't ready, the preview is off, execution is disabled or the effect
// isn't this dialog's.
void WoodcutDialog::executeEffect() {
    if (dialog != nullptr && !dialog->isReady()) return;
    if (!previewOn() || !executeEnabled || !ownsEffect()) return;
    // Decided before the run: tables are made only if none are kept and colour is put out.
    // Otherwise the list and the user's edits stay untouched.
    const bool computes = !tablesKept && params.outputColor;
    EffectsManager* manager = EffectsManager::getInstance();
    if (!manager->executeEffect(&params) || !computes) return;
    // The runs after keep these tables and the user's edits of them; a
    // colour set without colours gave none, and the next run looks again.
    const auto* effect = dynamic_cast<const WoodcutEffect*>(manager->findEffect(kWoodcutName));
    const int used = effect != nullptr ? effect->colourPassCount() : 0;
    tablesKept = used > 0;
    // From here on a moved slider reuses the tables; only a new count, a new source or a reset
    // asks for others.
    if (tablesKept) params.colorOptions = kWoodcutKeptTables;
    rebuildList(used);
}

// Fills the list from the first `count` fill colours; a count of 0 just empties it. The earlier
// state of applyChanges is put back, not simply true, because a reset may come through here while
// it is off.
void WoodcutDialog::rebuildList(int count) {
    const bool was = applyChanges;
    applyChanges = false;
    colourList.batchChange(true);
    colourList.clear();
    // The key of an entry is its place in the table, which is how changeColour finds the entry to
    // rename.
    for (int i = 0; i < count; ++i)
        colourList.addBack(short(i), WoodcutEntryText(params.fillColors[i]), true);
    // The batch ends while applyChanges is still off, so a notification from it doesn't reach
    // onColourPicked as a pick.
    colourList.batchChange(false);
    // The old place may now hold another colour, so no entry stays picked for editing.
    picked = -1;
    applyChanges = was;
}

void WoodcutDialog::onOutputBlackChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    params.outputBlack = outputBlackSource.getValue();
    executeEffectSoon();
}

void WoodcutDialog::onOutputColourChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    // Comes before enableColourCount, which reads it. Kept tables are left alone, so turning
    // colour off and on again brings back the edited colours.
    params.outputColor = outputColourSource.getValue();
    enableColourCount();
    executeEffectSoon();
}

// One handler for the five sliders that don't affect the tables: it tells them apart by address
// and leaves tablesKept as it is, so edited colours survive.
void WoodcutDialog::onAmountChanged(const DataBinding::IDataSource* source) {
    if (!applyChanges) return;
    if (source == &blackEdgeSource)
        params.blackEdge = blackEdgeSource.getValue();
    else if (source == &erosionTimeSource)
        params.erosionTime = erosionTimeSource.getValue();
    else if (source == &erosionEdgeSource)
        params.erosionEdge = erosionEdgeSource.getValue();
    else if (source == &heavinessSource)
        params.heaviness = heavinessSource.getValue();
    else if (source == &colourEdgeSource)
        params.colorEdge = colourEdgeSource.getValue();
    else
        return;
    executeEffectSoon();
}

void WoodcutDialog::onColourCountChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    // Remembered even while the colour set is chosen, so that onColourSourceChanged can use it
    // when the user goes back to computed colours.
    lastColourCount = int(std::trunc(colourCountSource.getValue()));
    // The count of the colour set is the set's own: the slider only counts
    // for the computed colours.
    if (chosenSource() != kWoodcutComputedColours) return;
    params.numberOfColors = colourCountSource.getValue();
    // Replaces a "2" from an earlier run; together with tablesKept being cleared, this makes the
    // next run compute the tables, and edits of the old ones are lost.
    params.colorOptions = std::to_wstring(kWoodcutComputedColours);
    tablesKept = false;
    executeEffectSoon();
}

void WoodcutDialog::onColourSourceChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    const int16_t chosen = chosenSource();
    // Takes up the remembered count: a slider moved to 12.6 while the set was chosen gives 12.0
    // here.
    if (chosen == kWoodcutComputedColours) params.numberOfColors = float(lastColourCount);
    params.colorOptions = std::to_wstring(chosen);
    tablesKept = false;
    enableColourCount();
    executeEffectSoon();
}

void WoodcutDialog::onColourPicked(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    // Both no selection and a place past the end clear the pick, so later colour changes edit
    // nothing.
    const unsigned long at = colourList.getSelectedIndex();
    if (at == DataBinding::NoSelection || at >= colourList.count()) {
        picked = -1;
        return;
    }
    picked = int(at);
    // Shows the entry's colour without editing it, as showColour holds off the two handlers that
    // would call changeColour.
    showColour(params.fillColors[picked]);
}

// Brings the program's current colour and the dialog's selector to the same value. Setting either
// can notify this dialog, so showingColour marks these changes as its own; without it the two
// handlers would call each other.
void WoodcutDialog::showColour(uint32_t colour) {
    colour &= kWoodcutDialogRGB;
    // The earlier value is kept so that a nested call doesn't clear the mark while the outer one
    // still needs it.
    const bool was = showingColour;
    showingColour = true;
    if (current_overlay_colour() != colour) Tools::DropperColors::get().SetRGB(colour, 0);
    selectedColour.setValue(colour, nullptr);
    showingColour = was;
}

// Gives the picked entry a new colour in the table and in the list, then runs the preview. The
// tables stay kept, so the run uses the edit and does not compute over it.
void WoodcutDialog::changeColour(uint32_t colour) {
    colour &= kWoodcutDialogRGB;
    // An unchanged colour stops here too, so a second notice of the same change starts no further
    // run.
    if (picked < 0 || picked >= int(colourList.count()) || params.fillColors[picked] == colour) return;
    // The picked entry is the table's entry of that place, even when another
    // entry has the same colour.
    params.fillColors[picked] = colour;
    const bool was = applyChanges;
    // Renaming changes the list, which must not be read as a new pick.
    applyChanges = false;
    (void)colourList.renameItemByKey(short(picked), WoodcutEntryText(colour));
    applyChanges = was;
    executeEffectSoon();
}

// A colour chosen in the dialog becomes the program's current colour first, then that of the
// picked entry, if there is one.
void WoodcutDialog::onSelectorChanged(const DataBinding::IDataSource*) {
    if (!applyChanges || showingColour) return;
    const uint32_t colour = selectedColour.getValue() & kWoodcutDialogRGB;
    showColour(colour);
    changeColour(colour);
}

// The same the other way round: a colour chosen elsewhere in the program is shown in the selector
// and given to the picked entry.
void WoodcutDialog::onColorSelectChanged() {
    if (!applyChanges || showingColour) return;
    const uint32_t colour = current_overlay_colour();
    showColour(colour);
    changeColour(colour);
}

void WoodcutDialog::onCurrentColourChanged(const DataBinding::IDataSource*) { onColorSelectChanged(); }

void WoodcutDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                  const DataBinding::IEventArguments* arguments) {
    // Off for the whole reset; otherwise each of the nine sources put back could ask for a run of
    // its own.
    applyChanges = false;
    outputBlackSource.reset();
    outputColourSource.reset();
    blackEdgeSource.reset();
    erosionTimeSource.reset();
    erosionEdgeSource.reset();
    heavinessSource.reset();
    colourCountSource.reset();
    colourEdgeSource.reset();
    colourSourceSource.reset();
    // The handlers were off, so params still holds the old values until this copies the new ones.
    // It also drops the pick, so showing the opening colour edits no entry.
    takeSources();
    enableColourCount();
    showColour(colourAtOpen);
    // The framework's reset puts the other controls back and runs the one
    // preview, which computes the tables again.
    EffectsDialog::onResetEffect(sender, arguments);
    // Turned on only after the framework's reset, whose own changes would otherwise reach the
    // handlers too.
    applyChanges = true;
}

void WoodcutDialog::onCancel() {
    // Any later call of executeEffect returns without a run, so a preview still waiting can't draw
    // after the cancel.
    executeEnabled = false;
    applyChanges = false;
    disconnect();
}

void WoodcutDialog::onOK() {
    applyAndRecordWhatRan();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kWoodcutShownSlidersEnds{170, [](const std::string& source) {
    return shown_in(kWoodcutShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
