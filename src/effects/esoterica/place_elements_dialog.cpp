// The Place Elements dialog.
#include "effects/esoterica/place_elements_dialog.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A count from a control's float: toward zero, held to the slider's ends (a
// value that is not a number gives the least).
int16_t PlaceElementsCount(float value, const ShownSlider& slider) {
    if (!(value >= slider.shownLeast())) return int16_t(slider.shownLeast());
    if (value >= slider.shownMost()) return int16_t(slider.shownMost());
    return int16_t(std::trunc(value));
}

// The level count from its text: 1 to 3, the default for any other text.
int16_t PlaceElementsLevels(const std::wstring& text, int16_t fallback) {
    if (text == L"1") return 1;
    if (text == L"2") return 2;
    if (text == L"3") return 3;
    return fallback;
}

// A share held to the slider's ends; one that is not a number gives `fallback`.
float PlaceElementsHeld(float value, const ShownSlider& slider, float fallback) {
    if (!(value == value)) return fallback;
    return slider.held(value);
}

} // namespace

PlaceElementsDialog::PlaceElementsDialog()
    : iterations(kIterationsName, 100.0f, false), points(kPointsName, 53.0f, false),
      levels(kLevelsName, std::wstring(L"2"), false), radiusFraction(kRadiusFractionName, 1.0f, false),
      oversizing(kOversizingName, 2.5f, false), ambient(kAmbientName, 0.7f, false), cull(kCullName, true, false) {
    const Imaging::SphereElementSettings& kept = place_elements_memory().settings;
    iterations.setValue(float(kept.iterations), nullptr);
    points.setValue(float(kept.points), nullptr);
    levels.setValue(std::to_wstring(kept.levels), nullptr);
    radiusFraction.setValue(kept.radiusFraction, nullptr);
    oversizing.setValue(kept.oversizing, nullptr);
    ambient.setValue(kept.ambient, nullptr);
    cull.setValue(kept.cullInteriors != 0, nullptr);
    params.settings = kept;
}

PlaceElementsDialog::~PlaceElementsDialog() = default;

void PlaceElementsDialog::readSources() {
    Imaging::SphereElementSettings& s = params.settings;
    s.iterations = PlaceElementsCount(iterations.getValue(), kPlaceElementsIterationsSlider);
    s.points = PlaceElementsCount(points.getValue(), kPlaceElementsPointsSlider);
    s.levels = PlaceElementsLevels(levels.getValue(), s.levels);
    s.radiusFraction =
        PlaceElementsHeld(radiusFraction.getValue(), kPlaceElementsRadiusFractionSlider, 1.0f);
    s.oversizing = PlaceElementsHeld(oversizing.getValue(), kPlaceElementsOversizingSlider, 2.5f);
    s.ambient = PlaceElementsHeld(ambient.getValue(), kPlaceElementsAmbientSlider, 0.7f);
    s.cullInteriors = cull.getValue() ? 1 : 0;
}

bool PlaceElementsDialog::setupEffect() {
    for (DataBinding::IDataSource* source : std::initializer_list<DataBinding::IDataSource*>{
             &iterations, &points, &levels, &radiusFraction, &oversizing, &ambient, &cull})
        (void)bindings.bind(source, this, &PlaceElementsDialog::onSettingChanged, false);
    readSources();
    params.layoutSeed = place_elements_seed();
    // The elements are dabs of the brush the menu command was handed.
    params.brush = brush;
    if (!createEffect(kPlaceElementsName, &params, false, kPlaceElementsToken)) return false;
    executeEffect();
    return true;
}

void PlaceElementsDialog::onSettingChanged(const DataBinding::IDataSource*) {
    readSources();
    executeEffectSoon();
}

void PlaceElementsDialog::onOK() {
    readSources();
    EffectsDialog::onOK();
    if (EffectsManager::getInstance()->wasExecuted()) place_elements_memory().settings = params.settings;
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kPlaceElementsShownSlidersEnds{180, [](const std::string& source) {
    return shown_in(kPlaceElementsShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
