// The ends the effect dialogs' slider families show, from their tables.
#include "effects/dialog_slider_ends.h"

#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/tonal/adjust_color_dialog.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/express_in_image_dialog.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/tonal/match_palette_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

// What the row of `source` in `rows` shows, where one states it.
template <class Rows>
std::optional<Commands::SliderEnds> shownIn(const Rows& rows, const std::string& source) {
    for (const auto& row : rows)
        if (row.shows() && source == row.name)
            return Commands::SliderEnds{double(row.shownLeast()), double(row.shownMost()),
                                        row.shown.scale, row.shown.decimals};
    return std::nullopt;
}

// The first of the tables with a row of `source` that states what it shows.
template <class... Tables>
std::optional<Commands::SliderEnds> shownInAny(const std::string& source, const Tables&... tables) {
    std::optional<Commands::SliderEnds> found;
    ((found = found ? found : shownIn(tables, source)), ...);
    return found;
}

} // namespace

std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source) {
    return shownInAny(source, kCameraBiasSlider, kDepthSliders, kExpressSliders,
                      kAdjustColorSliders, kSelectedColorsSliders, kEqualizeSliders,
                      kGradExpBiasSlider, kFadeAmountSlider, kMatchPaletteWeights);
}

} // namespace Zantiq::Orvella::Effects
