// The script faces of the everyday brush settings: the rows of the lines
// whose sliders and check boxes brush_param_scripts.cpp answers from its
// tables. Their keywords and parameter numbers are held by recorded
// sessions, so a row never changes.
#pragma once

#include "script/script_line_row.h"

// Each row is a compile-time constant that ties a procedure name to the keyword a script line uses
// and to a number. Nothing runs here: code that includes the header reads the rows, and inline
// gives the whole program a single copy of each. The rows share one shape and differ in four
// places: the name, the keyword, the number near the end and the true or false after it. The
// values are positional, so swapping neighbours such as 0 and 25 would still compile and quietly
// change the row. No number or keyword occurs twice, which a new row has to respect.
inline constexpr ScriptLineRow kRadiusSliderScriptLine{"proc_radius_slider", 19, "size_slider", -1, nullptr, -1, -1, 0x0000, 0, 25, true, nullptr};
// The two size rows and the direction row further down carry true after their number, while the
// check box rows carry false. A row copied from the other kind needs that value changed as well as
// its name, keyword and number.
inline constexpr ScriptLineRow kRdeltaSliderScriptLine{"proc_rdelta_slider", 19, "plus_or_minus_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 26, true, nullptr};
// The number 17 is lower than the 25 and 26 above it, so the order of the rows says nothing about
// their numbers. Look a number up in its row and do not count positions.
inline constexpr ScriptLineRow kMultiCheckBoxScriptLine{"proc_multi_check_box", 19, "multiple_bristles", -1, nullptr, -1, -1, 0x0000, 0, 17, false, nullptr};
inline constexpr ScriptLineRow kNewBrushModelCheckBoxScriptLine{"proc_new_brush_model_check_box", 19, "new_brush_model", -1, nullptr, -1, -1, 0x0000, 0, 37, false, nullptr};
inline constexpr ScriptLineRow kBristleSpreadCheckBoxScriptLine{"proc_bristle_spread_check_box", 19, "spread_bristles", -1, nullptr, -1, -1, 0x0000, 0, 38, false, nullptr};
inline constexpr ScriptLineRow kEdgeSoftenCheckBoxScriptLine{"proc_edge_soften_check_box", 19, "edge_soften", -1, nullptr, -1, -1, 0x0000, 0, 39, false, nullptr};
inline constexpr ScriptLineRow kRandomGrainLookupCheckBoxScriptLine{"proc_random_grain_lookup_check_box", 19, "random_grain", -1, nullptr, -1, -1, 0x0000, 0, 45, false, nullptr};
inline constexpr ScriptLineRow kRandomCloningCheckBoxScriptLine{"proc_random_cloning_check_box", 19, "random_cloning", -1, nullptr, -1, -1, 0x0000, 0, 46, false, nullptr};
inline constexpr ScriptLineRow kSizeInvertCheckBoxScriptLine{"proc_size_invert_check_box", 19, "expression_size_invert", -1, nullptr, -1, -1, 0x0000, 0, 85, false, nullptr};
inline constexpr ScriptLineRow kJitterInvertCheckBoxScriptLine{"proc_jitter_invert_check_box", 19, "expression_jitter_invert", -1, nullptr, -1, -1, 0x0000, 0, 86, false, nullptr};
// Grain has 88 and the opacity row below has 87, so the two run against the order of declaration.
// Renumbering them to look sorted would exchange the two settings in recorded sessions.
inline constexpr ScriptLineRow kGrainInvertCheckBoxScriptLine{"proc_grain_invert_check_box", 19, "expression_grain_invert", -1, nullptr, -1, -1, 0x0000, 0, 88, false, nullptr};
inline constexpr ScriptLineRow kOpacityInvertCheckBoxScriptLine{"proc_opacity_invert_check_box", 19, "expression_opacity_invert", -1, nullptr, -1, -1, 0x0000, 0, 87, false, nullptr};
inline constexpr ScriptLineRow kColorInvertCheckBoxScriptLine{"proc_color_invert_check_box", 19, "expression_color_invert", -1, nullptr, -1, -1, 0x0000, 0, 89, false, nullptr};
inline constexpr ScriptLineRow kAngleInvertCheckBoxScriptLine{"proc_angle_invert_check_box", 19, "expression_angle_invert", -1, nullptr, -1, -1, 0x0000, 0, 90, false, nullptr};
inline constexpr ScriptLineRow kResaturationInvertCheckBoxScriptLine{"proc_resaturation_invert_check_box", 19, "expression_resaturation_invert", -1, nullptr, -1, -1, 0x0000, 0, 91, false, nullptr};
inline constexpr ScriptLineRow kBleedInvertCheckBoxScriptLine{"proc_bleed_invert_check_box", 19, "expression_bleed_invert", -1, nullptr, -1, -1, 0x0000, 0, 92, false, nullptr};
inline constexpr ScriptLineRow kFeatureSizeInvertCheckBoxScriptLine{"proc_feature_size_invert_check_box", 19, "expression_feature_size_invert", -1, nullptr, -1, -1, 0x0000, 0, 93, false, nullptr};
inline constexpr ScriptLineRow kFlowInvertCheckBoxScriptLine{"proc_flow_invert_check_box", 19, "expression_flow_invert", -1, nullptr, -1, -1, 0x0000, 0, 94, false, nullptr};
inline constexpr ScriptLineRow kContinuousTimeDepositionCheckBoxScriptLine{"proc_continuous_time_deposition_check_box", 19, "continuous_time_deposition", -1, nullptr, -1, -1, 0x0000, 0, 109, false, nullptr};
// This row stands among check boxes but carries true, like the two size rows at the top.
inline constexpr ScriptLineRow kV7DirectionScriptLine{"proc_v7_direction", 19, "direction_slider", -1, nullptr, -1, -1, 0x0000, 0, 110, true, nullptr};
inline constexpr ScriptLineRow kDepthInvertCheckBoxScriptLine{"proc_depth_invert_check_box", 19, "expression_depth_invert", -1, nullptr, -1, -1, 0x0000, 0, 115, false, nullptr};
// The three rank rows differ by the digit in the name and keyword, and their numbers 116, 117 and
// 118 rise with it. The digit and the number have to stay paired.
inline constexpr ScriptLineRow kRank1InvertCheckBoxScriptLine{"proc_rank_1_invert_check_box", 19, "expression_rank_1_invert", -1, nullptr, -1, -1, 0x0000, 0, 116, false, nullptr};
inline constexpr ScriptLineRow kRank2InvertCheckBoxScriptLine{"proc_rank_2_invert_check_box", 19, "expression_rank_2_invert", -1, nullptr, -1, -1, 0x0000, 0, 117, false, nullptr};
inline constexpr ScriptLineRow kRank3InvertCheckBoxScriptLine{"proc_rank_3_invert_check_box", 19, "expression_rank_3_invert", -1, nullptr, -1, -1, 0x0000, 0, 118, false, nullptr};
inline constexpr ScriptLineRow kVolumeInvertCheckBoxScriptLine{"proc_volume_invert_check_box", 19, "expression_volume_invert", -1, nullptr, -1, -1, 0x0000, 0, 136, false, nullptr};
// The numbers leave gaps, here from 136 to 179. A gap only means that no row in this list uses
// those numbers.
inline constexpr ScriptLineRow kDeformableBrushCheckBoxScriptLine{"proc_deformable_brush_check_box", 19, "deformable_brush", -1, nullptr, -1, -1, 0x0000, 0, 179, false, nullptr};
