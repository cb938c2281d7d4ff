// Bringing every brush control in step with the current brush after it was
// replaced as a whole (a variant chosen, built or restored): the values are
// recomputed, pushed to the controls of their update categories, and each
// control is enabled exactly when it applies to the kind of brush now current.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <span>

class IBrushControls;

// What the controls depend on, computed once per reset from the brush.
struct BrushInterfaceConditions {
    bool computed = false, inkBristle = false, computedBristle = false, airbrush = false, feature = false,
         spray = false, angle = false, angleRange = false, jitter = false, grain = false, resat = false,
         inkOrEraser = false, deformable = false, media = false, speckle = false, rotation = false, bleed = false,
         dryout = false, oil = false, colour = false, depthOn = false, hose = false;
};
BrushInterfaceConditions brush_interface_conditions(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);

// The brush panels that show settings of their own (particles, lattice
// watercolour, mouse controls, calibration, dynamic settings, merge mode,
// dab techniques, impasto, alpha wells, audio expression) and the
// watercolour wind direction; the user interface registers them. Headless
// there are none.
class IBrushPanels {
public:
    virtual ~IBrushPanels() = default;
    virtual void update_panels() {}
    virtual void update_wind_direction() {}
    // Rebuilds the slider values of the controls that live with the panels
    // (watercolour, the well) from the current brush.
    virtual void update_medium_globals() {}
    // A played-back particle setting (parameters 241 to 267, already within
    // range) through the panel's setter, which stores, records and sets the
    // brushes up; false when no panel takes it.
    virtual bool set_particle_setting(int16_t /*parameter*/, float /*value*/) { return false; }
};
// The slot those panels are registered in.
using BrushPanelsSlot = Registered<IBrushPanels>;

// The impasto popups' values: draw to (0 colour, 1 depth, 2 both) and the
// depth method (its menu index).
int16_t impasto_draw_to_value(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
int16_t impasto_depth_method_value(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);

// Refreshes every brush control from the current brush.
void reset_interface();

// The part of the reset that the brush settings table's rows describe: each
// row whose controls the reset shows in their category shows its field there
// (see BrushSettingControl). The reset passes every row of the table.
void reset_table_controls(std::span<const Zantiq::Orvella::BrushDef::BrushSetting> rows, const Zantiq::Orvella::BrushDef::BrushDefinition& brush,
                          IBrushControls& controls);
