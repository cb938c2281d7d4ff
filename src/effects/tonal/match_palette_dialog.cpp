// The Match Palette dialog.
#include "effects/tonal/match_palette_dialog.h"

#include <string>

#include "document/documents.h"
#include "document/edit_area.h"
#include "effects/dialog_slider_ends.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The weights' ranges are the effect's.
constexpr SliderRange kMatchPaletteWeight{0.0f, 1.0f};
constexpr SliderRange kMatchPaletteVariance{-1.0f, 1.0f};
// The sliders show their ranges in hundredths.
constexpr SliderShown kMatchPaletteShown = slider_shows_range(100, 2);

} // namespace

constexpr FloatSliderFamily<MatchPaletteArguments, 5>::Rows kMatchPaletteWeights{{
    {kMatchPaletteColorName, &MatchPaletteArguments::color, 0.0f, kMatchPaletteWeight,
     kMatchPaletteShown},
    {kMatchPaletteColorVarianceName, &MatchPaletteArguments::colorVariance, 0.0f,
     kMatchPaletteVariance, kMatchPaletteShown},
    {kMatchPaletteBrightnessName, &MatchPaletteArguments::brightness, 0.0f, kMatchPaletteWeight,
     kMatchPaletteShown},
    {kMatchPaletteBrightnessVarianceName, &MatchPaletteArguments::brightnessVariance, 0.0f,
     kMatchPaletteVariance, kMatchPaletteShown},
    {kMatchPaletteAmountName, &MatchPaletteArguments::amount, 1.0f, kMatchPaletteWeight,
     kMatchPaletteShown},
}};

MatchPaletteDialog::MatchPaletteDialog()
    : weights(kMatchPaletteWeights), sourceList(kMatchPaletteSourceName, short(0), false) {}

MatchPaletteDialog::~MatchPaletteDialog() {
    sourceList.unregisterForChangeNotifications(&sourceListener);
    weights.disconnect();
    weights.finalize();
}

bool MatchPaletteDialog::setupEffect() {
    // Kept weights come from the preference store: one the effect would refuse is put back.
    weights.hold();
    weights.bind(params, [this] { executeEffectSoon(); });
    params.source = nullptr;
    if (!createEffect(kMatchPaletteName, &params, false, kMatchPaletteUndoCode)) return false;
    // The documents by their Window menu names, keyed by their place there.
    sourceList.batchChange(true);
    sourceList.clear();
    short key = 0;
    for (Document::EditArea* area : Document::windows_on_menu()) {
        const Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
        sourceList.addBack(key++, c != nullptr ? std::wstring(c->file_name) : std::wstring(), c != nullptr);
    }
    sourceList.batchChange(false);
    // Choosing the document made last previews the match against it.
    sourceListener.bind(&sourceList, this, &MatchPaletteDialog::onSourceSelectedChanged, false);
    if (key > 0) (void)sourceList.setSelectedIndex((unsigned long)(key - 1));
    return true;
}

void MatchPaletteDialog::onSourceSelectedChanged(const DataBinding::IDataSource*) {
    const unsigned long chosen = sourceList.getSelectedIndex();
    const auto& windows = Document::windows_on_menu();
    // A list left behind by a window that closed while it showed chooses nothing.
    if (chosen == DataBinding::NoSelection || chosen >= sourceList.count()) return;
    const auto at = size_t(sourceList.getSelectedKey());
    if (at >= windows.size() || windows[at] == nullptr) return;
    params.source = windows[at]->GetCanvas();
    executeEffectSoon();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kMatchPaletteWeightsEnds{100, [](const std::string& source) {
    return shown_in(kMatchPaletteWeights, source);
}};

} // namespace Zantiq::Orvella::Effects
