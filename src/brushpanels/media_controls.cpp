// The media controls' table, their setter, settled and live steps, script
// lines and attachment, and the panels that offer them by name.
#include "brushpanels/media_controls.h"

#include "brush/definition/brush_definition.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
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

// A namespace of its own: the library's sources are also compiled together.
namespace media_controls {
namespace {

using MV = MediaControlValues;
using MB = BrushDefinition;
using Zantiq::Orvella::BrushPanelScripts::CheckBoxScriptFace;
using Zantiq::Orvella::BrushPanelScripts::SliderScriptFace;

IBrushControls& mc_controls() { return Registered<IBrushControls>::get(); }
BrushDefinition& mc_brush() { return glbOrvella.bdef; }

// How a slider's value and its field convert: as a plain 16.16 number, or
// the mouse tilt's and bearing's fractions of an angle shown as radians.
enum class Scale : uint8_t { kPlain, kTilt, kBearing };
// The factors are single-precision numbers, as the stored brushes have them.
constexpr float kTiltFactor = 1.57079f, kBearingFactor = 6.28318f;

// What sets a slider apart from a plain one.
enum Trait : uint16_t {
    kSqueezeRule = 1 << 0,    // settled: the angle squeeze control's enable rule, the build test, the redraws
    kBuildTest = 1 << 1,      // settled: the build test
    kTransitionStart = 1 << 2, // the start never stays above the finish
    kTransitionFinish = 1 << 3, // the finish never stays below the start
    kDepthCopies = 1 << 4,    // the brush state keeps the depth in 16.16 and 8.8
    kSmoothingCopies = 1 << 5, // likewise the smoothing
    kSetUpBrushes = 1 << 6,   // a media dab's brushes are set up again (setter and settled step)
    kNoPreview = 1 << 7,      // the setter and the replay leave the variant's preview alone
    kDabPreview = 1 << 8,     // the setter and the replay redraw the dab preview instead
    kGhostOnSet = 1 << 9,     // ... and the brush ghost first
    kGhostOnRespond = 1 << 10, // the settled step ends by redrawing the ghost
    kGhostOnChange = 1 << 11, // so does the live step
};

struct SliderRow {
    int32_t MV::*global;
    float MB::*field; // null: the value lives only in its global
    Scale scale;
    SliderScriptFace face;
    int16_t category, category2; // category2 0: one category
    int16_t command;
    const char* changeproc;
    const char* stuffer;
    const char* handler;
    uint16_t traits;
};

constexpr int32_t kOne = 65536;
constexpr int32_t kRightAngle = 102944, kFullTurn = 411776;

#define MC_NAMES(stem) "" #stem "_changeproc", #stem "_stuffer", "proc_" #stem "_slider"
// The sliders, in the order of MediaSlider.
const SliderRow kSliders[int(MediaSlider::count)] = {
    // hard media: the low-tilt squeezes are stored as the "max" fields
    {&MV::global_vmin_squeeze, &MB::max_y_squeeze, Scale::kPlain, {"vmin_squeeze", 187, kSliderPercent, 0, 0, kOne},
     476, 0, 812, MC_NAMES(vmin_squeeze), kSqueezeRule},
    {&MV::global_vmax_squeeze, &MB::min_y_squeeze, Scale::kPlain, {"vmax_squeeze", 188, kSliderPercent, 0, 0, kOne},
     477, 0, 813, MC_NAMES(vmax_squeeze), kSqueezeRule},
    {&MV::global_hmin_squeeze, &MB::max_x_squeeze, Scale::kPlain, {"hmin_squeeze", 189, kSliderPercent, 0, 0, kOne},
     478, 0, 814, MC_NAMES(hmin_squeeze), kSqueezeRule},
    {&MV::global_hmax_squeeze, &MB::min_x_squeeze, Scale::kPlain, {"hmax_squeeze", 190, kSliderPercent, 0, 0, kOne},
     479, 0, 815, MC_NAMES(hmax_squeeze), kSqueezeRule},
    {&MV::global_hmsqueeze_step, &MB::squeeze_log, Scale::kPlain,
     {"hmsqueeze_step", 191, kSliderReal, 0, 0, 1000 * kOne}, 480, 0, 816, MC_NAMES(hmsqueeze_step), kBuildTest},
    {&MV::global_transition_start, &MB::transition_start, Scale::kPlain,
     {"transition_start", 192, kSliderDegrees, 0, 0, kRightAngle}, 481, 0, 817, MC_NAMES(transition_start),
     kTransitionStart},
    {&MV::global_transition_finish, &MB::transition_finish, Scale::kPlain,
     {"transition_finish", 193, kSliderDegrees, 0, 0, kRightAngle}, 482, 0, 818, MC_NAMES(transition_finish),
     kTransitionFinish},
    // impasto
    {&MV::global_impasto_depth, &MB::depth, Scale::kPlain, {"impasto_depth_slider", 112, kSliderPercent, 23, 0, 3 * kOne},
     215, 0, 405, MC_NAMES(impasto_depth), kDepthCopies},
    {&MV::global_impasto_smoothing, &MB::smoothing, Scale::kPlain,
     {"impasto_smoothing_slider", 113, kSliderPercent, 23, 0, kOne}, 220, 0, 408, MC_NAMES(impasto_smoothing),
     kSmoothingCopies},
    {&MV::global_impasto_plow, &MB::plow, Scale::kPlain, {"impasto_plow_slider", 123, kSliderPercent, 23, 0, kOne}, 221,
     0, 409, MC_NAMES(impasto_plow), 0},
    // liquid ink
    {&MV::global_smoothness, &MB::smoothness, Scale::kPlain, {"smoothness_slider", 130, kSliderPercent, 484, 0, kOne},
     84, 0, 335, MC_NAMES(smoothness), 0},
    {&MV::global_volume, &MB::volume, Scale::kPlain, {"volume_slider", 131, kSliderPercent, 485, 0, kOne}, 89, 0, 340,
     MC_NAMES(volume), 0},
    {&MV::global_min_volume, &MB::min_volume, Scale::kPlain, {"min_volume_slider", 132, kSliderPercent, 486, 0, kOne},
     58, 0, 326, MC_NAMES(min_volume), 0},
    {&MV::global_random_volume, &MB::random_volume, Scale::kPlain,
     {"random_volume_slider", 137, kSliderPercent, 489, 0, kOne}, 79, 0, 330, MC_NAMES(random_volume), 0},
    {&MV::global_random_size, &MB::random_size, Scale::kPlain, {"random_size_slider", 138, kSliderPercent, 490, 0, kOne},
     78, 0, 329, MC_NAMES(random_size), 0},
    {&MV::global_bristle_fraction, &MB::bristle_fraction, Scale::kPlain,
     {"bristle_fraction_slider", 139, kSliderPercent, 491, 0, kOne}, 16, 0, 310, MC_NAMES(bristle_fraction), 0},
    {&MV::global_bristle_random_volume, &MB::bristle_random_volume, Scale::kPlain,
     {"bristle_random_volume_slider", 140, kSliderPercent, 492, 0, kOne}, 18, 0, 312, MC_NAMES(bristle_random_volume),
     kSetUpBrushes},
    {&MV::global_bristle_random_size, &MB::bristle_random_size, Scale::kPlain,
     {"bristle_random_size_slider", 141, kSliderPercent, 493, 0, kOne}, 17, 0, 311, MC_NAMES(bristle_random_size),
     kSetUpBrushes},
    // digital oil
    {&MV::global_oil_load, &MB::oil_load, Scale::kPlain, {"oil_load_slider", 168, kSliderPercent, 0, 0, kOne}, 65, 0,
     427, MC_NAMES(oil_load), 0},
    {&MV::global_oil_viscosity, &MB::oil_viscosity, Scale::kPlain,
     {"oil_viscosity_slider", 169, kSliderPercent, 0, 0, kOne}, 66, 0, 428, MC_NAMES(oil_viscosity), 0},
    {&MV::global_oil_blend, &MB::oil_blend, Scale::kPlain, {"oil_blend_slider", 170, kSliderPercent, 0, 0, kOne}, 67, 0,
     429, MC_NAMES(oil_blend), 0},
    {&MV::global_oil_bristling, &MB::oil_bristling, Scale::kPlain,
     {"oil_bristling_slider", 171, kSliderPercent, 0, 0, kOne}, 68, 0, 430, MC_NAMES(oil_bristling), 0},
    {&MV::global_oil_clumpiness, &MB::oil_clumpiness, Scale::kPlain,
     {"oil_clumpiness_slider", 172, kSliderPercent, 0, 0, kOne}, 69, 0, 431, MC_NAMES(oil_clumpiness), 0},
    {&MV::global_oil_trailoff, &MB::oil_trailoff, Scale::kPlain,
     {"oil_trailoff_slider", 173, kSliderPercent, 0, 0, kOne}, 70, 0, 432, MC_NAMES(oil_trailoff), 0},
    {&MV::global_oil_wetness, &MB::oil_wetness, Scale::kPlain, {"oil_wetness_slider", 174, kSliderPercent, 0, 0, kOne},
     71, 0, 433, MC_NAMES(oil_wetness), 0},
    // airbrush
    {&MV::global_spread, &MB::spread, Scale::kPlain, {"spread_slider", 95, kSliderDegrees, 27, 0, kFullTurn}, 46, 76,
     460, MC_NAMES(spread), 0},
    {&MV::global_min_spread, nullptr, Scale::kPlain, {"min_spread_slider", 96, kSliderPercent, 27, 0, kOne}, 57, 0,
     413, MC_NAMES(min_spread), kNoPreview},
    {&MV::global_flow, &MB::flow, Scale::kPlain, {"flow_slider", 97, kSliderReal, 27, kOne, 1200 * kOne}, 47, 0, 398,
     MC_NAMES(flow), 0},
    {&MV::global_min_flow, &MB::min_flow, Scale::kPlain, {"min_flow_slider", 98, kSliderPercent, 27, 0, kOne}, 56, 0,
     412, MC_NAMES(min_flow), 0},
    // mouse stand-ins
    {&MV::global_mouse_pressure, &MB::mouse_pressure, Scale::kPlain,
     {"mouse_pressure_slider", 99, kSliderPercent, 0, 0, kOne}, 61, 0, 417, MC_NAMES(mouse_pressure), kNoPreview},
    {&MV::global_mouse_tilt, &MB::mouse_tilt, Scale::kTilt, {"mouse_tilt_slider", 100, kSliderDegrees, 0, 0, kRightAngle},
     62, 0, 418, MC_NAMES(mouse_tilt), kDabPreview | kGhostOnRespond},
    {&MV::global_mouse_bearing, &MB::mouse_bearing, Scale::kBearing,
     {"mouse_bearing_slider", 101, kSliderDegrees, 0, 0, kFullTurn}, 60, 0, 416, MC_NAMES(mouse_bearing),
     kDabPreview | kGhostOnSet | kGhostOnRespond | kGhostOnChange},
    {&MV::global_mouse_wheel, &MB::mouse_wheel, Scale::kPlain, {"mouse_wheel_slider", 102, kSliderPercent, 0, 0, kOne},
     63, 0, 419, MC_NAMES(mouse_wheel), kNoPreview},
};
#undef MC_NAMES

const SliderRow& row(int k) { return kSliders[k]; }
int32_t& global(int k) { return media_control_values().*row(k).global; }

float field_of(int k, int32_t v) {
    switch (row(k).scale) {
    case Scale::kTilt: return mouse_tilt_field(v);
    case Scale::kBearing: return mouse_bearing_field(v);
    case Scale::kPlain: break;
    }
    return float(v) * (1.0f / 65536.0f);
}
int32_t value_of(int k, float field) {
    switch (row(k).scale) {
    case Scale::kTilt: return mouse_tilt_slider_value(field);
    case Scale::kBearing: return mouse_bearing_slider_value(field);
    case Scale::kPlain: break;
    }
    return float_to_fixed(field);
}

bool has(int k, unsigned traits) { return (row(k).traits & traits) != 0; }

void show(int k, int32_t v, bool dragging) {
    mc_controls().update_fixed(row(k).category, v, dragging);
    if (row(k).category2) mc_controls().update_fixed(row(k).category2, v, dragging);
}

// The field follows the value; the brush state's impasto copies follow the
// field.
void store_field(int k) {
    if (!row(k).field) return;
    mc_brush().*row(k).field = field_of(k, global(k));
    brush_state_record& state = glbOrvella.BSR;
    if (has(k, kDepthCopies)) {
        state.depth = float_to_fixed(mc_brush().depth);
        state.depth_88 = uint16_t(state.depth >> 8);
    }
    if (has(k, kSmoothingCopies)) {
        state.smoothing = float_to_fixed(mc_brush().smoothing);
        state.smoothing_88 = uint16_t(state.smoothing >> 8);
    }
}

void set_up_brushes(int k) {
    if (has(k, kSetUpBrushes) && mc_brush().dab_type >= 8) CBrushInterface::instance().SetUpAllBrushes();
}

constexpr int kStart = int(MediaSlider::transition_start), kFinish = int(MediaSlider::transition_finish);

// The transition's start never stays above its finish: the other end moves
// to the new value and its controls show it.
void order_transition(int k) {
    const MediaControlValues& g = media_control_values();
    if (has(k, kTransitionStart) && mc_brush().transition_start > mc_brush().transition_finish) {
        global(kFinish) = g.global_transition_start;
        mc_brush().transition_finish = float(global(kFinish)) / 65536.0f;
        mc_controls().update_fixed(row(kFinish).category, global(kFinish), true);
    } else if (has(k, kTransitionFinish) && mc_brush().transition_finish < mc_brush().transition_start) {
        global(kStart) = g.global_transition_finish;
        mc_brush().transition_start = float(global(kStart)) / 65536.0f;
        mc_controls().update_fixed(row(kStart).category, global(kStart), true);
    }
}

void redraw_dab() {
    mc_controls().invalidate_brush_preview();
    mc_controls().invalidate_brush_ghost();
}

// The angle squeeze control applies to the plain dabs (not single pixels or
// static bristles) and the thick media dabs, and only while no hard-media
// squeeze is in effect.
constexpr int16_t kCategoryAngleSqueeze = 11;
bool angle_squeeze_enabled(const BrushDefinition& b) {
    const int32_t t = b.dab_type;
    const bool dab = (t < 8 && t != 2 && t != 3) || t == 48 || t == 49 || t == 50 || t == 52;
    return dab && b.min_x_squeeze >= 1.0f && b.min_y_squeeze >= 1.0f && b.max_x_squeeze >= 1.0f &&
           b.max_y_squeeze >= 1.0f;
}

void slider_set(int k, int32_t v) {
    ORVELLA_ASSERT_MAIN_THREAD();
    global(k) = v;
    store_field(k);
    set_up_brushes(k);
    show(k, v, false);
    order_transition(k);
    if (has(k, kNoPreview)) return;
    if (has(k, kDabPreview)) {
        if (has(k, kGhostOnSet)) mc_controls().invalidate_brush_ghost();
        mc_controls().invalidate_brush_preview();
        return;
    }
    mc_controls().update_variant_preview();
}

void slider_respond(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const int32_t v = global(k);
    store_field(k);
    set_up_brushes(k);
    rec_long_parameter_change(row(k).face.parameter, v);
    show(k, v, false);
    if (has(k, kSqueezeRule)) {
        mc_controls().enable_category(kCategoryAngleSqueeze, angle_squeeze_enabled(mc_brush()));
        standard_build_test(true, false);
        redraw_dab();
    }
    if (has(k, kBuildTest)) standard_build_test(true, false);
    if (has(k, kTransitionStart | kTransitionFinish)) {
        order_transition(k);
        redraw_dab();
    }
    if (has(k, kGhostOnRespond)) mc_controls().invalidate_brush_ghost();
}

void slider_change(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    store_field(k);
    show(k, global(k), true);
    order_transition(k);
    if (has(k, kGhostOnChange)) mc_controls().invalidate_brush_ghost();
}

template <int K> void change_of() { slider_change(K); }
// Binding a slider gives it the current brush's value.
template <int K> int32_t* stuffer_of(slider_object*) {
    if (row(K).field) global(K) = value_of(K, mc_brush().*row(K).field);
    return &global(K);
}
template <int K> bool script_of(short call, session_channel* channel, token_header*, char** text, bool) {
    return Zantiq::Orvella::BrushPanelScripts::slider_script_request(row(K).face, call, channel, text,
                                                                     [](int32_t v) { slider_set(K, v); });
}

template <int... K> void attach_sliders(bool attach, std::integer_sequence<int, K...>) {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();
    (
        [&] {
            attach_script_handler(row(K).handler, attach ? script_of<K> : nullptr);
            if (!attach) return;
            actions.attach(row(K).command, [](const PaletteCall& call) {
                slider_set(K, call.fixed);
                slider_respond(K);
            });
            named.add<ChangeProc>(row(K).changeproc, &change_of<K>);
            named.add<StuffingProc>(row(K).stuffer, &stuffer_of<K>);
        }(),
        ...);
}

void update_rows(int first, int last) {
    for (int k = first; k <= last; ++k)
        if (row(k).field) global(k) = value_of(k, mc_brush().*row(k).field);
}

// ---- check boxes ----

// A check box: a bit of the impasto mask, or a byte field of the oil.
struct CheckBoxRow {
    CheckBoxScriptFace face;
    int16_t category;
    int16_t command;
    int16_t bit;        // 0: the byte field
    uint8_t MB::*byte;
    bool preview;       // the settled change redraws the variant's preview
    const char* handler;
};
enum : int { kInvert, kNegativeDepth, kSubtractive, kDirtyMode, kCheckBoxCount };
const CheckBoxRow kCheckBoxes[kCheckBoxCount] = {
    {{"impasto_invert", 121, 12}, 218, 549, 4, nullptr, true, "proc_impasto_invert_check_box"},
    {{"impasto_negative_depth", 122, 12}, 219, 550, 8, nullptr, true, "proc_impasto_negative_depth_check_box"},
    {{"subtractive_color", 176, 494}, 72, 583, 0, &MB::oil_subtractive, false, "proc_subtractive_color_check_box"},
    {{"dirty_mode", 177, 0, "ScriptParams|pn_oil_dirty_mode_check_box"}, 73, 559, 0, &MB::oil_dirty_mode, true,
     "proc_oil_dirty_mode_check_box"},
};

// Stores the state and gives back what the field now holds.
bool store_check(const CheckBoxRow& c, bool on) {
    BrushDefinition& b = mc_brush();
    if (c.byte) {
        b.*c.byte = on ? 1 : 0;
        return b.*c.byte != 0;
    }
    b.z_drawing_mask = int16_t(on ? (b.z_drawing_mask | c.bit) : (b.z_drawing_mask & ~c.bit));
    return (b.z_drawing_mask & c.bit) != 0;
}

void check_change(int k, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const CheckBoxRow& c = kCheckBoxes[k];
    const bool stored = store_check(c, on);
    rec_short_parameter_change(c.face.parameter, on ? 1 : 0);
    mc_controls().update_bool(c.category, stored, false);
    if (c.preview) mc_controls().update_variant_preview();
}

template <int K> bool check_script_of(short call, session_channel* channel, token_header*, char** text, bool) {
    return Zantiq::Orvella::BrushPanelScripts::check_box_script_request(
        kCheckBoxes[K].face, call, channel, text, [](int16_t v) {
            const CheckBoxRow& c = kCheckBoxes[K];
            mc_controls().update_bool(c.category, store_check(c, v != 0), false);
            mc_controls().update_variant_preview();
        });
}

template <int... K> void attach_check_boxes(bool attach, std::integer_sequence<int, K...>) {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    (
        [&] {
            attach_script_handler(kCheckBoxes[K].handler, attach ? check_script_of<K> : nullptr);
            if (attach)
                actions.attach(kCheckBoxes[K].command, [](const PaletteCall& call) { check_change(K, call.on); });
        }(),
        ...);
}

// ---- popups ----

constexpr int16_t kDrawToParameter = 119, kDepthMethodParameter = 120, kInkTypeParameter = 133;
constexpr int16_t kDrawToCategory = 217, kDepthMethodCategory = 216, kInkTypeCategory = 51;
constexpr int16_t kDrawToCommand = 407, kDepthMethodCommand = 406, kInkTypeCommand = 322;
constexpr int16_t kColourFlag = 1, kDepthFlag = 2, kImpastoFlags = 15;

// The depth controls follow what a stroke draws to: they apply while it
// draws depth, and most of them not to the blending and oil dabs.
void enable_depth_controls() {
    const BrushDefinition& b = mc_brush();
    const bool depth = (b.z_drawing_mask & kDepthFlag) != 0;
    const bool plain = b.dab_type != 32 && b.dab_type != 33 && b.dab_type != 34;
    struct Rule {
        int16_t category;
        bool needsPlainDab;
    };
    constexpr Rule kRules[] = {{163, false}, {164, false}, {216, true}, {218, true},
                               {219, true},  {215, false}, {220, true}, {221, true}};
    for (const Rule& r : kRules) mc_controls().enable_category(r.category, depth && (plain || !r.needsPlainDab));
}

// A popup's line: its choice as a whole number, a change of a 16-bit setting.
struct PopupChoice {
    int16_t value = 0;
};
Zantiq::Orvella::Script::TokenDescriptor<PopupChoice> popup_line(short parameter, const char* keyword, short label,
                                                                 short count, short least, short most) {
    using namespace Zantiq::Orvella::Script;
    TokenField<PopupChoice> f{"", &PopupChoice::value, {-32768, 32767}, kAnyValue, "%d", RadioButtons(label, count)};
    // A line's choice outside the popup's range is refused as it is read.
    f.text = {double(least), double(most)};
    f.refuses_outside = true;
    return ShortParameterLine<PopupChoice>(parameter, keyword, {f});
}

// The draw-to line carries the whole mask (colour, depth, invert, subtract).
bool proc_draw_to_popup(short call, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = popup_line(kDrawToParameter, "impasto_draw_to", 524, 3, 0, kImpastoFlags);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const PopupChoice& c, const playback_state*) {
            if (c.value < 0 || c.value > kImpastoFlags) return false;
            BrushDefinition& b = mc_brush();
            b.z_drawing_mask = int16_t((b.z_drawing_mask & ~kImpastoFlags) | c.value);
            set_pen_type();
            enable_depth_controls();
            mc_controls().update_short(kDrawToCategory, draw_to_valueproc(), false);
            mc_controls().update_bool(kCheckBoxes[kInvert].category, (b.z_drawing_mask & 4) != 0, false);
            mc_controls().update_bool(kCheckBoxes[kNegativeDepth].category, (b.z_drawing_mask & 8) != 0, false);
            mc_controls().update_variant_preview();
            rec_short_parameter_change(kDrawToParameter, b.z_drawing_mask);
            return true;
        },
        call, channel, header, text);
}

// The depth-method line carries the stored method (1 to 5).
bool proc_depth_method_popup(short call, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = popup_line(kDepthMethodParameter, "impasto_depth_method", 525, 6, 1, 5);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const PopupChoice& c, const playback_state*) {
            if (c.value < 1 || c.value > 5) return false;
            mc_brush().z_drawing_type = c.value;
            set_pen_type();
            mc_controls().update_short(kDepthMethodCategory, int16_t(c.value - 1), false);
            mc_controls().update_variant_preview();
            rec_short_parameter_change(kDepthMethodParameter, c.value);
            return true;
        },
        call, channel, header, text);
}

// The ink type line carries the list index (stored value - 1).
constexpr short kInkTypeCount = 9;
bool proc_liquid_ink_type(short call, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = popup_line(kInkTypeParameter, "liquid_ink_type", 487, kInkTypeCount, 0, kInkTypeCount - 1);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line,
        [](const PopupChoice& c, const playback_state*) {
            if (c.value < 0 || c.value >= kInkTypeCount) return false;
            set_liquid_ink_type(c.value);
            rec_short_parameter_change(kInkTypeParameter, get_liquid_ink_type_value());
            mc_controls().update_short(kInkTypeCategory, get_liquid_ink_type_value(), true);
            return true;
        },
        call, channel, header, text);
}

struct ScriptFace {
    const char* name;
    script_handler handler;
};
const ScriptFace kPopupFaces[] = {
    {"proc_draw_to_popup", proc_draw_to_popup},
    {"proc_depth_method_popup", proc_depth_method_popup},
    {"proc_liquid_ink_type", proc_liquid_ink_type},
};

// A "selection" announcement of a short-keyed list: the list, or null for
// any other sender, notification or property.
const Zantiq::Orvella::DataBinding::ListDataSource<short>* selection_of(
    const Zantiq::Orvella::DataBinding::IEventSender* sender,
    const Zantiq::Orvella::DataBinding::IEventArguments* arguments) {
    using namespace Zantiq::Orvella::DataBinding;
    const auto* list = dynamic_cast<const ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != ListProperty::kSelection) return nullptr;
    return list;
}

// Selects an index as the popups do: one beyond the list (compared
// unsigned, so any negative one too) selects nothing. An empty list takes
// any index that is not negative.
void select_index(Zantiq::Orvella::DataBinding::ListDataSource<short>& list, short index) {
    const unsigned long wide = static_cast<unsigned long>(static_cast<long>(index));
    const unsigned long last = list.count() - 1; // wraps for an empty list
    const unsigned long chosen = wide > last ? Zantiq::Orvella::DataBinding::NoSelection : wide;
    if (list.count() == 0) {
        // No items to check against: the index is kept as it stands.
        const unsigned long old = list.getSelectedIndex();
        list.setValue(chosen, nullptr);
        if (old != chosen) list.notifyPropertyChanged(Zantiq::Orvella::DataBinding::ListProperty::kSelection);
        return;
    }
    list.setSelectedIndex(chosen);
}

// ---- the brush panels' side, and the played-back mouse rotation ----

constexpr int16_t kMouseRotationParameter = 206;

class MediaPanels : public Zantiq::Orvella::ChainedBrushPanels {
public:
    void update_panels() override {
        Zantiq::Orvella::ImpastoPalette::Instance().Update();
        Zantiq::Orvella::BrushMouseControlsUI::instance().Update();
        ChainedBrushPanels::update_panels();
    }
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

class MediaSettings : public Zantiq::Orvella::Script::IBuiltinSettings {
public:
    void SetFloat(short number, float value) override {
        if (number == kMouseRotationParameter) {
            Zantiq::Orvella::BrushMouseControlsUI::SetMouseRotation(value);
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
    Zantiq::Orvella::Script::IBuiltinSettings* next = nullptr;
};

MediaPanels& media_panels() {
    static MediaPanels panels;
    return panels;
}
MediaSettings& media_settings() {
    static MediaSettings settings;
    return settings;
}

} // namespace
} // namespace media_controls


MediaControlValues& media_control_values() {
    using namespace media_controls;
    static MediaControlValues values;
    return values;
}

void set_media_slider(MediaSlider slider, int32_t value) {
    using namespace media_controls;
    slider_set(int(slider), value); 
}
void media_slider_respond(MediaSlider slider) {
    using namespace media_controls;
    slider_respond(int(slider)); 
}
void media_slider_change(MediaSlider slider) {
    using namespace media_controls;
    slider_change(int(slider)); 
}

int32_t mouse_tilt_slider_value(float field) {
    using namespace media_controls;
    return int32_t(double(field * kTiltFactor) * 65536.0 + 0.5); 
}
float mouse_tilt_field(int32_t value) {
    using namespace media_controls;
    return float(double(float(value)) / 65536.0 / double(kTiltFactor)); 
}
int32_t mouse_bearing_slider_value(float field) {
    using namespace media_controls;
    return int32_t(double(field * kBearingFactor) * 65536.0 + 0.5); 
}
float mouse_bearing_field(int32_t value) {
    using namespace media_controls;
    return float(double(float(value)) / 65536.0 / double(kBearingFactor)); 
}

void draw_to_changeproc(short choice) {
    using namespace media_controls;
    ORVELLA_ASSERT_MAIN_THREAD();
    BrushDefinition& b = mc_brush();
    switch (choice) {
    case 0: b.z_drawing_mask = int16_t((b.z_drawing_mask & ~kDepthFlag) | kColourFlag); break;
    case 1: b.z_drawing_mask = int16_t((b.z_drawing_mask & ~kColourFlag) | kDepthFlag); break;
    case 2: b.z_drawing_mask = int16_t(b.z_drawing_mask | kColourFlag | kDepthFlag); break;
    default: break;
    }
    set_pen_type();
    enable_depth_controls();
    rec_short_parameter_change(kDrawToParameter, b.z_drawing_mask);
}

short draw_to_valueproc() {
    using namespace media_controls;
    const int16_t mask = mc_brush().z_drawing_mask;
    if ((mask & kColourFlag) && (mask & kDepthFlag)) return 2;
    return (mask & kDepthFlag) ? 1 : 0;
}

void depth_method_changeproc(short choice) {
    using namespace media_controls;
    ORVELLA_ASSERT_MAIN_THREAD();
    mc_brush().z_drawing_type = int16_t(choice + 1);
    set_pen_type();
    rec_short_parameter_change(kDepthMethodParameter, mc_brush().z_drawing_type);
}

void set_impasto_invert(short on) {
    using namespace media_controls;
    const CheckBoxRow& c = kCheckBoxes[kInvert];
    mc_controls().update_bool(c.category, store_check(c, on != 0), false);
}
void set_impasto_negative_depth(short on) {
    using namespace media_controls;
    const CheckBoxRow& c = kCheckBoxes[kNegativeDepth];
    mc_controls().update_bool(c.category, store_check(c, on != 0), false);
}
void subtractive_color_changeproc(short, bool on) {
    using namespace media_controls;
    check_change(kSubtractive, on); 
}
void oil_dirty_mode_changeproc(short, bool on) {
    using namespace media_controls;
    check_change(kDirtyMode, on); 
}

void set_liquid_ink_type(short index) {
    using namespace media_controls;
    ORVELLA_ASSERT_MAIN_THREAD();
    select_index(Zantiq::Orvella::LiquidInkUI::instance().inkTypes(), index);
    mc_controls().update_variant_preview();
}
short get_liquid_ink_type_value() {
    using namespace media_controls;
    return short(mc_brush().liquid_ink_type - 1); 
}

void update_hard_media_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::vmin_squeeze), int(MediaSlider::transition_finish));
}
void update_impasto_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::impasto_depth), int(MediaSlider::impasto_plow)); 
}
void update_liquid_ink_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::smoothness), int(MediaSlider::bristle_random_size));
}
void update_oil_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::oil_load), int(MediaSlider::oil_wetness)); 
}
void update_airbrush_control_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::spread), int(MediaSlider::min_flow)); 
}
void update_brushctrl_mouse_globals() {
    using namespace media_controls;
    update_rows(int(MediaSlider::mouse_pressure), int(MediaSlider::mouse_wheel));
}

namespace Zantiq::Orvella {

using DataBinding::IEventArguments;
using DataBinding::IEventSender;

// ---- impasto palette ----

ImpastoPalette& ImpastoPalette::Instance() {
    using namespace media_controls;
    static ImpastoPalette palette;
    return palette;
}

ImpastoPalette::ImpastoPalette()
    : mDrawTo("impasto-draw-to", 0, false), mDepthMethod("impasto-depth-method", 0, false),
      mDrawToHandler(std::string(), this, &ImpastoPalette::onDrawToChanged),
      mDepthMethodHandler(std::string(), this, &ImpastoPalette::onDepthMethodChanged) {
    mDrawTo.PropertyChanged()->registerForEvent(&mDrawToHandler);
    mDepthMethod.PropertyChanged()->registerForEvent(&mDepthMethodHandler);
    mDrawTo.setSelectedKey(0);
    mDepthMethod.setSelectedKey(0);
}

ImpastoPalette::~ImpastoPalette() {
    using namespace media_controls;
    // The handlers leave first: the lists going away must not reach the variant.
    mDrawToHandler.clear();
    mDepthMethodHandler.clear();
}

void ImpastoPalette::Update() {
    using namespace media_controls;
    ORVELLA_ASSERT_MAIN_THREAD();
    mDrawTo.setSelectedIndex(mDrawTo.getIndexOfKey(draw_to_valueproc()));
    mDepthMethod.setSelectedIndex(mDepthMethod.getIndexOfKey(short(mc_brush().z_drawing_type - 1)));
}

void ImpastoPalette::onDrawToChanged(const IEventSender* sender, const IEventArguments* arguments) {
    using namespace media_controls;
    const auto* list = selection_of(sender, arguments);
    if (!list) return;
    draw_to_changeproc(list->getSelectedKey());
    mc_controls().update_variant_preview();
}

void ImpastoPalette::onDepthMethodChanged(const IEventSender* sender, const IEventArguments* arguments) {
    using namespace media_controls;
    const auto* list = selection_of(sender, arguments);
    if (!list) return;
    depth_method_changeproc(list->getSelectedKey());
    mc_controls().update_variant_preview();
}

// ---- liquid ink panel ----

LiquidInkUI& LiquidInkUI::instance() {
    using namespace media_controls;
    static LiquidInkUI panel;
    return panel;
}

LiquidInkUI::LiquidInkUI()
    : mTypes("liquid-ink-types", 0, false),
      mTypeHandler(std::string(), this, &LiquidInkUI::OnLiquidInkTypeChanged),
      mExpressions("liquid-ink-expression", "brush-expression", 0, false),
      mExpressionHandler(std::string(), this, &LiquidInkUI::OnLiquidInkExpressionChanged) {
    mTypes.PropertyChanged()->registerForEvent(&mTypeHandler);
    mExpressions.PropertyChanged()->registerForEvent(&mExpressionHandler);
}

LiquidInkUI::~LiquidInkUI() {
    using namespace media_controls;
    mTypeHandler.clear();
    mExpressionHandler.clear();
}

void LiquidInkUI::OnLiquidInkTypeChanged(const IEventSender* sender, const IEventArguments* arguments) {
    using namespace media_controls;
    const auto* list = selection_of(sender, arguments);
    if (!list) return;
    // A cleared selection stores 0, which the brush file writes as ink plus colour.
    BrushDefinition& b = mc_brush();
    b.liquid_ink_type = int16_t(list->getSelectedIndex() + 1);
    mc_controls().update_short(kInkTypeCategory, get_liquid_ink_type_value(), false);
    mc_controls().method_update();
    rec_short_parameter_change(kInkTypeParameter, get_liquid_ink_type_value());
    mc_controls().brush_caution_icon();
}

void LiquidInkUI::OnLiquidInkExpressionChanged(const IEventSender* sender, const IEventArguments* arguments) {
    using namespace media_controls;
    const auto* list = selection_of(sender, arguments);
    if (!list) return;
    constexpr int16_t kExpressionVolume = 179, kDirectionVolume = 39, kVolumeExpressionParameter = 135;
    BrushDefinition& b = mc_brush();
    b.volume_animator = int8_t(list->getSelectedIndex() + 1);
    mc_controls().update_short(kExpressionVolume, int16_t(b.volume_animator - 1), false);
    mc_controls().enable_category(kDirectionVolume, b.volume_animator == 3);
    rec_short_parameter_change(kVolumeExpressionParameter, b.volume_animator);
}

void expr_volume_changeproc(short index) {
    using namespace media_controls;
    select_index(LiquidInkUI::instance().expressions(), index);
    mc_controls().update_variant_preview();
}

// ---- airbrush palette ----

AirbrushPalette& AirbrushPalette::Instance() {
    using namespace media_controls;
    static AirbrushPalette palette;
    return palette;
}

AirbrushPalette::AirbrushPalette()
    : DataBinding::ListDataSource<short>("brush-expression", 0, false),
      mHandler(std::string(), this, &AirbrushPalette::onBrushExpressionTypeChanged) {
    PropertyChanged()->registerForEvent(&mHandler);
    // The variant's flow expression, when the list has it; no event otherwise.
    const unsigned long at = getIndexOfKey(short(glbOrvella.bdef.flow_animator - 1));
    if (at < count()) setSelectedIndex(at);
}

AirbrushPalette::~AirbrushPalette() {
    using namespace media_controls;
    mHandler.clear(); 
}

void AirbrushPalette::onBrushExpressionTypeChanged(const IEventSender* sender, const IEventArguments* arguments) {
    using namespace media_controls;
    const auto* list = selection_of(sender, arguments);
    if (!list) return;
    constexpr int16_t kExpressionFlow = 167, kDirectionFlow = 32, kFlowExpressionParameter = 83;
    const short key = list->getSelectedKey();
    BrushDefinition& b = mc_brush();
    b.flow_animator = int8_t(key + 1);
    mc_controls().update_short(kExpressionFlow, key, false);
    mc_controls().enable_category(kDirectionFlow, b.flow_animator == 3);
    rec_short_parameter_change(kFlowExpressionParameter, b.flow_animator);
    mc_controls().update_variant_preview();
}

// ---- mouse rotation ----

constexpr double kFullTurnRadians = 6.28318530717959;

BrushMouseControlsUI& BrushMouseControlsUI::instance() {
    using namespace media_controls;
    static BrushMouseControlsUI gInstance;
    return gInstance;
}

BrushMouseControlsUI::BrushMouseControlsUI() {
    using namespace media_controls;
    mBinding.bind(&mRotation, this, &BrushMouseControlsUI::OnDataChanged, false);
}

void BrushMouseControlsUI::Update() {
    using namespace media_controls;
    ORVELLA_ASSERT_MAIN_THREAD();
    mUpdating = true;
    const float r = float(double(mc_brush().mouse_rotation) * kFullTurnRadians);
    // A stored not-a-number is no value the source holds: it is shown too.
    if (!(mRotation.getValue() == r)) mRotation.setValue(r, nullptr);
    mUpdating = false;
}

void BrushMouseControlsUI::OnDataChanged(const DataBinding::IDataSource* source) {
    using namespace media_controls;
    if (mUpdating) return;
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (!typed) return;
    mc_brush().mouse_rotation = float(double(typed->getValue()) / kFullTurnRadians);
    rec_long_parameter_change(kMouseRotationParameter, int32_t(double(mc_brush().mouse_rotation) * 65536.0 + 0.5));
}

void BrushMouseControlsUI::SetMouseRotation(float turns) {
    using namespace media_controls;
    instance().mRotation.setValue(float(double(turns) * kFullTurnRadians), nullptr);
}

} // namespace Zantiq::Orvella

void media_controls_init() {
    using namespace media_controls;
    using namespace Zantiq::Orvella;
    MediaPanels& panels = media_panels();
    if (panels.linked()) return;
    attach_sliders(true, std::make_integer_sequence<int, int(MediaSlider::count)>());
    attach_check_boxes(true, std::make_integer_sequence<int, kCheckBoxCount>());
    for (const ScriptFace& f : kPopupFaces) attach_script_handler(f.name, f.handler);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    actions.attach(kDrawToCommand, [](const Commands::PaletteCall& call) { draw_to_changeproc(call.value); });
    actions.attach(kDepthMethodCommand,
                   [](const Commands::PaletteCall& call) { depth_method_changeproc(call.value); });
    actions.attach(kInkTypeCommand, [](const Commands::PaletteCall& call) { set_liquid_ink_type(call.value); });

    panels.link();
    MediaSettings& settings = media_settings();
    using Settings = Registered<Script::IBuiltinSettings>;
    settings.next = Settings::isRegistered() ? &Settings::get() : nullptr;
    Settings::set(&settings);
    ImpastoPalette::Instance();
    LiquidInkUI::instance();
    AirbrushPalette::Instance();
    BrushMouseControlsUI::instance().Initialize();
    ColorVariabilityPanel::set(&ColorVariabilityUI::instance());
    ColorVariabilityUI::instance().Initialize();
}

void media_controls_detach() {
    using namespace media_controls;
    MediaPanels& panels = media_panels();
    if (!panels.linked()) return;
    attach_sliders(false, std::make_integer_sequence<int, int(MediaSlider::count)>());
    attach_check_boxes(false, std::make_integer_sequence<int, kCheckBoxCount>());
    for (const ScriptFace& f : kPopupFaces) attach_script_handler(f.name, nullptr);
    panels.unlink();
    MediaSettings& settings = media_settings();
    using Settings = Registered<Zantiq::Orvella::Script::IBuiltinSettings>;
    if (&Settings::get() == &settings) Settings::set(settings.next);
    settings.next = nullptr;
    if (&ColorVariabilityPanel::get() == &Zantiq::Orvella::ColorVariabilityUI::instance())
        ColorVariabilityPanel::set(nullptr);
}
