// The classic controls of hard media, impasto, liquid ink, digital oil,
// airbrush and the mouse stand-ins, read from one table: each slider's 16.16
// value, the brush field it mirrors, its script line, its update categories
// and command, and what sets it apart from a plain slider; the impasto and
// oil check boxes and the impasto popups likewise. Beside them the small
// panels that offer the same settings by name: the impasto palette, the
// liquid ink panel, the airbrush flow expression list and the mouse rotation.
#pragma once

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSpreadSliderScriptLine{"proc_spread_slider", 30, "spread_slider", -1, nullptr, -1, -1, 0x0000, 0, 95, true, nullptr};
inline constexpr ScriptLineRow kMinSpreadSliderScriptLine{"proc_min_spread_slider", 30, "min_spread_slider", -1, nullptr, -1, -1, 0x0000, 0, 96, true, nullptr};
inline constexpr ScriptLineRow kFlowSliderScriptLine{"proc_flow_slider", 30, "flow_slider", -1, nullptr, -1, -1, 0x0000, 0, 97, true, nullptr};
inline constexpr ScriptLineRow kMinFlowSliderScriptLine{"proc_min_flow_slider", 30, "min_flow_slider", -1, nullptr, -1, -1, 0x0000, 0, 98, true, nullptr};
inline constexpr ScriptLineRow kMousePressureSliderScriptLine{"proc_mouse_pressure_slider", 30, "mouse_pressure_slider", -1, nullptr, -1, -1, 0x0000, 0, 99, true, nullptr};
inline constexpr ScriptLineRow kMouseTiltSliderScriptLine{"proc_mouse_tilt_slider", 30, "mouse_tilt_slider", -1, nullptr, -1, -1, 0x0000, 0, 100, true, nullptr};
inline constexpr ScriptLineRow kMouseBearingSliderScriptLine{"proc_mouse_bearing_slider", 30, "mouse_bearing_slider", -1, nullptr, -1, -1, 0x0000, 0, 101, true, nullptr};
inline constexpr ScriptLineRow kMouseWheelSliderScriptLine{"proc_mouse_wheel_slider", 30, "mouse_wheel_slider", -1, nullptr, -1, -1, 0x0000, 0, 102, true, nullptr};
inline constexpr ScriptLineRow kImpastoDepthSliderScriptLine{"proc_impasto_depth_slider", 30, "impasto_depth_slider", -1, nullptr, -1, -1, 0x0000, 0, 112, true, nullptr};
inline constexpr ScriptLineRow kImpastoSmoothingSliderScriptLine{"proc_impasto_smoothing_slider", 30, "impasto_smoothing_slider", -1, nullptr, -1, -1, 0x0000, 0, 113, true, nullptr};
inline constexpr ScriptLineRow kDrawToPopupScriptLine{"proc_draw_to_popup", 30, "impasto_draw_to", -1, nullptr, -1, -1, 0x0000, 0, 119, false, nullptr};
inline constexpr ScriptLineRow kDepthMethodPopupScriptLine{"proc_depth_method_popup", 30, "impasto_depth_method", -1, nullptr, -1, -1, 0x0000, 0, 120, false, nullptr};
inline constexpr ScriptLineRow kImpastoInvertCheckBoxScriptLine{"proc_impasto_invert_check_box", 30, "impasto_invert", -1, nullptr, -1, -1, 0x0000, 0, 121, false, nullptr};
inline constexpr ScriptLineRow kImpastoNegativeDepthCheckBoxScriptLine{"proc_impasto_negative_depth_check_box", 30, "impasto_negative_depth", -1, nullptr, -1, -1, 0x0000, 0, 122, false, nullptr};
inline constexpr ScriptLineRow kImpastoPlowSliderScriptLine{"proc_impasto_plow_slider", 30, "impasto_plow_slider", -1, nullptr, -1, -1, 0x0000, 0, 123, true, nullptr};
inline constexpr ScriptLineRow kSmoothnessSliderScriptLine{"proc_smoothness_slider", 30, "smoothness_slider", -1, nullptr, -1, -1, 0x0000, 0, 130, true, nullptr};
inline constexpr ScriptLineRow kVolumeSliderScriptLine{"proc_volume_slider", 30, "volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 131, true, nullptr};
inline constexpr ScriptLineRow kMinVolumeSliderScriptLine{"proc_min_volume_slider", 30, "min_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 132, true, nullptr};
inline constexpr ScriptLineRow kLiquidInkTypeScriptLine{"proc_liquid_ink_type", 30, "liquid_ink_type", -1, nullptr, -1, -1, 0x0000, 0, 133, false, nullptr};
inline constexpr ScriptLineRow kRandomVolumeSliderScriptLine{"proc_random_volume_slider", 30, "random_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 137, true, nullptr};
inline constexpr ScriptLineRow kRandomSizeSliderScriptLine{"proc_random_size_slider", 30, "random_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 138, true, nullptr};
inline constexpr ScriptLineRow kBristleFractionSliderScriptLine{"proc_bristle_fraction_slider", 30, "bristle_fraction_slider", -1, nullptr, -1, -1, 0x0000, 0, 139, true, nullptr};
inline constexpr ScriptLineRow kBristleRandomVolumeSliderScriptLine{"proc_bristle_random_volume_slider", 30, "bristle_random_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 140, true, nullptr};
inline constexpr ScriptLineRow kBristleRandomSizeSliderScriptLine{"proc_bristle_random_size_slider", 30, "bristle_random_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 141, true, nullptr};
inline constexpr ScriptLineRow kOilLoadSliderScriptLine{"proc_oil_load_slider", 30, "oil_load_slider", -1, nullptr, -1, -1, 0x0000, 0, 168, true, nullptr};
inline constexpr ScriptLineRow kOilViscositySliderScriptLine{"proc_oil_viscosity_slider", 30, "oil_viscosity_slider", -1, nullptr, -1, -1, 0x0000, 0, 169, true, nullptr};
inline constexpr ScriptLineRow kOilBlendSliderScriptLine{"proc_oil_blend_slider", 30, "oil_blend_slider", -1, nullptr, -1, -1, 0x0000, 0, 170, true, nullptr};
inline constexpr ScriptLineRow kOilBristlingSliderScriptLine{"proc_oil_bristling_slider", 30, "oil_bristling_slider", -1, nullptr, -1, -1, 0x0000, 0, 171, true, nullptr};
inline constexpr ScriptLineRow kOilClumpinessSliderScriptLine{"proc_oil_clumpiness_slider", 30, "oil_clumpiness_slider", -1, nullptr, -1, -1, 0x0000, 0, 172, true, nullptr};
inline constexpr ScriptLineRow kOilTrailoffSliderScriptLine{"proc_oil_trailoff_slider", 30, "oil_trailoff_slider", -1, nullptr, -1, -1, 0x0000, 0, 173, true, nullptr};
inline constexpr ScriptLineRow kOilWetnessSliderScriptLine{"proc_oil_wetness_slider", 30, "oil_wetness_slider", -1, nullptr, -1, -1, 0x0000, 0, 174, true, nullptr};
inline constexpr ScriptLineRow kSubtractiveColorCheckBoxScriptLine{"proc_subtractive_color_check_box", 30, "subtractive_color", -1, nullptr, -1, -1, 0x0000, 0, 176, false, nullptr};
inline constexpr ScriptLineRow kOilDirtyModeCheckBoxScriptLine{"proc_oil_dirty_mode_check_box", 30, "dirty_mode", -1, nullptr, -1, -1, 0x0000, 0, 177, false, nullptr};
// The squeeze and tilt transition sliders: no panel answers them yet.
inline constexpr ScriptLineRow kVminSqueezeSliderScriptLine{"proc_vmin_squeeze_slider", 30, "vmin_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 187, true, nullptr};
inline constexpr ScriptLineRow kVmaxSqueezeSliderScriptLine{"proc_vmax_squeeze_slider", 30, "vmax_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 188, true, nullptr};
inline constexpr ScriptLineRow kHminSqueezeSliderScriptLine{"proc_hmin_squeeze_slider", 30, "hmin_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 189, true, nullptr};
inline constexpr ScriptLineRow kHmaxSqueezeSliderScriptLine{"proc_hmax_squeeze_slider", 30, "hmax_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 190, true, nullptr};
inline constexpr ScriptLineRow kHmsqueezeStepSliderScriptLine{"proc_hmsqueeze_step_slider", 30, "hmsqueeze_step", -1, nullptr, -1, -1, 0x0000, 0, 191, true, nullptr};
inline constexpr ScriptLineRow kTransitionStartSliderScriptLine{"proc_transition_start_slider", 30, "transition_start", -1, nullptr, -1, -1, 0x0000, 0, 192, true, nullptr};
inline constexpr ScriptLineRow kTransitionFinishSliderScriptLine{"proc_transition_finish_slider", 30, "transition_finish", -1, nullptr, -1, -1, 0x0000, 0, 193, true, nullptr};

// The 16.16 slider values of these controls, kept for the process; their
// values before any variant is chosen.
struct MediaControlValues {
    // hard media
    int32_t global_vmin_squeeze = 65536, global_vmax_squeeze = 65536, global_hmin_squeeze = 65536,
            global_hmax_squeeze = 65536, global_hmsqueeze_step = 2 * 65536,
            global_transition_start = 0, global_transition_finish = 102957;
    // impasto
    int32_t global_impasto_depth = 65536, global_impasto_smoothing = 65536,
            global_impasto_plow = 65536;
    // liquid ink
    int32_t global_smoothness = 65536, global_volume = 65536, global_min_volume = 0,
            global_random_volume = 0, global_random_size = 0, global_bristle_fraction = 0,
            global_bristle_random_volume = 0, global_bristle_random_size = 0;
    // digital oil
    int32_t global_oil_load = 22938, global_oil_viscosity = 13107, global_oil_blend = 16384,
            global_oil_bristling = 65536, global_oil_clumpiness = 16384,
            global_oil_trailoff = 32768, global_oil_wetness = 32768;
    // airbrush; the minimum spread lives only here
    int32_t global_spread = 65536, global_flow = 400 * 65536, global_min_flow = 1365,
            global_min_spread = 0;
    // mouse stand-ins: tilt and bearing in radians
    int32_t global_mouse_pressure = 65536, global_mouse_tilt = 0, global_mouse_bearing = 0,
            global_mouse_wheel = 65536;
};
MediaControlValues& media_control_values();

// The rows of the slider table, by name.
enum class MediaSlider : int {
    vmin_squeeze,
    vmax_squeeze,
    hmin_squeeze,
    hmax_squeeze,
    hmsqueeze_step,
    transition_start,
    transition_finish,
    impasto_depth,
    impasto_smoothing,
    impasto_plow,
    smoothness,
    volume,
    min_volume,
    random_volume,
    random_size,
    bristle_fraction,
    bristle_random_volume,
    bristle_random_size,
    oil_load,
    oil_viscosity,
    oil_blend,
    oil_bristling,
    oil_clumpiness,
    oil_trailoff,
    oil_wetness,
    spread,
    min_spread,
    flow,
    min_flow,
    mouse_pressure,
    mouse_tilt,
    mouse_bearing,
    mouse_wheel,
    count
};
// A slider's setter (as a script replay applies it), its settled step (the
// value recorded and shown) and its live step while it is dragged.
void set_media_slider(MediaSlider slider, int32_t value);
void media_slider_respond(MediaSlider slider);
void media_slider_change(MediaSlider slider);

// The mouse stand-ins' conversion between a field and its slider value: a
// fraction of a right angle (tilt) or of a full turn (bearing) as radians.
int32_t mouse_tilt_slider_value(float field);
float mouse_tilt_field(int32_t value);
int32_t mouse_bearing_slider_value(float field);
float mouse_bearing_field(int32_t value);

// The impasto popups: what a stroke draws to (0 colour, 1 depth, 2 both) and
// the depth method (its menu index, stored + 1); the check boxes of the
// invert and subtract flags.
void draw_to_changeproc(short choice);
short draw_to_valueproc();
void depth_method_changeproc(short choice);
void set_impasto_invert(short on);
void set_impasto_negative_depth(short on);
// The digital-oil check boxes' settled changes.
void subtractive_color_changeproc(short unused, bool on);
void oil_dirty_mode_changeproc(short unused, bool on);
// The liquid ink type: an index of the ink type list (stored value - 1).
void set_liquid_ink_type(short index);
short get_liquid_ink_type_value();

// Rebuild the sliders from the current brush when a variant is chosen.
void update_hard_media_globals();
void update_impasto_globals();
void update_liquid_ink_globals();
void update_oil_globals();
void update_airbrush_control_globals(); // the minimum spread is left alone
void update_brushctrl_mouse_globals();

namespace Zantiq::Orvella::BrushPanels {

// The impasto palette: "impasto-draw-to" and "impasto-depth-method", whose
// choices go through the popups' change procedures.
class ImpastoPalette {
public:
    static ImpastoPalette& Instance();
    ~ImpastoPalette();
    ImpastoPalette(const ImpastoPalette&) = delete;
    ImpastoPalette& operator=(const ImpastoPalette&) = delete;
    // Selects the current variant's draw-to choice and depth method.
    void Update();
    void onDrawToChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDepthMethodChanged(const DataBinding::IEventSender*,
                              const DataBinding::IEventArguments*);
    DataBinding::ListDataSource<short>& drawTo() { return mDrawTo; }
    DataBinding::ListDataSource<short>& depthMethod() { return mDepthMethod; }

private:
    ImpastoPalette();
    DataBinding::ListDataSource<short> mDrawTo;
    DataBinding::ListDataSource<short> mDepthMethod;
    DataBinding::EventHandler<ImpastoPalette> mDrawToHandler;
    DataBinding::EventHandler<ImpastoPalette> mDepthMethodHandler;
};

// The liquid ink panel: "liquid-ink-types" and "liquid-ink-expression"; a
// change of either list's selection writes the variant, whatever changed it.
class LiquidInkUI {
public:
    static LiquidInkUI& instance();
    ~LiquidInkUI();
    LiquidInkUI(const LiquidInkUI&) = delete;
    LiquidInkUI& operator=(const LiquidInkUI&) = delete;
    void OnLiquidInkTypeChanged(const DataBinding::IEventSender*,
                                const DataBinding::IEventArguments*);
    void OnLiquidInkExpressionChanged(const DataBinding::IEventSender*,
                                      const DataBinding::IEventArguments*);
    DataBinding::ListDataSource<short>& inkTypes() { return mTypes; }
    DataBinding::ListDataSource<short>& expressions() { return mExpressions; }

private:
    LiquidInkUI();
    DataBinding::ListDataSource<short> mTypes;
    DataBinding::EventHandler<LiquidInkUI> mTypeHandler;
    DataBinding::ListDataSource<short> mExpressions;
    DataBinding::EventHandler<LiquidInkUI> mExpressionHandler;
};
// The classic volume expression popup: selects its index in the panel's list
// (whose handler writes the variant) and updates the variant's preview.
void expr_volume_changeproc(short index);

// The airbrush palette: the list "brush-expression" of the flow expression;
// a choice sets the variant's flow expression (the list does not follow a
// change made elsewhere).
class AirbrushPalette : public DataBinding::ListDataSource<short> {
public:
    static AirbrushPalette& Instance();
    ~AirbrushPalette() override;
    void onBrushExpressionTypeChanged(const DataBinding::IEventSender*,
                                      const DataBinding::IEventArguments*);

private:
    AirbrushPalette();
    DataBinding::EventHandler<AirbrushPalette> mHandler;
};

// The mouse rotation stand-in, "brush-mouse-rotation", in radians.
class BrushMouseControlsUI {
public:
    static BrushMouseControlsUI& instance();
    void Initialize() {}
    void Finalize() {}
    // Shows the variant's rotation without writing it back or recording.
    void Update();
    void OnDataChanged(const DataBinding::IDataSource* source);
    // A played-back rotation (a fraction of a turn, 0 to 1).
    static void SetMouseRotation(float turns);
    DataBinding::DataSource<float>& rotation() { return mRotation; }

private:
    BrushMouseControlsUI();
    bool mUpdating = false;
    DataBinding::DataSource<float> mRotation{"brush-mouse-rotation", 0.0f, false};
    DataBinding::ReflectBinding<BrushMouseControlsUI> mBinding;
};

} // namespace Zantiq::Orvella::BrushPanels

// Attaches the controls' script procedures, palette actions and slider
// procedures, the panels and their side of the brush panels (the interface
// reset, the played-back mouse rotation), and registers the colour
// variability panel. Called once at start-up, after the brush control
// commands.
void media_controls_init();
void media_controls_detach();
