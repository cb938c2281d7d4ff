// The ends the effect dialogs' sliders show, from their slider family tables
// and the lists of sliders over sources of their own (Drop Shadow's beside
// its settings in the layer operations).
#include "effects/dialog_slider_ends.h"

#include "effects/esoterica/growth_dialog.h"
#include "effects/esoterica/make_mosaic_dialog.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/place_elements_dialog.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
#include "effects/fill/fill_dialog.h"
#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/surface/adjust_dye_concentration_dialog.h"
#include "effects/surface/apply_lighting_dialog.h"
#include "effects/surface/apply_screen_dialog.h"
#include "effects/surface/apply_surface_texture_dialog.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/surface/image_warp_dialog.h"
#include "effects/surface/quick_warp_dialog.h"
#include "effects/surface/serigraphy_dialog.h"
#include "effects/surface/woodcut_dialog.h"
#include "effects/tonal/adjust_color_dialog.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"
#include "effects/tonal/color_correction_dialog.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/express_in_image_dialog.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/tonal/match_palette_dialog.h"
#include "layerops/drop_shadow_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Quick Warp's shapes show one look over their power and angle sources.
std::optional<Commands::SliderEnds> quickWarpShown(const std::string& source) {
    for (const QuickWarpShapeRow& row : quick_warp_shape_rows())
        if (source == row.powerSource || source == row.angleSource)
            return shown_ends(kQuickWarpShown.least, kQuickWarpShown.most, kQuickWarpShown);
    return std::nullopt;
}

} // namespace

std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source) {
    if (std::optional<Commands::SliderEnds> ends = quickWarpShown(source)) return ends;
    return shown_in_any(
        source, kCameraBiasSlider, kDepthSliders, kExpressSliders, kAdjustColorSliders,
        kSelectedColorsSliders, kEqualizeSliders, kGradExpBiasSlider, kFadeAmountSlider,
        kMatchPaletteWeights, kPopArtFillShownSliders, kGlassShownSliders, kApplyScreenShownSliders,
        kSurfaceShownSliders, kLightingShownSliders, kGrowthShownSliders, kWoodcutShownSliders,
        kPlaceElementsShownSliders, kFillAmountSlider, kDyeShownSliders, kCorrectionShownSliders,
        kImageWarpSizeSlider, kMarblingShownSliders, kLightingSceneSliders, kSurfaceLightSliders,
        kSerigraphyShownSliders, kMakeMosaicShownSliders, LayerOps::kDropShadowShownSliders);
}

} // namespace Zantiq::Orvella::Effects
