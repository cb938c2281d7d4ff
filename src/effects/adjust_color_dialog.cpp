// The Adjust Colour dialog.
#include "effects/adjust_color_dialog.h"

#include <string>

#include "masks/channel_list.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kAdjustColorCategory = L"AdjustColorDialog";
// The entries before the channels: the four sources and the separator.
constexpr const wchar_t* kAdjustColorFixedEntries[] = {L"Uniform", L"Paper", L"ImageLuminance",
                                                       L"OriginalLuminance", L"Separator"};

} // namespace

AdjustColorDialog::AdjustColorDialog()
    : hueSource(kHueName, 0.0f, true), saturationSource(kSaturationName, 0.0f, true),
      valueSource(kValueName, 0.0f, true), usingSource(kUsingName, std::string(), short(0), false) {
    // List keys count from 0 while the sources in the arguments count from 1: Uniform has key 0
    // and source 1, Paper key 1 and source 2. The separator is the fifth entry, key 4, which is
    // why its test subtracts one.
    const auto* table = Utility::String::Table::instance();
    usingSource.clear();
    short key = 0;
    for (const wchar_t* entry : kAdjustColorFixedEntries) {
        // The separator cannot be chosen from the list; a script may still name it.
        usingSource.addBack(key, table->getString(kAdjustColorCategory, entry),
                            key != kSeparatorSource - 1);
        ++key;
    }
    // Channels are numbered from 1 and the list ends at the first one missing. The bound on key
    // keeps key + 1, the source stored in the arguments, from passing kMostSource.
    for (int i = 1; i <= kMaxUserMasks && key < kMostSource; ++i) {
        mask_entry* channel = get_indexed_mask(i, false);
        if (channel == nullptr) break;
        usingSource.addBack(key++, std::wstring(channel->name), true);
    }
    (void)usingSource.setSelectedKey(short(0));
    // Lets onUsingChanged act. The slider handlers do not look at this flag; executeEnabled is
    // what holds back their runs.
    applyChanges = true;
}

AdjustColorDialog::~AdjustColorDialog() {
    // The listeners are members that point back to this dialog, so they are taken off before the
    // sources are finalized. The list's listener is removed separately because disconnect covers
    // only the sliders.
    disconnect();
    usingSource.unregisterForChangeNotifications(&usingListener);
    for (DataBinding::ResettableDataSource<float>* s :
         {&hueSource, &saturationSource, &valueSource})
        s->finalize();
}

void AdjustColorDialog::disconnect() {
    hueSource.unregisterForChangeNotifications(&hueListener);
    saturationSource.unregisterForChangeNotifications(&saturationListener);
    valueSource.unregisterForChangeNotifications(&valueListener);
}

bool AdjustColorDialog::setupEffect() {
    hueListener.bind(&hueSource, this, &AdjustColorDialog::onHueSliderChanged, false);
    saturationListener.bind(&saturationSource, this, &AdjustColorDialog::onSaturationSliderChanged,
                            false);
    valueListener.bind(&valueSource, this, &AdjustColorDialog::onValueSliderChanged, false);
    usingListener.bind(&usingSource, this, &AdjustColorDialog::onUsingChanged, false);
    // The arguments are filled from the sources before createEffect receives them, so the first
    // preview matches what the controls show. With nothing selected, the source is Uniform.
    const unsigned long chosen = usingSource.getSelectedIndex();
    params.usingSource =
        chosen == DataBinding::NoSelection ? int16_t(kUniformSource) : int16_t(chosen + 1);
    params.hue = hueSource.getValue();
    params.saturation = saturationSource.getValue();
    params.value = valueSource.getValue();
    // If the effect cannot be created, no preview is run and the caller gets false.
    if (!createEffect(kAdjustColorName, &params, false, kAdjustColorToken)) return false;
    executeEffect();
    return true;
}

// The pointer to member lets the three slider handlers share one body. A source that is null or
// does not hold a float fails the cast and leaves the arguments as they were.
void AdjustColorDialog::onSlider(float AdjustColorArguments::*field,
                                 const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.*field = typed->getValue();
    executeEffectSoon();
}

void AdjustColorDialog::onHueSliderChanged(const DataBinding::IDataSource* source) {
    onSlider(&AdjustColorArguments::hue, source);
}

void AdjustColorDialog::onSaturationSliderChanged(const DataBinding::IDataSource* source) {
    onSlider(&AdjustColorArguments::saturation, source);
}

void AdjustColorDialog::onValueSliderChanged(const DataBinding::IDataSource* source) {
    onSlider(&AdjustColorArguments::value, source);
}

void AdjustColorDialog::onUsingChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    const unsigned long chosen = usingSource.getSelectedIndex();
    if (chosen == DataBinding::NoSelection) return;
    // The index counts from 0 and the source from 1, as in setupEffect: the third entry, index 2,
    // is stored as 3.
    params.usingSource = int16_t(chosen + 1);
    executeEffectSoon();
}

void AdjustColorDialog::onLibraryItemChanged(unsigned int libraryCode) {
    // The library alone is not enough: a new paper changes the result only while Paper is the
    // source, so other changes cause no run.
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kPaperSource) ||
        (libraryCode == kPatternLibraryCode &&
         params.usingSource == kCloneLuminanceSource))
        executeEffectSoon();
}

void AdjustColorDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                      const DataBinding::IEventArguments* arguments) {
    // The two flags do different work: applyChanges makes onUsingChanged return at once, while
    // executeEnabled lets the slider handlers store their values without a preview.
    applyChanges = false;
    executeEnabled = false;
    (void)usingSource.setSelectedKey(short(0));
    // Stored here by hand because onUsingChanged ignores the change while applyChanges is off.
    // Index 0 gives source 1, Uniform.
    params.usingSource = uint64_t(usingSource.getSelectedIndex() + 1);
    // The sliders' handlers store their defaults without a run each.
    for (DataBinding::ResettableDataSource<float>* s :
         {&hueSource, &saturationSource, &valueSource})
        s->reset();
    // Both flags must be on again before the base class reset below, which runs the preview.
    executeEnabled = true;
    applyChanges = true;
    // The framework's reset puts the other controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void AdjustColorDialog::onCancel() {
    // Runs are switched off first, then the sliders are let go, so a later slider move neither
    // starts a preview nor alters the arguments.
    executeEnabled = false;
    disconnect();
}

} // namespace Zantiq::Orvella::Effects
