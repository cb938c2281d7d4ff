// The options dialog of a Glass Distortion plug-in layer.
#include "effects/focus/glass_distortion_options_dialog.h"

#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "effects/semi_modal_effects_dialog.h"
#include "effects/show_dialogs.h"
#include "platform/core/main_thread.h"
#include "picture/undo.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Counts only a change of the list's selection. A null argument or another kind of event fails the
// cast and gives false, so onUsingSelectedChanged ignores it.
bool GlassOptionsSelectionChange(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed != nullptr && changed->propertyName() == DataBinding::ListProperty::kSelection;
}

// Reads a source whose value type must be exactly T. On a null source or another type it returns
// false and leaves value untouched, and the handlers then return before they change params or ask
// for a render.
template <class T> bool ReadGlassOptionsSource(const DataBinding::IDataSource* source, T& value) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    value = typed->getValue();
    return true;
}

// Changes a source, telling its listeners, only when the value differs.
template <class T> void ShowGlassOption(DataBinding::DataSource<T>& source, const T& value) {
    if (!(source.getValue() == value)) source.setValue(value, nullptr);
}

} // namespace

// The list starts on paper. usingHandler is constructed here but registered only in setupEffect,
// so this first selection does not reach onUsingSelectedChanged.
GlassDistortionOptionsDialog::GlassDistortionOptionsDialog()
    : softnessSource(kGlassSoftnessName, kDefaultSoftness, true),
      amountSource(kGlassAmountName, kDefaultAmount, true),
      varianceSource(kGlassVarianceName, kDefaultVariance, true),
      invertedSource(kGlassInvertedName, false, true),
      previewSource(kGlassPreviewName, true, false),
      usingList(kGlassOptionsUsingList, GlassDistortionUsing::kPaper, false),
      usingHandler(std::string(), this, &GlassDistortionOptionsDialog::onUsingSelectedChanged) {
    (void)usingList.setSelectedKey(GlassDistortionUsing::kPaper);
}

// The listeners are unregistered before the resettable sources are finalized, so no handler of a
// half-destroyed dialog can be called from them.
GlassDistortionOptionsDialog::~GlassDistortionOptionsDialog() {
    disconnect();
    softnessSource.finalize();
    amountSource.finalize();
    varianceSource.finalize();
    invertedSource.finalize();
}

// Undoes the registrations of setupEffect. The connected flag makes it harmless before setupEffect
// has run and on a second call.
void GlassDistortionOptionsDialog::disconnect() {
    if (!connected) return;
    connected = false;
    softnessSource.unregisterForChangeNotifications(&softnessListener);
    amountSource.unregisterForChangeNotifications(&amountListener);
    varianceSource.unregisterForChangeNotifications(&varianceListener);
    invertedSource.unregisterForChangeNotifications(&invertedListener);
    previewSource.unregisterForChangeNotifications(&previewListener);
    usingList.unregisterForPropertyChangedNotifications(nullptr, &usingHandler);
}

// Must run before setupEffect binds the listeners: each source set here would otherwise call its
// handler and ask for a render. The whole record is copied first, so the layer and checkpoint
// pointers stay in params for render, storeOptions and cancelled.
void GlassDistortionOptionsDialog::setEffectParams(const GlassDistortionOptionsArgs& options) {
    params = options;
    // Only the low byte of the source is used as the key: 258 would be looked up as 2.
    const GlassDistortionUsing key = static_cast<GlassDistortionUsing>(static_cast<signed char>(options.usingSource));
    // An index past the list (no such key) selects nothing.
    (void)usingList.setSelectedIndex(usingList.getIndexOfKey(key));
    // Read back from the list, so that params holds what is really selected and not what was
    // passed in.
    params.usingSource = int16_t(usingList.getSelectedKey());
    ShowGlassOption(amountSource, glass_amount_of_scale(params.amount));
    // The field is 16.16 fixed point and the slider works in pixels: 98304 / 65536 shows as 1.5.
    ShowGlassOption(softnessSource, float(params.softness) * (1.0f / 65536.0f));
    ShowGlassOption(varianceSource, float(params.variance));
    ShowGlassOption(previewSource, params.pluginFlag);
    params.pluginFlag = previewSource.getValue();
    ShowGlassOption(invertedSource, params.inverted != 0);
    params.inverted = invertedSource.getValue() ? 1 : 0;
}

bool GlassDistortionOptionsDialog::setupEffect() {
    (void)softnessListener.bind(&softnessSource, this, &GlassDistortionOptionsDialog::onSoftnessSliderChanged, false);
    (void)amountListener.bind(&amountSource, this, &GlassDistortionOptionsDialog::onAmountSliderChanged, false);
    (void)varianceListener.bind(&varianceSource, this, &GlassDistortionOptionsDialog::onVarianceSliderChanged, false);
    usingList.registerForPropertyChangedNotifications(nullptr, &usingHandler, false);
    (void)invertedListener.bind(&invertedSource, this, &GlassDistortionOptionsDialog::onInvertedChanged, false);
    (void)previewListener.bind(&previewSource, this, &GlassDistortionOptionsDialog::onPreviewChanged, false);
    // Set once everything is registered; from here on disconnect() has something to undo.
    connected = true;
    return true;
}

// Every render of this dialog passes through here. The preview switch is read afresh each time,
// and with it off the layer's render does nothing.
void GlassDistortionOptionsDialog::executeEffect() {
    if (!renderEnabled) return;
    params.pluginFlag = previewSource.getValue();
    GlassDistortionLayers::get().render(params);
}

// Renders at once, where the sliders, the list and the inverted switch go through
// executeEffectSoon.
void GlassDistortionOptionsDialog::onPreviewChanged(const DataBinding::IDataSource* source) {
    bool on = false;
    if (!ReadGlassOptionsSource(source, on)) return;
    params.pluginFlag = on;
    executeEffect();
}

void GlassDistortionOptionsDialog::onSoftnessSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!ReadGlassOptionsSource(source, v)) return;
    params.softness = glass_softness_field(v);
    executeEffectSoon();
}

// Turns the slider's value back into the stored scale, the opposite way to glass_amount_of_scale
// in setEffectParams.
void GlassDistortionOptionsDialog::onAmountSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!ReadGlassOptionsSource(source, v)) return;
    params.amount = glass_scale_field(v);
    executeEffectSoon();
}

void GlassDistortionOptionsDialog::onVarianceSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!ReadGlassOptionsSource(source, v)) return;
    params.variance = glass_variance_field(v);
    executeEffectSoon();
}

void GlassDistortionOptionsDialog::onInvertedChanged(const DataBinding::IDataSource* source) {
    bool v = false;
    if (!ReadGlassOptionsSource(source, v)) return;
    params.inverted = v ? 1 : 0;
    executeEffectSoon();
}

void GlassDistortionOptionsDialog::onUsingSelectedChanged(const DataBinding::IEventSender*,
                                                          const DataBinding::IEventArguments* arguments) {
    if (!GlassOptionsSelectionChange(arguments)) return;
    params.usingSource = int16_t(usingList.getSelectedKey());
    executeEffectSoon();
}

// A new library item matters only while the chosen source draws on that library: paper for source
// 1, patterns for source 4. With source 3, the image's luminance, a change of paper renders
// nothing.
void GlassDistortionOptionsDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kGlassFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kGlassFromCloneSource))
        executeEffectSoon();
}

void GlassDistortionOptionsDialog::onOK() {
    // A render still waiting for the event loop is done first, so the layer
    // shows what is stored.
    finishWaitingPreview();
    GlassDistortionLayers::get().storeOptions(params);
    // Stored as they are; the layer then renders with the preview on.
    ShowGlassOption(previewSource, true);
    // Called explicitly because ShowGlassOption tells no listener when the preview was already on,
    // and the stored options would then get no final render.
    executeEffect();
}

void GlassDistortionOptionsDialog::onCancel() {
    // Cleared before the resets below: their change notifications can reach the slider handlers,
    // and executeEffect must then return without rendering over the document about to be reverted.
    renderEnabled = false;
    // The shown sliders and switch go back to their defaults, and are
    // remembered so; the list and the preview switch keep theirs. Without a
    // window (it could not be loaded) nothing was shown and nothing changes.
    if (getDialog() != nullptr) {
        softnessSource.reset();
        amountSource.reset();
        varianceSource.reset();
        invertedSource.reset();
    }
    onResetEffect(nullptr, nullptr);
    // The revert comes before cancelled(), which lets an existing layer show its stored options
    // again on the restored document. With no checkpoint the revert is skipped, but the layer is
    // still told.
    if (params.checkpoint != nullptr) (void)Picture::revert_to_undo_checkpoint(params.checkpoint);
    GlassDistortionLayers::get().cancelled(params);
}

// The options go in before open(), while no listener is bound. If open() fails, onCancel still
// reverts to the checkpoint and tells the layer, so a caller that has already changed the document
// needs no clean-up of its own.
void showGlassDistortionOptionsDialog(const GlassDistortionOptionsArgs& options, const std::wstring& layout) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* host = new SemiModalEffectsDialog<GlassDistortionOptionsDialog>(layout, false);
    host->hosted().setEffectParams(options);
    if (!host->open()) host->onCancel();
}

// The options start with null layer and checkpoint pointers and are used only when currentOptions
// reports that it filled them.
void showGlassDistortionOptionsForCurrentLayer(const std::wstring& layout) {
    GlassDistortionOptionsArgs options;
    if (GlassDistortionLayers::get().currentOptions(options)) showGlassDistortionOptionsDialog(options, layout);
}

// Opened by its plug-in layer with the layer's options: no menu item.
extern const EffectDialogRow kGlassDistortionOptionsDialog{30,
    {nullptr, "GlassDistortionOptionsDialog", kGlassDistortionOptionsLayout, EffectDialogForm::own, false,
     [](const std::wstring& layout, Brush::IChosenBrush*) { showGlassDistortionOptionsForCurrentLayer(layout); },
     nullptr}};

} // namespace Zantiq::Orvella::Effects
