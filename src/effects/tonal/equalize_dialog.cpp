// The Equalize dialog.
#include "effects/tonal/equalize_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The frequencies of the open run's target over `area`.
void EqualizeTableOf(const Rect& area, EqualizeDiagram::Frequencies& table) {
    const EffectsManager& manager = *EffectsManager::getInstance();
    // The total is summed from the counts, not worked out from the area's size, because
    // equalize_histogram leaves out rows it can't read; without a target it is 0.
    uint64_t total = 0;
    const std::array<uint64_t, 256> counts = equalize_histogram(manager, area);
    for (uint64_t n : counts) total += n;
    EqualizeDiagram::countersToFrequencies(counts, total, table);
}

// The sliders show the fractions the effect takes, in thousandths.
constexpr SliderShown kEqualizeShown =
    slider_shows_ends(float(kEqualizeFractions.least), float(kEqualizeFractions.most), 1000, 3);

} // namespace

// The black point, white point and gamma, at their defaults at every opening.
const FloatSliderFamily<EqualizeArgs, 3>::Rows kEqualizeSliders{{
    {kEqualizeBlackName, &EqualizeArgs::black, EqualizeArgs{}.black, kAnyKeptValue, kEqualizeShown},
    {kEqualizeWhiteName, &EqualizeArgs::white, EqualizeArgs{}.white, kAnyKeptValue, kEqualizeShown},
    {kEqualizeGammaName, &EqualizeArgs::gamma, EqualizeArgs{}.gamma, kAnyKeptValue, kEqualizeShown},
}};

// The diagram's markers take sources 0 and 1, which are the black and white rows of
// kEqualizeSliders, so the order of those rows matters here. The sliders member is declared before
// histogram and therefore exists when its sources are handed over.
EqualizeDialog::EqualizeDialog()
    : ignoreEnabled(kEqualizeIgnoreEnabledName, true, false), ignoreSelection(kEqualizeIgnoreName, false, false),
      sliders(kEqualizeSliders, SliderKeeping::kThisOpening),
      autoSetHandler(kEqualizeAutoSetName, this, &EqualizeDialog::onAutoSetClicked),
      histogram(kEqualizeDiagramName, sliders.source(0), sliders.source(1)) {}

EqualizeDialog::~EqualizeDialog() {
    ignoreSelection.unregisterForChangeNotifications(&ignoreListener);
    sliders.disconnect();
    autoSetHandler.clear();
}

bool EqualizeDialog::setupEffect() {
    ignoreListener.bind(&ignoreSelection, this, &EqualizeDialog::onIgnoreSelectionChanged, false);
    sliders.bind(params, [this] { executeEffectSoon(); });
    // The area and the target below belong to the open run, so nothing is counted until it has
    // begun. On failure the bindings made above stay until the destructor undoes them.
    if (!createEffect(kEqualizeName, &params, true, kEqualizeToken)) return false;
    executeEffect();
    const EffectsManager& manager = *EffectsManager::getInstance();
    const Rect area = manager.effectArea();
    Rect whole{0, 0, 0, 0};
    // Rect runs top, left, bottom, right: a picture 300 wide and 200 high gives {0, 0, 200, 300}.
    if (const Picture::picture* target = manager.currentTarget()) whole = Rect{0, 0, target->height, target->width};
    const bool limited = area.left != whole.left || area.top != whole.top || area.right != whole.right ||
                         area.bottom != whole.bottom;
    ignoreEnabled.setValue(limited, nullptr);
    EqualizeTableOf(area, areaTable);
    // Left at zeros when the area is the whole picture; currentTable can't pick it then, as
    // ignoreEnabled is false.
    if (limited) EqualizeTableOf(whole, wholeTable);
    histogram.setFrequencyTable(currentTable().data());
    return true;
}

const EqualizeDiagram::Frequencies& EqualizeDialog::currentTable() const {
    // Both switches must be on, so a set ignoreSelection has no effect while nothing limits the
    // area.
    return ignoreEnabled.getValue() && ignoreSelection.getValue() ? wholeTable : areaTable;
}

void EqualizeDialog::onAutoSetClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // No preview is asked for here: the markers move the black and white sources, and the sliders'
    // binding does the rest.
    histogram.autoComputeMarkers();
}

void EqualizeDialog::onIgnoreSelectionChanged(const DataBinding::IDataSource*) {
    // Both tables were counted in setupEffect, so switching between them recounts nothing.
    histogram.setFrequencyTable(currentTable().data());
    executeEffectSoon();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kEqualizeSlidersEnds{70, [](const std::string& source) {
    return shown_in(kEqualizeSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
