// The ends the effect dialogs' sliders show, from their slider family tables
// and the lists of sliders over sources of their own, each dialog's declared
// in its own file and gathered by the build (Drop Shadow's beside its
// settings in the layer operations).
#include "effects/dialog_slider_ends.h"

#include "layerops/drop_shadow_dialog.h"

// The rows the build gathered.
#include "effects/slider_ends_rows.inc"

namespace Zantiq::Orvella::Effects {

namespace {

const SliderEndsRow* const kRows[] = {ORVELLA_SLIDER_ENDS_ROWS};

} // namespace

std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source) {
    for (const SliderEndsRow* row : kRows)
        if (std::optional<Commands::SliderEnds> ends = row->ends(source)) return ends;
    return std::nullopt;
}

// Drop Shadow's sliders, listed beside its settings in the layer operations,
// after the effect dialogs'.
extern const SliderEndsRow kDropShadowShownSlidersEnds{280, [](const std::string& source) {
    return shown_in(LayerOps::kDropShadowShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
