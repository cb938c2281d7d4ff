// The program's memory of the effect dialogs.
#include "effects/dialog_memory.h"

#include "effects/effects_services.h"
#include "effects/esoterica/custom_tile_dialog.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/place_elements_effect.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
#include "effects/focus/camera_path_capture.h"
#include "effects/surface/apply_surface_texture_dialog.h"
#include "effects/surface/color_overlay_dialog.h"
#include "effects/surface/surface_lighting_dialog.h"
#include "effects/surface/surface_texture_script.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"

namespace Zantiq::Orvella::Effects {

DialogMemory::DialogMemory() = default;
DialogMemory::~DialogMemory() = default;

DialogMemory& DialogMemoryOfProgram() {
    return effects_services().parts.held<DialogMemory>();
}

} // namespace Zantiq::Orvella::Effects
