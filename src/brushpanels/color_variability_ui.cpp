/*
 * Keeps the panel's type list and its three amount sliders in step with the brush parameters, in
 * both directions. A slider change reaches its bound handler, which passes the amount to the
 * setter of the same index and then asks for a new variant preview; a type change arrives as the
 * list's selection event and also refreshes the labels. The brush parameters show their values
 * here through setType and the setSlider calls, which skip what is already held, so the round trip
 * ends. Initialize makes the bindings, so panel changes reach the brush only after it has run.
 */
#include "brushpanels/color_variability_ui.h"

#include "brushparams/brush_parameters.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::BrushPanels {

namespace {

// Indexed by slider, in the same order as kGlobals and mSliders: 0 hue or red, 1 saturation or
// green, 2 value or blue. Reordering one of them alone would send an amount to the wrong
// component.
void (*const kSetters[3])(int32_t) = {set_cvar_h, set_cvar_s, set_cvar_v};
int32_t BrushParameterValues::*const kGlobals[3] = {&BrushParameterValues::global_h_jitter,
                                                    &BrushParameterValues::global_s_jitter,
                                                    &BrushParameterValues::global_v_jitter};

IBrushControls& CvarControls() {
    return Registered<IBrushControls>::get();
}

} // namespace

ColorVariabilityUI::Slider::Slider(ColorVariabilityUI* owner, const Names& names, Handler handler)
    : mOwner(owner), mHandler(handler), mToolTip(names.toolTip, std::wstring(), false),
      mLabel(names.label, std::wstring(), false), mValue(names.value, 0, false) {}

// The handler writes the slider's value to the brush at once, so the slider must already hold the
// brush's amount. With the 0 it was constructed with, this call would set the brush's amount to 0.
void ColorVariabilityUI::Slider::Initialize() {
    mBinding.bind(&mValue, mOwner, mHandler, false);
    (mOwner->*mHandler)(&mValue);
}

void ColorVariabilityUI::Slider::setToolTip(const std::wstring& text) {
    if (mToolTip.getValue() != text) mToolTip.setValue(text, nullptr);
}
void ColorVariabilityUI::Slider::setLabel(const std::wstring& text) {
    if (mLabel.getValue() != text) mLabel.setValue(text, nullptr);
}
// The comparison breaks the loop between panel and brush: when a setter shows its amount here
// again, the equal value raises no second notification.
void ColorVariabilityUI::Slider::setValue(int value) {
    if (mValue.getValue() != value) mValue.setValue(value, nullptr);
}

ColorVariabilityUI& ColorVariabilityUI::instance() {
    static ColorVariabilityUI panel;
    return panel;
}

// The sliders only store the owner pointer at this point; their handlers first run from
// Initialize, when the whole panel exists.
ColorVariabilityUI::ColorVariabilityUI()
    : mTypes("Color-Variability-Type", 0, false),
      mTypeHandler(std::string(), this, &ColorVariabilityUI::onVariabilityTypeChanged),
      mSliders{Slider(this,
                      {"Color-Variability-Hue-Or-Red-Tooltip", "Color-Variability-Hue-Or-Red-Label",
                       "Color-Variability-Hue-Or-Red"},
                      &ColorVariabilityUI::onHueRedChanged),
               Slider(this,
                      {"Color-Variability-Saturation-Or-Green-Tooltip",
                       "Color-Variability-Saturation-Or-Green-Label",
                       "Color-Variability-Saturation-Or-Green"},
                      &ColorVariabilityUI::onSaturationGreenChanged),
               Slider(this,
                      {"Color-Variability-Value-Or-Blue-Tooltip",
                       "Color-Variability-Value-Or-Blue-Label", "Color-Variability-Value-Or-Blue"},
                      &ColorVariabilityUI::onValueBlueChanged)} {}

ColorVariabilityUI::~ColorVariabilityUI() {
    mTypeHandler.clear();
}

void ColorVariabilityUI::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The sliders start from the brush's amounts, so the first run of each
    // handler finds the brush holding its value and changes nothing.
    const BrushParameterValues& g = brush_parameter_values();
    // Runs on a repeated call too, when the binding below is skipped, so the sliders still pick up
    // the brush's current amounts.
    for (int k = 0; k < 3; ++k)
        mSliders[size_t(k)].setValue(g.*kGlobals[k]);
    // A start after a shutdown (the tests') binds nothing twice.
    if (!mBound) {
        for (Slider& s : mSliders)
            s.Initialize();
        mTypes.PropertyChanged()->registerForEvent(&mTypeHandler);
        mBound = true;
    }
    update_color_variability_labels();
}

void ColorVariabilityUI::setType(int16_t type) {
    // Widening through long turns a negative type into a huge index: -1 becomes the largest
    // unsigned long, not 65535.
    if (mTypes.getSelectedIndex() == static_cast<unsigned long>(static_cast<long>(type))) return;
    const unsigned long wide = static_cast<unsigned long>(static_cast<long>(type));
    if (mTypes.count() == 0) {
        // No entries to check against: a type that is not negative is kept.
        const unsigned long chosen = type < 0 ? DataBinding::NoSelection : wide;
        mTypes.setValue(chosen, nullptr);
        // Names the selection property because onVariabilityTypeChanged ignores a change of
        // anything else.
        mTypes.notifyPropertyChanged(DataBinding::ListProperty::kSelection);
        return;
    }
    mTypes.setSelectedIndex(wide);
}

void ColorVariabilityUI::setSliderValue(int slider, int32_t value) {
    if (slider >= 0 && slider < 3) mSliders[size_t(slider)].setValue(value);
}
void ColorVariabilityUI::setSliderLabel(int slider, const std::wstring& label) {
    if (slider >= 0 && slider < 3) mSliders[size_t(slider)].setLabel(label);
}
void ColorVariabilityUI::setSliderToolTip(int slider, const std::wstring& tip) {
    if (slider >= 0 && slider < 3) mSliders[size_t(slider)].setToolTip(tip);
}

// The index comes from the three handlers below, as 0, 1 or 2, so kSetters is read without a range
// check. A source that does not hold an int is ignored.
void ColorVariabilityUI::amountChanged(int k, const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::DataSource<int>*>(source);
    if (!typed) return;
    kSetters[k](typed->getValue());
    CvarControls().update_variant_preview();
}

void ColorVariabilityUI::onHueRedChanged(const DataBinding::IDataSource* source) {
    amountChanged(0, source);
}
void ColorVariabilityUI::onSaturationGreenChanged(const DataBinding::IDataSource* source) {
    amountChanged(1, source);
}
void ColorVariabilityUI::onValueBlueChanged(const DataBinding::IDataSource* source) {
    amountChanged(2, source);
}

void ColorVariabilityUI::onVariabilityTypeChanged(const DataBinding::IEventSender* sender,
                                                  const DataBinding::IEventArguments* arguments) {
    const auto* list = dynamic_cast<const DataBinding::ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != DataBinding::ListProperty::kSelection)
        return;
    const unsigned long selected = list->getSelectedIndex();
    // The brush stores the type as int16_t. A larger index would wrap in the cast below, 65535
    // arriving as -1, so it is dropped before the setter.
    if (selected > 32767) return;
    set_color_variability_type(int16_t(selected));
    update_color_variability_labels();
    CvarControls().update_variant_preview();
}

} // namespace Zantiq::Orvella::BrushPanels
