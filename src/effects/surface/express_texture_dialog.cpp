// The Express Texture dialog.
#include "effects/surface/express_texture_dialog.h"

#include <string>

#include "databinding/events.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A remembered amount the effect would refuse (outside 0 to 4, or not a
// number) goes back to its default.
void ExpressHeldAmount(DataBinding::ResettableDataSource<float>& source) {
    const float value = source.getValue();
    if (!(value >= 0.0f && value <= float(kMostExpressTexture))) source.reset();
}

} // namespace

ExpressTextureDialog::ExpressTextureDialog()
    : usingList(kExpressUsingList, ExpressTextureUsing::kPaper, true),
      thresholdSource(kThresholdName, float(ExpressTextureArguments{}.thresh1), true),
      grainSource(kGrainName, float(ExpressTextureArguments{}.thresh2), true),
      contrastSource(kContrastName, float(ExpressTextureArguments{}.contrast), true),
      usingHandler(std::string(), this, &ExpressTextureDialog::onUsingSelectedChanged) {
    applyChanges = true;
}

ExpressTextureDialog::~ExpressTextureDialog() {
    disconnect();
    thresholdSource.finalize();
    grainSource.finalize();
    contrastSource.finalize();
    usingList.finalize();
}

void ExpressTextureDialog::disconnect() {
    thresholdSource.unregisterForChangeNotifications(&thresholdListener);
    grainSource.unregisterForChangeNotifications(&grainListener);
    contrastSource.unregisterForChangeNotifications(&contrastListener);
    usingList.unregisterForPropertyChangedNotifications(nullptr, &usingHandler);
}

void ExpressTextureDialog::takeSources() {
    params.thresh1 = double(thresholdSource.getValue());
    params.thresh2 = double(grainSource.getValue());
    params.contrast = double(contrastSource.getValue());
}

bool ExpressTextureDialog::setupEffect() {
    ExpressHeldAmount(thresholdSource);
    ExpressHeldAmount(grainSource);
    ExpressHeldAmount(contrastSource);
    thresholdListener.bind(&thresholdSource, this, &ExpressTextureDialog::onThresholdSliderChanged, false);
    grainListener.bind(&grainSource, this, &ExpressTextureDialog::onGrainSliderChanged, false);
    contrastListener.bind(&contrastSource, this, &ExpressTextureDialog::onContrastSliderChanged, false);
    usingList.registerForPropertyChangedNotifications(nullptr, &usingHandler, false);
    takeSources();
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

void ExpressTextureDialog::onAmount(double ExpressTextureArguments::*field,
                                    const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr || !applyChanges) return;
    params.*field = double(typed->getValue());
    executeEffectSoon();
}

void ExpressTextureDialog::onThresholdSliderChanged(const DataBinding::IDataSource* source) {
    onAmount(&ExpressTextureArguments::thresh1, source);
}

void ExpressTextureDialog::onGrainSliderChanged(const DataBinding::IDataSource* source) {
    onAmount(&ExpressTextureArguments::thresh2, source);
}

void ExpressTextureDialog::onContrastSliderChanged(const DataBinding::IDataSource* source) {
    onAmount(&ExpressTextureArguments::contrast, source);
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
    thresholdSource.reset();
    grainSource.reset();
    contrastSource.reset();
    (void)usingList.setSelectedKey(ExpressTextureUsing::kPaper);
    takeSources();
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

} // namespace Zantiq::Orvella::Effects
