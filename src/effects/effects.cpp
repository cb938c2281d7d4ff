// Start-up of the effects framework.
#include "effects/effects.h"

#include <memory>

#include "effects/declared_layouts.h"
#include "effects/dialog_memory.h"
#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/custom_tile_effect.h"
#include "effects/esoterica/grid_paper_effect.h"
#include "effects/esoterica/growth_dialog.h"
#include "effects/esoterica/make_mosaic_dialog.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/esoterica/mosaic_effect.h"
#include "effects/esoterica/mosaic_script.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/fill/fill_effect.h"
#include "effects/focus/depth_of_field_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/image_effect_scripts.h"
#include "effects/image_processor_script.h"
#include "effects/patterns/fractal_pattern_dialog.h"
#include "effects/show_dialogs.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/express_texture_effect.h"
#include "effects/surface/serigraphy_dialog.h"
#include "effects/surface/surface_lighting_dialog.h"
#include "effects/surface/surface_texture_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/correction_transfer.h"
#include "effects/tonal/equalize_effect.h"
#include "effects/tonal/fade_command.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/tonal/gradient_express_effect.h"
#include "effects/tonal/match_palette_effect.h"
#include "effects/warp_scripts.h"
#include "imaging/disc_filters.h"

namespace Zantiq::Orvella::Effects {

void register_builtin_effects(EffectsManager& manager) {
    register_declared_effects(manager);
}

void effects_init() {
    // Each start-up of the program begins without a saved lighting and with
    // the Pop Art Fill dialog's first colours.
    install_surface_lighting();
    pop_art_fill_memory().initialized = false;
    marbling_steps_memory().steps.clear();
    EffectsServices& services = effects_services();
    if (services.attached) return;
    services.attached = true;
    (void)EffectsManager::getInstance();
    // The circular aperture of Soften, Sharpen and Highpass, and Motion Blur.
    Imaging::install_disc_filters();
    // The declared effects' lines, and the dialogs laid out from their declarations.
    attach_declared_effects();
    install_declared_layouts(services);
    attach_adjust_color_effects();
    attach_image_effect_scripts();
    attach_image_processor_script();
    // The played motion blur and pop art lines run their effects.
    install_motion_blur_door(services);
    install_pop_art_door(services);
    attach_grid_paper_effect(services);
    install_brightness_contrast_door(services);
    // Correct Colours applies its tables through the transfer tables.
    install_correction_transfer(services);
    attach_color_overlay_effect();
    attach_surface_texture_effect();
    attach_fractal_pattern();
    attach_warp_scripts();
    attach_effect_dialogs();
    // Edit > Fade is enabled only while there is a step to fade.
    attach_fade_dialog();
    attach_serigraphy();
    attach_mosaic_scripts();
    attach_mosaic_effect(services);
    attach_woodcut_effect(services);
    attach_apply_marbling_effect(services);
    attach_blobs_effect(services);
    attach_growth_command();
    attach_fill_effect(services);
    attach_make_mosaic_command();
}

} // namespace Zantiq::Orvella::Effects
