// The Pop Art Fill dialog.
#include "effects/esoterica/pop_art_fill_dialog.h"

#include <algorithm>
#include <cmath>

#include "content/types/gradient_ramp.h"
#include "effects/dialog_memory.h"
#include "effects/dialog_slider_ends.h"
#include "masks/channel_list.h"
#include "platform/strings/string_conversions.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Keeps one argument record, `params`, in step with a set of data sources and asks the base dialog
// to run the effect with it. The constructor fills the sources and the record, `setupEffect` then
// binds a handler to each source, and from there a changed control goes through its handler into
// `params` and on to `executeEffectSoon`. The source list depends on each row's position being
// equal to its key, because the selected index is stored as the source number. The two colours
// also live in a memory outside the dialog, read at construction and written at OK.
constexpr const wchar_t* kPopArtStrings = L"PopArtFillDialog";

// A typed value within [least, most]; a value that is not a number gives `fallback`.
float PopArtHeld(float v, float least, float most, float fallback) {
    // Infinities take the fallback as well, not the nearer end: with a range of 0.25 to 2, a typed
    // 5 gives 2, while infinity gives the fallback. The test comes first because `std::clamp`
    // would pass a NaN through.
    return std::isfinite(v) ? std::clamp(v, least, most) : fallback;
}

} // namespace

PopArtFillMemory& pop_art_fill_memory() { return DialogMemoryOfProgram().popArtFill.get(); }

EsotericaPopArtFillDlg::EsotericaPopArtFillDlg()
    : sources(kSourceListName, kSourceComboName, short(kPopArtImage), false),
      scale(kScaleName, params.scale, true),
      contrast(kContrastName, params.contrast, true),
      invert(kInvertName, params.inverted != 0, true),
      dabColour(kDabColourName, params.first_colour & 0x00FFFFFFu, false),
      backgroundColour(kBackgroundColourName, params.second_colour & 0x00FFFFFFu, false),
      defaultDabColour(params.first_colour),
      defaultBackgroundColour(params.second_colour) {
    // The members above were built from the record's own colours, so `defaultDabColour` and
    // `defaultBackgroundColour` still hold those for a reset after the remembered colours replace
    // them in `params`.
    PopArtFillMemory& memory = pop_art_fill_memory();
    if (memory.initialized) {
        params.first_colour = memory.lastDabColour;
        params.second_colour = memory.lastBackgroundColour;
    } else {
        initLastStates();
    }
    params.using_ = kPopArtImage;
    // Filling the list and setting the pickers happens before `setupEffect` binds the handlers, so
    // none of these changes reaches them.
    fillSourceList();
    dabColour.setValue(params.first_colour & 0x00FFFFFFu, nullptr);
    backgroundColour.setValue(params.second_colour & 0x00FFFFFFu, nullptr);
    applyChanges = true;
}

EsotericaPopArtFillDlg::~EsotericaPopArtFillDlg() = default;

void EsotericaPopArtFillDlg::initLastStates() {
    PopArtFillMemory& memory = pop_art_fill_memory();
    // Leaves colours that are already remembered alone; without this test a later call would
    // replace those of the last OK with the defaults.
    if (memory.initialized) return;
    const EsotericaPopArtFillArguments defaults;
    memory.lastDabColour = defaults.first_colour;
    memory.lastBackgroundColour = defaults.second_colour;
    memory.initialized = true;
}

void EsotericaPopArtFillDlg::fillSourceList() {
    const auto* table = Platform::String::Table::instance();
    sources.clear();
    sources.addBack(short(kPopArtImage), table->getString(kPopArtStrings, L"Image"), true);
    sources.addBack(short(kPopArtGradient), table->getString(kPopArtStrings, L"Gradient"), true);
    sources.addBack(short(kPopArtCloneSource), table->getString(kPopArtStrings, L"CloneSource"), true);
    // The separator, then the channels of the current document's list.
    sources.addBack(short(kPopArtSeparator), L"-", false);
    // Channel numbers start at 1 and the loop ends at the first one that gives no entry. Channel 1
    // gets key 3 + 1 = 4 and is also the row at index 4, after image 0, gradient 1, clone source 2
    // and the separator 3. A row added or removed before the channels would break that match, and
    // with it `onSourceChanged`.
    for (int i = 1; mask_entry* entry = get_indexed_mask(i, false); ++i)
        sources.addBack(short(kPopArtSeparator + i), utf8_to_w(entry->name.GetUTF8()), true);
    (void)sources.setSelectedKey(short(kPopArtImage));
}

bool EsotericaPopArtFillDlg::setupEffect() {
    // The sources may start with values other than the record's, so the record takes them, held to
    // their ranges, before the effect is created and first run.
    params.scale = PopArtHeld(scale.getValue(), EsotericaPopArtFillArguments::kLeastScale,
                              EsotericaPopArtFillArguments::kMostScale, scale.getDefault());
    params.contrast = PopArtHeld(contrast.getValue(), EsotericaPopArtFillArguments::kLeastContrast,
                                 EsotericaPopArtFillArguments::kMostContrast, contrast.getDefault());
    params.inverted = invert.getValue();
    bindings.bind(&scale, this, &EsotericaPopArtFillDlg::onScaleChanged, false);
    bindings.bind(&contrast, this, &EsotericaPopArtFillDlg::onContrastChanged, false);
    bindings.bind(&invert, this, &EsotericaPopArtFillDlg::onInvertChanged, false);
    bindings.bind(&sources, this, &EsotericaPopArtFillDlg::onSourceChanged, false);
    bindings.bind(&dabColour, this, &EsotericaPopArtFillDlg::onDabColourChanged, false);
    bindings.bind(&backgroundColour, this, &EsotericaPopArtFillDlg::onBackgroundColourChanged, false);
    if (!createEffect(kPopArtFillName, &params, true, kPopArtFillToken)) return false;
    executeEffect();
    return true;
}

void EsotericaPopArtFillDlg::onScaleChanged(const DataBinding::IDataSource*) {
    params.scale = PopArtHeld(scale.getValue(), EsotericaPopArtFillArguments::kLeastScale,
                              EsotericaPopArtFillArguments::kMostScale, scale.getDefault());
    // A typed value outside the range shows as the value used.
    if (params.scale != scale.getValue()) scale.setValue(params.scale, nullptr);
    executeEffectSoon();
}

void EsotericaPopArtFillDlg::onContrastChanged(const DataBinding::IDataSource*) {
    params.contrast = PopArtHeld(contrast.getValue(), EsotericaPopArtFillArguments::kLeastContrast,
                                 EsotericaPopArtFillArguments::kMostContrast, contrast.getDefault());
    if (params.contrast != contrast.getValue()) contrast.setValue(params.contrast, nullptr);
    executeEffectSoon();
}

void EsotericaPopArtFillDlg::onInvertChanged(const DataBinding::IDataSource*) {
    params.inverted = invert.getValue();
    executeEffectSoon();
}

void EsotericaPopArtFillDlg::onSourceChanged(const DataBinding::IDataSource*) {
    // This is the row's index, not its key; the two agree by the order in which `fillSourceList`
    // adds the rows.
    const unsigned long index = sources.getSelectedIndex();
    if (index != DataBinding::NoSelection) onComboBoxChanged(index, kSourceComboName);
}

void EsotericaPopArtFillDlg::onComboBoxChanged(unsigned long index, const std::string&) {
    // Closed during a reset, which sets the source itself and runs the effect once at the end.
    if (!applyChanges) return;
    // Limited before the narrowing, so that a large index cannot turn into a negative source:
    // 40000 gives 32767.
    params.using_ = int16_t(std::min<unsigned long>(index, 0x7FFF));
    executeEffectSoon();
}

void EsotericaPopArtFillDlg::onDabColourChanged(const DataBinding::IDataSource*) {
    onColorChanged(dabColour.getValue(), kDabColourId);
}

void EsotericaPopArtFillDlg::onBackgroundColourChanged(const DataBinding::IDataSource*) {
    onColorChanged(backgroundColour.getValue(), kBackgroundColourId);
}

void EsotericaPopArtFillDlg::onColorChanged(unsigned int rgb, const std::string& selectorName) {
    // Any name other than the dab colour's goes to the second colour.
    if (selectorName == kDabColourId)
        params.first_colour = rgb & 0x00FFFFFFu;
    else
        params.second_colour = rgb & 0x00FFFFFFu;
    executeEffectSoon();
}

void EsotericaPopArtFillDlg::onColorSelectChanged() {
    params.first_colour = Content::RampColours().main_colour() & 0x00FFFFFFu;
    // The picker shows it; its change runs the preview.
    if (dabColour.getValue() != params.first_colour)
        dabColour.setValue(params.first_colour, nullptr);
    else
        executeEffectSoon();
}

void EsotericaPopArtFillDlg::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kGradientLibraryCode && params.using_ == kPopArtGradient) ||
        (libraryCode == kPatternLibraryCode && params.using_ == kPopArtCloneSource))
        executeEffectSoon();
}

void EsotericaPopArtFillDlg::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Both switches stay off while the controls are put back, so the steps in between start no
    // runs of their own. They must be on again before the closing `executeEffect`.
    executeEnabled = false;
    applyChanges = false;
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    // `params.scale`, `params.contrast` and `params.inverted` are not assigned in this method;
    // they follow through the handlers bound to these three sources.
    scale.reset();
    contrast.reset();
    invert.reset();
    dabColour.setValue(defaultDabColour & 0x00FFFFFFu, nullptr);
    backgroundColour.setValue(defaultBackgroundColour & 0x00FFFFFFu, nullptr);
    // Assigned after the pickers, whose handlers store only 24 bits, so the record ends with the
    // full default words: the second colour goes back to 0xFFFFFFFE, not 0x00FFFFFE.
    params.first_colour = defaultDabColour;
    params.second_colour = defaultBackgroundColour;
    params.using_ = kPopArtImage;
    (void)sources.setSelectedKey(short(kPopArtImage));
    applyChanges = true;
    executeEnabled = true;
    executeEffect();
}

void EsotericaPopArtFillDlg::onOK() {
    PopArtFillMemory& memory = pop_art_fill_memory();
    // The constructor reads these at the next opening. Picking a colour changes only `params`, so
    // without an OK the earlier pair stays remembered.
    memory.lastDabColour = params.first_colour;
    memory.lastBackgroundColour = params.second_colour;
    memory.initialized = true;
    EffectsDialog::onOK();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kPopArtFillShownSlidersEnds{110, [](const std::string& source) {
    return shown_in(kPopArtFillShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
