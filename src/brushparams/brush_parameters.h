// The everyday settings of the current brush: opacity, grain, size and its
// range, dab type, stroke type, method and the expressions that drive them. Each is set through its setter, mirrored in a 16.16
// value for the controls, recorded as a script token and played back; a
// change of a dab-shaping setting rebuilds the dab before the next stroke.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "brushdef/brushdef_forward.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kBuildScriptLine{"proc_build", 19, "build", -1, nullptr, -1, -1, 0x0000, 0, 33, false, nullptr};

namespace Zantiq::Orvella::DataBinding {
template <class T> class DataSource;
}

// The controls that show brush settings, by update category. Headless: no
// controls, nothing is shown.
class IBrushControls {
public:
    virtual ~IBrushControls() = default;
    virtual void update_fixed(int16_t /*category*/, int32_t /*value*/, bool /*dragging*/) {}
    virtual void update_short(int16_t /*category*/, int16_t /*value*/, bool /*dragging*/) {}
    // Enables or disables the controls of a category; gives its slider a
    // title or a tool tip.
    virtual void enable_category(int16_t /*category*/, bool /*enabled*/) {}
    virtual void set_slider_title(int16_t /*category*/, const std::wstring& /*title*/) {}
    virtual void set_slider_tool_tip(int16_t /*category*/, const std::wstring& /*tip*/) {}
    // Redraws the main (or background) colour squares.
    virtual void color_squares_update(bool /*main*/, bool /*immediate*/) {}
    virtual void update_bool(int16_t /*category*/, bool /*value*/, bool /*dragging*/) {}
    // Redraws the brush ghost, the dab preview and the current variant's preview.
    virtual void invalidate_brush_ghost() {}
    virtual void invalidate_brush_preview() {}
    virtual void update_variant_preview() {}
    // Refreshes everything that depends on the method and its colour source,
    // and the caution icon of a brush that cannot paint as set.
    virtual void method_update() {}
    virtual void brush_caution_icon() {}
    // Whether the brush tool is the current tool (headless it is).
    virtual bool brush_tool_current() { return true; }
    // Switches a whole family of controls on or off at once.
    enum class Group { Bristle, Wet, Rake };
    virtual void enable_group(Group /*group*/, bool /*enabled*/) {}

    // The size slider's own position: the 16.16 logarithm of the largest
    // radius it was put at, unrounded. The brush keeps its radius to two
    // decimals; the slider stays where it was put instead of following the
    // rounded size, so it does not move after every step.
    int32_t& size_position() { return m_size_position; }

private:
    int32_t m_size_position = 0;
};

// Update categories of the settings here.
enum : int16_t {
    kCategoryBrushGrain = 48,
    kCategoryBrushOpacity = 74,
    kCategoryBrushSize = 81,
    kCategoryBrushSizePlusMinus = 82,
    kCategoryBrushSizeStep = 83,
    kCategoryDabType = 156,
    kCategoryStrokeType = 310,
    kCategoryMethod = 3,
    kCategoryBrushSource = 85,
    kCategoryFeatureSizeBar = 75,
};

// Script parameter numbers of the settings here.
enum : int16_t {
    kParamGrain = 1,
    kParamOpacity = 2,
    kParamMethod = 3,
    kParamSizeMeanLog = 25,
    kParamSizeStep = 27,
    kParamSizeVariance = 26,
    kParamBuild = kBuildScriptLine.parameter,
    kParamDabType = 57,
    kParamStrokeType = 58,
    kParamMaxRadius = 105,
    kParamMinRadiusFraction = 106,
    kParamBrushSource = 107,
};

// The 16.16 values the controls edit, mirroring fields of the current brush.
struct BrushParameterValues {
    int32_t global_opacity = 65536;
    int32_t global_grain = 65536;
    int32_t mean_radius_log = 0;      // ln of the mean of smallest and largest radius
    int32_t radius_variance = 0;      // half of ln(largest / smallest)
    int32_t global_min_radius_fraction = 65536;
    int32_t global_radius_log = 66191; // 1.01
    int32_t global_h_jitter = 0;       // colour variability: hue or red
    int32_t global_s_jitter = 0;       // saturation or green
    int32_t global_v_jitter = 0;       // value or blue
    int32_t global_fanness = 0;        // the deformable brush's head
    int32_t global_roundness = 0;
    int32_t global_profile = 0;
    int32_t global_length = 0;
    int32_t global_rigidity = 0;
    int32_t global_friction = 0;
    int32_t global_height_min = 0;
    int32_t global_boost = 0;
    int32_t global_feature_size = 65536;
    // The mirrors of the remaining slider settings, refreshed with the brush.
    int32_t global_cja = 0, global_cjtt = 0, global_njitter = 0, global_ncubicintermediates = 0;
    int32_t global_min_feature_size = 0, global_damping = 0, global_base_angle = 0, global_thinness = 0,
        global_delta_angle = 0, global_min_angle = 0, global_factor = 0, global_rand_rad = 0,
        global_speckle_scale = 0, global_scale_size = 0, global_direction_angle = 0, global_direction_bleed = 0,
        global_direction_color = 0, global_direction_depth = 0, global_direction_feature = 0,
        global_direction_flow = 0, global_direction_grain = 0, global_direction_jitter = 0,
        global_direction_opacity = 0, global_direction_rank = 0, global_direction_resaturation = 0,
        global_direction_size = 0, global_direction_volume = 0, global_advance = 0, global_min_advance = 0,
        global_jitter = 0, global_contact_angle = 0, global_bristle_scale = 0, global_turn = 0;
    bool build_enabled = true;         // the dab is rebuilt when a shaping setting changes
    bool color_variability_type_set = false; // the kind was set once since start-up
};

// The values of the running program.
BrushParameterValues& brush_parameter_values();

// A change of the current brush's definition: `edit` is applied through the
// chosen brush's door (the engine's methods are not bound again).
void change_definition(const std::function<void(Zantiq::Orvella::BrushDef::BrushDefinition&)>& edit);
// The same for one field of the definition, set to `value`.
template <class T, class Record>
void change_definition_field(T Record::*field, std::type_identity_t<T> value) {
    change_definition([field, value](Zantiq::Orvella::BrushDef::BrushDefinition& b) { b.*field = value; });
}

// A float as 16.16 (x * 65536 + 0.5, toward zero, in double) and back.
int32_t float_to_fixed(float x);
float fixed_to_float(int32_t v);

// Rebuilds the values from the current brush definition.
void update_brush_globals();

// The dryout slider holds the natural logarithm of the well's dry-out
// distance as 16.16, 0 to 10.0; exactly 10.0 means the well never dries out.
inline constexpr int32_t kNoDryout = 0xa0000;
// The slider value of a brush: ln(distance) while tapering is on (a flag
// above 1 counts as off), else kNoDryout.
int32_t dryout_slider_value(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
// Writes a slider value into a brush: kNoDryout switches tapering off and
// keeps the distance; any other value switches it on with e^(v / 65536).
void apply_dryout_slider_value(Zantiq::Orvella::BrushDef::BrushDefinition& brush, int32_t value);
// Puts the media tools that serve the current dab type into the painting
// slots (with the current colour); plain dabs need none.
void select_media_tools();

// True when a dab-shaping setting differs from the one the dab was built with.
bool pdef_modified();
// Rebuilds the dab when it must (or always, with force): 0 built or nothing
// to build, 1 while building is off, else the build's status.
int standard_build_test(bool progress, bool force);
void set_build_brush_enabled(bool enabled);

// Whether a size change moves a computed bristle brush's feature size with
// it: the user's choice (a preference, on by default), not while a script is
// played with the Play command, and only for brushes that allow it.
bool GetScaleFeatureWithSize();
// The preference itself, a data source the preferences page binds to.
Zantiq::Orvella::DataBinding::DataSource<bool>& brush_tool_snap_feature_to_size();

// The settings' setters (values in 16.16), and what a committed control
// change records.
void set_brush_opacity(int32_t value);
void opacity_respond_proc();
void set_brush_grain(int32_t value);
void grain_respond_proc();
void set_max_radius_log(int32_t log);
void set_max_radius(int32_t radius);
void change_radius();
int size_respond_proc();
// The smallest radius as a fraction of the largest (16.16, 0 to 1).
void set_min_radius_fraction(int32_t fraction);
int plus_minus_size_respond_proc();
// Half the logarithm of largest over smallest radius (16.16): the mean size
// stays, the largest and smallest radius move apart or together.
void set_radius_variance(int32_t variance);
// The size step: the factor (16.16, 1.01 to 2) one step of the size keys
// multiplies or divides the size by.
void set_radius_log(int32_t step);
int size_delta_respond_proc();
// These three record the change themselves; false when the value is not one
// the setting can take (nothing changes then).
bool set_dab_type(int16_t type);
bool set_stroke_type(int16_t type);
bool set_method(int16_t method);
// Where the dab's colour comes from (0 colour, 1 gradient, 2 repeating
// gradient, 3 pattern, 4 pattern with mask, 5 pattern opacity); records itself.
void set_brush_source(int16_t source);

// The ranges the controls allow, also applied to script values.
bool valid_dab_type(int32_t type);
bool valid_stroke_type(int32_t type);
bool valid_method(int32_t method);

// A replayed value of a table slider or pop-up that has no setter of its own
// (a setting added with its row alone): the row's field takes it (a slider's
// 16.16 value as a number, or rounded to whole units), the controls of the
// row's category show it, the variant's preview follows, and the value is
// recorded again under the row's token.
void replay_plain_table_slider(const Zantiq::Orvella::BrushDef::BrushSetting& row, int32_t value);
void replay_plain_popup(const Zantiq::Orvella::BrushDef::BrushSetting& row, int16_t value);

// Starts the brush parameters: the values from the current brush, the script
// faces attached to their keywords, and the recorder the brush definition
// records its changes through.
void brush_init();
void brush_terminate();
