// The Glass Distortion dialog.
#include "effects/focus/glass_distortion_dialog.h"

#include <cmath>
#include <limits>
#include <string>

#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The effect's half turn in its 16.16 direction units, and the divisor that
// turns radians into it (the program's stored lines were made with it).
constexpr float kGlassHalfTurnUnits = 205888.0f;
// The direction slider ends at 6.283, exactly twice this, so its top lands on 2 x 205888 = 411776,
// the greatest direction the effect takes. A closer value of pi would shift every direction
// slightly and stop short of that end.
constexpr double kGlassDirectionDivisor = 3.1415;

// Truncates toward zero into [least, most]; NaN gives the least.
template <class I> I GlassSaturated(double value) {
    constexpr double least = double(std::numeric_limits<I>::min());
    constexpr double most = double(std::numeric_limits<I>::max());
    // The comparison is negated because NaN fails every ordering test: written as value < least,
    // NaN would slip past both checks into the integer cast, which is undefined for it.
    if (!(value >= least)) return std::numeric_limits<I>::min();
    if (value >= most) return std::numeric_limits<I>::max();
    return I(std::trunc(value));
}

// An argument of another type, or null, casts to null and counts as no selection change, so the
// list handlers ignore it.
bool GlassSelectionChange(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed != nullptr && changed->propertyName() == DataBinding::ListProperty::kSelection;
}

// Succeeds only when the source really holds a T; otherwise, and for a null source, it returns
// false and leaves `value` as it was.
template <class T> bool ReadGlassSource(const DataBinding::IDataSource* source, T& value) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    value = typed->getValue();
    return true;
}

} // namespace

// The fraction below 1/65536 is dropped, not rounded: 3.0 gives 196608, and the slider's top of 50
// gives 3276800, the most the effect accepts.
int32_t glass_softness_field(float softness) { return GlassSaturated<int32_t>(double(softness * 65536.0f)); }

// The factor 65536 cancels out, leaving 2 to the power of the slider: -1 gives 0.5, 0 gives 1 and
// 4 gives 16, so the slider's ends meet the effect's limits of 0.5 and 16.
float glass_scale_field(float amount) {
    const float fixed = amount * 65536.0f;
    return float(std::pow(2.0, double(fixed) / 65536.0));
}

int16_t glass_variance_field(float variance) { return GlassSaturated<int16_t>(double(variance)); }

// Radians times 205888 / 3.1415, with the half added so that the truncation rounds to the nearest
// unit: 1.0 gives about 65538.1 and is stored as 65538.
int32_t glass_direction_field(float direction) {
    const double units = double(direction * kGlassHalfTurnUnits);
    return GlassSaturated<int32_t>(units / 65536.0 / kGlassDirectionDivisor * 65536.0 + 0.5);
}

// Undoes glass_scale_field: 16 gives 4.0. The sign of the scale is dropped first, and zero, whose
// logarithm is minus infinity, ends at the least int32_t, which reads as -32768.
float glass_amount_of_scale(float scale) {
    const double steps = std::log(std::fabs(double(scale))) / 0.6931471805599453 * 65536.0 + 0.5;
    return float(GlassSaturated<int32_t>(steps)) * (1.0f / 65536.0f);
}

// The list handlers are only tied to their methods here; setupEffect attaches them. Until then
// `connected` stays false, so a dialog that was never set up can be destroyed without
// unregistering anything.
GlassDistortionDialog::GlassDistortionDialog()
    : softnessSource(kGlassSoftnessName, kDefaultSoftness, true),
      amountSource(kGlassAmountName, kDefaultAmount, true),
      varianceSource(kGlassVarianceName, kDefaultVariance, true),
      directionSource(kGlassDirectionName, kDefaultDirection, true),
      invertedSource(kGlassInvertedName, false, true),
      usingList(kGlassUsingList, GlassDistortionUsing::kPaper, false),
      mapList(kGlassMapList, GlassDistortionMap::kRefraction, false),
      qualityList(kGlassQualityList, GlassDistortionQuality::kGood, false),
      usingHandler(std::string(), this, &GlassDistortionDialog::onUsingSelectedChanged),
      mapHandler(std::string(), this, &GlassDistortionDialog::onMapSelectedChanged),
      qualityHandler(std::string(), this, &GlassDistortionDialog::onQualitySelectedChanged) {
    (void)usingList.setSelectedKey(GlassDistortionUsing::kPaper);
    (void)mapList.setSelectedKey(GlassDistortionMap::kRefraction);
    (void)qualityList.setSelectedKey(GlassDistortionQuality::kGood);
    // Set last, once the lists hold their starting keys: while it is false, each change handler
    // returns without touching the record.
    applyChanges = true;
}

// Disconnecting comes first, so that nothing the sources announce while they are finalized can
// call back into a dialog being destroyed.
GlassDistortionDialog::~GlassDistortionDialog() {
    disconnect();
    softnessSource.finalize();
    amountSource.finalize();
    varianceSource.finalize();
    directionSource.finalize();
    invertedSource.finalize();
}

// Both onCancel and the destructor come here; clearing the flag makes the second call do nothing.
// What is unregistered must mirror what setupEffect attaches.
void GlassDistortionDialog::disconnect() {
    if (!connected) return;
    connected = false;
    softnessSource.unregisterForChangeNotifications(&softnessListener);
    amountSource.unregisterForChangeNotifications(&amountListener);
    varianceSource.unregisterForChangeNotifications(&varianceListener);
    directionSource.unregisterForChangeNotifications(&directionListener);
    invertedSource.unregisterForChangeNotifications(&invertedListener);
    usingList.unregisterForPropertyChangedNotifications(nullptr, &usingHandler);
    mapList.unregisterForPropertyChangedNotifications(nullptr, &mapHandler);
    qualityList.unregisterForPropertyChangedNotifications(nullptr, &qualityHandler);
}

// Covers the sliders and the switch only. The list fields are left alone, which is why a reset
// keeps the lists' choices.
void GlassDistortionDialog::fillFromSources() {
    params.softness = glass_softness_field(softnessSource.getValue());
    params.amount = glass_scale_field(amountSource.getValue());
    params.variance = glass_variance_field(varianceSource.getValue());
    params.direction = glass_direction_field(directionSource.getValue());
    params.inverted = invertedSource.getValue() ? 1 : 0;
}

// The order matters: kept values are put in range before the listeners are bound, so those
// corrections request no preview, and the record is filled before createEffect receives its
// address.
bool GlassDistortionDialog::setupEffect() {
    // Kept values come from the preference store: one out of range is put back.
    reset_outside(softnessSource, kGlassSoftnessSlider);
    reset_outside(amountSource, kGlassAmountSlider);
    reset_outside(varianceSource, kGlassVarianceSlider);
    reset_outside(directionSource, kGlassDirectionSlider);
    (void)softnessListener.bind(&softnessSource, this, &GlassDistortionDialog::onSoftnessSliderChanged, false);
    (void)amountListener.bind(&amountSource, this, &GlassDistortionDialog::onAmountSliderChanged, false);
    (void)varianceListener.bind(&varianceSource, this, &GlassDistortionDialog::onVarianceSliderChanged, false);
    (void)directionListener.bind(&directionSource, this, &GlassDistortionDialog::onDirectionSliderChanged, false);
    (void)invertedListener.bind(&invertedSource, this, &GlassDistortionDialog::onInvertedChanged, false);
    usingList.registerForPropertyChangedNotifications(nullptr, &usingHandler, false);
    mapList.registerForPropertyChangedNotifications(nullptr, &mapHandler, false);
    qualityList.registerForPropertyChangedNotifications(nullptr, &qualityHandler, false);
    // From here disconnect has bindings to undo, also when createEffect fails below and the method
    // returns false.
    connected = true;
    // The lists start from their first keys at every opening; the switch
    // shown is the one previewed.
    params.usingSource = kGlassFromPaper;
    // Written by hand because the lists got their keys in the constructor, before any handler was
    // attached, so no notification carried those choices into the record.
    params.map = 1;
    params.quality = kGlassGood;
    params.pluginFlag = false;
    fillFromSources();
    if (!createEffect(kGlassDistortionName, &params, false, kGlassDistortionToken)) return false;
    executeEffect();
    return true;
}

// Uses the same conversion as fillFromSources, so moving a slider and reopening at that value give
// the same record. A source of another type changes nothing and requests no preview.
void GlassDistortionDialog::onSoftnessSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!applyChanges || !ReadGlassSource(source, v)) return;
    params.softness = glass_softness_field(v);
    executeEffectSoon();
}

// The record holds the scale, not the slider's value: a slider at 2 stores 4.
void GlassDistortionDialog::onAmountSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!applyChanges || !ReadGlassSource(source, v)) return;
    params.amount = glass_scale_field(v);
    executeEffectSoon();
}

// A fraction is dropped, so 7.9 is stored as 7 samples.
void GlassDistortionDialog::onVarianceSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!applyChanges || !ReadGlassSource(source, v)) return;
    params.variance = glass_variance_field(v);
    executeEffectSoon();
}

// The slider is in radians: 3.1415 is stored as 205888, half a turn.
void GlassDistortionDialog::onDirectionSliderChanged(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (!applyChanges || !ReadGlassSource(source, v)) return;
    params.direction = glass_direction_field(v);
    executeEffectSoon();
}

void GlassDistortionDialog::onInvertedChanged(const DataBinding::IDataSource* source) {
    bool v = false;
    if (!applyChanges || !ReadGlassSource(source, v)) return;
    params.inverted = v ? 1 : 0;
    executeEffectSoon();
}

// The key is read from the list and stored as its number, so the values of GlassDistortionUsing
// must be the source numbers the effect takes, 1 to 4.
void GlassDistortionDialog::onUsingSelectedChanged(const DataBinding::IEventSender*,
                                                   const DataBinding::IEventArguments* arguments) {
    if (!applyChanges || !GlassSelectionChange(arguments)) return;
    params.usingSource = int16_t(usingList.getSelectedKey());
    executeEffectSoon();
}

// The same rule holds for GlassDistortionMap, whose values must stay within 1 to 3.
void GlassDistortionDialog::onMapSelectedChanged(const DataBinding::IEventSender*,
                                                 const DataBinding::IEventArguments* arguments) {
    if (!applyChanges || !GlassSelectionChange(arguments)) return;
    params.map = int16_t(mapList.getSelectedKey());
    executeEffectSoon();
}

// Keys here must equal kGlassFast or kGlassGood, the two qualities the effect accepts.
void GlassDistortionDialog::onQualitySelectedChanged(const DataBinding::IEventSender*,
                                                     const DataBinding::IEventArguments* arguments) {
    if (!applyChanges || !GlassSelectionChange(arguments)) return;
    params.quality = int16_t(qualityList.getSelectedKey());
    executeEffectSoon();
}

// No field is written; the unchanged record is run again. With any other source selected, the
// library change is ignored.
void GlassDistortionDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kGlassFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kGlassFromCloneSource))
        executeEffectSoon();
}

void GlassDistortionDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                          const DataBinding::IEventArguments* arguments) {
    // Holds the handlers off, as the five resets below could otherwise request a preview each.
    applyChanges = false;
    softnessSource.reset();
    amountSource.reset();
    varianceSource.reset();
    directionSource.reset();
    invertedSource.reset();
    // The handlers skipped those resets, so the record is read afresh here: softness 196608, scale
    // 1, one sample, direction 0. It must be done before the base class runs the preview.
    fillFromSources();
    applyChanges = true;
    // The framework's reset puts the window's controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

// Detaches at once instead of waiting for the destructor, so later changes to the sources or lists
// no longer reach the record.
void GlassDistortionDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

void GlassDistortionDialog::onOK() {
    applyAndRecordWhatRan();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kGlassShownSlidersEnds{120, [](const std::string& source) {
    return shown_in(kGlassShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
