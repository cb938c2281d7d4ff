// The rows of the brush settings table (see brush_settings_table.h): the
// document's attributes in document order, each with what else it has.
#include "brush/definition/brush_settings_table.h"

#include "brush/definition/brush_definition.h"

#include <cstddef>
#include <vector>

namespace {

using P = BrushDefinitionPacked;
using Ctl = BrushControlKind;
using Txt = BrushSliderText;

// Angles of a slider's range in 16.16 radians.
constexpr int32_t kSliderPi = 205888, kSliderTwoPi = 411776;

// Number, group, name, codec, field, written format, default, required,
// written, whether an upgraded old record takes the default; then, where the
// setting has them, the script parameter {number, keyword, minimum, maximum:
// 0 and 1 unless given}, the jitter panel's name and the palette control
// {command number, item name, kind, slider change and stuffing procedures,
// and the script face {handler, keyword, token parameter, a slider's text,
// list title, range: a slider's in 16.16, a pop-up's list, the title's key
// where it has one, and whether a pop-up's list shows radio buttons}}.
// clang-format off
const BrushSetting kBrushSettingRows[] = {
    {143, 0, "substitution-table", BrushCodec::kShort, offsetof(P, substitution_table), nullptr, -1.0f, false, true, false},
    {144, 0, "substitution-index", BrushCodec::kShort, offsetof(P, substitution_index), nullptr, -1.0f, false, true, false},
    {0, 0, "version-number", BrushCodec::kFloat, offsetof(P, version_number), "%5.1f", 0.0f, true, true, false},
    {1, 0, "variant-name", BrushCodec::kName65, offsetof(P, variant_name), nullptr, 0.0f, true, true, false},
    {2, 1, "dab-type", BrushCodec::kDabType, offsetof(P, dab_type), nullptr, 0.0f, true, true, false, {}, nullptr, {363, "Set Dab Type", Ctl::kPopup, nullptr, nullptr, {"proc_dab_type", "dab_type", 57, Txt::kReal, 45, 0, 3, nullptr, true}}},
    {3, 1, "dab-flags", BrushCodec::kDabFlags, offsetof(P, dab_flags), nullptr, 0.0f, true, true, false},
    {4, 1, "brush-source", BrushCodec::kBrushSource, offsetof(P, brush_source), nullptr, 0.0f, true, true, false, {}, nullptr, {336, "Set Brush Source", Ctl::kPopup, nullptr, nullptr, {"proc_brush_source", "brush_source", 107, Txt::kReal, 0, 0, 5, "ScriptParams|pn_brush_source"}}},
    {5, 1, "stroke-type", BrushCodec::kStrokeType, offsetof(P, stroke_type), nullptr, 0.0f, true, true, false, {}, nullptr, {461, "Set Stroke Type", Ctl::kPopup, nullptr, nullptr, {"proc_stroke_type", "stroke_type", 58, Txt::kReal, 41, 0, 3, nullptr, true}}},
    {6, 1, "pen-type", BrushCodec::kPenType, offsetof(P, pen_type), nullptr, 0.0f, true, true, false, {}, nullptr, {324, "Set Brush Method", Ctl::kPopup, nullptr, nullptr, {"proc_method_popup", "method", 3, Txt::kReal, 44, 0, 45, nullptr, false, 20}}},
    {7, 1, "liquid-ink-type", BrushCodec::kLiquidInkType, offsetof(P, liquid_ink_type), nullptr, 0.0f, true, true, false, {}, nullptr, {322, "Set Brush Liquid Ink Type", Ctl::kPopup}},
    {8, 1, "behavior-flags", BrushCodec::kBehaviorFlags, offsetof(P, behavior_flags), nullptr, 0.0f, true, true, false},
    {9, 1, "pen-control-flags", BrushCodec::kPenControlFlags, offsetof(P, pen_control_flags), nullptr, 0.0f, true, true, false},
    {10, 2, "radius", BrushCodec::kFloat, offsetof(P, radius), "%5.2f", 0.0f, true, true, false, {}, nullptr, {332, "Set Brush Size", Ctl::kSlider, "size_changeproc", "size_stuffer", {"proc_max_radius_slider", "max_size_slider", 105, Txt::kReal, 51, 65536, 49148402}}},
    {11, 2, "min-radius-fraction", BrushCodec::kFloat, offsetof(P, min_radius_fraction), "%5.3f", 0.0f, true, true, false, {}, nullptr, {333, "Set Brush Size Plus Minus", Ctl::kSlider, "plus_minus_size_changeproc", "plus_minus_size_stuffer", {"proc_min_radius_fraction_slider", "min_radius_fraction_slider", 106, Txt::kReal, 52, 0, 65536}}},
    {12, 2, "radius-log", BrushCodec::kFloat, offsetof(P, radius_log), "%5.3f", 0.0f, true, true, false, {}, nullptr, {334, "Set Brush Size Step", Ctl::kSlider, "size_delta_changeproc", "size_delta_stuffer", {"proc_radius_log_slider", "percent_of_size_slider", 27, Txt::kReal, 53, 66191, 131072}}},
    {13, 2, "base-angle", BrushCodec::kAngle, offsetof(P, base_angle), "%6.1f", 0.0f, true, true, false, {}, nullptr, {305, "Set Brush Angle", Ctl::kSlider, "angle_changeproc", "angle_stuffer", {"proc_base_angle_slider", "base_angle_slider", 28, Txt::kDegrees, 55, 0, kSliderTwoPi}}},
    {14, 2, "delta-angle", BrushCodec::kAngle, offsetof(P, delta_angle), "%6.1f", 0.0f, true, true, false, {}, nullptr, {306, "Set Brush Angle Range", Ctl::kSlider, "angle_range_changeproc", "angle_range_stuffer", {"proc_delta_angle_slider", "delta_angle_slider", 29, Txt::kDegrees, 56, 0, kSliderPi}}},
    {15, 2, "min-angle", BrushCodec::kAngle, offsetof(P, min_angle), "%6.1f", 0.0f, true, true, false, {}, nullptr, {308, "Set Brush Angle Step", Ctl::kSlider, "angle_delta_changeproc", "angle_delta_stuffer", {"proc_min_angle_slider", "angle_delta_slider", 30, Txt::kDegrees, 57, 0, kSliderPi}}},
    {16, 2, "thinness", BrushCodec::kFloat, offsetof(P, thinness), "%5.3f", 0.0f, true, true, false, {}, nullptr, {307, "Set Brush Angle Squeeze", Ctl::kSlider, "squeeze_changeproc", "squeeze_stuffer", {"proc_thinness_slider", "thinness_slider", 31, Txt::kPercent, 54, 655, 65536}}},
    {145, 2, "min-x-squeeze", BrushCodec::kFloat, offsetof(P, min_x_squeeze), "%5.3f", 1.0f, false, true, true, {}, nullptr, {814, "Set HMin Squeeze", Ctl::kSlider, "hmin_squeeze_changeproc", "hmin_squeeze_stuffer"}},
    {146, 2, "min-y-squeeze", BrushCodec::kFloat, offsetof(P, min_y_squeeze), "%5.3f", 1.0f, false, true, true, {}, nullptr, {812, "Set VMin Squeeze", Ctl::kSlider, "vmin_squeeze_changeproc", "vmin_squeeze_stuffer"}},
    {147, 2, "max-x-squeeze", BrushCodec::kFloat, offsetof(P, max_x_squeeze), "%5.3f", 1.0f, false, true, true, {}, nullptr, {815, "Set HMax Squeeze", Ctl::kSlider, "hmax_squeeze_changeproc", "hmax_squeeze_stuffer"}},
    {148, 2, "max-y-squeeze", BrushCodec::kFloat, offsetof(P, max_y_squeeze), "%5.3f", 1.0f, false, true, true, {}, nullptr, {813, "Set VMax Squeeze", Ctl::kSlider, "vmax_squeeze_changeproc", "vmax_squeeze_stuffer"}},
    {149, 2, "squeeze-log", BrushCodec::kFloat, offsetof(P, squeeze_log), "%5.3f", 2.0f, false, true, true, {}, nullptr, {816, "Set HMSqueeze Step", Ctl::kSlider, "hmsqueeze_step_changeproc", "hmsqueeze_step_stuffer"}},
    {17, 2, "spread", BrushCodec::kFloat, offsetof(P, spread), "%6.1f", 0.0f, true, true, false, {}, nullptr, {460, "Set Spread", Ctl::kSlider, "spread_changeproc", "spread_stuffer"}},
    {18, 2, "feature-size", BrushCodec::kFloat, offsetof(P, feature_size), "%5.1f", 0.0f, true, true, false, {}, nullptr, {391, "Set Feature Size", Ctl::kSlider, "feature_size_changeproc", "feature_size_stuffer", {"proc_feature_size_slider", "feature_size_slider", 103, Txt::kReal, 488, 0, 20 * 65536}}},
    {19, 2, "min-feature-size", BrushCodec::kFloat, offsetof(P, min_feature_size), "%5.3f", 0.0f, true, true, false, {}, nullptr, {325, "Set Brush Min Feature Size", Ctl::kSlider, "min_feature_size_changeproc", "min_feature_size_stuffer", {"proc_min_feature_size_slider", "min_feature_size_slider", 134, Txt::kPercent, 488, 0, 65536}}},
    {183, 2, "use-feature-scaling", BrushCodec::kFlag, offsetof(P, use_feature_scaling), nullptr, 1.0f, false, true, true},
    {20, 2, "profile", BrushCodec::kProfile, offsetof(P, profile), nullptr, 0.0f, true, true, false, {}, nullptr, {338, "Set Brush Tip", Ctl::kPopup, nullptr, nullptr, {"proc_tip", "brush_tip", 32, Txt::kReal, 0, 0, 6, "ScriptParams|pn_tip"}}},
    {135, 2, "oil-profile", BrushCodec::kProfile, offsetof(P, oil_profile), nullptr, 8.0f, false, true, true, {}, nullptr, {710, "Set Artists Oils Brush Tip", Ctl::kPopup, nullptr, nullptr, {"proc_oil_tip", "oil_brush_tip", 178, Txt::kReal, 0, 8, 11, "ScriptParams|pn_oil_tip"}}},
    {21, 2, "wet-fringe", BrushCodec::kFloat, offsetof(P, wet_fringe), "%5.3f", 0.0f, true, true, false, {}, nullptr, {486, "Set Wet Brush Fringe", Ctl::kSlider, "wet_fringe_changeproc", "fringe_stuffer"}},
    {22, 2, "factor", BrushCodec::kFloat, offsetof(P, factor), "%5.3f", 0.0f, true, true, false, {}, nullptr, {303, "Set Bristle Thickness", Ctl::kSlider, "thickness_changeproc", "thickness_stuffer", {"proc_thickness_slider", "thickness_slider", 59, Txt::kPercent, 59, 0, 65536}}},
    {23, 2, "rand-rad", BrushCodec::kFloat, offsetof(P, rand_rad), "%5.3f", 0.0f, true, true, false, {}, nullptr, {299, "Set Bristle Clumpiness", Ctl::kSlider, "clumpiness_changeproc", "clumpiness_stuffer", {"proc_clumpiness_slider", "clumpiness_slider", 60, Txt::kPercent, 58, 0, 65536}}},
    {24, 2, "speckle-scale", BrushCodec::kFloat, offsetof(P, speckle_scale), "%5.1f", 0.0f, true, true, false, {}, nullptr, {300, "Set Bristle Hair Scale", Ctl::kSlider, "hair_scale_changeproc", "hair_scale_stuffer", {"proc_hair_scale_slider", "hair_scale_slider", 61, Txt::kReal, 60, 65536, 10 * 65536}}},
    {25, 2, "scale-size", BrushCodec::kFloat, offsetof(P, scale_size), "%5.3f", 0.0f, true, true, false, {}, nullptr, {302, "Set Bristle Scale Size", Ctl::kSlider, "scale_size_changeproc", "scale_size_stuffer", {"proc_scale_size_slider", "scale_size_slider", 62, Txt::kPercent, 61, 0, 65536}}},
    {108, 2, "random-size", BrushCodec::kFloat, offsetof(P, random_size), "%5.3f", 0.0f, true, true, false, {}, nullptr, {329, "Set Brush Random Size", Ctl::kSlider, "random_size_changeproc", "random_size_stuffer"}},
    {110, 2, "bristle-fraction", BrushCodec::kFloat, offsetof(P, bristle_fraction), "%5.3f", 0.0f, true, true, false, {}, nullptr, {310, "Set Brush Bristle Fraction", Ctl::kSlider, "bristle_fraction_changeproc", "bristle_fraction_stuffer"}},
    {111, 2, "bristle-random-size", BrushCodec::kFloat, offsetof(P, bristle_random_size), "%5.3f", 0.0f, true, true, false, {}, nullptr, {311, "Set Brush Bristle Random Size", Ctl::kSlider, "bristle_random_size_changeproc", "bristle_random_size_stuffer"}},
    {136, 2, "dm-fanness", BrushCodec::kFloat, offsetof(P, dm_fanness), "%5.3f", 0.1f, false, true, true, {}, nullptr, {766, "Set Brush DM Fanness", Ctl::kSlider, "fanness_changeproc", "fanness_stuffer", {"proc_fanness_slider", "fanness_slider", 180, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_fanness_slider"}}},
    {137, 2, "dm-roundness", BrushCodec::kFloat, offsetof(P, dm_roundness), "%5.3f", 1.0f, false, true, true, {}, nullptr, {767, "Set Brush DM Roundness", Ctl::kSlider, "roundness_changeproc", "roundness_stuffer", {"proc_roundness_slider", "roundness_slider", 181, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_roundness_slider"}}},
    {138, 2, "dm-profile", BrushCodec::kFloat, offsetof(P, dm_profile), "%5.3f", 1.0f, false, true, true, {}, nullptr, {768, "Set Brush DM Profile", Ctl::kSlider, "profile_changeproc", "profile_stuffer", {"proc_profile_slider", "profile_slider", 182, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_profile_slider"}}},
    {139, 2, "dm-length", BrushCodec::kFloat, offsetof(P, dm_length), "%5.3f", 3.0f, false, true, true, {}, nullptr, {769, "Set Brush DM Length", Ctl::kSlider, "length_changeproc", "length_stuffer", {"proc_length_slider", "length_slider", 183, Txt::kReal, 0, 655, 65536, "ScriptParams|pn_length_slider"}}},
    {140, 2, "dm-rigidity", BrushCodec::kFloat, offsetof(P, dm_rigidity), "%5.3f", 0.5f, false, true, true, {}, nullptr, {770, "Set Brush DM Rigidity", Ctl::kSlider, "rigidity_changeproc", "rigidity_stuffer", {"proc_rigidity_slider", "rigidity_slider", 184, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_rigidity_slider"}}},
    {141, 2, "dm-friction", BrushCodec::kFloat, offsetof(P, dm_friction), "%5.3f", 0.5f, false, true, true, {}, nullptr, {771, "Set Brush DM Friction", Ctl::kSlider, "friction_changeproc", "friction_stuffer", {"proc_friction_slider", "friction_slider", 185, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_friction_slider"}}},
    {142, 2, "dm-height_min", BrushCodec::kFloat, offsetof(P, dm_height_min), "%5.3f", 0.5f, false, true, true, {}, nullptr, {772, "Set Brush DM Height Min", Ctl::kSlider, "height_min_changeproc", "height_min_stuffer", {"proc_height_min_slider", "height_min_slider", 186, Txt::kPercent, 0, 655, 65536, "ScriptParams|pn_height_min_slider"}}},
    {165, 2, "hardness", BrushCodec::kFloat, offsetof(P, hardness), "%5.3f", 1.0f, false, true, true, {211, "hardness"}},
    {164, 2, "dab-opacity", BrushCodec::kFloat, offsetof(P, dab_opacity), "%5.3f", 1.0f, false, true, true, {210, "dab_opacity"}},
    {186, 2, "use-feature-map", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 2, "min-feature-map", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 2, "max-feature-map", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 2, "min-feature-rad", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 2, "max-feature-rad", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 2, "use-multicore", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {26, 3, "opacity", BrushCodec::kFloat, offsetof(P, opacity), "%5.3f", 0.0f, true, true, false, {}, nullptr, {327, "Set Brush Opacity", Ctl::kSlider, "opacity_changeproc", "opacity_stuffer", {"proc_conc_slider", "concentration_slider", 2, Txt::kPercent, 40, 0, 65536}}},
    {160, 3, "fixed-opacity", BrushCodec::kFlag, offsetof(P, fixed_opacity), nullptr, 0.0f, false, true, true},
    {27, 3, "grain", BrushCodec::kFloat, offsetof(P, grain), "%5.3f", 0.0f, true, true, false, {}, nullptr, {320, "Set Brush Grain", Ctl::kSlider, "grain_changeproc", "grain_stuffer", {"proc_opacity_slider", "penetration_slider", 1, Txt::kPercent, 39, 0, 65536}}},
    {152, 3, "min-grain", BrushCodec::kFloat, offsetof(P, min_grain), "%5.3f", 0.0f, false, true, true},
    {153, 3, "max-grain", BrushCodec::kFloat, offsetof(P, max_grain), "%5.3f", 1.0f, false, true, true},
    {28, 3, "z-drawing-type", BrushCodec::kZDrawingType, offsetof(P, z_drawing_type), nullptr, 0.0f, true, true, false, {}, nullptr, {406, "Set Impasto Depth Method", Ctl::kPopup}},
    {29, 3, "z-drawing-mask", BrushCodec::kZDrawingMask, offsetof(P, z_drawing_mask), nullptr, 0.0f, true, true, false, {}, nullptr, {407, "Set Impasto Draw To", Ctl::kPopup}},
    {30, 3, "depth", BrushCodec::kFloat, offsetof(P, depth), "%5.3f", 0.0f, true, true, false, {}, nullptr, {405, "Set Impasto Depth", Ctl::kSlider, "impasto_depth_changeproc", "impasto_depth_stuffer"}},
    {31, 3, "smoothing", BrushCodec::kFloat, offsetof(P, smoothing), "%5.3f", 0.0f, true, true, false, {}, nullptr, {408, "Set Impasto Smoothing", Ctl::kSlider, "impasto_smoothing_changeproc", "impasto_smoothing_stuffer"}},
    {32, 3, "plow", BrushCodec::kFloat, offsetof(P, plow), "%5.3f", 0.0f, true, true, false, {}, nullptr, {409, "Set Impasto Plow", Ctl::kSlider, "impasto_plow_changeproc", "impasto_plow_stuffer"}},
    {33, 3, "wet", BrushCodec::kFlag, offsetof(P, wet), nullptr, 0.0f, true, true, false},
    {34, 3, "post-diffuse", BrushCodec::kShort, offsetof(P, post_diffuse), nullptr, 0.0f, true, true, false, {}, nullptr, {485, "Set Wet Brush Diffusion", Ctl::kSlider, "post_diffuse_changeproc", "post_diffuse_stuffer"}},
    {35, 3, "smoothness", BrushCodec::kFloat, offsetof(P, smoothness), "%5.3f", 0.0f, true, true, false, {}, nullptr, {335, "Set Brush Smoothness", Ctl::kSlider, "smoothness_changeproc", "smoothness_stuffer"}},
    {36, 3, "volume", BrushCodec::kFloat, offsetof(P, volume), "%5.3f", 0.0f, true, true, false, {}, nullptr, {340, "Set Brush Volume", Ctl::kSlider, "volume_changeproc", "volume_stuffer"}},
    {37, 3, "min-volume", BrushCodec::kFloat, offsetof(P, min_volume), "%5.3f", 0.0f, true, true, false, {}, nullptr, {326, "Set Brush Min Volume", Ctl::kSlider, "min_volume_changeproc", "min_volume_stuffer"}},
    {109, 3, "random-volume", BrushCodec::kFloat, offsetof(P, random_volume), "%5.3f", 0.0f, true, true, false, {}, nullptr, {330, "Set Brush Random Volume", Ctl::kSlider, "random_volume_changeproc", "random_volume_stuffer"}},
    {112, 3, "bristle-random-volume", BrushCodec::kFloat, offsetof(P, bristle_random_volume), "%5.3f", 0.0f, true, true, false, {}, nullptr, {312, "Set Brush Bristle Random Volume", Ctl::kSlider, "bristle_random_volume_changeproc", "bristle_random_volume_stuffer"}},
    {113, 3, "wetness", BrushCodec::kFloat, offsetof(P, wetness), "%6.1f", 38.0f, false, true, false, {}, nullptr, {341, "Set Brush Wetness", Ctl::kSlider, "wetness_changeproc", "wetness_stuffer"}},
    {114, 3, "pickup", BrushCodec::kFloat, offsetof(P, pickup), "%5.3f", 0.0f, false, true, false, {}, nullptr, {328, "Set Brush Pickup", Ctl::kSlider, "pickup_changeproc", "pickup_stuffer"}},
    {115, 3, "dry-rate", BrushCodec::kFloat, offsetof(P, dry_rate), "%5.3f", 0.03f, false, true, false, {}, nullptr, {318, "Set Brush Dry Rate", Ctl::kSlider, "dry_rate_changeproc", "dry_rate_stuffer"}},
    {116, 3, "evaporation-threshold", BrushCodec::kFloat, offsetof(P, evaporation_threshold), "%5.3f", 0.53f, false, true, false, {}, nullptr, {319, "Set Brush Evaporation Threshold", Ctl::kSlider, "evaporation_threshold_changeproc", "evaporation_threshold_stuffer"}},
    {117, 3, "diffusion-amount", BrushCodec::kFloat, offsetof(P, diffusion_amount), "%7.2f", 0.87f, false, true, false, {}, nullptr, {315, "Set Brush Diffusion Amount", Ctl::kSlider, "diffusion_amount_changeproc", "diffusion_amount_stuffer"}},
    {118, 3, "capillary-factor", BrushCodec::kFloat, offsetof(P, capillary_factor), "%6.3f", 0.005f, false, true, false, {}, nullptr, {313, "Set Brush Capillary Factor", Ctl::kSlider, "capillary_factor_changeproc", "capillary_factor_stuffer"}},
    {119, 3, "grain-soak-in", BrushCodec::kFloat, offsetof(P, grain_soak_in), "%5.3f", 0.0f, false, true, false, {}, nullptr, {321, "Set Brush Grain Soak In", Ctl::kSlider, "grain_soak_in_changeproc", "grain_soak_in_stuffer"}},
    {120, 3, "diffuse-direction", BrushCodec::kAngle, offsetof(P, diffuse_direction), "%6.1f", 4.712389f, false, true, false},
    {121, 3, "diffuse-direction-amount", BrushCodec::kFloat, offsetof(P, diffuse_direction_amount), "%5.3f", 0.0f, false, true, false, {}, nullptr, {314, "Set Brush Diffuse Direction Amount", Ctl::kSlider, "diffuse_direc_amount_changeproc", "diffuse_direc_amount_stuffer"}},
    {122, 3, "diffuse-accurate", BrushCodec::kFlag, offsetof(P, diffuse_accurate), nullptr, 1.0f, false, true, false, {}, nullptr, {529, "Toggle Diffuse Accurate", Ctl::kCheckBox}},
    {123, 3, "delayed-diffuse", BrushCodec::kFlag, offsetof(P, delayed_diffuse), nullptr, 1.0f, false, true, false, {}, nullptr, {530, "Toggle Delayed Diffuse", Ctl::kCheckBox}},
    {134, 3, "boost", BrushCodec::kFloat, offsetof(P, boost), "%5.3f", 0.0f, false, true, true, {}, nullptr, {298, "Set Boost", Ctl::kSlider, "boost_changeproc", "boost_stuffer", {"proc_boost_slider", "boost_slider", 175, Txt::kPercent, 0, 0, 65536, "ScriptParams|pn_boost_slider"}}},
    {150, 3, "transition-start", BrushCodec::kFloat, offsetof(P, transition_start), "%5.3f", 0.0f, false, true, false, {}, nullptr, {817, "Set Transition Start", Ctl::kSlider, "transition_start_changeproc", "transition_start_stuffer"}},
    {151, 3, "transition-finish", BrushCodec::kFloat, offsetof(P, transition_finish), "%5.3f", 1.571f, false, true, false, {}, nullptr, {818, "Set Transition Finish", Ctl::kSlider, "transition_finish_changeproc", "transition_finish_stuffer"}},
    {124, 3, "oil-load", BrushCodec::kFloat, offsetof(P, oil_load), "%5.3f", 0.35f, false, true, true, {}, nullptr, {427, "Set Oil Load", Ctl::kSlider, "oil_load_changeproc", "oil_load_stuffer"}},
    {125, 3, "oil-viscosity", BrushCodec::kFloat, offsetof(P, oil_viscosity), "%5.3f", 0.2f, false, true, true, {}, nullptr, {428, "Set Oil Viscosity", Ctl::kSlider, "oil_viscosity_changeproc", "oil_viscosity_stuffer"}},
    {126, 3, "oil-blend", BrushCodec::kFloat, offsetof(P, oil_blend), "%5.3f", 0.25f, false, true, true, {}, nullptr, {429, "Set Oil Blend", Ctl::kSlider, "oil_blend_changeproc", "oil_blend_stuffer"}},
    {127, 3, "oil-bristling", BrushCodec::kFloat, offsetof(P, oil_bristling), "%5.3f", 1.0f, false, true, true, {}, nullptr, {430, "Set Oil Bristling", Ctl::kSlider, "oil_bristling_changeproc", "oil_bristling_stuffer"}},
    {128, 3, "oil-clumpiness", BrushCodec::kFloat, offsetof(P, oil_clumpiness), "%5.3f", 0.25f, false, true, true, {}, nullptr, {431, "Set Oil Clumpiness", Ctl::kSlider, "oil_clumpiness_changeproc", "oil_clumpiness_stuffer"}},
    {129, 3, "oil-trailoff", BrushCodec::kFloat, offsetof(P, oil_trailoff), "%5.3f", 0.5f, false, true, true, {}, nullptr, {432, "Set Oil Trail-off", Ctl::kSlider, "oil_trailoff_changeproc", "oil_trailoff_stuffer"}},
    {130, 3, "oil-wetness", BrushCodec::kFloat, offsetof(P, oil_wetness), "%5.3f", 0.5f, false, true, true, {}, nullptr, {433, "Set Oil Wetness", Ctl::kSlider, "oil_wetness_changeproc", "oil_wetness_stuffer"}},
    {132, 3, "oil-dirty-mode", BrushCodec::kFlag, offsetof(P, oil_dirty_mode), nullptr, 0.0f, false, true, true, {}, nullptr, {559, "Toggle Oil Dirty Mode", Ctl::kCheckBox}},
    {161, 3, "use-stroke-attributes", BrushCodec::kFlag, offsetof(P, use_stroke_attributes), nullptr, 0.0f, false, true, true, {207, "use_stroke_attributes"}},
    {162, 3, "merge-mode", BrushCodec::kShort, offsetof(P, merge_mode), nullptr, 0.0f, false, true, true, {208, "merge_mode", 0, 26}},
    {163, 3, "stroke-opacity", BrushCodec::kFloat, offsetof(P, stroke_opacity), "%5.3f", 1.0f, false, true, true, {209, "stroke_opacity"}},
    {-1, 3, "diffuse-direction-accentuation", BrushCodec::kEndElement, 0, nullptr, 0.0f, false, false, false},
    {131, 3, "oil-subtractive", BrushCodec::kFlag, offsetof(P, oil_subtractive), nullptr, 0.0f, false, false, true, {}, nullptr, {583, "Toggle Subtractive Color", Ctl::kCheckBox}},
    {38, 4, "advance", BrushCodec::kFloat, offsetof(P, advance), "%5.3f", 0.0f, true, true, false, {}, nullptr, {362, "Set Dab Spacing Size", Ctl::kSlider, "spacing_size_changeproc", "spacing_size_stuffer", {"proc_advance_slider", "advance_slider", 9, Txt::kReal, 18, 655, 2 * 65536}}},
    {39, 4, "min-advance", BrushCodec::kFloat, offsetof(P, min_advance), "%5.1f", 0.0f, true, true, false, {}, nullptr, {360, "Set Dab Min Spacing", Ctl::kSlider, "min_spacing_changeproc", "min_spacing_stuffer", {"proc_min_advance_slider", "min_advance_slider", 10, Txt::kReal, 19, 6554, 20 * 65536}}},
    {41, 4, "continuous-time-deposition", BrushCodec::kFlag, offsetof(P, continuous_time_deposition), nullptr, 0.0f, true, true, false, {}, nullptr, {520, "Toggle Continuous Time Deposition", Ctl::kCheckBox}},
    {42, 4, "flow", BrushCodec::kFloat, offsetof(P, flow), "%5.1f", 0.0f, true, true, false, {}, nullptr, {398, "Set Flow", Ctl::kSlider, "flow_changeproc", "flow_stuffer"}},
    {43, 4, "min-flow", BrushCodec::kFloat, offsetof(P, min_flow), "%5.1f", 0.0f, true, true, false, {}, nullptr, {412, "Set Min Flow", Ctl::kSlider, "min_flow_changeproc", "min_flow_stuffer"}},
    {44, 4, "jitter", BrushCodec::kFloat, offsetof(P, jitter), "%5.3f", 0.0f, true, true, false, {}, nullptr, {361, "Set Dab Placement Randomness", Ctl::kSlider, "placement_changeproc", "placement_stuffer", {"proc_jitter_slider", "jitter_slider", 8, Txt::kReal, 20, 0, 4 * 65536}}},
    {45, 4, "damping", BrushCodec::kFloat, offsetof(P, damping), "%5.3f", 0.0f, true, true, false, {}, nullptr, {364, "Set Damping", Ctl::kSlider, "damping_changeproc", "damping_stuffer", {"proc_damping_slider", "damping_slider", 104, Txt::kPercent, 27, 0, 65536}}},
    {46, 4, "ncubicintermediates", BrushCodec::kShort, offsetof(P, ncubicintermediates), nullptr, 0.0f, true, true, false, {}, nullptr, {421, "Set N Cubic Intermediates", Ctl::kSlider, "ncubicintermediates_changeproc", "ncubicintermediates_stuffer", {"proc_ncubicintermediates_slider", "n_multi_slider", 111, Txt::kReal, 27, 2 * 65536, 30 * 65536}}},
    {47, 4, "jitter-strokes", BrushCodec::kFlag, offsetof(P, jitter_strokes), nullptr, 0.0f, true, true, false},
    {48, 4, "njitter", BrushCodec::kShort, offsetof(P, njitter), nullptr, 0.0f, true, true, false, {}, nullptr, {301, "Set Bristle Number", Ctl::kSlider, "njitter_changeproc", "njitter_stuffer", {"proc_njitter_slider", "n_njitter_slider", 11, Txt::kReal, 26, 2 * 65536, 30 * 65536}}},
    {49, 4, "pressure-radius", BrushCodec::kFlag, offsetof(P, pressure_radius), nullptr, 0.0f, true, true, false, {}, nullptr, {579, "Toggle Spread Bristles", Ctl::kCheckBox}},
    {50, 4, "contact-angle", BrushCodec::kFloat, offsetof(P, contact_angle), "%5.1f", 0.0f, true, true, false, {}, nullptr, {449, "Set Rake Contact Angle", Ctl::kSlider, "contact_angle_changeproc", "contact_angle_stuffer", {"proc_contact_angle_slider", "contact_slider", 41, Txt::kDegrees, 23, 0, kSliderPi}}},
    {51, 4, "bristle-scale", BrushCodec::kFloat, offsetof(P, bristle_scale), "%5.3f", 0.0f, true, true, false, {}, nullptr, {448, "Set Rake Brush Scale", Ctl::kSlider, "bristle_scale_changeproc", "bristle_scale_stuffer", {"proc_bristle_scale_slider", "bristle_scale_slider", 42, Txt::kPercent, 24, 0, 25 * 65536}}},
    {52, 4, "turn", BrushCodec::kFloat, offsetof(P, turn), "%5.3f", 0.0f, true, true, false, {}, nullptr, {450, "Set Rake Turn Amount", Ctl::kSlider, "turn_changeproc", "turn_stuffer", {"proc_turn_slider", "turn_angle_slider", 43, Txt::kPercent, 25, 0, 2 * 65536}}},
    {40, 4, "direction", BrushCodec::kFloat, offsetof(P, direction), "%5.3f", 0.0f, false, false, false},
    {53, 5, "color-variability-type", BrushCodec::kColorVariabilityType, offsetof(P, color_variability_type), nullptr, 0.0f, true, true, false, {}, nullptr, {354, "Set Color Variability Type", Ctl::kPopup, nullptr, nullptr, {"proc_color_variability_type", "color_variability_type", 108, Txt::kReal, 45, 0, 3, nullptr, true}}},
    {54, 5, "h-jitter", BrushCodec::kFloat, offsetof(P, h_jitter), "%5.3f", 0.0f, true, true, false, {}, nullptr, {352, "Set Color Variability Hue", Ctl::kSlider, "cvar_h_respond", "pp_cvar_h_stuffer", {"proc_h_jitter", "hue_variability_slider", 35, Txt::kPercent, 67, 0, 32768}}},
    {55, 5, "s-jitter", BrushCodec::kFloat, offsetof(P, s_jitter), "%5.3f", 0.0f, true, true, false, {}, nullptr, {353, "Set Color Variability Saturation", Ctl::kSlider, "cvar_s_respond", "pp_cvar_s_stuffer", {"proc_s_jitter", "saturation_variability_slider", 36, Txt::kPercent, 68, 0, 32768}}},
    {56, 5, "v-jitter", BrushCodec::kFloat, offsetof(P, v_jitter), "%5.3f", 0.0f, true, true, false, {}, nullptr, {355, "Set Color Variability Value", Ctl::kSlider, "cvar_v_respond", "pp_cvar_v_stuffer", {"proc_v_jitter", "value_variability_slider", 34, Txt::kPercent, 69, 0, 32768}}},
    {185, 5, "ignore-color-set-variability", BrushCodec::kFlag, offsetof(P, ignore_color_set_variability), nullptr, 1.0f, false, true, true},
    {57, 5, "foreground-color", BrushCodec::kColor, offsetof(P, foreground_color), nullptr, 0.0f, true, true, false},
    {58, 5, "background-color", BrushCodec::kColor, offsetof(P, background_color), nullptr, 0.0f, true, true, false},
    {59, 6, "clone-sample", BrushCodec::kFlag, offsetof(P, clone_sample), nullptr, 0.0f, true, true, false, {}, nullptr, {585, "Toggle Use Clone Color 2", Ctl::kCheckBox}},
    {60, 6, "clone-jitter-amount", BrushCodec::kShort, offsetof(P, clone_jitter_amount), nullptr, 0.0f, true, true, false, {}, nullptr, {344, "Set Clone Location Randomness", Ctl::kSlider, "clone_loc_changeproc", "clone_loc_stuffer", {"proc_cja_slider", "clone_jitter_amount_slider", 14, Txt::kReal, 21, 0, 50 * 65536}}},
    {61, 6, "clone-jitter-time-threshold", BrushCodec::kShort, offsetof(P, clone_jitter_time_threshold), nullptr, 0.0f, true, true, false, {}, nullptr, {345, "Set Clone Time Randomness", Ctl::kSlider, "clone_time_changeproc", "clone_time_stuffer", {"proc_cjtt_slider", "clone_jitter_time_slider", 15, Txt::kReal, 22, 0, 15 * 65536}}},
    {62, 6, "clone-type", BrushCodec::kCloneType, offsetof(P, clone_type), nullptr, 0.0f, true, true, false, {}, nullptr, {346, "Set Clone Type", Ctl::kPopup}},
    {63, 6, "clone-flags", BrushCodec::kCloneFlags, offsetof(P, clone_flags), nullptr, 0.0f, true, true, false},
    {64, 7, "resat", BrushCodec::kFloat, offsetof(P, resat), "%5.3f", 0.0f, true, true, false, {}, nullptr, {331, "Set Brush Resaturation", Ctl::kSlider, "resat_changeproc", "resat_stuffer"}},
    {65, 7, "bleed", BrushCodec::kFloat, offsetof(P, bleed), "%5.3f", 0.0f, true, true, false, {}, nullptr, {309, "Set Brush Bleed", Ctl::kSlider, "bleed_changeproc", "bleed_stuffer"}},
    {66, 7, "resat-taper-dist", BrushCodec::kFloat, offsetof(P, resat_taper_dist), "%7.1f", 0.0f, true, true, false, {}, nullptr, {317, "Set Brush Dryout", Ctl::kSlider, "resat_taper_changeproc", "resat_taper_stuffer"}},
    {67, 7, "tapering-resat", BrushCodec::kFlag, offsetof(P, tapering_resat), nullptr, 0.0f, true, true, false},
    {262, 7, "use-alpha-wells", BrushCodec::kFlag, offsetof(P, use_alpha_wells), nullptr, 0.0f, false, true, true, {282, "use_alpha_wells"}},
    {263, 7, "use-alpha-dryout", BrushCodec::kFlag, offsetof(P, use_alpha_dryout), nullptr, 0.0f, false, true, true, {283, "use_alpha_dryout"}},
    {68, 8, "radius-animator", BrushCodec::kAnimator, offsetof(P, radius_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {389, "Set Expression Size", Ctl::kPopup, nullptr, nullptr, {"proc_radius_popup", "expression_palette_radius", 19, Txt::kReal, 526, 1, 10}}},
    {69, 8, "angle-animator", BrushCodec::kAnimator, offsetof(P, angle_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {379, "Set Expression Angle", Ctl::kPopup, nullptr, nullptr, {"proc_angle_popup", "expression_palette_angle", 24, Txt::kReal, 531, 1, 10}}},
    {70, 8, "feature-size-animator", BrushCodec::kAnimator, offsetof(P, feature_size_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {383, "Set Expression Feature Size", Ctl::kPopup, nullptr, nullptr, {"proc_feature_size_popup", "expression_palette_feature_size", 82, Txt::kReal, 534, 1, 10}}},
    {71, 8, "flow-animator", BrushCodec::kAnimator, offsetof(P, flow_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {384, "Set Expression Flow", Ctl::kPopup, nullptr, nullptr, {"proc_flow_popup", "expression_palette_flow", 83, Txt::kReal, 535, 1, 10}}},
    {72, 8, "jitter-animator", BrushCodec::kAnimator, offsetof(P, jitter_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {386, "Set Expression Jitter", Ctl::kPopup, nullptr, nullptr, {"proc_jitter_popup", "expression_palette_jitter", 20, Txt::kReal, 527, 1, 10}}},
    {73, 8, "opacity-animator", BrushCodec::kAnimator, offsetof(P, opacity_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {387, "Set Expression Opacity", Ctl::kPopup, nullptr, nullptr, {"proc_opacity_animator_popup", "expression_palette_concentration", 22, Txt::kReal, 529, 1, 10}}},
    {74, 8, "grain-animator", BrushCodec::kAnimator, offsetof(P, grain_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {385, "Set Expression Grain", Ctl::kPopup, nullptr, nullptr, {"proc_opacity_popup", "expression_palette_penetration", 21, Txt::kReal, 528, 1, 10}}},
    {75, 8, "graduation-animator", BrushCodec::kAnimator, offsetof(P, graduation_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {381, "Set Expression Color", Ctl::kPopup, nullptr, nullptr, {"proc_graduation_popup", "expression_palette_color", 23, Txt::kReal, 530, 1, 10}}},
    {76, 8, "bleed-animator", BrushCodec::kAnimator, offsetof(P, bleed_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {380, "Set Expression Bleed", Ctl::kPopup, nullptr, nullptr, {"proc_bleed_popup", "expression_palette_bleed", 48, Txt::kReal, 533, 1, 10}}},
    {77, 8, "resat-animator", BrushCodec::kAnimator, offsetof(P, resat_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {388, "Set Expression Resaturation", Ctl::kPopup, nullptr, nullptr, {"proc_resat_popup", "expression_palette_resaturation", 47, Txt::kReal, 532, 1, 10}}},
    {78, 8, "depth-animator", BrushCodec::kAnimator, offsetof(P, depth_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {382, "Set Expression Depth", Ctl::kPopup, nullptr, nullptr, {"proc_expr_depth_popup", "expression_palette_depth", 114, Txt::kReal, 539, 1, 10}}},
    {79, 8, "rank1-animator", BrushCodec::kAnimator, offsetof(P, rank1_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {422, "Set Nozzle Rank 1", Ctl::kPopup, nullptr, nullptr, {"proc_rank1_popup", "rank_1", 52, Txt::kReal, 536, 1, 11}}},
    {80, 8, "rank2-animator", BrushCodec::kAnimator, offsetof(P, rank2_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {423, "Set Nozzle Rank 2", Ctl::kPopup, nullptr, nullptr, {"proc_rank2_popup", "rank_2", 53, Txt::kReal, 537, 1, 11}}},
    {81, 8, "rank3-animator", BrushCodec::kAnimator, offsetof(P, rank3_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {424, "Set Nozzle Rank 3", Ctl::kPopup, nullptr, nullptr, {"proc_rank3_popup", "rank_3", 54, Txt::kReal, 538, 1, 11}}},
    {82, 8, "volume-animator", BrushCodec::kAnimator, offsetof(P, volume_animator), nullptr, 0.0f, true, true, false, {}, nullptr, {390, "Set Expression Volume", Ctl::kPopup, nullptr, nullptr, {"proc_volume_popup", "expression_palette_volume", 135, Txt::kReal, 540, 1, 10}}},
    {187, 8, "radius-jitter", BrushCodec::kFloat, offsetof(P, radius_jitter), "%5.3f", 0.0f, false, true, false, {218, "radius_jitter"}, "Radius-Jitter"},
    {188, 8, "angle-jitter", BrushCodec::kFloat, offsetof(P, angle_jitter), "%5.3f", 0.0f, false, true, false, {219, "angle_jitter"}, "Angle-Jitter"},
    {189, 8, "feature-size-jitter", BrushCodec::kFloat, offsetof(P, feature_size_jitter), "%5.3f", 0.0f, false, true, false, {220, "feature_size_jitter"}, "Feature-Size-Jitter"},
    {190, 8, "flow-jitter", BrushCodec::kFloat, offsetof(P, flow_jitter), "%5.3f", 0.0f, false, true, false, {221, "flow_jitter"}, "Flow-Jitter"},
    {191, 8, "opacity-jitter", BrushCodec::kFloat, offsetof(P, opacity_jitter), "%5.3f", 0.0f, false, true, false, {222, "opacity_jitter"}, "Opacity-Jitter"},
    {192, 8, "grain-jitter", BrushCodec::kFloat, offsetof(P, grain_jitter), "%5.3f", 0.0f, false, true, false, {223, "grain_jitter"}, "Grain-Jitter"},
    {193, 8, "graduation-jitter", BrushCodec::kFloat, offsetof(P, graduation_jitter), "%5.3f", 0.0f, false, true, false, {224, "graduation_jitter"}, "Graduation-Jitter"},
    {194, 8, "depth-jitter", BrushCodec::kFloat, offsetof(P, depth_jitter), "%5.3f", 0.0f, false, true, false, {225, "depth_jitter"}, "Depth-Jitter"},
    {195, 8, "radius-jitter-scale", BrushCodec::kFloat, offsetof(P, radius_jitter_scale), "%5.3f", 0.0f, false, true, true, {226, "radius_jitter_scale"}, "radius_jitter_scale"},
    {196, 8, "angle-jitter-scale", BrushCodec::kFloat, offsetof(P, angle_jitter_scale), "%5.3f", 0.0f, false, true, true, {227, "angle_jitter_scale"}, "angle_jitter_scale"},
    {197, 8, "feature-size-jitter-scale", BrushCodec::kFloat, offsetof(P, feature_size_jitter_scale), "%5.3f", 0.0f, false, true, true, {228, "feature_size_jitter_scale"}, "feature_size_jitter_scale"},
    {198, 8, "flow-jitter-scale", BrushCodec::kFloat, offsetof(P, flow_jitter_scale), "%5.3f", 0.0f, false, true, true, {229, "flow_jitter_scale"}, "flow_jitter_scale"},
    {199, 8, "opacity-jitter-scale", BrushCodec::kFloat, offsetof(P, opacity_jitter_scale), "%5.3f", 0.0f, false, true, true, {230, "opacity_jitter_scale"}, "opacity_jitter_scale"},
    {200, 8, "grain-jitter-scale", BrushCodec::kFloat, offsetof(P, grain_jitter_scale), "%5.3f", 0.0f, false, true, true, {231, "grain_jitter_scale"}, "grain_jitter_scale"},
    {201, 8, "graduation-jitter-scale", BrushCodec::kFloat, offsetof(P, graduation_jitter_scale), "%5.3f", 0.0f, false, true, true, {232, "graduation_jitter_scale"}, "graduation_jitter_scale"},
    {202, 8, "depth-jitter-scale", BrushCodec::kFloat, offsetof(P, depth_jitter_scale), "%5.3f", 0.0f, false, true, true, {233, "depth_jitter_scale"}, "depth_jitter_scale"},
    {203, 8, "color-variability-jitter-scale", BrushCodec::kFloat, offsetof(P, color_variability_jitter_scale), "%5.3f", 0.0f, false, true, true, {234, "color_variability_jitter_scale"}, "color_variability_jitter_scale"},
    {204, 8, "min-feature-size-fraction", BrushCodec::kFloat, offsetof(P, min_feature_size_fraction), "%5.3f", 0.0f, false, true, false, {235, "min_feature_size_fraction"}, "Min-Feature-Size-Fraction"},
    {205, 8, "min-opacity-fraction", BrushCodec::kFloat, offsetof(P, min_opacity_fraction), "%5.3f", 0.0f, false, true, false, {236, "min_opacity_fraction"}, "Min-Opacity-Fraction"},
    {206, 8, "min-grain-fraction", BrushCodec::kFloat, offsetof(P, min_grain_fraction), "%5.3f", 0.0f, false, true, false, {237, "min_grain_fraction"}, "Min-Grain-Fraction"},
    {207, 8, "min-bleed-fraction", BrushCodec::kFloat, offsetof(P, min_bleed_fraction), "%5.3f", 0.0f, false, true, false, {238, "min_bleed_fraction"}, "Min-Bleed-Fraction"},
    {208, 8, "min-resat-fraction", BrushCodec::kFloat, offsetof(P, min_resat_fraction), "%5.3f", 0.0f, false, true, false, {239, "min_resat_fraction"}, "Min-Resat-Fraction"},
    {209, 8, "min-depth-fraction", BrushCodec::kFloat, offsetof(P, min_depth_fraction), "%5.3f", 0.0f, false, true, false, {240, "min_depth_fraction"}, "Min-Depth-Fraction"},
    {155, 8, "use-brush-tracking", BrushCodec::kFlag, offsetof(P, use_brush_tracking), nullptr, 0.0f, false, true, true},
    {156, 8, "brush-tracking-vscale", BrushCodec::kFloat, offsetof(P, brush_tracking_vscale), "%5.3f", 4.0f, false, true, true},
    {157, 8, "brush-tracking-vpower", BrushCodec::kFloat, offsetof(P, brush_tracking_vpower), "%5.3f", 1.39f, false, true, true},
    {158, 8, "brush-tracking-pscale", BrushCodec::kFloat, offsetof(P, brush_tracking_pscale), "%5.3f", 1.0f, false, true, true},
    {159, 8, "brush-tracking-ppower", BrushCodec::kFloat, offsetof(P, brush_tracking_ppower), "%5.3f", 2.23f, false, true, true},
    {83, 8, "direction-angle", BrushCodec::kFloat, offsetof(P, direction_angle), "%5.3f", 0.0f, false, true, false, {}, nullptr, {365, "Set Direction Angle", Ctl::kSlider, "direction_angle_changeproc", "direction_angle_stuffer", {"proc_direction_angle_slider", "direction_angle_slider", 152, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {84, 8, "direction-bleed", BrushCodec::kFloat, offsetof(P, direction_bleed), "%5.3f", 0.0f, false, true, false, {}, nullptr, {366, "Set Direction Bleed", Ctl::kSlider, "direction_bleed_changeproc", "direction_bleed_stuffer", {"proc_direction_bleed_slider", "direction_bleed_slider", 153, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {85, 8, "direction-color", BrushCodec::kFloat, offsetof(P, direction_color), "%5.3f", 0.0f, false, true, false, {}, nullptr, {367, "Set Direction Color", Ctl::kSlider, "direction_color_changeproc", "direction_color_stuffer", {"proc_direction_color_slider", "direction_color_slider", 154, Txt::kPercent, 27, 0, 65536}}},
    {86, 8, "direction-depth", BrushCodec::kFloat, offsetof(P, direction_depth), "%5.3f", 0.0f, false, true, false, {}, nullptr, {368, "Set Direction Depth", Ctl::kSlider, "direction_depth_changeproc", "direction_depth_stuffer", {"proc_direction_depth_slider", "direction_depth_slider", 155, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {87, 8, "direction-feature", BrushCodec::kFloat, offsetof(P, direction_feature), "%5.3f", 0.0f, false, true, false, {}, nullptr, {369, "Set Direction Feature", Ctl::kSlider, "direction_feature_changeproc", "direction_feature_stuffer", {"proc_direction_feature_slider", "direction_feature_slider", 156, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {88, 8, "direction-flow", BrushCodec::kFloat, offsetof(P, direction_flow), "%5.3f", 0.0f, false, true, false, {}, nullptr, {370, "Set Direction Flow", Ctl::kSlider, "direction_flow_changeproc", "direction_flow_stuffer", {"proc_direction_flow_slider", "direction_flow_slider", 157, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {89, 8, "direction-grain", BrushCodec::kFloat, offsetof(P, direction_grain), "%5.3f", 0.0f, false, true, false, {}, nullptr, {371, "Set Direction Grain", Ctl::kSlider, "direction_grain_changeproc", "direction_grain_stuffer", {"proc_direction_grain_slider", "direction_grain_slider", 158, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {90, 8, "direction-jitter", BrushCodec::kFloat, offsetof(P, direction_jitter), "%5.3f", 0.0f, false, true, false, {}, nullptr, {372, "Set Direction Jitter", Ctl::kSlider, "direction_jitter_changeproc", "direction_jitter_stuffer", {"proc_direction_jitter_slider", "direction_jitter_slider", 159, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {91, 8, "direction-opacity", BrushCodec::kFloat, offsetof(P, direction_opacity), "%5.3f", 0.0f, false, true, false, {}, nullptr, {373, "Set Direction Opacity", Ctl::kSlider, "direction_opacity_changeproc", "direction_opacity_stuffer", {"proc_direction_opacity_slider", "direction_opacity_slider", 160, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {92, 8, "direction-rank", BrushCodec::kFloat, offsetof(P, direction_rank), "%5.3f", 0.0f, false, true, false, {}, nullptr, {374, "Set Direction Rank", Ctl::kSlider, "direction_rank_changeproc", "direction_rank_stuffer", {"proc_direction_rank_slider", "direction_rank_slider", 161, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {93, 8, "direction-resaturation", BrushCodec::kFloat, offsetof(P, direction_resaturation), "%5.3f", 0.0f, false, true, false, {}, nullptr, {375, "Set Direction Resaturation", Ctl::kSlider, "direction_resaturation_changeproc", "direction_resaturation_stuffer", {"proc_direction_resaturation_slider", "direction_resaturation_slider", 162, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {94, 8, "direction-size", BrushCodec::kFloat, offsetof(P, direction_size), "%5.3f", 0.0f, false, true, false, {}, nullptr, {376, "Set Direction Size", Ctl::kSlider, "direction_size_changeproc", "direction_size_stuffer", {"proc_direction_size_slider", "direction_size_slider", 163, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {95, 8, "direction-volume", BrushCodec::kFloat, offsetof(P, direction_volume), "%5.3f", 0.0f, false, true, false, {}, nullptr, {377, "Set Direction Volume", Ctl::kSlider, "direction_volume_changeproc", "direction_volume_stuffer", {"proc_direction_volume_slider", "direction_volume_slider", 164, Txt::kDegrees, 27, 0, kSliderTwoPi}}},
    {96, 8, "mouse-pressure", BrushCodec::kFloat, offsetof(P, mouse_pressure), "%5.3f", 0.0f, true, true, false, {}, nullptr, {417, "Set Mouse Pressure", Ctl::kSlider, "mouse_pressure_changeproc", "mouse_pressure_stuffer"}},
    {97, 8, "mouse-tilt", BrushCodec::kFloat, offsetof(P, mouse_tilt), "%5.3f", 0.0f, true, true, false, {}, nullptr, {418, "Set Mouse Tilt", Ctl::kSlider, "mouse_tilt_changeproc", "mouse_tilt_stuffer"}},
    {98, 8, "mouse-bearing", BrushCodec::kFloat, offsetof(P, mouse_bearing), "%5.3f", 0.0f, true, true, false, {}, nullptr, {416, "Set Mouse Bearing", Ctl::kSlider, "mouse_bearing_changeproc", "mouse_bearing_stuffer"}},
    {184, 8, "mouse-rotation", BrushCodec::kFloat, offsetof(P, mouse_rotation), "%5.3f", 0.0f, false, true, true, {206, "mouse_rotation"}},
    {99, 8, "mouse-wheel", BrushCodec::kFloat, offsetof(P, mouse_wheel), "%5.3f", 0.0f, true, true, false, {}, nullptr, {419, "Set Mouse Wheel", Ctl::kSlider, "mouse_wheel_changeproc", "mouse_wheel_stuffer"}},
    {154, 8, "velocity-bias", BrushCodec::kFloat, offsetof(P, velocity_bias), "%5.3f", 1.0f, false, true, true},
    {186, 8, "bleed-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 8, "resat-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 8, "rank1-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 8, "rank2-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 8, "rank3-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 8, "volume-jitter", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {166, 9, "wetness", BrushCodec::kFloat, offsetof(P, lbm_wetness), "%5.3f", 0.5f, false, true, true, {194, "lbm_wetness"}},
    {172, 9, "viscosity", BrushCodec::kFloat, offsetof(P, viscosity), "%5.3f", 0.1f, false, true, true, {199, "lbm_viscosity"}},
    {167, 9, "relaxation", BrushCodec::kFloat, offsetof(P, relaxation), "%5.3f", 0.25f, false, true, true},
    {169, 9, "paper-permeability", BrushCodec::kFloat, offsetof(P, paper_permeability), "%5.3f", 1.0f, false, true, true, {196, "lbm_paper_permeability"}},
    {168, 9, "paper-roughness", BrushCodec::kFloat, offsetof(P, paper_roughness), "%5.3f", 0.5f, false, true, true, {195, "lbm_paper_roughness"}},
    {170, 9, "evaporation", BrushCodec::kFloat, offsetof(P, evaporation), "%5.3f", 0.25f, false, true, true, {197, "lbm_evaporation"}},
    {171, 9, "paper-absorption", BrushCodec::kFloat, offsetof(P, paper_absorption), "%5.3f", 0.25f, false, true, true, {198, "lbm_paper_absorbtion"}},
    {173, 9, "granulation", BrushCodec::kFloat, offsetof(P, granulation), "%5.3f", 0.0f, false, true, true, {200, "lbm_granulation"}},
    {174, 9, "fixture-rate", BrushCodec::kFloat, offsetof(P, fixture_rate), "%5.3f", 0.5f, false, true, true, {201, "lbm_fixture_rate"}},
    {175, 9, "pigment-weight", BrushCodec::kFloat, offsetof(P, pigment_weight), "%5.3f", 0.95f, false, true, true, {202, "lbm_pigment_weight"}},
    {179, 9, "blend-rate", BrushCodec::kFloat, offsetof(P, blend_rate), "%5.3f", 0.75f, false, true, true, {205, "lbm_oil_blend_rate"}},
    {176, 9, "pickup-rate", BrushCodec::kFloat, offsetof(P, pickup_rate), "%5.3f", 0.2f, false, true, true, {203, "lbm_pickup_rate"}},
    {177, 9, "concentration", BrushCodec::kFloat, offsetof(P, concentration), "%5.3f", 1.0f, false, true, true, {204, "lbm_concentration"}},
    {178, 9, "animation-step", BrushCodec::kFloat, offsetof(P, animation_step), "%5.3f", 3.0f, false, true, true},
    {180, 9, "use-flowmap-as-source", BrushCodec::kFlag, offsetof(P, use_flowmap_as_source), nullptr, 0.0f, false, true, true, {212, "lbm_use_flowmap_as_source"}},
    {186, 9, "use-flowmap", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-scale", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-brightness", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-contrast", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-direction", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-invert", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "flowmap-source", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {186, 9, "selected-flowmap-id", BrushCodec::kIgnored, 0, nullptr, 0.0f, false, false, false},
    {210, 10, "particle-use-glow", BrushCodec::kFlag, offsetof(P, particle_use_glow), nullptr, 0.0f, false, true, true, {241, "particle_use_glow"}},
    {211, 10, "particle-flow-randomize-chaos", BrushCodec::kFlag, offsetof(P, particle_flow_randomize_chaos), nullptr, 0.0f, false, true, true, {242, "particle_flow_randomize_chaos"}},
    {212, 10, "particle-count", BrushCodec::kFloat, offsetof(P, particle_count), "%5.3f", 0.1f, false, true, true, {243, "particle_count"}},
    {213, 10, "particle-weight", BrushCodec::kFloat, offsetof(P, particle_weight), "%5.3f", 1.0f, false, true, true, {244, "particle_weight"}},
    {214, 10, "particle-weight-jitter", BrushCodec::kFloat, offsetof(P, particle_weight_jitter), "%5.3f", 0.0f, false, true, true, {245, "particle_weight_jitter"}},
    {215, 10, "particle-damping", BrushCodec::kFloat, offsetof(P, particle_damping), "%5.3f", 0.1f, false, true, true, {246, "particle_damping"}},
    {216, 10, "particle-damping-jitter", BrushCodec::kFloat, offsetof(P, particle_damping_jitter), "%5.3f", 0.0f, false, true, true, {247, "particle_damping_jitter"}},
    {217, 10, "particle-global-noise", BrushCodec::kFloat, offsetof(P, particle_global_noise), "%5.3f", 0.1f, false, true, true, {248, "particle_global_noise"}},
    {218, 10, "particle-local-noise", BrushCodec::kFloat, offsetof(P, particle_local_noise), "%5.3f", 0.1f, false, true, true, {249, "particle_local_noise"}},
    {219, 10, "particle-global-noise-scale", BrushCodec::kFloat, offsetof(P, particle_global_noise_scale), "%5.3f", 0.5f, false, true, true, {250, "particle_global_noise_scale"}},
    {220, 10, "particle-local-noise-scale", BrushCodec::kFloat, offsetof(P, particle_local_noise_scale), "%5.3f", 0.5f, false, true, true, {251, "particle_local_noise_scale"}},
    {221, 10, "particle-wind-strength", BrushCodec::kFloat, offsetof(P, particle_wind_strength), "%5.3f", 0.0f, false, true, true, {252, "particle_wind_strength"}},
    {222, 10, "particle-wind-direction", BrushCodec::kFloat, offsetof(P, particle_wind_direction), "%5.3f", 0.0f, false, true, true, {253, "particle_wind_direction"}},
    {223, 10, "particle-flowmap", BrushCodec::kFloat, offsetof(P, particle_flowmap), "%5.3f", 0.0f, false, true, true, {254, "particle_flowmap"}},
    {224, 10, "particle-orbit-velocity", BrushCodec::kFloat, offsetof(P, particle_orbit_velocity), "%5.3f", 0.5f, false, true, true, {255, "particle_orbit_velocity"}},
    {225, 10, "particle-orbit-acceleration", BrushCodec::kFloat, offsetof(P, particle_orbit_acceleration), "%5.3f", 0.5f, false, true, true, {256, "particle_orbit_acceleration"}},
    {226, 10, "particle-orbit-gravity", BrushCodec::kFloat, offsetof(P, particle_orbit_gravity), "%5.3f", 0.5f, false, true, true, {257, "particle_orbit_gravity"}},
    {227, 10, "particle-emission-jitter", BrushCodec::kFloat, offsetof(P, particle_emission_jitter), "%5.3f", 1.0f, false, true, true, {258, "particle_emission_jitter"}},
    {228, 10, "particle-emission-lum-sketch", BrushCodec::kFloat, offsetof(P, particle_emission_lum_sketch), "%5.3f", 0.0f, false, true, true, {259, "particle_emission_lum_sketch"}},
    {229, 10, "particle-emission-grad-sketch", BrushCodec::kFloat, offsetof(P, particle_emission_grad_sketch), "%5.3f", 0.0f, false, true, true, {260, "particle_emission_grad_sketch"}},
    {230, 10, "particle-spring-stiffness", BrushCodec::kFloat, offsetof(P, particle_spring_stiffness), "%5.3f", 0.5f, false, true, true, {261, "particle_spring_stiffness"}},
    {231, 10, "particle-spring-stiffness-jitter", BrushCodec::kFloat, offsetof(P, particle_spring_stiffness_jitter), "%5.3f", 0.0f, false, true, true, {262, "particle_spring_stiffness_jitter"}},
    {232, 10, "particle-spring-length-jitter", BrushCodec::kFloat, offsetof(P, particle_spring_length_jitter), "%5.3f", 0.0f, false, true, true, {263, "particle_spring_length_jitter"}},
    {233, 10, "particle-spring-min-length", BrushCodec::kFloat, offsetof(P, particle_spring_min_length), "%5.3f", 0.25f, false, true, true, {264, "particle_spring_min_length"}},
    {234, 10, "particle-spring-path-opacity", BrushCodec::kFloat, offsetof(P, particle_spring_path_opacity), "%5.3f", 1.0f, false, true, true, {265, "particle_spring_path_opacity"}},
    {235, 10, "particle-spring-link-opacity", BrushCodec::kFloat, offsetof(P, particle_spring_link_opacity), "%5.3f", 1.0f, false, true, true, {266, "particle_spring_link_opacity"}},
    {236, 10, "particle-spring-geometry", BrushCodec::kSpringGeometry, offsetof(P, particle_spring_geometry), nullptr, 2.0f, false, true, true, {267, "particle_spring_geometry", 0, 3}},
    {237, 10, "particle-wind-strength-animator", BrushCodec::kAnimator, offsetof(P, particle_wind_strength_animator), nullptr, 1.0f, false, true, true},
    {238, 10, "particle-wind-direction-animator", BrushCodec::kAnimator, offsetof(P, particle_wind_direction_animator), nullptr, 1.0f, false, true, true},
    {239, 10, "particle-global-noise-animator", BrushCodec::kAnimator, offsetof(P, particle_global_noise_animator), nullptr, 1.0f, false, true, true},
    {240, 10, "particle-local-noise-animator", BrushCodec::kAnimator, offsetof(P, particle_local_noise_animator), nullptr, 1.0f, false, true, true},
    {241, 10, "particle-orbit-gravity-animator", BrushCodec::kAnimator, offsetof(P, particle_orbit_gravity_animator), nullptr, 1.0f, false, true, true},
    {243, 10, "particle-emission-jitter-animator", BrushCodec::kAnimator, offsetof(P, particle_emission_jitter_animator), nullptr, 1.0f, false, true, true},
    {242, 10, "particle-spring-stiffness-animator", BrushCodec::kAnimator, offsetof(P, particle_spring_stiffness_animator), nullptr, 1.0f, false, true, true},
    {244, 10, "particle-wind-strength-invert", BrushCodec::kFlag, offsetof(P, particle_wind_strength_invert), nullptr, 0.0f, false, true, true},
    {245, 10, "particle-wind-direction-invert", BrushCodec::kFlag, offsetof(P, particle_wind_direction_invert), nullptr, 0.0f, false, true, true},
    {246, 10, "particle-global-noise-invert", BrushCodec::kFlag, offsetof(P, particle_global_noise_invert), nullptr, 0.0f, false, true, true},
    {247, 10, "particle-local-noise-invert", BrushCodec::kFlag, offsetof(P, particle_local_noise_invert), nullptr, 0.0f, false, true, true},
    {248, 10, "particle-orbit-gravity-invert", BrushCodec::kFlag, offsetof(P, particle_orbit_gravity_invert), nullptr, 0.0f, false, true, true},
    {250, 10, "particle-emission-jitter-invert", BrushCodec::kFlag, offsetof(P, particle_emission_jitter_invert), nullptr, 0.0f, false, true, true},
    {249, 10, "particle-spring-stiffness-invert", BrushCodec::kFlag, offsetof(P, particle_spring_stiffness_invert), nullptr, 0.0f, false, true, true},
    {251, 14, "dynamic-stamp-speckle-thickness", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_thickness), "%5.3f", 0.25f, false, true, true, {271, "ds_speckle_thickness"}},
    {252, 14, "dynamic-stamp-speckle-min-thickness", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_min_thickness), "%5.3f", 0.0f, false, true, true, {272, "ds_speckle_min_thickness"}},
    {253, 14, "dynamic-stamp-speckle-thickness-clumpiness", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_thickness_clumpiness), "%5.3f", 0.5f, false, true, true, {273, "ds_speckle_thickness_clumpiness"}},
    {254, 14, "dynamic-stamp-speckle-thickness-clumpiness-scale", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_thickness_clumpiness_scale), "%5.3f", 0.5f, false, true, true, {274, "ds_speckle_thickness_clumpiness_scale"}},
    {255, 14, "dynamic-stamp-speckle-opacity-clumpiness", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_opacity_clumpiness), "%5.3f", 0.5f, false, true, true, {275, "ds_speckle_opacity_clumpiness"}},
    {256, 14, "dynamic-stamp-speckle-opacity-clumpiness-scale", BrushCodec::kFloat, offsetof(P, dynamic_stamp_speckle_opacity_clumpiness_scale), "%5.3f", 0.5f, false, true, true, {276, "ds_speckle_opacity_clumpiness_scale"}},
    {257, 14, "dynamic-stamp-speckle-thickness-clumpiness-jitter", BrushCodec::kFlag, offsetof(P, dynamic_stamp_speckle_thickness_clumpiness_jitter), nullptr, 0.0f, false, true, true, {277, "ds_speckle_thickness_clumpiness_jitter"}},
    {258, 14, "dynamic-stamp-speckle-opacity-clumpiness-jitter", BrushCodec::kFlag, offsetof(P, dynamic_stamp_speckle_opacity_clumpiness_jitter), nullptr, 0.0f, false, true, true, {278, "ds_speckle_opacity_clumpiness_jitter"}},
    {261, 14, "dynamic-stamp-speckle-hard-edge", BrushCodec::kFlag, offsetof(P, dynamic_stamp_speckle_hard_edge), nullptr, 1.0f, false, true, true, {279, "ds_speckle_hard_edge"}},
    {259, 14, "dynamic-stamp-speckle-thickness-animator", BrushCodec::kAnimator, offsetof(P, dynamic_stamp_speckle_thickness_animator), nullptr, 1.0f, false, true, true, {280, "ds_speckle_thickness_animator", 0, 26}},
    {260, 14, "dynamic-stamp-speckle-thickness-invert", BrushCodec::kFlag, offsetof(P, dynamic_stamp_speckle_thickness_invert), nullptr, 0.0f, false, true, true, {281, "ds_speckle_thickness_invert"}},
    {267, 15, "size-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.size.enabled), nullptr, 0.0f, false, true, true, {284, "size_audio_expression_enabled"}},
    {268, 15, "opacity-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.opacity.enabled), nullptr, 0.0f, false, true, true, {285, "opacity_audio_expression_enabled"}},
    {269, 15, "grain-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.grain.enabled), nullptr, 0.0f, false, true, true, {286, "grain_audio_expression_enabled"}},
    {270, 15, "angle-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.angle.enabled), nullptr, 0.0f, false, true, true, {287, "angle_audio_expression_enabled"}},
    {271, 15, "feature-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.feature.enabled), nullptr, 0.0f, false, true, true, {288, "feature_audio_expression_enabled"}},
    {272, 15, "flow-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.flow.enabled), nullptr, 0.0f, false, true, true, {289, "flow_audio_expression_enabled"}},
    {273, 15, "color-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.color.enabled), nullptr, 0.0f, false, true, true, {290, "color_audio_expression_enabled"}},
    {274, 15, "bleed-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.bleed.enabled), nullptr, 0.0f, false, true, true, {291, "bleed_audio_expression_enabled"}},
    {275, 15, "resaturation-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.resaturation.enabled), nullptr, 0.0f, false, true, true, {292, "resaturation_audio_expression_enabled"}},
    {276, 15, "depth-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.depth.enabled), nullptr, 0.0f, false, true, true, {293, "depth_audio_expression_enabled"}},
    {277, 15, "volume-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.volume.enabled), nullptr, 0.0f, false, true, true, {294, "volume_audio_expression_enabled"}},
    {278, 15, "stroke_jitter-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.stroke_jitter.enabled), nullptr, 0.0f, false, true, true, {295, "stroke_jitter_audio_expression_enabled"}},
    {279, 15, "particles_force-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.particles_force.enabled), nullptr, 0.0f, false, true, true, {296, "particles_force_audio_expression_enabled"}},
    {280, 15, "particles_direction-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.particles_direction.enabled), nullptr, 0.0f, false, true, true, {297, "particles_direction_audio_expression_enabled"}},
    {281, 15, "particles_global_chaos-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.particles_global_chaos.enabled), nullptr, 0.0f, false, true, true, {298, "particles_global_chaos_audio_expression_enabled"}},
    {282, 15, "particles_local_chaos-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.particles_local_chaos.enabled), nullptr, 0.0f, false, true, true, {299, "particles_local_chaos_audio_expression_enabled"}},
    {283, 15, "flow_particles_position-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.flow_particles_position.enabled), nullptr, 0.0f, false, true, true, {300, "flow_particles_position_audio_expression_enabled"}},
    {284, 15, "gravity_particles_spin_rate-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.gravity_particles_spin_rate.enabled), nullptr, 0.0f, false, true, true, {301, "gravity_particles_spin_rate_audio_expression_enabled"}},
    {285, 15, "spring_particles_stiffness-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.spring_particles_stiffness.enabled), nullptr, 0.0f, false, true, true, {302, "spring_particles_stiffness_audio_expression_enabled"}},
    {286, 15, "dynamic_speckle_thickness-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.dynamic_speckle_thickness.enabled), nullptr, 0.0f, false, true, true, {303, "dynamic_speckle_thickness_audio_expression_enabled"}},
    {287, 15, "color_variability-enabled", BrushCodec::kAudioFlag, offsetof(P, audio.color_variability.enabled), nullptr, 0.0f, false, true, true, {304, "color_variability_audio_expression_enabled"}},
    {181, 16, "use-multicore", BrushCodec::kFlag, offsetof(P, use_multicore), nullptr, 0.0f, false, true, true},
    {182, 16, "use-opencl", BrushCodec::kFlag, offsetof(P, use_opencl), nullptr, 0.0f, false, true, true},
    {100, 11, "pf-identifier", BrushCodec::kName31, offsetof(P, pf_identifier), nullptr, 0.0f, true, true, false},
    {101, 11, "pf-res-type", BrushCodec::kResType, offsetof(P, pf_res_type), nullptr, 0.0f, true, true, false},
    {102, 11, "pf-private-data", BrushCodec::kHex44, offsetof(P, pf_private_data), nullptr, 0.0f, true, true, false},
    {103, 11, "identifier", BrushCodec::kName31, offsetof(P, identifier), nullptr, 0.0f, true, true, false},
    {104, 11, "res-type", BrushCodec::kResType, offsetof(P, res_type), nullptr, 0.0f, true, true, false},
    {105, 11, "private-data", BrushCodec::kHex44, offsetof(P, private_data), nullptr, 0.0f, true, true, false},
    {106, 12, "brush-control-flags", BrushCodec::kBrushControlFlags, offsetof(P, brush_control_flags), nullptr, 0.0f, true, true, false},
    {107, 12, "brush-control-flags2", BrushCodec::kBrushControlFlags2, offsetof(P, brush_control_flags2), nullptr, 0.0f, true, true, false},
};
// clang-format on

// The setting's attribute number, the bit, the command number and item name.
// clang-format off
const BrushFlagControl kBrushFlagControls[] = {
    {8, 0x800, 532, "Toggle Expression Angle Invert"},
    {8, 0x2000, 533, "Toggle Expression Bleed Invert"},
    {8, 0x400, 534, "Toggle Expression Color Invert"},
    {8, 0x10000, 535, "Toggle Expression Depth Invert"},
    {8, 0x4000, 536, "Toggle Expression Feature Invert"},
    {8, 0x8000, 537, "Toggle Expression Flow Invert"},
    {8, 0x200, 538, "Toggle Expression Grain Invert"},
    {8, 0x80, 539, "Toggle Expression Jitter Invert"},
    {8, 0x100, 540, "Toggle Expression Opacity Invert"},
    {8, 0x1000, 541, "Toggle Expression Resaturation Invert"},
    {8, 0x8, 542, "Toggle Expression Size Invert"},
    {8, 0x100000, 543, "Toggle Expression Volume Invert"},
    {29, 0x4, 549, "Toggle Impasto Invert"},
    {29, 0x8, 550, "Toggle Impasto Negative Depth"},
    {8, 0x20000, 553, "Toggle Nozzle Rank 1 Invert"},
    {8, 0x40000, 554, "Toggle Nozzle Rank 2 Invert"},
    {8, 0x80000, 555, "Toggle Nozzle Rank 3 Invert"},
    {8, 0x4, 566, "Toggle Random Brush Stroke Grain"},
    {8, 0x10, 567, "Toggle Random Clone Source"},
    {8, 0x20, 578, "Toggle Soften Rake Bristle Edge"},
    {8, 0x40, 582, "Toggle Two-Dimensional Well"},
};
// clang-format on

} // namespace

// The rows come back in document order, which is neither the order of attribute numbers nor that
// of group numbers: the first row is attribute 143, and groups 14, 15 and 16 stand before 11 and
// 12. A position in the span is therefore not an attribute number; to find one, compare the row's
// number. Numbers can repeat as well: the rows that are read and dropped share 186. The span views
// the constant array itself, so pointers to its rows stay valid for the whole run and are the same
// pointers the lookups below hand out.
std::span<const BrushSetting> brush_settings() { return kBrushSettingRows; }

// Each entry ties one bit of a flag word to a command, and the attribute number in it says which
// setting holds the word: 8 is behavior-flags, 29 is z-drawing-mask. The two differ in access.
// brush_setting_integer reads attribute 29 as a 16-bit field, but it has no case for the codec of
// attribute 8 and answers 0, so those bits have to be reached through the record's own field. Bits
// such as 0x100000 would not fit a 16-bit value either. The entries are sorted by command number,
// from 532 to 582.
std::span<const BrushFlagControl> brush_flag_controls() { return kBrushFlagControls; }

// Gives the sliders that a script can drive, as pointers into the row table in document order, so
// radius comes before min-radius-fraction. A slider qualifies by having a script handler;
// min-x-squeeze is a slider too, but its row lists no script face and it is left out. The ranges
// in these rows are 16.16 fixed point even where the record field is a float or a short: advance
// runs from 655 to 131072, about 0.01 to 2.0, and njitter from 131072 to 1966080, which is 2 to
// 30.
std::span<const BrushSetting* const> brush_script_sliders() {
    // The list is made on the first call and kept, so later calls cost nothing and return the same
    // storage. The language guarantees that a function-local static is initialised once, even when
    // several threads make the first call together. The vector is const, which matters because a
    // span is handed out over its elements: a later push_back could move them and leave earlier
    // callers with dangling spans.
    static const std::vector<const BrushSetting*> rows = [] {
        // Holds pointers, not copies, so a caller can compare an entry with the result of
        // brush_setting_of_parameter or with the address of an element of brush_settings and find
        // the same row.
        std::vector<const BrushSetting*> sliders;
        // Iterates by reference on purpose: the address of s is stored, and it must be the address
        // of the element in the static array. With a by-value loop variable the stored pointers
        // would refer to a copy that dies at the end of each turn. The handler test asks only
        // whether a handler name is present, not what it says.
        for (const BrushSetting& s : kBrushSettingRows)
            if (s.control.kind == BrushControlKind::kSlider && s.control.script.handler) sliders.push_back(&s);
        // Moves or elides the local vector into the static one. The pointers inside it are
        // unaffected, since they refer to the row table and not to the vector's own storage.
        return sliders;
    }();
    // Converts the static vector to a span over its pointers. The caller gets a view, owns nothing
    // and may keep it, because the vector lives until the program's static objects are destroyed.
    return rows;
}

// Gives the sliders of brush_script_sliders together with the pop-ups that have a script handler,
// mixed in document order; dab-type, brush-source, stroke-type and pen-type, all pop-ups, come
// before the first slider, radius. A caller has to look at the control's kind before using the
// range, because a slider's range is in 16.16 while a pop-up's counts list entries:
// radius-animator has 1 to 10, not fractions of 65536. Every pop-up in this list has a codec that
// brush_setting_integer can read.
std::span<const BrushSetting* const> brush_script_controls() {
    // A second static list, independent of the one in brush_script_sliders. Both are filtered from
    // the same rows, so a row added to the table with a handler and a slider kind shows up in both
    // without any other change, while a pop-up shows up here only.
    static const std::vector<const BrushSetting*> rows = [] {
        // Collects in table order and does not sort, so a position in the result depends on where
        // a row stands in the table. Inserting a row with a script handler shifts the positions of
        // the ones after it; a stored position is not a lasting identity for a control, whereas
        // the row pointer or its attribute number is.
        std::vector<const BrushSetting*> controls;
        // The handler is tested first, then the kind. Rows without a script face drop out at the
        // first test, for example liquid-ink-type, which is a pop-up with only a command and a
        // name. The kind test keeps check boxes out of the list; no check-box row in the table has
        // a handler, so it takes effect only if one is given a handler later.
        for (const BrushSetting& s : kBrushSettingRows)
            if (s.control.script.handler &&
                (s.control.kind == BrushControlKind::kSlider || s.control.kind == BrushControlKind::kPopup))
                controls.push_back(&s);
        // The finished list becomes the value of the static above. From here on it is read only,
        // and a change to the set of scripted controls is made in the row table rather than in
        // this function.
        return controls;
    }();
    // As with the slider list, the span refers to static storage, so repeated calls return views
    // of the same elements and a caller need not copy them.
    return rows;
}

namespace {

// Turns a row into a reference to its field inside a given record, so that one piece of code can
// serve every field of the same stored type. The caller chooses T, and nothing here checks it
// against the row's codec: with the wrong T a write would spill into the neighbouring fields, for
// instance four bytes of an int32_t over a two-byte short. The functions below pick T by switching
// on the codec, and new callers have to do the same.
template <class T> T& brush_setting_field(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The offset comes from offsetof and counts bytes, so the record's address is first turned
    // into an unsigned char pointer; adding the offset to a BrushDefinitionPacked pointer would
    // step by whole records. Nested fields work the same way, since offsetof(P,
    // audio.size.enabled) is already measured from the start of the record. The ignored and
    // end-of-element rows carry offset 0 and have no field of their own, so using one here would
    // address the first bytes of the record, which belong to another setting.
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&d) + s.offset);
}

} // namespace

// Puts the row's default into its field, converting the float in which the table keeps every
// default to the type the field is stored in. It does not look at whether the attribute is
// required or whether an upgraded old record should take the default: the caller decides which
// rows to apply. Called for a required row such as radius it would write the table's 0.0. No other
// field of the record is touched.
void brush_setting_set_default(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The codec decides the stored type, so each case must agree with the declaration of the
    // fields its rows point at. The cases cover the codecs that optional attributes use, and the
    // conversions are plain casts: a default has to be within the range of the stored type,
    // because converting a float that does not fit is undefined in C++.
    switch (s.codec) {
    // Numbers and angles are both stored as floats, so they share one assignment; the codecs
    // differ only in how the document spells the value.
    case BrushCodec::kFloat:
    // The default goes in unconverted, so an angle's default has to be given in radians even
    // though the document shows degrees. For diffuse-direction the table holds 4.712389, which is
    // three quarters of a turn, and the document's form of the same value is 270.0. Writing 270
    // into the table would be taken as 270 radians.
    case BrushCodec::kAngle: brush_setting_field<float>(d, s) = s.fallback; break;
    // Negative defaults are in use here: substitution-table and substitution-index have -1.0,
    // which becomes -1 in the signed 16-bit field.
    case BrushCodec::kShort:
    // The cast cuts off any fraction, so a default for these codecs should be a whole number.
    // particle-spring-geometry has 2.0 in the table and gets 2 in the record.
    case BrushCodec::kSpringGeometry: brush_setting_field<int16_t>(d, s) = int16_t(s.fallback); break;
    // A profile is stored in 32 bits, unlike the other small enumerations, which is why it has a
    // case of its own. oil-profile has the default 8.0 and is set to 8, the lowest value of its
    // script pop-up's range of 8 to 11.
    case BrushCodec::kProfile: brush_setting_field<int32_t>(d, s) = int32_t(s.fallback); break;
    // An animator takes one signed byte. The particle animators default to 1 and not to 0, for
    // example particle-wind-strength-animator with 1.0, which is stored as 1. A wider write here
    // would overwrite the fields behind the byte.
    case BrushCodec::kAnimator: brush_setting_field<int8_t>(d, s) = int8_t(s.fallback); break;
    // The field of an audio entry is a real bool, so the default is compared with zero instead of
    // being cast through a byte; a bool object must hold only true or false. The audio rows in the
    // table have 0.0, so they are set to false.
    case BrushCodec::kAudioFlag: brush_setting_field<bool>(d, s) = s.fallback != 0.0f; break;
    // A flag is an unsigned byte and not a bool, so the number itself is stored:
    // use-feature-scaling has the default 1.0 and gets 1. The table's flag defaults are 0 or 1; a
    // negative one could not be represented in the byte.
    case BrushCodec::kFlag: brush_setting_field<uint8_t>(d, s) = uint8_t(s.fallback); break;
    // The remaining codecs, such as names, colours, resource types, hexadecimal data and the flag
    // words, leave the record as it was. In the table, a row with one of these codecs is either
    // required, so that the document supplies the value, or is an ignored or end-of-element row
    // with nothing to store. An optional attribute with a new codec needs a case above, or its
    // default is silently not applied.
    default: break;
    }
}

namespace {

// Rows by parameter number, built once from the constant rows.
const std::vector<const BrushSetting*>& rows_by_parameter() {
    // Builds the index from parameter number to row on the first use and keeps it. The position in
    // the vector is the parameter number, so a lookup is one array access instead of a walk over
    // the rows. This works because the numbers are small and fairly dense: they lie between 194
    // and 304, and the unused positions cost one null pointer each.
    static const std::vector<const BrushSetting*> by_parameter = [] {
        // Starts empty and grows as numbers are met, so the table needs no separately maintained
        // maximum. brush_settings_last_parameter relies on this: the final size is always one more
        // than the largest number.
        std::vector<const BrushSetting*> rows;
        // By reference again, since the address of the row is what gets stored. The rows are
        // visited in document order, where the parameter numbers go up and down: hardness with 211
        // comes before dab-opacity with 210, and the group 9 settings from 194 on come later
        // still.
        for (const BrushSetting& s : kBrushSettingRows) {
            // This is the number of the setting's own script parameter, not the token parameter
            // that belongs to its palette control. dab-type, for example, has 57 in the script
            // face of its control and no parameter of its own, so 57 finds nothing in this index.
            const int16_t n = s.parameter.number;
            // A negative number marks a row without a parameter. It has to be skipped before the
            // conversions below: -1 as size_t is the largest possible value, adding 1 wraps it to
            // 0, and the resize would empty the vector before the write went outside it.
            if (n < 0) continue;
            // Grows the vector just far enough and fills the gap with null. The first parameter
            // met is 211, which makes the size 212; 210 then fits without a change. The comparison
            // is needed for more than speed, because an unconditional resize to 211 at that point
            // would cut the vector and lose the entry for 211.
            if (size_t(n) >= rows.size()) rows.resize(size_t(n) + 1, nullptr);
            // Parameter numbers have to be unique, since a second row with the same number would
            // replace the first without notice. They are unique in the table as it stands; check
            // this when adding a parameter.
            rows[size_t(n)] = &s;
        }
        // With the present rows the vector ends at 305 entries, for parameters up to 304. Numbers
        // that no row uses, such as 213 to 217 and 268 to 270, stay null in the middle of it.
        return rows;
    }();
    // Returned by reference, so callers share the one index and no copy is made. It is const and
    // never resized after it is built.
    return by_parameter;
}

} // namespace

// Finds the setting behind a script parameter number. The result is null when the number is
// negative, above the last one or in a gap, so a caller must test it before use: 304 gives the row
// of color_variability-enabled, while 305 and 213 both give null. The pointer refers to the static
// table, is not to be freed and stays valid for the whole run.
const BrushSetting* brush_setting_of_parameter(int16_t parameter) {
    // The first call builds the index; after that this is only a reference to it. It is bound to a
    // reference so that the bounds check and the access work on the same vector without a copy.
    const std::vector<const BrushSetting*>& rows = rows_by_parameter();
    // The sign is tested before the number is converted to an unsigned size, so the second
    // comparison only sees values that convert unchanged. The upper test uses >= because the size
    // is one past the last valid position: with 305 entries, 305 itself is already out of range.
    if (parameter < 0 || size_t(parameter) >= rows.size()) return nullptr;
    // A number inside the range can still be unused, and then the null that filled the gap is
    // returned. Callers therefore meet a single "no such parameter" answer, whether the number was
    // out of range or simply not assigned.
    return rows[size_t(parameter)];
}

// The largest parameter number in use, 304 with the present rows, as an inclusive bound: a loop
// over the parameters runs up to and including it and skips the numbers for which
// brush_setting_of_parameter returns null. The size is turned into an int before 1 is taken off,
// so an empty index would give -1, and such a loop would not run at all, instead of wrapping round
// to a huge unsigned number.
int16_t brush_settings_last_parameter() { return int16_t(int(rows_by_parameter().size()) - 1); }

// Sorts settings into three kinds by codec: 'F' for those stored as floats, 'B' for flags and 'S'
// for the rest. The kind tells a caller which accessor fits: brush_setting_float goes with 'F',
// brush_setting_integer with the other two for rows that have a script parameter. The function
// does not check that the row has a parameter and answers for any row, so the letter alone does
// not prove that one exists.
char brush_setting_parameter_kind(const BrushSetting& s) {
    // Decided from the codec and not from the parameter's range, because the range does not tell
    // the kinds apart: the default range of 0 to 1 is shared by flags such as use_alpha_wells and
    // by fractions such as dab_opacity.
    switch (s.codec) {
    // Angles go with plain numbers because their fields are floats as well. In the table no angle
    // row has a script parameter; the parameter rows that reach this case are plain numbers.
    case BrushCodec::kFloat:
    // A value of this kind is in the units of the record field, so an angle would be in radians
    // and not in the degrees of the document.
    case BrushCodec::kAngle: return 'F';
    // The two kinds of flag are stored differently, one as a byte and one as a bool, but look the
    // same from outside. The difference is dealt with in brush_setting_integer and
    // brush_setting_set_integer, so a caller that sees 'B' need not know which it has.
    case BrushCodec::kFlag:
    // For example use_stroke_attributes, a byte flag, and size_audio_expression_enabled, a bool,
    // both give 'B'.
    case BrushCodec::kAudioFlag: return 'B';
    // Among the rows with a script parameter three end up here: merge_mode,
    // particle_spring_geometry and ds_speckle_thickness_animator. Their stored widths differ, two
    // bytes for the first two and one for the third, and their ranges go beyond 1, namely 0 to 26,
    // 0 to 3 and 0 to 26. Names, colours and flag words would get 'S' as well, although
    // brush_setting_integer cannot read them, so the letter is meaningful only for rows that have
    // a parameter.
    default: return 'S';
    }
}

namespace {

// How a whole-number codec's field is stored.
enum class IntegerField { kNone, kInt16, kInt32, kInt8, kUint8, kBool };

// The one place where the integer accessors learn how wide a codec's field is. Reading and writing
// both go through it, so they cannot disagree about the type. A new whole-number codec has to be
// added here with the width of its field in the record; until then it counts as kNone, reads as 0
// and ignores writes. brush_setting_set_default has its own switch and must be extended separately
// if the attribute is optional.
IntegerField integer_field(BrushCodec codec) {
    // Listed by codec and not by row, which assumes that every field with the same codec has the
    // same stored type. A field of another width needs a codec of its own, or the accessors would
    // touch the bytes next to it.
    switch (codec) {
    // Plain shorts include settings whose control is a slider, such as njitter and
    // clone-jitter-amount, so having a slider does not mean that a setting is stored as a float.
    case BrushCodec::kShort:
    // Stored like a plain short; the separate codec matters to the document's form, not to the
    // record.
    case BrushCodec::kSpringGeometry:
    // From here to the z-drawing codecs these are choices from a list, kept as 16-bit numbers.
    // brush_setting_set_default has no case for them, since their attributes are required in the
    // document, but they can be read and set through the integer accessors.
    case BrushCodec::kBrushSource:
    // Two bytes, although dab-type, its neighbour in the table, takes four. The two look alike in
    // their rows and must not be put together here.
    case BrushCodec::kStrokeType:
    // The method pop-up works on this field. Its row gives a range of 0 to 45, well inside 16
    // bits.
    case BrushCodec::kPenType:
    // The stored width is independent of the size of the list: this pop-up has the range 0 to 3
    // and still occupies two bytes.
    case BrushCodec::kColorVariabilityType:
    // Has a pop-up but no script face, so brush_script_controls does not return it. It can be read
    // as an integer all the same.
    case BrushCodec::kLiquidInkType:
    // The impasto depth method, a choice from a list like the ones above.
    case BrushCodec::kZDrawingType:
    // This one is also used as a set of bits: the flag controls name 0x4 and 0x8 of it. To change
    // one bit, read the whole value with brush_setting_integer, alter the bit and write the result
    // back, since brush_setting_set_integer replaces the entire field.
    case BrushCodec::kZDrawingMask: return IntegerField::kInt16;
    // The dab type is one of the two codecs here with a full 32-bit field. Treating it as a short
    // would read half of the field and, on a write, leave the other half with its old contents.
    case BrushCodec::kDabType:
    // The same width that brush_setting_set_default uses for a profile. The two switches have to
    // be kept in step.
    case BrushCodec::kProfile: return IntegerField::kInt32;
    // One signed byte, so the usable values end at 127; the animator ranges in the table stop at
    // 26.
    case BrushCodec::kAnimator: return IntegerField::kInt8;
    // A byte whose value is passed on as it is, in contrast to the next case. Code that only wants
    // to know whether a flag is set should test for non-zero rather than compare with 1.
    case BrushCodec::kFlag: return IntegerField::kUint8;
    // Kept apart from the byte flags because the field is a bool. Writing an arbitrary number into
    // a bool through a byte reference could leave it with a representation that is neither true
    // nor false, which is undefined to read.
    case BrushCodec::kAudioFlag: return IntegerField::kBool;
    // Covers the floats and angles, which have brush_setting_float, and the codecs without a
    // single number that these accessors deal with: names, colours, hexadecimal data, resource
    // types, the clone type and the flag words such as behavior-flags. The ignored and
    // end-of-element rows also land here, and this keeps their offset of 0 from ever being
    // followed.
    default: return IntegerField::kNone;
    }
}

} // namespace

// Reads a whole-number setting and widens it to 32 bits, whatever its stored width, keeping the
// sign: a substitution-index of -1 comes back as -1. For a codec that integer_field does not know
// the answer is 0, which cannot be told from a stored 0. So check the codec, or the kind of a
// parameter row, before trusting a 0; radius gives 0 here no matter what the brush size is.
int32_t brush_setting_integer(const BrushDefinitionPacked& d, const BrushSetting& s) {
    // brush_setting_field takes a non-const record, so the const is cast away to share it instead
    // of keeping a second version. This is allowed even for a record that was defined const, as
    // long as nothing is written through the reference. The function must therefore remain a pure
    // read; an assignment added here would break the promise made to the caller.
    auto& record = const_cast<BrushDefinitionPacked&>(d);
    // The enumeration has fewer cases than there are codecs, which keeps this switch and the one
    // in the setter short and lets them be compared line by line.
    switch (integer_field(s.codec)) {
    // The value is sign-extended in the conversion to int32_t, so negative entries survive.
    case IntegerField::kInt16: return brush_setting_field<int16_t>(record, s);
    // Already the width of the result, so the stored value is returned unchanged.
    case IntegerField::kInt32: return brush_setting_field<int32_t>(record, s);
    // Read as a signed number: a byte of 0xFF is -1, not 255.
    case IntegerField::kInt8: return brush_setting_field<int8_t>(record, s);
    // Read as unsigned, so the result is between 0 and 255. A byte holding 2 is returned as 2 and
    // not reduced to 1.
    case IntegerField::kUint8: return brush_setting_field<uint8_t>(record, s);
    // Always 0 or 1, so an audio flag can be compared directly with either number.
    case IntegerField::kBool: return brush_setting_field<bool>(record, s) ? 1 : 0;
    // No field is touched for an unknown codec. This matters for the ignored rows, whose offset of
    // 0 would otherwise make them read part of another setting.
    default: return 0;
    }
}

// Stores a whole number in the width the row's codec calls for, the counterpart of
// brush_setting_integer. The value is not compared with the range in the row, neither the
// parameter's minimum and maximum nor the control's, so a caller that takes numbers from outside
// has to limit them first: 27 would be stored in merge-mode although its range ends at 26. There
// is no result to say whether anything was stored; a row with a float, a name or a flag word is
// left unchanged.
void brush_setting_set_integer(BrushDefinitionPacked& d, const BrushSetting& s, int32_t value) {
    // Uses the same classification as the read, so a value that fits its field comes back
    // unchanged from brush_setting_integer. The exception is the bool, which comes back as 1 for
    // any non-zero number.
    switch (integer_field(s.codec)) {
    // Numbers outside the 16-bit range lose their upper bits: 40000 would be stored as -25536,
    // without any sign of it to the caller.
    case IntegerField::kInt16: brush_setting_field<int16_t>(d, s) = int16_t(value); break;
    // No cast is needed, since the parameter has the width of the field and every value fits.
    case IntegerField::kInt32: brush_setting_field<int32_t>(d, s) = value; break;
    // Only -128 to 127 fit; 200 would come back as -56. The animator choices are far below that
    // limit.
    case IntegerField::kInt8: brush_setting_field<int8_t>(d, s) = int8_t(value); break;
    // Keeps the low eight bits, so 2 is stored as 2, but 256 becomes 0 and would clear the flag
    // instead of setting it. Pass 0 or 1.
    case IntegerField::kUint8: brush_setting_field<uint8_t>(d, s) = uint8_t(value); break;
    // Compared with zero instead of being narrowed, so any non-zero number sets the flag; 256,
    // which would clear a byte flag, gives true here.
    case IntegerField::kBool: brush_setting_field<bool>(d, s) = value != 0; break;
    // Writes nothing for codecs without a known integer field. In particular a write through an
    // ignored row does not reach the start of the record, where its offset of 0 points.
    default: break;
    }
}

// Gives direct access to a float field, for reading and for writing. Unlike the integer accessors
// it does not look at the codec, so it is up to the caller to pass only rows with the codec kFloat
// or kAngle. The list from brush_script_sliders is not enough of a guarantee: ncubicintermediates
// and njitter are sliders stored as shorts, and a float written there would cover four bytes where
// the field has two. Values are stored without a range check, and angles are in radians.
float& brush_setting_float(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The offset is added in bytes, as in brush_setting_field. The result refers into the record
    // that was passed in, so it must not be kept longer than that record, and an assignment to it
    // changes the brush setting at once.
    return *reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(&d) + s.offset);
}

// The read-only form for a const record; overload resolution picks it when the record is const. It
// returns the number and not a reference, so the result stays valid after the record changes or
// goes away. The same precondition holds: the row must be one whose field is a float, and an
// ignored row would yield whatever the first four bytes of the record make as a float.
float brush_setting_float(const BrushDefinitionPacked& d, const BrushSetting& s) {
    // Constness is kept through both casts here, so no const_cast is needed as it is in
    // brush_setting_integer. The value is returned as stored; for base-angle that means radians,
    // and turning it into the degrees of the document is left to the caller.
    return *reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(&d) + s.offset);
}
