// The Adjust Colour dialog.
#include "effects/tonal/adjust_color_dialog.h"

#include <string>

#include "effects/dialog_slider_ends.h"
#include "masks/channel_list.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kAdjustColorCategory = L"AdjustColorDialog";
// The entries before the channels: the four sources and the separator.
constexpr const wchar_t* kAdjustColorFixedEntries[] = {L"Uniform", L"Paper", L"ImageLuminance",
                                                       L"OriginalLuminance", L"Separator"};
// The sliders show the changes the effect takes, in hundredths.
constexpr SliderShown kHueShown = slider_shows_ends(-kMostHueShift, kMostHueShift, 100, 2);
constexpr SliderShown kChangeShown =
    slider_shows_ends(-kMostColourChange, kMostColourChange, 100, 2);

} // namespace

// A kept value the effect refuses is previewed as it is: the effect then changes nothing.
constexpr FloatSliderFamily<AdjustColorArguments, 3>::Rows kAdjustColorSliders{{
    {AdjustColorDialog::kHueName, &AdjustColorArguments::hue, 0.0f, kAnyKeptValue, kHueShown},
    {AdjustColorDialog::kSaturationName, &AdjustColorArguments::saturation, 0.0f, kAnyKeptValue,
     kChangeShown},
    {AdjustColorDialog::kValueName, &AdjustColorArguments::value, 0.0f, kAnyKeptValue,
     kChangeShown},
}};

AdjustColorDialog::AdjustColorDialog()
    : sliders(kAdjustColorSliders), usingSource(kUsingName, std::string(), short(0), false) {
    const auto* table = Platform::String::Table::instance();
    usingSource.clear();
    short key = 0;
    for (const wchar_t* entry : kAdjustColorFixedEntries) {
        // The separator cannot be chosen from the list; a script may still name it.
        usingSource.addBack(key, table->getString(kAdjustColorCategory, entry),
                            key != kSeparatorSource - 1);
        ++key;
    }
    for (int i = 1; i <= kMaxUserMasks && key < kMostSource; ++i) {
        mask_entry* channel = get_indexed_mask(i, false);
        if (channel == nullptr) break;
        usingSource.addBack(key++, std::wstring(channel->name), true);
    }
    (void)usingSource.setSelectedKey(short(0));
    applyChanges = true;
}

AdjustColorDialog::~AdjustColorDialog() {
    disconnect();
    usingSource.unregisterForChangeNotifications(&usingListener);
    sliders.finalize();
}

void AdjustColorDialog::disconnect() {
    sliders.disconnect();
}

bool AdjustColorDialog::setupEffect() {
    sliders.bind(params, [this] { executeEffectSoon(); });
    usingListener.bind(&usingSource, this, &AdjustColorDialog::onUsingChanged, false);
    const unsigned long chosen = usingSource.getSelectedIndex();
    params.usingSource =
        chosen == DataBinding::NoSelection ? int16_t(kUniformSource) : int16_t(chosen + 1);
    if (!createEffect(kAdjustColorName, &params, false, kAdjustColorToken)) return false;
    executeEffect();
    return true;
}

void AdjustColorDialog::onUsingChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    const unsigned long chosen = usingSource.getSelectedIndex();
    if (chosen == DataBinding::NoSelection) return;
    params.usingSource = int16_t(chosen + 1);
    executeEffectSoon();
}

void AdjustColorDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kPaperSource) ||
        (libraryCode == kPatternLibraryCode &&
         params.usingSource == kCloneLuminanceSource))
        executeEffectSoon();
}

void AdjustColorDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                      const DataBinding::IEventArguments* arguments) {
    applyChanges = false;
    executeEnabled = false;
    (void)usingSource.setSelectedKey(short(0));
    params.usingSource = uint64_t(usingSource.getSelectedIndex() + 1);
    // The sliders' handlers store their defaults without a run each.
    sliders.reset();
    executeEnabled = true;
    applyChanges = true;
    // The framework's reset puts the other controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void AdjustColorDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kAdjustColorSlidersEnds{50, [](const std::string& source) {
    return shown_in(kAdjustColorSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
