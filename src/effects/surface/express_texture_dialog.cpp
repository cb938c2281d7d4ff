// The Express Texture dialog.
#include "effects/surface/express_texture_dialog.h"

#include <string>

#include "databinding/events.h"
#include "effects/dialog_slider_ends.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A remembered amount the effect would refuse (outside 0 to 4, or not a
// number) goes back to its default.
constexpr SliderRange kExpressAmountRange{0.0f, float(kMostExpressTexture)};
// The sliders show the range in hundredths.
constexpr SliderShown kExpressAmountShown = slider_shows_range(100, 2);

} // namespace

const FloatSliderFamily<ExpressTextureArguments, 3, double>::Rows kExpressSliders{{
    {ExpressTextureDialog::kThresholdName, &ExpressTextureArguments::thresh1,
     float(ExpressTextureArguments{}.thresh1), kExpressAmountRange, kExpressAmountShown},
    {ExpressTextureDialog::kGrainName, &ExpressTextureArguments::thresh2,
     float(ExpressTextureArguments{}.thresh2), kExpressAmountRange, kExpressAmountShown},
    {ExpressTextureDialog::kContrastName, &ExpressTextureArguments::contrast,
     float(ExpressTextureArguments{}.contrast), kExpressAmountRange, kExpressAmountShown},
}};

ExpressTextureDialog::ExpressTextureDialog()
    : usingList(kExpressUsingList, ExpressTextureUsing::kPaper, true),
      sliders(kExpressSliders),
      usingHandler(std::string(), this, &ExpressTextureDialog::onUsingSelectedChanged) {
    applyChanges = true;
}

ExpressTextureDialog::~ExpressTextureDialog() {
    disconnect();
    sliders.finalize();
    usingList.finalize();
}

void ExpressTextureDialog::disconnect() {
    sliders.disconnect();
    usingList.unregisterForPropertyChangedNotifications(nullptr, &usingHandler);
}

bool ExpressTextureDialog::setupEffect() {
    sliders.hold();
    sliders.bind(params, [this] {
        if (applyChanges) executeEffectSoon();
    });
    usingList.registerForPropertyChangedNotifications(nullptr, &usingHandler, false);
    // A list of the user's own without paper selects nothing: paper still
    // gives the first run its texture.
    const ExpressTextureUsing chosen = usingList.getSelectedKey();
    params.usingSource = chosen == ExpressTextureUsing{} ? kExpressFromPaper : int16_t(chosen);
    if (!createEffect(kExpressTextureName, &params, false, kExpressTextureToken)) return false;
    executeEffect();
    return true;
}

void ExpressTextureDialog::onUsingSelectedChanged(const DataBinding::IEventSender* sender,
                                                  const DataBinding::IEventArguments* arguments) {
    const auto* change = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (sender == nullptr || change == nullptr || !applyChanges) return;
    if (change->propertyName() != DataBinding::ListProperty::kSelection) return;
    params.usingSource = int16_t(usingList.getSelectedKey());
    executeEffectSoon();
}

void ExpressTextureDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if (!applyChanges) return;
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kExpressFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kExpressFromCloneSource))
        executeEffectSoon();
}

void ExpressTextureDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                         const DataBinding::IEventArguments* arguments) {
    applyChanges = false;
    sliders.reset();
    (void)usingList.setSelectedKey(ExpressTextureUsing::kPaper);
    sliders.take(params);
    params.usingSource = kExpressFromPaper;
    applyChanges = true;
    // The framework's reset puts the preview switch back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void ExpressTextureDialog::onCancel() {
    executeEnabled = false;
    applyChanges = false;
    disconnect();
}

void ExpressTextureDialog::onOK() {
    applyAndRecordWhatRan();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kExpressSlidersEnds{40, [](const std::string& source) {
    return shown_in(kExpressSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
