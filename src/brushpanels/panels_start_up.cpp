// The brush control panels' start-up rows: the panels and their commands
// once the brush settings are bound, the dab capture and the previews once
// the variants' lines play.
#include "brushpanels/brush_control_commands.h"
#include "brushpanels/dab_capture.h"
#include "brushpanels/dab_preview.h"
#include "brushpanels/dab_techs_ui.h"
#include "brushpanels/expression_panel.h"
#include "brushpanels/media_controls.h"
#include "brushpanels/particles_ui.h"
#include "brushpanels/settings_presets.h"
#include "brushpanels/variant_preview.h"
#include "brushpanels/water_controls.h"
#include "brushpanels/well_controls.h"
#include "utility/start_up_rows.h"

namespace Zantiq::Orvella::BrushPanels {

namespace {

bool start_brush_panels() {
    water_controls_init();
    attach_brush_control_commands();
    // Hard media, impasto, liquid ink, oil, airbrush and mouse controls.
    media_controls_init();
    // The particles panel follows the brush and takes its played-back settings.
    AttachParticlesPanel();
    (void)BrushSettingsPreset::dynamic_speckle_presets();
    // The dab and stroke types panel shows each variant as it becomes current.
    AttachDabTechsPanel();
    // The expression panel's lists follow the brush.
    AttachBrushExpressionPanel();
    // The well controls and the alpha wells and stroke attributes panels.
    well_controls_init();
    return true;
}

bool start_brush_previews() {
    // Brush > Capture Dab and "capture_brush".
    attach_dab_capture();
    install_dab_preview();
    // Saved variants get their nib and stroke pictures, the brush panels the
    // live stroke preview, and the selector the pictures under the pointer.
    attach_variant_preview();
    return true;
}

} // namespace

extern const Utility::StartUpRow kBrushPanelsStartUp{.name = "brush-panels",
                                                     .phase = Utility::StartUpPhase::modules,
                                                     .after = {"brush-settings", "wet-media"},
                                                     .run = &start_brush_panels};
extern const Utility::StartUpRow kBrushPreviewsStartUp{.name = "brush-previews",
                                                       .phase = Utility::StartUpPhase::modules,
                                                       .after = {"brush-panels", "variant-lines"},
                                                       .run = &start_brush_previews};

} // namespace Zantiq::Orvella::BrushPanels
