// The control procedure tables: the slider rows by command number and the
// few pictures, colour rectangles, scroll bars and radio groups that have a
// procedure, each naming the procedure its owner registers.
#include "commands/control_procs.h"

#include "commands/item_names.h"

#include <algorithm>
#include <iterator>

namespace Zantiq::Orvella::Commands {
namespace {

struct SliderRow {
    short command;
    const char* change;
    const char* stuffing; // null: the slider has no stuffing procedure
};

// By command number.
// clang-format off
constexpr SliderRow kSliderRows[] = {
    {297, "blue_changeproc", "b_stuffer"}, // Set Blue
    {298, "boost_changeproc", "boost_stuffer"}, // Set Boost
    {299, "clumpiness_changeproc", "clumpiness_stuffer"}, // Set Bristle Clumpiness
    {300, "hair_scale_changeproc", "hair_scale_stuffer"}, // Set Bristle Hair Scale
    {301, "njitter_changeproc", "njitter_stuffer"}, // Set Bristle Number
    {302, "scale_size_changeproc", "scale_size_stuffer"}, // Set Bristle Scale Size
    {303, "thickness_changeproc", "thickness_stuffer"}, // Set Bristle Thickness
    {305, "angle_changeproc", "angle_stuffer"}, // Set Brush Angle
    {306, "angle_range_changeproc", "angle_range_stuffer"}, // Set Brush Angle Range
    {307, "squeeze_changeproc", "squeeze_stuffer"}, // Set Brush Angle Squeeze
    {308, "angle_delta_changeproc", "angle_delta_stuffer"}, // Set Brush Angle Step
    {309, "bleed_changeproc", "bleed_stuffer"}, // Set Brush Bleed
    {310, "bristle_fraction_changeproc", "bristle_fraction_stuffer"}, // Set Brush Bristle Fraction
    {311, "bristle_random_size_changeproc", "bristle_random_size_stuffer"}, // Set Brush Bristle Random Size
    {312, "bristle_random_volume_changeproc", "bristle_random_volume_stuffer"}, // Set Brush Bristle Random Volume
    {313, "capillary_factor_changeproc", "capillary_factor_stuffer"}, // Set Brush Capillary Factor
    {314, "diffuse_direc_amount_changeproc", "diffuse_direc_amount_stuffer"}, // Set Brush Diffuse Direction Amount
    {315, "diffusion_amount_changeproc", "diffusion_amount_stuffer"}, // Set Brush Diffusion Amount
    {317, "resat_taper_changeproc", "resat_taper_stuffer"}, // Set Brush Dryout
    {318, "dry_rate_changeproc", "dry_rate_stuffer"}, // Set Brush Dry Rate
    {319, "evaporation_threshold_changeproc", "evaporation_threshold_stuffer"}, // Set Brush Evaporation Threshold
    {320, "grain_changeproc", "grain_stuffer"}, // Set Brush Grain
    {321, "grain_soak_in_changeproc", "grain_soak_in_stuffer"}, // Set Brush Grain Soak In
    {325, "min_feature_size_changeproc", "min_feature_size_stuffer"}, // Set Brush Min Feature Size
    {326, "min_volume_changeproc", "min_volume_stuffer"}, // Set Brush Min Volume
    {327, "opacity_changeproc", "opacity_stuffer"}, // Set Brush Opacity
    {328, "pickup_changeproc", "pickup_stuffer"}, // Set Brush Pickup
    {329, "random_size_changeproc", "random_size_stuffer"}, // Set Brush Random Size
    {330, "random_volume_changeproc", "random_volume_stuffer"}, // Set Brush Random Volume
    {331, "resat_changeproc", "resat_stuffer"}, // Set Brush Resaturation
    {332, "size_changeproc", "size_stuffer"}, // Set Brush Size
    {333, "plus_minus_size_changeproc", "plus_minus_size_stuffer"}, // Set Brush Size Plus Minus
    {334, "size_delta_changeproc", "size_delta_stuffer"}, // Set Brush Size Step
    {335, "smoothness_changeproc", "smoothness_stuffer"}, // Set Brush Smoothness
    {340, "volume_changeproc", "volume_stuffer"}, // Set Brush Volume
    {341, "wetness_changeproc", "wetness_stuffer"}, // Set Brush Wetness
    {342, "bucket_color_feather_changeproc", "bucket_color_feather_stuffer"}, // Set Bucket Color Feather
    {343, "bucket_tolerance_changeproc", "bucket_tolerance_stuffer"}, // Set Bucket Tolerance
    {344, "clone_loc_changeproc", "clone_loc_stuffer"}, // Set Clone Location Randomness
    {345, "clone_time_changeproc", "clone_time_stuffer"}, // Set Clone Time Randomness
    {352, "cvar_h_respond", "pp_cvar_h_stuffer"}, // Set Color Variability Hue
    {353, "cvar_s_respond", "pp_cvar_s_stuffer"}, // Set Color Variability Saturation
    {355, "cvar_v_respond", "pp_cvar_v_stuffer"}, // Set Color Variability Value
    {360, "min_spacing_changeproc", "min_spacing_stuffer"}, // Set Dab Min Spacing
    {361, "placement_changeproc", "placement_stuffer"}, // Set Dab Placement Randomness
    {362, "spacing_size_changeproc", "spacing_size_stuffer"}, // Set Dab Spacing Size
    {364, "damping_changeproc", "damping_stuffer"}, // Set Damping
    {365, "direction_angle_changeproc", "direction_angle_stuffer"}, // Set Direction Angle
    {366, "direction_bleed_changeproc", "direction_bleed_stuffer"}, // Set Direction Bleed
    {367, "direction_color_changeproc", "direction_color_stuffer"}, // Set Direction Color
    {368, "direction_depth_changeproc", "direction_depth_stuffer"}, // Set Direction Depth
    {369, "direction_feature_changeproc", "direction_feature_stuffer"}, // Set Direction Feature
    {370, "direction_flow_changeproc", "direction_flow_stuffer"}, // Set Direction Flow
    {371, "direction_grain_changeproc", "direction_grain_stuffer"}, // Set Direction Grain
    {372, "direction_jitter_changeproc", "direction_jitter_stuffer"}, // Set Direction Jitter
    {373, "direction_opacity_changeproc", "direction_opacity_stuffer"}, // Set Direction Opacity
    {374, "direction_rank_changeproc", "direction_rank_stuffer"}, // Set Direction Rank
    {375, "direction_resaturation_changeproc", "direction_resaturation_stuffer"}, // Set Direction Resaturation
    {376, "direction_size_changeproc", "direction_size_stuffer"}, // Set Direction Size
    {377, "direction_volume_changeproc", "direction_volume_stuffer"}, // Set Direction Volume
    {391, "feature_size_changeproc", "feature_size_stuffer"}, // Set Feature Size
    {395, "feather_floating_changeproc", "feather_floating_stuffer"}, // Set Floater Feather
    {397, "opacity_floating_changeproc", nullptr}, // Set Floater Opacity
    {398, "flow_changeproc", "flow_stuffer"}, // Set Flow
    {403, "green_changeproc", "g_stuffer"}, // Set Green
    {405, "impasto_depth_changeproc", "impasto_depth_stuffer"}, // Set Impasto Depth
    {408, "impasto_smoothing_changeproc", "impasto_smoothing_stuffer"}, // Set Impasto Smoothing
    {409, "impasto_plow_changeproc", "impasto_plow_stuffer"}, // Set Impasto Plow
    {412, "min_flow_changeproc", "min_flow_stuffer"}, // Set Min Flow
    {413, "min_spread_changeproc", "min_spread_stuffer"}, // Set Min Spread
    {414, "MixerBrushSize_changeproc", "MixerBrushSize_stuffer"}, // Set Mixer Brush Size
    {416, "mouse_bearing_changeproc", "mouse_bearing_stuffer"}, // Set Mouse Bearing
    {417, "mouse_pressure_changeproc", "mouse_pressure_stuffer"}, // Set Mouse Pressure
    {418, "mouse_tilt_changeproc", "mouse_tilt_stuffer"}, // Set Mouse Tilt
    {419, "mouse_wheel_changeproc", "mouse_wheel_stuffer"}, // Set Mouse Wheel
    {421, "ncubicintermediates_changeproc", "ncubicintermediates_stuffer"}, // Set N Cubic Intermediates
    {427, "oil_load_changeproc", "oil_load_stuffer"}, // Set Oil Load
    {428, "oil_viscosity_changeproc", "oil_viscosity_stuffer"}, // Set Oil Viscosity
    {429, "oil_blend_changeproc", "oil_blend_stuffer"}, // Set Oil Blend
    {430, "oil_bristling_changeproc", "oil_bristling_stuffer"}, // Set Oil Bristling
    {431, "oil_clumpiness_changeproc", "oil_clumpiness_stuffer"}, // Set Oil Clumpiness
    {432, "oil_trailoff_changeproc", "oil_trailoff_stuffer"}, // Set Oil Trail-off
    {433, "oil_wetness_changeproc", "oil_wetness_stuffer"}, // Set Oil Wetness
    {442, "pat_offset_changeproc", "pat_offset_stuffer"}, // Set Pattern Offset
    {443, "pat_scale_changeproc", "pat_scale_stuffer"}, // Set Pattern Scale
    {448, "bristle_scale_changeproc", "bristle_scale_stuffer"}, // Set Rake Brush Scale
    {449, "contact_angle_changeproc", "contact_angle_stuffer"}, // Set Rake Contact Angle
    {450, "turn_changeproc", "turn_stuffer"}, // Set Rake Turn Amount
    {451, "red_changeproc", "r_stuffer"}, // Set Red
    {459, "linewidth_shape_changeproc", "linewidth_shape_stuffer"}, // Set Shape Stroke Width
    {460, "spread_changeproc", "spread_stuffer"}, // Set Spread
    {463, "text_blur_change_proc", "text_blur_stuffer"}, // Set Text Blur
    {464, "text_blur_direction_change_proc", "text_blur_direction_stuffer"}, // Set Text Blur Direction
    {466, "text_curve_centering_change_proc", "text_curve_centering_stuffer"}, // Set Text Curve Centering
    {469, "leading_change_proc", "leading_stuffer"}, // Set Text Leading
    {470, "text_opacity_change_proc", "text_opacity_stuffer"}, // Set Text Opacity
    {471, "point_size_change_proc", "point_size_stuffer"}, // Set Text Point Size
    {474, "tracking_change_proc", "tracking_stuffer"}, // Set Text Tracking
    {477, "wand_feather_changeproc", "wand_color_feather_stuffer"}, // Set Wand Color Feather
    {479, "wand_tolerance_changeproc", "wand_tolerance_stuffer"}, // Set Wand Tolerance
    {481, "fiber_h_changeproc", "fiber_h_stuffer"}, // Set Weave H Scale
    {482, "fiber_h_thick_changeproc", "fiber_h_thick_stuffer"}, // Set Weave H Thickness
    {483, "fiber_v_changeproc", "fiber_v_stuffer"}, // Set Weave V Scale
    {484, "fiber_v_thick_changeproc", "fiber_v_thick_stuffer"}, // Set Weave V Thickness
    {485, "post_diffuse_changeproc", "post_diffuse_stuffer"}, // Set Wet Brush Diffusion
    {486, "wet_fringe_changeproc", "fringe_stuffer"}, // Set Wet Brush Fringe
    {625, "rotation_changeproc", "rotation_stuffer"}, // Set Rotation Angle
    {666, "grid_spacing_changeproc", "grid_spacing_stuffer"}, // Perspective Grid Spacing
    {733, "UnderpaintingUI::SmartBlur_changeproc", "UnderpaintingUI::SmartBlur_stuffer"}, // Set Smart Blur
    {741, "AutoPainting::Randomness_changeproc", "AutoPainting::Randomness_stuffer"}, // AutoPaint Randomness
    {743, "AutoPainting::Pressure_changeproc", "AutoPainting::Pressure_stuffer"}, // AutoPaint Pressure
    {745, "AutoPainting::Length_changeproc", "AutoPainting::Length_stuffer"}, // AutoPaint Length
    {747, "AutoPainting::Direction_changeproc", "AutoPainting::Direction_stuffer"}, // AutoPaint Direction
    {748, "AutoPainting::Size_changeproc", "AutoPainting::Size_stuffer"}, // AutoPaint Size
    {751, "AutoPainting::Speed_changeproc", "AutoPainting::Speed_stuffer"}, // AP Speed
    {754, "UnderpaintingUI::EdgeAmount_changeproc", "UnderpaintingUI::EdgeAmount_stuffer"}, // Set Edge Amount
    {759, "UnderpaintingUI::Hue_changeproc", "UnderpaintingUI::Hue_stuffer"}, // UP Set Hue
    {760, "UnderpaintingUI::Saturation_changeproc", "UnderpaintingUI::Saturation_stuffer"}, // UP Set Saturation
    {761, "UnderpaintingUI::Value_changeproc", "UnderpaintingUI::Value_stuffer"}, // UP Set Value
    {762, "UnderpaintingUI::Contrast_changeproc", "UnderpaintingUI::Contrast_stuffer"}, // UP Set Contrast
    {763, "UnderpaintingUI::Brightness_changeproc", "UnderpaintingUI::Brightness_stuffer"}, // UP Set Brightness
    {766, "fanness_changeproc", "fanness_stuffer"}, // Set Brush DM Fanness
    {767, "roundness_changeproc", "roundness_stuffer"}, // Set Brush DM Roundness
    {768, "profile_changeproc", "profile_stuffer"}, // Set Brush DM Profile
    {769, "length_changeproc", "length_stuffer"}, // Set Brush DM Length
    {770, "rigidity_changeproc", "rigidity_stuffer"}, // Set Brush DM Rigidity
    {771, "friction_changeproc", "friction_stuffer"}, // Set Brush DM Friction
    {772, "height_min_changeproc", "height_min_stuffer"}, // Set Brush DM Height Min
    {778, "golden_grid_size_changeproc", "golden_grid_size_stuffingproc"}, // Set Golden Size
    {779, "golden_grid_angle_changeproc", "golden_grid_angle_stuffingproc"}, // Set Golden Angle
    {786, "golden_grid_opacity_changeproc", "golden_grid_opacity_stuffingproc"}, // Set Golden Opacity
    {787, "golden_grid_levels_changeproc", "golden_grid_levels_stuffingproc"}, // Set Golden Levels
    {789, "layout_grid_vertdiv_changeproc", "layout_grid_vertdiv_stuffingproc"}, // Set Layout Grid Vertical
    {790, "layout_grid_horzdiv_changeproc", "layout_grid_horzdiv_stuffingproc"}, // Set Layout Grid Horizontal
    {795, "layout_grid_opacity_changeproc", "layout_grid_opacity_stuffingproc"}, // Set Layout Grid Opacity
    {797, "layout_grid_angle_changeproc", "layout_grid_angle_stuffingproc"}, // Set Layout Grid Angle
    {798, "layout_grid_vert_size_changeproc", "layout_grid_vert_size_stuffingproc"}, // Set Layout Grid Size Vertical
    {799, "layout_grid_horz_size_changeproc", "layout_grid_horz_size_stuffingproc"}, // Set Layout Grid Size Horizontal
    {812, "vmin_squeeze_changeproc", "vmin_squeeze_stuffer"}, // Set VMin Squeeze
    {813, "vmax_squeeze_changeproc", "vmax_squeeze_stuffer"}, // Set VMax Squeeze
    {814, "hmin_squeeze_changeproc", "hmin_squeeze_stuffer"}, // Set HMin Squeeze
    {815, "hmax_squeeze_changeproc", "hmax_squeeze_stuffer"}, // Set HMax Squeeze
    {816, "hmsqueeze_step_changeproc", "hmsqueeze_step_stuffer"}, // Set HMSqueeze Step
    {817, "transition_start_changeproc", "transition_start_stuffer"}, // Set Transition Start
    {818, "transition_finish_changeproc", "transition_finish_stuffer"}, // Set Transition Finish
};
// clang-format on

constexpr bool sliderRowsAscend() {
    for (std::size_t i = 1; i < std::size(kSliderRows); ++i)
        if (kSliderRows[i - 1].command >= kSliderRows[i].command) return false;
    return true;
}
static_assert(sliderRowsAscend(), "slider rows must ascend by command number");

const SliderRow* sliderRow(int command) {
    const auto found =
        std::lower_bound(std::begin(kSliderRows), std::end(kSliderRows), command,
                         [](const SliderRow& row, int wanted) { return row.command < wanted; });
    return found != std::end(kSliderRows) && found->command == command ? found : nullptr;
}

struct NamedProc {
    short number;
    const char* proc;
};

// By update category of the indicator's name.
constexpr NamedProc kIndicatorProcs[] = {
    {106, "color_ring_ind_proc"}, // Color Hue Ring
    {109, "triangle_ind_proc"},   // Color Triangle
    {204, "grad_ring_ind_proc"},  // Grad Angle Ring
    {212, "hue_picker_ind_proc"}, // Horizontal Hue Picker
};
// By command number of the rectangle's name.
constexpr NamedProc kColorDoubleClickProcs[] = {
    {296, "bkg_color_dblclick"}, // Set Background Color
    {358, "cur_color_dblclick"}, // Set Current Color
};
// By update category of the scroll bar's name.
constexpr NamedProc kScrollMetricsProcs[] = {
    {193, "flo_scroll_metrics"},  // Floater List
    {223, "mask_scroll_metrics"}, // Mask List
    {247, "scr_scroll_palette"},  // Palette Scroll
};
// By radio-button double-click number of the group's name.
constexpr NamedProc kGroupDoubleClickProcs[] = {
    {0, "tool_double_click"},             // Tool
    {1, "DoMixerPaletteToolDoubleClick"}, // Mixer Tool
};
constexpr short kMixerPaletteClick = 225;

template <std::size_t N> const char* procOf(const NamedProc (&table)[N], int number) {
    for (const NamedProc& row : table)
        if (row.number == number) return row.proc;
    return nullptr;
}

template <class Proc> Proc registered(const char* name) {
    return name ? ControlProcedures::instance().find<Proc>(name) : nullptr;
}

int commandOf(const unsigned char* name) {
    return name ? NameToCommand(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

int categoryOf(const unsigned char* name) {
    return name ? NameToCategory(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

} // namespace

ControlProcedures& ControlProcedures::instance() {
    static ControlProcedures procedures;
    return procedures;
}

bool slider_procedure_names(int command, const char** change, const char** stuffing) {
    const SliderRow* row = sliderRow(command);
    if (change) *change = row ? row->change : nullptr;
    if (stuffing) *stuffing = row ? row->stuffing : nullptr;
    return row != nullptr;
}

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

ChangeProc sldr_changeproc_dispatcher(const unsigned char* name) {
    const char* proc = nullptr;
    slider_procedure_names(commandOf(name), &proc, nullptr);
    return registered<ChangeProc>(proc);
}

StuffingProc sldr_stuffingproc_dispatcher(const unsigned char* name) {
    const char* proc = nullptr;
    slider_procedure_names(commandOf(name), nullptr, &proc);
    return registered<StuffingProc>(proc);
}

IndicatorProc indicator_proc_dispatcher(const unsigned char* name) {
    return registered<IndicatorProc>(procOf(kIndicatorProcs, categoryOf(name)));
}

bool m24_handles_optionkey_dispatcher(const unsigned char* name) {
    return categoryOf(name) == kMixerPaletteClick;
}

ColorDoubleClickProc rect_prog_dblclick_proc_dispatcher(const unsigned char* name) {
    return registered<ColorDoubleClickProc>(procOf(kColorDoubleClickProcs, commandOf(name)));
}

ScrollMetricsProc sb_metrics_proc_dispatcher(const unsigned char* name) {
    return registered<ScrollMetricsProc>(procOf(kScrollMetricsProcs, categoryOf(name)));
}

GroupDoubleClickProc rb_dblclick_proc_dispatcher(const unsigned char* name) {
    const int number =
        name ? NameToRadioButtonDoubleClick(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
    return registered<GroupDoubleClickProc>(procOf(kGroupDoubleClickProcs, number));
}
