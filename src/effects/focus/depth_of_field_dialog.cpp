// The Depth of Field dialog.
#include "effects/focus/depth_of_field_dialog.h"

#include <string>

#include "effects/dialog_slider_ends.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The list's separator between the four sources and the channels.
constexpr const wchar_t* kDepthSeparatorLabel = L"-";
// The sliders show the radii the effect takes, in hundredths.
constexpr SliderShown kDepthRadiusShown =
    slider_shows_ends(kLeastDepthRadius, kMostDepthRadius, 100, 2);

} // namespace

// Kept sizes are not checked.
const FloatSliderFamily<DepthOfFieldArguments, 2>::Rows kDepthSliders{{
    {DepthOfFieldArguments::kMaximumName, &DepthOfFieldArguments::maximum,
     DepthOfFieldArguments{}.maximum, kAnyKeptValue, kDepthRadiusShown},
    {DepthOfFieldArguments::kMinimumName, &DepthOfFieldArguments::minimum,
     DepthOfFieldArguments{}.minimum, kAnyKeptValue, kDepthRadiusShown},
}};

DepthOfFieldDialog::DepthOfFieldDialog()
    : sliders(kDepthSliders), usingSource(DepthOfFieldArguments::kUsingListName, DepthOfFieldArguments::kUsingName,
                  short(kDepthFromImage), false) {
    // The list file gives the four sources in their order; the channels the
    // effect can name (list positions 1 to 6) follow the separator.
    if (usingSource.count() == static_cast<unsigned long>(kDepthSeparator) && get_indexed_mask(1, false) != nullptr) {
        usingSource.addBack(kDepthSeparator, kDepthSeparatorLabel, false);
        for (short key = kDepthSeparator + 1; key <= kMostDepthUsing; ++key) {
            const mask_entry* channel = get_indexed_mask(key - kDepthSeparator, false);
            if (channel == nullptr) break;
            usingSource.addBack(key, std::wstring(channel->name), true);
        }
    }
    (void)usingSource.setSelectedKey(short(kDepthFromImage));
    applyChanges = true;
}

DepthOfFieldDialog::~DepthOfFieldDialog() {
    disconnect();
    sliders.finalize();
}

void DepthOfFieldDialog::disconnect() {
    sliders.disconnect();
    usingSource.unregisterForChangeNotifications(&usingListener);
}

bool DepthOfFieldDialog::setupEffect() {
    sliders.bind(params, [this] {
        if (applyChanges) executeEffectSoon();
    });
    usingListener.bind(&usingSource, this, &DepthOfFieldDialog::onUsingChanged, false);
    const unsigned long chosen = usingSource.getSelectedIndex();
    params.usingSource = chosen == DataBinding::NoSelection ? int16_t(kDepthFromImage) : int16_t(chosen);
    // Every run shows its progress and can be stopped.
    if (!createEffect(kDepthOfFieldName, &params, true, kDepthOfFieldToken)) return false;
    executeEffect();
    return true;
}

void DepthOfFieldDialog::onUsingChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    const unsigned long chosen = usingSource.getSelectedIndex();
    if (chosen == DataBinding::NoSelection) return;
    params.usingSource = int16_t(chosen);
    executeEffectSoon();
}

void DepthOfFieldDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kDepthFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kDepthFromCloneSource))
        executeEffectSoon();
}

void DepthOfFieldDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                       const DataBinding::IEventArguments* arguments) {
    applyChanges = false;
    sliders.reset();
    (void)usingSource.setSelectedKey(short(kDepthFromImage));
    sliders.take(params);
    params.usingSource = kDepthFromImage;
    applyChanges = true;
    // The framework's reset puts the preview switch back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void DepthOfFieldDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

void DepthOfFieldDialog::onOK() {
    applyAndRecordWhatRan();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kDepthSlidersEnds{30, [](const std::string& source) {
    return shown_in(kDepthSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
