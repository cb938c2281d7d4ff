// The media controls' table, their setter, settled and live steps, script
// lines and attachment, and the panels that offer them by name.
#include "brushpanels/media_controls.h"

#include "brush/engine/brush_registry.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/chained_panels.h"
#include "brushpanels/color_variability_ui.h"
#include "brushpanels/slider_script_face.h"
#include "brushparams/brush_parameters.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"

#include <cmath>
#include <utility>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

// The library's sources are also compiled together: the names of this file
// carry its prefix.
namespace {

using mc_MV = MediaControlValues;
using mc_MB = BrushDef::BrushDefinition;
using Zantiq::Orvella::BrushPanels::Scripts::CheckBoxScriptFace;
using Zantiq::Orvella::BrushPanels::Scripts::SliderScriptFace;

// The implementation is asked for at each use and not kept, so no code here holds a reference
// across a change of registration.
IBrushControls& mc_controls() {
    return Registered<IBrushControls>::get();
}
// A read-only view of the current brush. Writes go through change, choose, change_definition or
// change_definition_field, and the code then reads the result back from here.
const BrushDef::BrushDefinition& mc_brush() { return Brush::ChosenBrush::get().definition(); }

// How a slider's value and its field convert: as a plain 16.16 number, or
// the mouse tilt's and bearing's fractions of an angle shown as radians.
enum class mc_Scale : uint8_t { kPlain, kTilt, kBearing };
// The factors are single-precision numbers, as the stored brushes have them.
constexpr float mc_kTiltFactor = 1.57079f, mc_kBearingFactor = 6.28318f;

// What sets a slider apart from a plain one.
enum mc_Trait : uint16_t {
    mc_kSqueezeRule =
        1 << 0, // settled: the angle squeeze control's enable rule, the build test, the redraws
    mc_kBuildTest = 1 << 1,        // settled: the build test
    mc_kTransitionStart = 1 << 2,  // the start never stays above the finish
    mc_kTransitionFinish = 1 << 3, // the finish never stays below the start
    mc_kDepthCopies = 1 << 4,      // the brush state keeps the depth in 16.16 and 8.8
    mc_kSmoothingCopies = 1 << 5,  // likewise the smoothing
    mc_kSetUpBrushes = 1 << 6, // a media dab's brushes are set up again (setter and settled step)
    mc_kNoPreview = 1 << 7,    // the setter and the replay leave the variant's preview alone
    mc_kDabPreview = 1 << 8,   // the setter and the replay redraw the dab preview instead
    mc_kGhostOnSet = 1 << 9,   // ... and the brush ghost first
    mc_kGhostOnRespond = 1 << 10, // the settled step ends by redrawing the ghost
    mc_kGhostOnChange = 1 << 11,  // so does the live step
};

// One row describes one slider completely, so a single set of functions serves them all by index.
// The two member pointers say where the working value sits in the shared globals (16.16) and where
// the brush keeps it (a float).
struct mc_SliderRow {
    int32_t mc_MV::*global;
    float mc_MB::*field; // null: the value lives only in its global
    mc_Scale scale;
    SliderScriptFace face;
    int16_t category, category2; // category2 0: one category
    int16_t command; // its live step and stuffer are bound to it
    const char* handler;
    uint16_t traits;
};

// 1.0 in 16.16, the full mark of the percent sliders.
constexpr int32_t mc_kOne = 65536;
// Angles are radians in 16.16: half of pi times 65536 is 102943.7, rounded to 102944. The full
// turn is four times that rounded number, 411776, so it lies a little above two pi times 65536.
constexpr int32_t mc_kRightAngle = 102944, mc_kFullTurn = 411776;

// clang-format off
#define MC_NAMES(stem) "proc_" #stem "_slider"
// The sliders, in the order of MediaSlider.
const mc_SliderRow mc_kSliders[int(MediaSlider::count)] = {
    // hard media: the low-tilt squeezes are stored as the "max" fields
    {&mc_MV::global_vmin_squeeze, &mc_MB::max_y_squeeze, mc_Scale::kPlain, {"vmin_squeeze", 187, kSliderPercent, 0, 0, mc_kOne},
     476, 0, 812, MC_NAMES(vmin_squeeze), mc_kSqueezeRule},
    {&mc_MV::global_vmax_squeeze, &mc_MB::min_y_squeeze, mc_Scale::kPlain, {"vmax_squeeze", 188, kSliderPercent, 0, 0, mc_kOne},
     477, 0, 813, MC_NAMES(vmax_squeeze), mc_kSqueezeRule},
    {&mc_MV::global_hmin_squeeze, &mc_MB::max_x_squeeze, mc_Scale::kPlain, {"hmin_squeeze", 189, kSliderPercent, 0, 0, mc_kOne},
     478, 0, 814, MC_NAMES(hmin_squeeze), mc_kSqueezeRule},
    {&mc_MV::global_hmax_squeeze, &mc_MB::min_x_squeeze, mc_Scale::kPlain, {"hmax_squeeze", 190, kSliderPercent, 0, 0, mc_kOne},
     479, 0, 815, MC_NAMES(hmax_squeeze), mc_kSqueezeRule},
    {&mc_MV::global_hmsqueeze_step, &mc_MB::squeeze_log, mc_Scale::kPlain,
     {"hmsqueeze_step", 191, kSliderReal, 0, 0, 1000 * mc_kOne}, 480, 0, 816, MC_NAMES(hmsqueeze_step), mc_kBuildTest},
    {&mc_MV::global_transition_start, &mc_MB::transition_start, mc_Scale::kPlain,
     {"transition_start", 192, kSliderDegrees, 0, 0, mc_kRightAngle}, 481, 0, 817, MC_NAMES(transition_start),
     mc_kTransitionStart},
    {&mc_MV::global_transition_finish, &mc_MB::transition_finish, mc_Scale::kPlain,
     {"transition_finish", 193, kSliderDegrees, 0, 0, mc_kRightAngle}, 482, 0, 818, MC_NAMES(transition_finish),
     mc_kTransitionFinish},
    // impasto
    {&mc_MV::global_impasto_depth, &mc_MB::depth, mc_Scale::kPlain, {"impasto_depth_slider", 112, kSliderPercent, 23, 0, 3 * mc_kOne},
     215, 0, 405, MC_NAMES(impasto_depth), mc_kDepthCopies},
    {&mc_MV::global_impasto_smoothing, &mc_MB::smoothing, mc_Scale::kPlain,
     {"impasto_smoothing_slider", 113, kSliderPercent, 23, 0, mc_kOne}, 220, 0, 408, MC_NAMES(impasto_smoothing),
     mc_kSmoothingCopies},
    {&mc_MV::global_impasto_plow, &mc_MB::plow, mc_Scale::kPlain, {"impasto_plow_slider", 123, kSliderPercent, 23, 0, mc_kOne}, 221,
     0, 409, MC_NAMES(impasto_plow), 0},
    // liquid ink
    {&mc_MV::global_smoothness, &mc_MB::smoothness, mc_Scale::kPlain, {"smoothness_slider", 130, kSliderPercent, 484, 0, mc_kOne},
     84, 0, 335, MC_NAMES(smoothness), 0},
    {&mc_MV::global_volume, &mc_MB::volume, mc_Scale::kPlain, {"volume_slider", 131, kSliderPercent, 485, 0, mc_kOne}, 89, 0, 340,
     MC_NAMES(volume), 0},
    {&mc_MV::global_min_volume, &mc_MB::min_volume, mc_Scale::kPlain, {"min_volume_slider", 132, kSliderPercent, 486, 0, mc_kOne},
     58, 0, 326, MC_NAMES(min_volume), 0},
    {&mc_MV::global_random_volume, &mc_MB::random_volume, mc_Scale::kPlain,
     {"random_volume_slider", 137, kSliderPercent, 489, 0, mc_kOne}, 79, 0, 330, MC_NAMES(random_volume), 0},
    {&mc_MV::global_random_size, &mc_MB::random_size, mc_Scale::kPlain, {"random_size_slider", 138, kSliderPercent, 490, 0, mc_kOne},
     78, 0, 329, MC_NAMES(random_size), 0},
    {&mc_MV::global_bristle_fraction, &mc_MB::bristle_fraction, mc_Scale::kPlain,
     {"bristle_fraction_slider", 139, kSliderPercent, 491, 0, mc_kOne}, 16, 0, 310, MC_NAMES(bristle_fraction), 0},
    {&mc_MV::global_bristle_random_volume, &mc_MB::bristle_random_volume, mc_Scale::kPlain,
     {"bristle_random_volume_slider", 140, kSliderPercent, 492, 0, mc_kOne}, 18, 0, 312, MC_NAMES(bristle_random_volume),
     mc_kSetUpBrushes},
    {&mc_MV::global_bristle_random_size, &mc_MB::bristle_random_size, mc_Scale::kPlain,
     {"bristle_random_size_slider", 141, kSliderPercent, 493, 0, mc_kOne}, 17, 0, 311, MC_NAMES(bristle_random_size),
     mc_kSetUpBrushes},
    // digital oil
    {&mc_MV::global_oil_load, &mc_MB::oil_load, mc_Scale::kPlain, {"oil_load_slider", 168, kSliderPercent, 0, 0, mc_kOne}, 65, 0,
     427, MC_NAMES(oil_load), 0},
    {&mc_MV::global_oil_viscosity, &mc_MB::oil_viscosity, mc_Scale::kPlain,
     {"oil_viscosity_slider", 169, kSliderPercent, 0, 0, mc_kOne}, 66, 0, 428, MC_NAMES(oil_viscosity), 0},
    {&mc_MV::global_oil_blend, &mc_MB::oil_blend, mc_Scale::kPlain, {"oil_blend_slider", 170, kSliderPercent, 0, 0, mc_kOne}, 67, 0,
     429, MC_NAMES(oil_blend), 0},
    {&mc_MV::global_oil_bristling, &mc_MB::oil_bristling, mc_Scale::kPlain,
     {"oil_bristling_slider", 171, kSliderPercent, 0, 0, mc_kOne}, 68, 0, 430, MC_NAMES(oil_bristling), 0},
    {&mc_MV::global_oil_clumpiness, &mc_MB::oil_clumpiness, mc_Scale::kPlain,
     {"oil_clumpiness_slider", 172, kSliderPercent, 0, 0, mc_kOne}, 69, 0, 431, MC_NAMES(oil_clumpiness), 0},
    {&mc_MV::global_oil_trailoff, &mc_MB::oil_trailoff, mc_Scale::kPlain,
     {"oil_trailoff_slider", 173, kSliderPercent, 0, 0, mc_kOne}, 70, 0, 432, MC_NAMES(oil_trailoff), 0},
    {&mc_MV::global_oil_wetness, &mc_MB::oil_wetness, mc_Scale::kPlain, {"oil_wetness_slider", 174, kSliderPercent, 0, 0, mc_kOne},
     71, 0, 433, MC_NAMES(oil_wetness), 0},
    // airbrush
    {&mc_MV::global_spread, &mc_MB::spread, mc_Scale::kPlain, {"spread_slider", 95, kSliderDegrees, 27, 0, mc_kFullTurn}, 46, 76,
     460, MC_NAMES(spread), 0},
    {&mc_MV::global_min_spread, nullptr, mc_Scale::kPlain, {"min_spread_slider", 96, kSliderPercent, 27, 0, mc_kOne}, 57, 0,
     413, MC_NAMES(min_spread), mc_kNoPreview},
    {&mc_MV::global_flow, &mc_MB::flow, mc_Scale::kPlain, {"flow_slider", 97, kSliderReal, 27, mc_kOne, 1200 * mc_kOne}, 47, 0, 398,
     MC_NAMES(flow), 0},
    {&mc_MV::global_min_flow, &mc_MB::min_flow, mc_Scale::kPlain, {"min_flow_slider", 98, kSliderPercent, 27, 0, mc_kOne}, 56, 0,
     412, MC_NAMES(min_flow), 0},
    // mouse stand-ins
    {&mc_MV::global_mouse_pressure, &mc_MB::mouse_pressure, mc_Scale::kPlain,
     {"mouse_pressure_slider", 99, kSliderPercent, 0, 0, mc_kOne}, 61, 0, 417, MC_NAMES(mouse_pressure), mc_kNoPreview},
    {&mc_MV::global_mouse_tilt, &mc_MB::mouse_tilt, mc_Scale::kTilt, {"mouse_tilt_slider", 100, kSliderDegrees, 0, 0, mc_kRightAngle},
     62, 0, 418, MC_NAMES(mouse_tilt), mc_kDabPreview | mc_kGhostOnRespond},
    {&mc_MV::global_mouse_bearing, &mc_MB::mouse_bearing, mc_Scale::kBearing,
     {"mouse_bearing_slider", 101, kSliderDegrees, 0, 0, mc_kFullTurn}, 60, 0, 416, MC_NAMES(mouse_bearing),
     mc_kDabPreview | mc_kGhostOnSet | mc_kGhostOnRespond | mc_kGhostOnChange},
    {&mc_MV::global_mouse_wheel, &mc_MB::mouse_wheel, mc_Scale::kPlain, {"mouse_wheel_slider", 102, kSliderPercent, 0, 0, mc_kOne},
     63, 0, 419, MC_NAMES(mouse_wheel), mc_kNoPreview},
};
#undef MC_NAMES
// clang-format on

const mc_SliderRow& mc_row(int k) {
    // The index is not checked. Callers pass a MediaSlider value below count or a template
    // argument made from that range; count itself would read past the table.
    return mc_kSliders[k];
}
// Gives a reference into the one shared values object, so an assignment through it is at once what
// every other reader of that slider sees.
int32_t& mc_global(int k) {
    return media_control_values().*mc_row(k).global;
}

// From slider value to brush field, the inverse of mc_value_of. A plain 98304 becomes 1.5; the
// tilt and bearing rows are also divided by their angle factor, so that the brush holds a fraction
// of the angle.
float mc_field_of(int k, int32_t v) {
    switch (mc_row(k).scale) {
    case mc_Scale::kTilt:
        return mouse_tilt_field(v);
    case mc_Scale::kBearing:
        return mouse_bearing_field(v);
    case mc_Scale::kPlain:
        break;
    }
    // Multiplying by 1/65536 only changes the exponent, so no precision is lost beyond the
    // conversion of the integer to float.
    return float(v) * (1.0f / 65536.0f);
}
// From brush field to slider value, used when a slider is bound and when the globals are refreshed
// from the brush. It must stay the counterpart of mc_field_of, or a value would drift each time it
// passes through both.
int32_t mc_value_of(int k, float field) {
    switch (mc_row(k).scale) {
    case mc_Scale::kTilt:
        return mouse_tilt_slider_value(field);
    case mc_Scale::kBearing:
        return mouse_bearing_slider_value(field);
    case mc_Scale::kPlain:
        break;
    }
    return float_to_fixed(field);
}

// True when the row has at least one of the given traits, not necessarily all of them.
// mc_slider_respond relies on this when it asks for both transition traits together.
bool mc_has(int k, unsigned traits) {
    return (mc_row(k).traits & traits) != 0;
}

// Sends the value to the row's controls without storing anything. The spread slider is the one row
// with a second category, so its value goes out twice, to 46 and 76.
void mc_show(int k, int32_t v, bool dragging) {
    mc_controls().update_fixed(mc_row(k).category, v, dragging);
    if (mc_row(k).category2) mc_controls().update_fixed(mc_row(k).category2, v, dragging);
}

// The field follows the value; the brush state's impasto copies follow the
// field.
void mc_store_field(int k) {
    // The minimum spread has no field in the brush: for it the global is the only storage and
    // there is nothing to write.
    if (!mc_row(k).field) return;
    // The value comes from the global, not from an argument, so the global must be set before this
    // is called.
    Brush::ChosenBrush::get().change(
        [k](Brush::ActiveBrush& brush) {
            // The field is written first because the copies below are computed from it and not
            // from the slider's global.
            brush.bdef.*mc_row(k).field = mc_field_of(k, mc_global(k));
            Brush::brush_state_record& state = brush.BSR;
            if (mc_has(k, mc_kDepthCopies)) {
                // Both copies are renewed together with the field, so the three forms agree. A
                // depth of 1.5 gives 98304 in 16.16 and, shifted down by 8, 384 in 8.8; the
                // slider's top of 3.0 gives 768, well within 16 bits.
                state.depth = float_to_fixed(brush.bdef.depth);
                state.depth_88 = uint16_t(state.depth >> 8);
            }
            if (mc_has(k, mc_kSmoothingCopies)) {
                state.smoothing = float_to_fixed(brush.bdef.smoothing);
                state.smoothing_88 = uint16_t(state.smoothing >> 8);
            }
        },
        false);
}

// Applies to the two random bristle sliders, and only for dab types from 8 up. The callers run it
// after mc_store_field, so the definition already holds the new value by then.
void mc_set_up_brushes(int k) {
    if (mc_has(k, mc_kSetUpBrushes) && mc_brush().dab_type >= 8)
        Brush::ChosenBrush::get().set_up_media_brushes();
}

// The table indices of the two ends, needed because a change to one of them may have to write the
// other's row.
constexpr int mc_kStart = int(MediaSlider::transition_start),
              mc_kFinish = int(MediaSlider::transition_finish);

// The transition's start never stays above its finish: the other end moves
// to the new value and its controls show it.
void mc_order_transition(int k) {
    // The comparison reads the brush's fields, not the globals, so mc_store_field has to run
    // first. The slider being moved wins: with the finish at 50000, a start set to 60000 takes the
    // finish to 60000 as well. Equal ends are left alone, and a slider with neither trait passes
    // through untouched.
    const MediaControlValues& g = media_control_values();
    if (mc_has(k, mc_kTransitionStart) &&
        mc_brush().transition_start > mc_brush().transition_finish) {
        mc_global(mc_kFinish) = g.global_transition_start;
        // Dividing by 65536 is exact in the same way as mc_field_of's multiplication, so both
        // fields end up as the same float and the next comparison finds the ends in order.
        change_definition_field(&BrushDef::BrushDefinition::transition_finish, float(mc_global(mc_kFinish)) / 65536.0f);
        mc_controls().update_fixed(mc_row(mc_kFinish).category, mc_global(mc_kFinish), true);
    } else if (mc_has(k, mc_kTransitionFinish) &&
               mc_brush().transition_finish < mc_brush().transition_start) {
        // The mirror case: a finish set below the start pulls the start down to it.
        mc_global(mc_kStart) = g.global_transition_finish;
        change_definition_field(&BrushDef::BrushDefinition::transition_start, float(mc_global(mc_kStart)) / 65536.0f);
        mc_controls().update_fixed(mc_row(mc_kStart).category, mc_global(mc_kStart), true);
    }
}

void mc_redraw_dab() {
    mc_controls().invalidate_brush_preview();
    mc_controls().invalidate_brush_ghost();
}

// The angle squeeze control applies to the plain dabs (not single pixels or
// static bristles) and the thick media dabs, and only while no hard-media
// squeeze is in effect.
constexpr int16_t mc_kCategoryAngleSqueeze = 11;
bool mc_angle_squeeze_enabled(const BrushDef::BrushDefinition& b) {
    // The first range leaves out types 2 and 3 among those below 8; the media dabs that qualify
    // are named one by one.
    const int32_t t = b.dab_type;
    const bool dab = (t < 8 && t != 2 && t != 3) || t == 48 || t == 49 || t == 50 || t == 52;
    // A squeeze of 1.0 counts as none. All four fields must reach it, so a single slider at 65535,
    // which stores just under 1.0, is enough to turn the control off.
    return dab && b.min_x_squeeze >= 1.0f && b.min_y_squeeze >= 1.0f && b.max_x_squeeze >= 1.0f &&
           b.max_y_squeeze >= 1.0f;
}

// The dab is rebuilt after a squeeze or step change, unless the squeezes
// differ while the step is still no step (the stored variants hold 1): such
// a dab has no squeeze steps to build, and the build would fail as if out of
// memory. It is built once the step allows it.
void mc_squeeze_build_test() {
    const BrushDef::BrushDefinition& b = mc_brush();
    // Each axis is compared with itself: the x pair and the y pair. If both pairs are equal the
    // build goes ahead whatever the step is.
    const bool differ = b.min_x_squeeze != b.max_x_squeeze || b.min_y_squeeze != b.max_y_squeeze;
    // Written as "not greater than 1" so that a step that is not a number also stops the build.
    // For example, y squeezes of 0.5 and 1.0 with a step of 1 return here, and with a step of 2
    // they go on.
    if (differ && !(b.squeeze_log > 1.0f)) return;
    standard_build_test(true, false);
}

// Sets a value from outside, by a script line or a command: global, field, controls, then the
// previews. It does not call the recording step; that belongs to mc_slider_respond. The value is
// taken as given, without a check against the row's range.
void mc_slider_set(int k, int32_t v) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The global comes first because mc_store_field and mc_order_transition both read it.
    mc_global(k) = v;
    mc_store_field(k);
    mc_set_up_brushes(k);
    mc_show(k, v, false);
    mc_order_transition(k);
    // Leaves only after the value is stored and shown, so this trait affects the preview and
    // nothing else.
    if (mc_has(k, mc_kNoPreview)) return;
    // The mouse tilt and bearing take this path: they redraw the dab preview, and for the bearing
    // the ghost before it, in place of the variant's preview below.
    if (mc_has(k, mc_kDabPreview)) {
        if (mc_has(k, mc_kGhostOnSet)) mc_controls().invalidate_brush_ghost();
        mc_controls().invalidate_brush_preview();
        return;
    }
    mc_controls().update_variant_preview();
}

// The settled step, run once a value is final. It takes whatever the global holds and stores it
// again, because it can also be called without mc_slider_set before it, through
// media_slider_respond.
void mc_slider_respond(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const int32_t v = mc_global(k);
    mc_store_field(k);
    mc_set_up_brushes(k);
    // The value is recorded in the slider's own 16.16 form. It was read at the top, and the
    // ordering of the transition below moves only the opposite end, so it still matches this
    // slider.
    rec_long_parameter_change(mc_row(k).face.parameter, v);
    mc_show(k, v, false);
    if (mc_has(k, mc_kSqueezeRule)) {
        // The enable rule reads the squeezes from the brush, so it gives the right answer only
        // after the field has been stored above.
        mc_controls().enable_category(mc_kCategoryAngleSqueeze,
                                      mc_angle_squeeze_enabled(mc_brush()));
        // The dab is rebuilt before the preview and ghost are invalidated.
        mc_squeeze_build_test();
        mc_redraw_dab();
    }
    // The step slider has only this trait. Raising the step above 1 is what lets a dab with
    // differing squeezes be built, so the test has to run for it too.
    if (mc_has(k, mc_kBuildTest)) mc_squeeze_build_test();
    // Either transition slider comes here. The order is settled first, so the redraw follows the
    // final pair of angles.
    if (mc_has(k, mc_kTransitionStart | mc_kTransitionFinish)) {
        mc_order_transition(k);
        mc_redraw_dab();
    }
    if (mc_has(k, mc_kGhostOnRespond)) mc_controls().invalidate_brush_ghost();
}

// The live step, run while a slider moves. The brush and the controls follow the drag, but setting
// up media brushes, recording and rebuilding the dab are left to mc_slider_respond. The dragging
// flag is passed on as true.
void mc_slider_change(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mc_store_field(k);
    mc_show(k, mc_global(k), true);
    mc_order_transition(k);
    if (mc_has(k, mc_kGhostOnChange)) mc_controls().invalidate_brush_ghost();
}

// One function per slider: the callback takes no arguments, so the slider's index has to be part
// of the function itself.
template <int K> void mc_change_of() {
    mc_slider_change(K);
}
// Binding a slider gives it the current brush's value.
template <int K> int32_t* mc_stuffer_of(slider_object*) {
    // A row without a field keeps the value its global already has, so binding the minimum spread
    // slider does not reset it.
    if (mc_row(K).field) mc_global(K) = mc_value_of(K, mc_brush().*mc_row(K).field);
    // The address lies in a static object and stays good until the program ends.
    return &mc_global(K);
}
template <int K>
bool mc_script_of(short call, session_channel* channel, token_header*, char** text, bool) {
    // A value read from a script line goes through mc_slider_set alone, so the settled step, with
    // its recording call, is not run for it.
    return Zantiq::Orvella::BrushPanels::Scripts::slider_script_request(
        mc_row(K).face, call, channel, text, [](int32_t v) { mc_slider_set(K, v); });
}

// The fold runs the lambda once for each index from left to right. K is a compile-time constant
// inside it, which lets the nested lambdas use it without capturing anything.
template <int... K> void mc_attach_sliders(bool attach, std::integer_sequence<int, K...>) {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();
    (
        [&] {
            // Attaching and detaching use the same handler names from the table. Detaching passes
            // null for each name and stops there; the palette actions and slider bindings below
            // are made only when attaching.
            attach_script_handler(mc_row(K).handler, attach ? mc_script_of<K> : nullptr);
            if (!attach) return;
            actions.attach(mc_row(K).command, [](const PaletteCall& call) {
                // The set must come before the respond step, because the latter takes its value
                // from the global and not from the call.
                mc_slider_set(K, call.fixed);
                mc_slider_respond(K);
            });
            // The slider is bound under the same command number as the action above: the action
            // handles a finished value, the two bound functions the drag and the start value.
            named.bind_slider(mc_row(K).command, &mc_change_of<K>, &mc_stuffer_of<K>);
        }(),
        ...);
}

void mc_update_rows(int first, int last) {
    // Both ends are included. The ranges given by the callers hold only as long as the enumerators
    // of MediaSlider, and with them the table rows, keep their order. The globals are refreshed
    // here, but no control is told.
    for (int k = first; k <= last; ++k)
        if (mc_row(k).field) mc_global(k) = mc_value_of(k, mc_brush().*mc_row(k).field);
}

// ---- check boxes ----

// A check box: a bit of the impasto mask, or a byte field of the oil.
struct mc_CheckBoxRow {
    CheckBoxScriptFace face;
    int16_t category;
    int16_t command;
    int16_t bit; // 0: the byte field
    // Null for the rows that use a mask bit. mc_store_check chooses between the two kinds by this
    // pointer, not by the bit being 0.
    uint8_t mc_MB::*byte;
    bool preview; // the settled change redraws the variant's preview
    const char* handler;
};
// These are indices into the table below, so the order of the names and of the rows must change
// together. The count stays last.
enum : int { mc_kInvert, mc_kNegativeDepth, mc_kSubtractive, mc_kDirtyMode, mc_kCheckBoxCount };
// clang-format off
const mc_CheckBoxRow mc_kCheckBoxes[mc_kCheckBoxCount] = {
    {{"impasto_invert", 121, 12}, 218, 549, 4, nullptr, true, "proc_impasto_invert_check_box"},
    {{"impasto_negative_depth", 122, 12}, 219, 550, 8, nullptr, true, "proc_impasto_negative_depth_check_box"},
    {{"subtractive_color", 176, 494}, 72, 583, 0, &mc_MB::oil_subtractive, false, "proc_subtractive_color_check_box"},
    {{"dirty_mode", 177, 0, "ScriptParams|pn_oil_dirty_mode_check_box"}, 73, 559, 0, &mc_MB::oil_dirty_mode, true,
     "proc_oil_dirty_mode_check_box"},
};
// clang-format on

// Stores the state and gives back what the field now holds.
bool mc_store_check(const mc_CheckBoxRow& c, bool on) {
    // A byte field is set to 1 or 0. For the mask only the row's own bit changes: with bit 4, a
    // mask of 3 becomes 7 when switched on, and 7 becomes 3 again when switched off.
    change_definition([&c, on](BrushDef::BrushDefinition& b) {
        if (c.byte) b.*c.byte = on ? 1 : 0;
        else b.z_drawing_mask = int16_t(on ? (b.z_drawing_mask | c.bit) : (b.z_drawing_mask & ~c.bit));
    });
    // The state is read back from the brush after the change, so the caller shows what is stored
    // and not merely what was asked for.
    const BrushDef::BrushDefinition& b = mc_brush();
    return c.byte ? b.*c.byte != 0 : (b.z_drawing_mask & c.bit) != 0;
}

// The path of a user's click: store, record as 0 or 1, show, and redraw the variant's preview if
// the row asks for it. mc_check_script_of is the shorter way for script lines.
void mc_check_change(int k, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const mc_CheckBoxRow& c = mc_kCheckBoxes[k];
    const bool stored = mc_store_check(c, on);
    rec_short_parameter_change(c.face.parameter, on ? 1 : 0);
    mc_controls().update_bool(c.category, stored, false);
    if (c.preview) mc_controls().update_variant_preview();
}

template <int K>
bool mc_check_script_of(short call, session_channel* channel, token_header*, char** text, bool) {
    // Any value other than 0 means on. The replay does not go through mc_check_change, so it makes
    // no recording call, and it redraws the preview whatever the row's preview flag says.
    return Zantiq::Orvella::BrushPanels::Scripts::check_box_script_request(
        mc_kCheckBoxes[K].face, call, channel, text, [](int16_t v) {
            const mc_CheckBoxRow& c = mc_kCheckBoxes[K];
            mc_controls().update_bool(c.category, mc_store_check(c, v != 0), false);
            mc_controls().update_variant_preview();
        });
}

// Works like mc_attach_sliders: a compile-time index per check box, so the handlers and actions
// need no captured state.
template <int... K> void mc_attach_check_boxes(bool attach, std::integer_sequence<int, K...>) {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    (
        [&] {
            attach_script_handler(mc_kCheckBoxes[K].handler,
                                  attach ? mc_check_script_of<K> : nullptr);
            if (attach)
                actions.attach(mc_kCheckBoxes[K].command,
                               [](const PaletteCall& call) { mc_check_change(K, call.on); });
        }(),
        ...);
}

// ---- popups ----

constexpr int16_t mc_kDrawToParameter = 119, mc_kDepthMethodParameter = 120,
                  mc_kInkTypeParameter = 133;
constexpr int16_t mc_kDrawToCategory = 217, mc_kDepthMethodCategory = 216, mc_kInkTypeCategory = 51;
constexpr int16_t mc_kVolumeExpressionCommand = 390;
constexpr int16_t mc_kDrawToCommand = 407, mc_kDepthMethodCommand = 406, mc_kInkTypeCommand = 322;
// The colour and depth flags are the two low bits of the mask. With the invert bit (4) and the
// negative depth bit (8) from the check box table they fill the 15 that a draw-to line may carry.
constexpr int16_t mc_kColourFlag = 1, mc_kDepthFlag = 2, mc_kImpastoFlags = 15;

// The depth controls follow what a stroke draws to: they apply while it
// draws depth, and most of them not to the blending and oil dabs.
void mc_enable_depth_controls() {
    // Reads the mask and the dab type from the brush, so it has to follow any change to them.
    const BrushDef::BrushDefinition& b = mc_brush();
    const bool depth = (b.z_drawing_mask & mc_kDepthFlag) != 0;
    const bool plain = b.dab_type != 32 && b.dab_type != 33 && b.dab_type != 34;
    struct Rule {
        int16_t category;
        bool needsPlainDab;
    };
    // Each rule pairs a control category with whether it also needs a plain dab. With a mask of 1
    // everything listed is disabled. With a mask of 3 and dab type 32, only 163, 164 and 215 are
    // enabled.
    constexpr Rule kRules[] = {{163, false}, {164, false}, {216, true}, {218, true},
                               {219, true},  {215, false}, {220, true}, {221, true}};
    for (const Rule& r : kRules)
        mc_controls().enable_category(r.category, depth && (plain || !r.needsPlainDab));
}

// A popup's line: its choice as a whole number, a change of a 16-bit setting.
struct mc_PopupChoice {
    int16_t value = 0;
};
Zantiq::Orvella::Script::TokenDescriptor<mc_PopupChoice> mc_popup_line(short parameter,
                                                                       const char* keyword,
                                                                       short label, short count,
                                                                       short least, short most) {
    using namespace Zantiq::Orvella::Script;
    // The field itself spans the whole 16-bit range; the popup's narrower range is put on the text
    // form below.
    TokenField<mc_PopupChoice> f{"",   &mc_PopupChoice::value,    {-32768, 32767}, kAnyValue,
                                 "%d", RadioButtons(label, count)};
    // A line's choice outside the popup's range is refused as it is read.
    f.text = {double(least), double(most)};
    f.refuses_outside = true;
    return ShortParameterLine<mc_PopupChoice>(parameter, keyword, {f});
}

// The draw-to line carries the whole mask (colour, depth, invert, subtract).
bool proc_draw_to_popup(short call, session_channel* channel, token_header* header, char** text,
                        bool) {
    // Built on the first call and kept, since the line's description is the same each time.
    static const auto line =
        mc_popup_line(mc_kDrawToParameter, "impasto_draw_to", 524, 3, 0, mc_kImpastoFlags);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const mc_PopupChoice& c, const playback_state*) {
            // The range is checked before anything is touched, so a refused value leaves the
            // brush, the controls and the record as they were.
            if (c.value < 0 || c.value > mc_kImpastoFlags) return false;
            // Only the four low bits are replaced; higher bits of the mask survive. A mask of 19
            // (16 + 3) and a line value of 6 give 22.
            change_definition([value = c.value](BrushDef::BrushDefinition& b) {
                b.z_drawing_mask = int16_t((b.z_drawing_mask & ~mc_kImpastoFlags) | value);
            });
            // Taken after the change, so the invert and negative depth states shown below come
            // from the new mask.
            const BrushDef::BrushDefinition& b = mc_brush();
            Brush::ChosenBrush::get().bind_methods();
            mc_enable_depth_controls();
            // The popup shows a list index, not the mask. A line value of 6 is depth plus invert:
            // draw_to_valueproc gives 1, the invert box is switched on and the negative depth box
            // off.
            mc_controls().update_short(mc_kDrawToCategory, draw_to_valueproc(), false);
            mc_controls().update_bool(mc_kCheckBoxes[mc_kInvert].category,
                                      (b.z_drawing_mask & 4) != 0, false);
            mc_controls().update_bool(mc_kCheckBoxes[mc_kNegativeDepth].category,
                                      (b.z_drawing_mask & 8) != 0, false);
            mc_controls().update_variant_preview();
            rec_short_parameter_change(mc_kDrawToParameter, b.z_drawing_mask);
            return true;
        },
        call, channel, header, text);
}

// The depth-method line carries the stored method (1 to 5).
bool proc_depth_method_popup(short call, session_channel* channel, token_header* header,
                             char** text, bool) {
    static const auto line =
        mc_popup_line(mc_kDepthMethodParameter, "impasto_depth_method", 525, 6, 1, 5);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const mc_PopupChoice& c, const playback_state*) {
            if (c.value < 1 || c.value > 5) return false;
            // The line carries the stored method itself, so it goes into the field as it is.
            change_definition_field(&BrushDef::BrushDefinition::z_drawing_type, c.value);
            Brush::ChosenBrush::get().bind_methods();
            // The popup counts from 0 and the method from 1: method 3 is shown as entry 2.
            mc_controls().update_short(mc_kDepthMethodCategory, int16_t(c.value - 1), false);
            mc_controls().update_variant_preview();
            rec_short_parameter_change(mc_kDepthMethodParameter, c.value);
            return true;
        },
        call, channel, header, text);
}

// The ink type line carries the list index (stored value - 1).
constexpr short mc_kInkTypeCount = 9;
bool proc_liquid_ink_type(short call, session_channel* channel, token_header* header, char** text,
                          bool) {
    static const auto line = mc_popup_line(mc_kInkTypeParameter, "liquid_ink_type", 487,
                                           mc_kInkTypeCount, 0, mc_kInkTypeCount - 1);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const mc_PopupChoice& c, const playback_state*) {
            if (c.value < 0 || c.value >= mc_kInkTypeCount) return false;
            // The type is not stored here. set_liquid_ink_type selects the entry in the panel's
            // list, and the list's handler, OnLiquidInkTypeChanged, writes index + 1 to the brush.
            set_liquid_ink_type(c.value);
            // Read back from the brush, so the recorded and shown index is the one actually
            // stored.
            rec_short_parameter_change(mc_kInkTypeParameter, get_liquid_ink_type_value());
            mc_controls().update_short(mc_kInkTypeCategory, get_liquid_ink_type_value(), true);
            return true;
        },
        call, channel, header, text);
}

struct mc_ScriptFace {
    const char* name;
    script_handler handler;
};
// Both media_controls_init and media_controls_detach walk this table, so a name added here is
// attached and detached alike.
const mc_ScriptFace mc_kPopupFaces[] = {
    {"proc_draw_to_popup", proc_draw_to_popup},
    {"proc_depth_method_popup", proc_depth_method_popup},
    {"proc_liquid_ink_type", proc_liquid_ink_type},
};

// A "selection" announcement of a short-keyed list: the list, or null for
// any other sender, notification or property.
const Zantiq::Orvella::DataBinding::ListDataSource<short>*
mc_selection_of(const Zantiq::Orvella::DataBinding::IEventSender* sender,
                const Zantiq::Orvella::DataBinding::IEventArguments* arguments) {
    using namespace Zantiq::Orvella::DataBinding;
    // The pointer form of dynamic_cast gives null on a mismatch, and the test below then turns
    // away foreign senders and other kinds of event.
    const auto* list = dynamic_cast<const ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != ListProperty::kSelection) return nullptr;
    return list;
}

// Selects an index as the popups do: one beyond the list (compared
// unsigned, so any negative one too) selects nothing. An empty list takes
// any index that is not negative.
void mc_select_index(Zantiq::Orvella::DataBinding::ListDataSource<short>& list, short index) {
    // Going through long extends the sign first, so -1 becomes the largest unsigned value. In a
    // list of nine entries the last index is 8: an index of 9 and one of -1 both compare above it
    // and select nothing.
    const unsigned long wide = static_cast<unsigned long>(static_cast<long>(index));
    const unsigned long last = list.count() - 1; // wraps for an empty list
    const unsigned long chosen = wide > last ? Zantiq::Orvella::DataBinding::NoSelection : wide;
    if (list.count() == 0) {
        // No items to check against: the index is kept as it stands.
        const unsigned long old = list.getSelectedIndex();
        list.setValue(chosen, nullptr);
        // The handlers are told only when the index has really moved, so repeating a choice does
        // not run them again.
        if (old != chosen)
            list.notifyPropertyChanged(Zantiq::Orvella::DataBinding::ListProperty::kSelection);
        return;
    }
    list.setSelectedIndex(chosen);
}

// ---- the brush panels' side, and the played-back mouse rotation ----

constexpr int16_t mc_kMouseRotationParameter = 206;

// This file's link in the chain of brush panels. Each override does its own part first and ends
// with the base class's version, which must stay in place for the rest of the chain to be served.
class mc_MediaPanels : public Zantiq::Orvella::BrushPanels::ChainedBrushPanels {
public:
    void update_panels() override {
        // The minimum spread is no field of the variant: its slider keeps
        // showing its own value.
        constexpr int mc_kMinSpread = int(MediaSlider::min_spread);
        // The value comes from the global alone; mc_update_rows skips this row, so a change of
        // brush leaves it standing.
        mc_show(mc_kMinSpread, mc_global(mc_kMinSpread), false);
        Zantiq::Orvella::BrushPanels::ImpastoPalette::Instance().Update();
        Zantiq::Orvella::BrushPanels::BrushMouseControlsUI::instance().Update();
        ChainedBrushPanels::update_panels();
    }
    // Brings the slider globals of all the media groups in line with the current brush. These
    // calls refresh the values only; showing them is a separate step.
    void update_medium_globals() override {
        update_hard_media_globals();
        update_impasto_globals();
        update_liquid_ink_globals();
        update_oil_globals();
        update_airbrush_control_globals();
        update_brushctrl_mouse_globals();
        ChainedBrushPanels::update_medium_globals();
    }
};

// Takes one built-in setting for itself and hands everything else to the settings registered
// before it. If there were none, the other settings are dropped silently.
class mc_MediaSettings : public Zantiq::Orvella::Script::IBuiltinSettings {
public:
    void SetFloat(short number, float value) override {
        // The mouse rotation arrives in turns. It is handled completely here and is not passed on.
        if (number == mc_kMouseRotationParameter) {
            Zantiq::Orvella::BrushPanels::BrushMouseControlsUI::SetMouseRotation(value);
            return;
        }
        if (next) next->SetFloat(number, value);
    }
    void SetShort(short number, short value) override {
        if (next) next->SetShort(number, value);
    }
    void SetBool(short number, bool value) override {
        if (next) next->SetBool(number, value);
    }
    // The settings that were registered when media_controls_init ran, or null. Not owned: the
    // pointer is only borrowed until detach clears it.
    Zantiq::Orvella::Script::IBuiltinSettings* next = nullptr;
};

// A single object made on first use, so init and detach act on the same link and linked() tells
// whether the attachment is in force.
mc_MediaPanels& mc_media_panels() {
    static mc_MediaPanels panels;
    return panels;
}
// Always the same object, which is what lets detach recognise it by its address among the
// registered settings.
mc_MediaSettings& mc_media_settings() {
    static mc_MediaSettings settings;
    return settings;
}

} // namespace

// The one set of slider values, made on first use. Bound sliders are given addresses inside it
// through mc_stuffer_of, so it must stay a single object that does not move.
MediaControlValues& media_control_values() {
    static MediaControlValues values;
    return values;
}

// Stores and shows a value and redraws what the row asks for. A caller that also wants it recorded
// follows with media_slider_respond.
void set_media_slider(MediaSlider slider, int32_t value) {
    mc_slider_set(int(slider), value);
}
// Acts on the value already in the slider's global; the global must be set before the call.
void media_slider_respond(MediaSlider slider) {
    mc_slider_respond(int(slider));
}
void media_slider_change(MediaSlider slider) {
    mc_slider_change(int(slider));
}

// The field is a fraction of a right angle and the result radians in 16.16. A field of 0.5 gives
// 51471.65, which becomes 51472 after adding 0.5 and cutting off; that rounding suits values that
// are not negative. A field of 1.0 gives 102943, one below the slider's top.
int32_t mouse_tilt_slider_value(float field) {
    return int32_t(double(field * mc_kTiltFactor) * 65536.0 + 0.5);
}
// The way back: 16.16 radians to a fraction of a right angle. 51472 gives about 0.500003, so the
// round trip is close but not exact.
float mouse_tilt_field(int32_t value) {
    return float(double(float(value)) / 65536.0 / double(mc_kTiltFactor));
}
// The same conversion for a fraction of a full turn: a bearing of 0.25 gives 102943.625, rounded
// to 102944.
int32_t mouse_bearing_slider_value(float field) {
    return int32_t(double(field * mc_kBearingFactor) * 65536.0 + 0.5);
}
// Divides by the bearing factor where mouse_bearing_slider_value multiplies by it; both must use
// the same constant.
float mouse_bearing_field(int32_t value) {
    return float(double(float(value)) / 65536.0 / double(mc_kBearingFactor));
}

// The popup's entries are colour only, depth only and both. Only those two flags change, so invert
// and negative depth are kept: a mask of 7 with choice 1 becomes 6.
void draw_to_changeproc(short choice) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Brush::ChosenBrush::get().choose(
        [choice](BrushDef::BrushDefinition& b) {
            switch (choice) {
            case 0:
                b.z_drawing_mask = int16_t((b.z_drawing_mask & ~mc_kDepthFlag) | mc_kColourFlag);
                break;
            case 1:
                b.z_drawing_mask = int16_t((b.z_drawing_mask & ~mc_kColourFlag) | mc_kDepthFlag);
                break;
            case 2:
                b.z_drawing_mask = int16_t(b.z_drawing_mask | mc_kColourFlag | mc_kDepthFlag);
                break;
            // An unknown choice leaves the mask as it is; the steps after the change still run.
            default:
                break;
            }
        },
        true);
    // Must follow the change, since the rule reads the new mask and the dab type from the brush.
    mc_enable_depth_controls();
    // Records the whole mask and not the popup's choice, because that is what proc_draw_to_popup
    // expects in the line.
    rec_short_parameter_change(mc_kDrawToParameter, mc_brush().z_drawing_mask);
}

// Turns the mask back into a popup entry. A mask with neither flag has no entry of its own and is
// reported as 0, the same as colour only.
short draw_to_valueproc() {
    const int16_t mask = mc_brush().z_drawing_mask;
    if ((mask & mc_kColourFlag) && (mask & mc_kDepthFlag)) return 2;
    return (mask & mc_kDepthFlag) ? 1 : 0;
}

// The list counts from 0 and the brush from 1, so entry 2 is stored as method 3. The choice is not
// checked here.
void depth_method_changeproc(short choice) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Brush::ChosenBrush::get().choose([choice](BrushDef::BrushDefinition& b) { b.z_drawing_type = int16_t(choice + 1); },
                                     true);
    // Records the stored method, counted from 1, in the form that proc_depth_method_popup reads.
    rec_short_parameter_change(mc_kDepthMethodParameter, mc_brush().z_drawing_type);
}

// Stores and shows the state without a recording call or a preview redraw; the palette's click
// goes through mc_check_change instead.
void set_impasto_invert(short on) {
    const mc_CheckBoxRow& c = mc_kCheckBoxes[mc_kInvert];
    mc_controls().update_bool(c.category, mc_store_check(c, on != 0), false);
}
void set_impasto_negative_depth(short on) {
    const mc_CheckBoxRow& c = mc_kCheckBoxes[mc_kNegativeDepth];
    mc_controls().update_bool(c.category, mc_store_check(c, on != 0), false);
}
// The first argument is not used. The change takes the full click path, recording included.
void subtractive_color_changeproc(short, bool on) {
    mc_check_change(mc_kSubtractive, on);
}
void oil_dirty_mode_changeproc(short, bool on) {
    mc_check_change(mc_kDirtyMode, on);
}

// Changes the brush only by way of the panel's list: the selection is announced and
// OnLiquidInkTypeChanged stores it. An index outside a filled list clears the selection.
void set_liquid_ink_type(short index) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mc_select_index(Zantiq::Orvella::BrushPanels::LiquidInkUI::instance().inkTypes(), index);
    mc_controls().update_variant_preview();
}
// The list index of the stored type. It is -1 when the field holds 0, the value left by a cleared
// selection.
short get_liquid_ink_type_value() {
    return short(mc_brush().liquid_ink_type - 1);
}

void update_hard_media_globals() {
    mc_update_rows(int(MediaSlider::vmin_squeeze), int(MediaSlider::transition_finish));
}
void update_impasto_globals() {
    mc_update_rows(int(MediaSlider::impasto_depth), int(MediaSlider::impasto_plow));
}
void update_liquid_ink_globals() {
    mc_update_rows(int(MediaSlider::smoothness), int(MediaSlider::bristle_random_size));
}
void update_oil_globals() {
    mc_update_rows(int(MediaSlider::oil_load), int(MediaSlider::oil_wetness));
}
// The range spans the minimum spread too, but that row has no field and is passed over.
void update_airbrush_control_globals() {
    mc_update_rows(int(MediaSlider::spread), int(MediaSlider::min_flow));
}
void update_brushctrl_mouse_globals() {
    mc_update_rows(int(MediaSlider::mouse_pressure), int(MediaSlider::mouse_wheel));
}

namespace Zantiq::Orvella::BrushPanels {

using DataBinding::IEventArguments;
using DataBinding::IEventSender;

// ---- impasto palette ----

ImpastoPalette& ImpastoPalette::Instance() {
    static ImpastoPalette palette;
    return palette;
}

ImpastoPalette::ImpastoPalette()
    : mDrawTo("impasto-draw-to", 0, false), mDepthMethod("impasto-depth-method", 0, false),
      mDrawToHandler(std::string(), this, &ImpastoPalette::onDrawToChanged),
      mDepthMethodHandler(std::string(), this, &ImpastoPalette::onDepthMethodChanged) {
    // The handlers are told apart by their list: each one serves a single list and turns its
    // selection into a call of the matching change procedure.
    mDrawTo.PropertyChanged()->registerForEvent(&mDrawToHandler);
    mDepthMethod.PropertyChanged()->registerForEvent(&mDepthMethodHandler);
    mDrawTo.setSelectedKey(0);
    mDepthMethod.setSelectedKey(0);
}

ImpastoPalette::~ImpastoPalette() {
    // The handlers leave first: the lists going away must not reach the variant.
    mDrawToHandler.clear();
    mDepthMethodHandler.clear();
}

void ImpastoPalette::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The entry is looked up by its key, so the list may be filled in any order as long as the
    // keys are the popup's values.
    mDrawTo.setSelectedIndex(mDrawTo.getIndexOfKey(draw_to_valueproc()));
    // Keys count from 0, so a stored method of 3 selects the entry whose key is 2.
    mDepthMethod.setSelectedIndex(mDepthMethod.getIndexOfKey(short(mc_brush().z_drawing_type - 1)));
}

// mc_selection_of lets only a change of selection through; other property changes of the list must
// not touch the brush. The key, not the position, is what the change procedure takes.
void ImpastoPalette::onDrawToChanged(const IEventSender* sender, const IEventArguments* arguments) {
    const auto* list = mc_selection_of(sender, arguments);
    if (!list) return;
    draw_to_changeproc(list->getSelectedKey());
    mc_controls().update_variant_preview();
}

void ImpastoPalette::onDepthMethodChanged(const IEventSender* sender,
                                          const IEventArguments* arguments) {
    const auto* list = mc_selection_of(sender, arguments);
    if (!list) return;
    depth_method_changeproc(list->getSelectedKey());
    mc_controls().update_variant_preview();
}

// ---- liquid ink panel ----

LiquidInkUI& LiquidInkUI::instance() {
    static LiquidInkUI panel;
    return panel;
}

// Two lists with a handler each: the ink type and the expression that drives the volume. In both,
// the position in the list plus 1 is what the brush stores.
LiquidInkUI::LiquidInkUI()
    : mTypes("liquid-ink-types", 0, false),
      mTypeHandler(std::string(), this, &LiquidInkUI::OnLiquidInkTypeChanged),
      mExpressions("liquid-ink-expression", "brush-expression", 0, false),
      mExpressionHandler(std::string(), this, &LiquidInkUI::OnLiquidInkExpressionChanged) {
    mTypes.PropertyChanged()->registerForEvent(&mTypeHandler);
    mExpressions.PropertyChanged()->registerForEvent(&mExpressionHandler);
}

LiquidInkUI::~LiquidInkUI() {
    // The destructor's body runs before the members are destroyed, so the handlers are let go
    // while both lists still exist.
    mTypeHandler.clear();
    mExpressionHandler.clear();
}

void LiquidInkUI::OnLiquidInkTypeChanged(const IEventSender* sender,
                                         const IEventArguments* arguments) {
    const auto* list = mc_selection_of(sender, arguments);
    if (!list) return;
    // A cleared selection stores 0, which the brush file writes as ink plus colour.
    change_definition_field(&BrushDef::BrushDefinition::liquid_ink_type, int16_t(list->getSelectedIndex() + 1));
    // Comes after the field is written, because the value shown is read back from the brush: the
    // entry at index 2 is stored as 3 and shown as 2.
    mc_controls().update_short(mc_kInkTypeCategory, get_liquid_ink_type_value(), false);
    mc_controls().method_update();
    rec_short_parameter_change(mc_kInkTypeParameter, get_liquid_ink_type_value());
    mc_controls().brush_caution_icon();
}

void LiquidInkUI::OnLiquidInkExpressionChanged(const IEventSender* sender,
                                               const IEventArguments* arguments) {
    const auto* list = mc_selection_of(sender, arguments);
    if (!list) return;
    constexpr int16_t kExpressionVolume = 179, kDirectionVolume = 39,
                      kVolumeExpressionParameter = 135;
    // Position plus 1, so the first entry is stored as 1.
    change_definition_field(&BrushDef::BrushDefinition::volume_animator, int8_t(list->getSelectedIndex() + 1));
    const BrushDef::BrushDefinition& b = mc_brush();
    mc_controls().update_short(kExpressionVolume, int16_t(b.volume_animator - 1), false);
    // The direction control applies only while the stored expression is 3, the entry at index 2.
    mc_controls().enable_category(kDirectionVolume, b.volume_animator == 3);
    // Records the stored number counted from 1, unlike the ink type line, which carries the index
    // counted from 0.
    rec_short_parameter_change(kVolumeExpressionParameter, b.volume_animator);
}

void expr_volume_changeproc(short index) {
    // The expressions run from 1 "None" to 11 "Sequential": an item outside
    // them would store no expression at all.
    if (index < 0 || index > 10) return;
    // Like the ink type, the choice goes through the panel's list, whose handler stores it:
    // indices 0 to 10 become 1 to 11.
    mc_select_index(LiquidInkUI::instance().expressions(), index);
    mc_controls().update_variant_preview();
}

// ---- airbrush palette ----

AirbrushPalette& AirbrushPalette::Instance() {
    static AirbrushPalette palette;
    return palette;
}

// The palette is itself the list, so it listens to its own property changes instead of owning a
// list as the other panels do.
AirbrushPalette::AirbrushPalette()
    : DataBinding::ListDataSource<short>("brush-expression", 0, false),
      mHandler(std::string(), this, &AirbrushPalette::onBrushExpressionTypeChanged) {
    PropertyChanged()->registerForEvent(&mHandler);
    // The variant's flow expression, when the list has it; no event otherwise.
    const unsigned long at =
        getIndexOfKey(short(Brush::ChosenBrush::get().definition().flow_animator - 1));
    // An index at or past the count means that the key was not found; the selection is then left
    // as it was made.
    if (at < count()) setSelectedIndex(at);
}

AirbrushPalette::~AirbrushPalette() {
    // Done in the body, before the list in the base class is taken down, so that its end does not
    // reach the brush through the handler.
    mHandler.clear();
}

void AirbrushPalette::onBrushExpressionTypeChanged(const IEventSender* sender,
                                                   const IEventArguments* arguments) {
    const auto* list = mc_selection_of(sender, arguments);
    if (!list) return;
    constexpr int16_t kExpressionFlow = 167, kDirectionFlow = 32, kFlowExpressionParameter = 83;
    // The key is used here, not the position as in the liquid ink panel. A key of 2 is stored as
    // expression 3, which also enables the direction control below.
    const short key = list->getSelectedKey();
    change_definition_field(&BrushDef::BrushDefinition::flow_animator, int8_t(key + 1));
    const BrushDef::BrushDefinition& b = mc_brush();
    mc_controls().update_short(kExpressionFlow, key, false);
    mc_controls().enable_category(kDirectionFlow, b.flow_animator == 3);
    rec_short_parameter_change(kFlowExpressionParameter, b.flow_animator);
    mc_controls().update_variant_preview();
}

// ---- mouse rotation ----

constexpr double mc_kFullTurnRadians = 6.28318530717959;

BrushMouseControlsUI& BrushMouseControlsUI::instance() {
    static BrushMouseControlsUI gInstance;
    return gInstance;
}

BrushMouseControlsUI::BrushMouseControlsUI() {
    // Ties the rotation source to OnDataChanged. Changes made by the interface and by
    // SetMouseRotation thus share one path to the brush.
    mBinding.bind(&mRotation, this, &BrushMouseControlsUI::OnDataChanged, false);
}

void BrushMouseControlsUI::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Raised around setValue so that OnDataChanged ignores the change. Without it, merely showing
    // the brush's rotation would write it back and record it.
    mUpdating = true;
    // The brush holds turns and the source radians: 0.25 is shown as about 1.5708.
    const float r = float(double(mc_brush().mouse_rotation) * mc_kFullTurnRadians);
    // A stored not-a-number is no value the source holds: it is shown too.
    if (!(mRotation.getValue() == r)) mRotation.setValue(r, nullptr);
    mUpdating = false;
}

// Stores and records a rotation that did not come from Update. The source's radians are divided
// back into turns, and the record holds turns in 16.16: a quarter turn is stored as 0.25 and
// recorded as 16384.
void BrushMouseControlsUI::OnDataChanged(const DataBinding::IDataSource* source) {
    if (mUpdating) return;
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (!typed) return;
    change_definition_field(&BrushDef::BrushDefinition::mouse_rotation,
                            float(double(typed->getValue()) / mc_kFullTurnRadians));
    rec_long_parameter_change(mc_kMouseRotationParameter,
                              int32_t(double(mc_brush().mouse_rotation) * 65536.0 + 0.5));
}

// Only the source is set. Storing in the brush and recording are left to OnDataChanged, which runs
// because the updating flag is not raised here.
void BrushMouseControlsUI::SetMouseRotation(float turns) {
    instance().mRotation.setValue(float(double(turns) * mc_kFullTurnRadians), nullptr);
}

} // namespace Zantiq::Orvella::BrushPanels

void media_controls_init() {
    using namespace Zantiq::Orvella;
    using namespace Zantiq::Orvella::BrushPanels;
    mc_MediaPanels& panels = mc_media_panels();
    // The link in the panel chain marks the attachment as done, so a second call does nothing. The
    // same test in media_controls_detach makes the two a pair.
    if (panels.linked()) return;
    mc_attach_sliders(true, std::make_integer_sequence<int, int(MediaSlider::count)>());
    mc_attach_check_boxes(true, std::make_integer_sequence<int, mc_kCheckBoxCount>());
    for (const mc_ScriptFace& f : mc_kPopupFaces)
        attach_script_handler(f.name, f.handler);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    // The popup actions pass the chosen entry, counted from 0; the procedures turn it into the
    // stored form.
    actions.attach(mc_kDrawToCommand,
                   [](const Commands::PaletteCall& call) { draw_to_changeproc(call.value); });
    actions.attach(mc_kDepthMethodCommand,
                   [](const Commands::PaletteCall& call) { depth_method_changeproc(call.value); });
    actions.attach(mc_kInkTypeCommand,
                   [](const Commands::PaletteCall& call) { set_liquid_ink_type(call.value); });
    // The classic volume expression popup goes through the liquid ink panel's list.
    actions.attach(mc_kVolumeExpressionCommand,
                   [](const Commands::PaletteCall& call) { expr_volume_changeproc(call.value); });

    panels.link();
    mc_MediaSettings& settings = mc_media_settings();
    using Settings = Registered<Script::IBuiltinSettings>;
    // The earlier settings are remembered before this object is registered. The other way round,
    // next would point at the object itself and an unhandled setting would call it without end.
    settings.next = Settings::isRegistered() ? &Settings::get() : nullptr;
    Settings::set(&settings);
    // These calls construct the panels now, so their lists exist and are being listened to from
    // start-up on.
    ImpastoPalette::Instance();
    LiquidInkUI::instance();
    AirbrushPalette::Instance();
    BrushMouseControlsUI::instance().Initialize();
    ColorVariabilityPanel::set(&ColorVariabilityUI::instance());
    ColorVariabilityUI::instance().Initialize();
}

void media_controls_detach() {
    mc_MediaPanels& panels = mc_media_panels();
    if (!panels.linked()) return;
    mc_attach_sliders(false, std::make_integer_sequence<int, int(MediaSlider::count)>());
    mc_attach_check_boxes(false, std::make_integer_sequence<int, mc_kCheckBoxCount>());
    for (const mc_ScriptFace& f : mc_kPopupFaces)
        attach_script_handler(f.name, nullptr);
    panels.unlink();
    mc_MediaSettings& settings = mc_media_settings();
    using Settings = Registered<Zantiq::Orvella::Script::IBuiltinSettings>;
    // The earlier settings go back only while this object is still the registered one, so a later
    // registration is not overwritten. This has to happen before next is cleared.
    if (&Settings::get() == &settings) Settings::set(settings.next);
    settings.next = nullptr;
    // Likewise, the colour variability panel is withdrawn only if it is still the one set by
    // media_controls_init.
    if (&ColorVariabilityPanel::get() == &Zantiq::Orvella::BrushPanels::ColorVariabilityUI::instance())
        ColorVariabilityPanel::set(nullptr);
}
