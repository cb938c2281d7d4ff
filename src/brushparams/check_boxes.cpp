#include "brushparams/check_boxes.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// The five brush options: a byte field or a bit of the behaviour flags, the
// category that shows it (as a check box or, for the two random lookups,
// with the value given), and the parameter it records under.
struct brush_option {
    uint8_t BrushDef::BrushDefinition::*byte;
    int32_t bit;
    int16_t category;
    bool shows_short;
    int16_t parameter;
};

enum : int { kContinuousTime, kRandomGrain, kSpreadBristles, kSoftenEdge, kRandomCloning };

const brush_option kOptions[] = {
    {&BrushDef::BrushDefinition::continuous_time_deposition, 0, 114, false, 109},
    {nullptr, 0x4, 49, true, 45},
    {&BrushDef::BrushDefinition::pressure_radius, 0, 286, false, 38},
    {nullptr, 0x20, 287, false, 39},
    {nullptr, 0x10, 100, true, 46},
};

IBrushControls& cb_controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& cb_brush() { return Brush::ChosenBrush::get().definition(); }

void cb_store(const brush_option& o, bool on) {
    change_definition([&o, on](BrushDef::BrushDefinition& b) {
        if (o.byte) b.*o.byte = on ? 1 : 0;
        else b.behavior_flags = on ? (b.behavior_flags | o.bit) : (b.behavior_flags & ~o.bit);
    });
}

bool cb_stored(const brush_option& o) {
    return o.byte ? cb_brush().*o.byte != 0 : (cb_brush().behavior_flags & o.bit) != 0;
}

void cb_set(int k, int16_t value) {
    const brush_option& o = kOptions[k];
    cb_store(o, value != 0);
    if (o.shows_short) cb_controls().update_short(o.category, value, false);
    else cb_controls().update_bool(o.category, cb_stored(o), false);
}

void cb_change(int k, bool on) {
    const brush_option& o = kOptions[k];
    cb_store(o, on);
    rec_short_parameter_change(o.parameter, on ? 1 : 0);
    cb_controls().update_bool(o.category, cb_stored(o), false);
    cb_controls().update_variant_preview();
}

// The controls that follow the stroke type: the rake's (284 to 288) for a
// rake, the bristle numbers of a multi-bristle and a rake stroke.
void cb_stroke_type_controls(bool rake_controls) {
    IBrushControls& controls = cb_controls();
    for (int16_t c = 284; c <= 288; ++c) controls.enable_category(c, rake_controls);
    controls.enable_category(232, cb_brush().stroke_type == 1);
    controls.enable_category(283, cb_brush().stroke_type == 2);
    // The method (and a plug-in stroke's brush) follows the stroke type.
    Brush::ChosenBrush::get().bind_methods();
}

} // namespace

void set_multi(int16_t on) {
    change_definition([on](BrushDef::BrushDefinition& b) { b.stroke_type = on ? 1 : 0; });
    cb_stroke_type_controls(false);
}

void set_bristle_model(int16_t on) {
    change_definition([on](BrushDef::BrushDefinition& b) { b.stroke_type = on ? 2 : 0; });
    cb_controls().update_short(kCategoryStrokeType, cb_brush().stroke_type, false);
    cb_stroke_type_controls(cb_brush().stroke_type == 2);
}

void set_continuous_time_deposition(int16_t on) { cb_set(kContinuousTime, on); }
void set_random_grain(int16_t on) { cb_set(kRandomGrain, on); }
void set_bristle_spread(int16_t on) { cb_set(kSpreadBristles, on); }
void set_edge_soften(int16_t on) { cb_set(kSoftenEdge, on); }
void set_random_cloning_check(int16_t on) { cb_set(kRandomCloning, on); }
void continuous_time_deposition_changeproc(short, bool on) { cb_change(kContinuousTime, on); }
void random_grain_changeproc(short, bool on) { cb_change(kRandomGrain, on); }
void spread_bristles_changeproc(short, bool on) { cb_change(kSpreadBristles, on); }
void soften_edge_changeproc(short, bool on) { cb_change(kSoftenEdge, on); }
void random_clone_changeproc(short, bool on) { cb_change(kRandomCloning, on); }
