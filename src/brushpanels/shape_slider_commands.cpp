/*
 * Connects a fixed table of brush sliders to the palette's command dispatch and to the registry of
 * named control procedures. Each table row pairs a setting number with plain functions, and the
 * setting's attribute row supplies the command and the names to register them under. A settled
 * change arrives through the attached action, while the live step and the edited global are looked
 * up by name.
 */
#include "brushpanels/shape_slider_commands.h"

#include "brush/definition/attribute_table.h"
#include "brush/definition/brush_settings_table.h"
#include "brushparams/shape_sliders.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"

#include <cstdint>

namespace {

// One slider: the brush setting it edits (its row gives the command and the
// procedure names) and its functions.
struct ShapeSliderProcs {
    int16_t setting;
    void (*set)(int32_t);
    void (*respond)();
    void (*change)();
    int32_t* (*stuffer)(slider_object*);
};

// Adapts a getter without arguments to the stuffer signature. The getter is a template argument,
// so each slider gets its own plain function and the table needs no captured state.
template <int32_t* (*Global)()> int32_t* stuff(slider_object*) { return Global(); }

const ShapeSliderProcs kShapeSliders[] = {
    {16, set_thinness, squeeze_respond_proc, squeeze_changeproc, stuff<squeeze_stuffer>},
    {13, set_base_angle, angle_respond_proc, angle_changeproc, stuff<angle_stuffer>},
    {14, set_delta_angle, angle_range_respond_proc, angle_range_changeproc, stuff<angle_range_stuffer>},
    {15, set_min_angle, angle_delta_respond_proc, angle_delta_changeproc, stuff<angle_delta_stuffer>},
    {23, set_clumpiness, clumpiness_respond_proc, clumpiness_changeproc, stuff<clumpiness_stuffer>},
    {22, set_thickness, thickness_respond_proc, thickness_changeproc, stuff<thickness_stuffer>},
    {24, set_hair_scale, hair_scale_respond_proc, hair_scale_changeproc, stuff<hair_scale_stuffer>},
    {25, set_scale_size, scale_size_respond_proc, scale_size_changeproc, stuff<scale_size_stuffer>},
    {38, set_advance, spacing_size_respond_proc, spacing_size_changeproc, stuff<spacing_size_stuffer>},
    {39, set_min_advance, min_spacing_respond_proc, min_spacing_changeproc, stuff<min_spacing_stuffer>},
    {44, set_jitter, placement_respond_proc, placement_changeproc, stuff<placement_stuffer>},
    {60, set_cja, clone_loc_respond_proc, clone_loc_changeproc, stuff<clone_loc_stuffer>},
    {61, set_cjtt, clone_time_respond_proc, clone_time_changeproc, stuff<clone_time_stuffer>},
    {50, set_contact_angle, contact_angle_respond_proc, contact_angle_changeproc, stuff<contact_angle_stuffer>},
    {51, set_bristle_scale, bristle_scale_respond_proc, bristle_scale_changeproc, stuff<bristle_scale_stuffer>},
    {52, set_turn, turn_respond_proc, turn_changeproc, stuff<turn_stuffer>},
    {48, set_njitter, njitter_respond_proc, njitter_changeproc, stuff<njitter_stuffer>},
};

} // namespace

void attach_shape_slider_commands() {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();
    for (const ShapeSliderProcs& p : kShapeSliders) {
        const BrushSetting* row = brush_attribute(p.setting);
        // A setting without an attribute row, of another control kind or with a negative command
        // is passed over silently, its named procedures included; command 0 is still attached.
        if (!row || row->control.kind != BrushControlKind::kSlider || row->control.command < 0) continue;
        // The row is captured by value. The setter runs first because the settled step takes no
        // argument and so cannot be handed the new value.
        actions.attach(row->control.command, [p](const PaletteCall& call) {
            p.set(call.fixed);
            p.respond();
        });
        // The two names are tested separately, so a row may register either procedure without the
        // other.
        if (row->control.change) named.add<ChangeProc>(row->control.change, p.change);
        if (row->control.stuffer) named.add<StuffingProc>(row->control.stuffer, p.stuffer);
    }
}
