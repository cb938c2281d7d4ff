// The vocabulary table, its registration and the stand-in handlers of
// operations whose subsystem has not attached an implementation.
#include "script/builtin_vocabulary.h"

#include "brush/definition/brush_settings_table.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/auto_playback.h"
#include "script/meta_tokens.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/stroke_tokens.h"
#include "script/undo_tokens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// The handlers other than the brush settings' sliders and pop-ups, in
// registration order. The brush tool's "stroke_playback" (token 71) comes
// before the recorded stroke's (token 69): the text reader gives the keyword
// to the first handler that registered it.
constexpr builtin_handler_entry kOwnHandlers[] = {
    {"proc_undo", 8, "undo", -1, nullptr, -1, 35, 0x0042, 0, -1, false, proc_undo},
    {"proc_redo", 8, "redo", -1, nullptr, -1, 154, 0x0002, 0, -1, false, proc_redo},
    {"proc_a_stroke_playback", 14, "stroke_playback", -1, nullptr, -1, 71, 0x0002, 0, -1, false, nullptr},
    {"proc_new_mode", 14, "new_tool", -1, nullptr, -1, 42, 0x0001, 0, -1, false, nullptr},
    {"proc_subtool", 14, "sub_tool", -1, nullptr, -1, 237, 0x0001, 0, -1, false, nullptr},
    {"proc_stroke_record", 12, "stroke_record", -1, nullptr, -1, 68, 0x0002, 0, -1, false, proc_stroke_record},
    {"proc_stroke_stop_playback", 12, "stroke_stop_playback", -1, nullptr, -1, 70, 0x0002, 0, -1, false, proc_stroke_stop_playback},
    {"proc_stroke_playback", 12, "stroke_playback", -1, nullptr, -1, 69, 0x0002, 0, -1, false, proc_stroke_playback},
    {"proc_stroke_auto_playback", 12, "auto_playback", -1, nullptr, -1, 72, 0x0002, 0, -1, false, proc_stroke_auto_playback},
    {"proc_start_time", 12, "start_time", -1, nullptr, -1, 11, 0x0101, 0, -1, false, proc_start_time},
    {"proc_end_time", 12, "end_time", -1, nullptr, -1, 12, 0x0101, 0, -1, false, proc_end_time},
    {"proc_artist_name", 12, "artist_name", -1, nullptr, -1, 13, 0x0101, 0, -1, false, proc_artist_name},
    {"proc_playback_reference", 12, "playback_reference_rectangle", -1, nullptr, -1, 54, 0x0102, 0, -1, false, proc_playback_reference},
    {"proc_playback", 12, "playback_session", -1, nullptr, -1, 47, 0x0201, 0, -1, false, proc_playback},
    {"proc_start_rnd", 12, "start_random", -1, nullptr, -1, 105, 0x0101, 0, -1, false, proc_start_rnd},
    {"proc_is_orvella_3", 12, "is_orvella_3", -1, nullptr, -1, 132, 0x0101, 0, -1, false, proc_is_orvella_3},
    {"proc_instruction_string", 12, "instruction_string", -1, nullptr, -1, 81, 0x0001, 0, -1, false, proc_instruction_string},
    {"proc_view_rot_angle", 12, "view_rot_angle", -1, nullptr, -1, 80, 0x0002, 0, -1, false, proc_view_rot_angle},
    {"proc_stroke_start", 12, "stroke_start", -1, nullptr, -1, 1, 0x0102, 0, -1, false, proc_stroke_start},
    {"proc_point", 12, "pnt", -1, nullptr, -1, 2, 0x0102, 0, -1, false, proc_point},
    {"proc_stroke_end", 12, "stroke_end", -1, nullptr, -1, 3, 0x0002, 0, -1, false, proc_stroke_end},
    {"proc_stroke_multipoint", 12, nullptr, -1, nullptr, -1, 53, 0x0102, 0, -1, false, proc_stroke_multipoint},
    {"proc_script_version_number", 12, "script_version_number", -1, nullptr, -1, 263, 0x0101, 0, -1, false, proc_script_version_number},
    {"proc_point_6", 12, "pnt6", -1, nullptr, -1, 295, 0x0102, 0, -1, false, proc_point_6},
    {"proc_stroke_multipoint_6", 12, nullptr, -1, nullptr, -1, 296, 0x0102, 0, -1, false, proc_stroke_multipoint_6},
    {"proc_point_9", 12, "pnt9", -1, nullptr, -1, 334, 0x0102, 0, -1, false, proc_point_9},
    {"proc_stroke_multipoint_9", 12, nullptr, -1, nullptr, -1, 335, 0x0102, 0, -1, false, proc_stroke_multipoint_9},
    {"proc_backspace", 13, "delete", 0, "delete_btn", 1, 49, 0x000A, 0, -1, false, nullptr},
    {"proc_grid_paper", 13, "grid_paper", -1, nullptr, -1, 74, 0x0002, 0, -1, false, nullptr},
    {"proc_delay", 13, "delay", -1, nullptr, -1, -1, 0x0000, 0, 51, false, nullptr},
    {"proc_view_mask", 13, "view_mask", -1, nullptr, -1, 219, 0x0002, 0, -1, false, nullptr},
    {"proc_change_file", 15, "change_file", -1, nullptr, -1, 59, 0x0001, 1, -1, false, nullptr},
    {"proc_set_clone_source", 17, "set_clone_source", -1, nullptr, -1, 76, 0x0002, 0, -1, false, nullptr},
    {"proc_radius_slider", 19, "size_slider", -1, nullptr, -1, -1, 0x0000, 0, 25, true, nullptr},
    {"proc_rdelta_slider", 19, "plus_or_minus_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 26, true, nullptr},
    {"proc_build", 19, "build", -1, nullptr, -1, -1, 0x0000, 0, 33, false, nullptr},
    {"proc_multi_check_box", 19, "multiple_bristles", -1, nullptr, -1, -1, 0x0000, 0, 17, false, nullptr},
    {"proc_new_brush_model_check_box", 19, "new_brush_model", -1, nullptr, -1, -1, 0x0000, 0, 37, false, nullptr},
    {"proc_clone_sample_check_box", 19, "use_clone_color", -1, nullptr, -1, -1, 0x0000, 0, 18, false, nullptr},
    {"proc_bristle_spread_check_box", 19, "spread_bristles", -1, nullptr, -1, -1, 0x0000, 0, 38, false, nullptr},
    {"proc_edge_soften_check_box", 19, "edge_soften", -1, nullptr, -1, -1, 0x0000, 0, 39, false, nullptr},
    {"proc_random_grain_lookup_check_box", 19, "random_grain", -1, nullptr, -1, -1, 0x0000, 0, 45, false, nullptr},
    {"proc_random_cloning_check_box", 19, "random_cloning", -1, nullptr, -1, -1, 0x0000, 0, 46, false, nullptr},
    {"proc_size_invert_check_box", 19, "expression_size_invert", -1, nullptr, -1, -1, 0x0000, 0, 85, false, nullptr},
    {"proc_jitter_invert_check_box", 19, "expression_jitter_invert", -1, nullptr, -1, -1, 0x0000, 0, 86, false, nullptr},
    {"proc_grain_invert_check_box", 19, "expression_grain_invert", -1, nullptr, -1, -1, 0x0000, 0, 88, false, nullptr},
    {"proc_opacity_invert_check_box", 19, "expression_opacity_invert", -1, nullptr, -1, -1, 0x0000, 0, 87, false, nullptr},
    {"proc_color_invert_check_box", 19, "expression_color_invert", -1, nullptr, -1, -1, 0x0000, 0, 89, false, nullptr},
    {"proc_angle_invert_check_box", 19, "expression_angle_invert", -1, nullptr, -1, -1, 0x0000, 0, 90, false, nullptr},
    {"proc_resaturation_invert_check_box", 19, "expression_resaturation_invert", -1, nullptr, -1, -1, 0x0000, 0, 91, false, nullptr},
    {"proc_bleed_invert_check_box", 19, "expression_bleed_invert", -1, nullptr, -1, -1, 0x0000, 0, 92, false, nullptr},
    {"proc_feature_size_invert_check_box", 19, "expression_feature_size_invert", -1, nullptr, -1, -1, 0x0000, 0, 93, false, nullptr},
    {"proc_flow_invert_check_box", 19, "expression_flow_invert", -1, nullptr, -1, -1, 0x0000, 0, 94, false, nullptr},
    {"proc_continuous_time_deposition_check_box", 19, "continuous_time_deposition", -1, nullptr, -1, -1, 0x0000, 0, 109, false, nullptr},
    {"proc_v7_direction", 19, "direction_slider", -1, nullptr, -1, -1, 0x0000, 0, 110, true, nullptr},
    {"proc_depth_invert_check_box", 19, "expression_depth_invert", -1, nullptr, -1, -1, 0x0000, 0, 115, false, nullptr},
    {"proc_rank_1_invert_check_box", 19, "expression_rank_1_invert", -1, nullptr, -1, -1, 0x0000, 0, 116, false, nullptr},
    {"proc_rank_2_invert_check_box", 19, "expression_rank_2_invert", -1, nullptr, -1, -1, 0x0000, 0, 117, false, nullptr},
    {"proc_rank_3_invert_check_box", 19, "expression_rank_3_invert", -1, nullptr, -1, -1, 0x0000, 0, 118, false, nullptr},
    {"proc_volume_invert_check_box", 19, "expression_volume_invert", -1, nullptr, -1, -1, 0x0000, 0, 136, false, nullptr},
    {"proc_deformable_brush_check_box", 19, "deformable_brush", -1, nullptr, -1, -1, 0x0000, 0, 179, false, nullptr},
    {"proc_variant_change", 20, "variant", -1, nullptr, -1, 4, 0x0201, 0, -1, false, nullptr},
    {"proc_variant_body", 20, "variant_body", -1, nullptr, -1, 164, 0x0001, 0, -1, false, nullptr},
    {"proc_plugin_method", 20, "plugin_method", -1, nullptr, -1, 287, 0x0001, 0, -1, false, nullptr},
    {"proc_restore_current_variant", 20, "restore_current_variant", -1, nullptr, -1, 319, 0x0001, 0, -1, false, nullptr},
    {"proc_floatwin_masking", 22, "floating_item_masking", 1, "floating_background_masking", 0, 99, 0x0006, 0, -1, false, nullptr},
    {"proc_float_group", 22, "floating_group_items", 1, "floating_ungroup_items", 0, 93, 0x0006, 0, -1, false, nullptr},
    {"proc_drop", 22, "drop_command", -1, nullptr, -1, 89, 0x0006, 0, -1, false, nullptr},
    {"proc_floatwin_dropall", 22, "drop_all", -1, nullptr, -1, 100, 0x0006, 0, -1, false, nullptr},
    {"proc_float_front_back", 22, "floating_bring_to_front", 1, "floating_send_to_back", 0, 94, 0x0006, 0, -1, false, nullptr},
    {"proc_float_forward_backward", 22, "floating_forward_one", 1, "floating_backward_one", 0, 95, 0x0006, 0, -1, false, nullptr},
    {"proc_floatwin_restore_frisket", 22, "floating_restore_frisket", -1, nullptr, -1, 101, 0x0006, 0, -1, false, nullptr},
    {"proc_trim", 22, "trim", -1, nullptr, -1, 134, 0x0006, 0, -1, false, nullptr},
    {"proc_collapse", 22, "collapse", -1, nullptr, -1, 136, 0x0006, 0, -1, false, nullptr},
    {"proc_floatwin_opacity", 22, "floating_opacity", -1, nullptr, -1, 98, 0x0006, 0, -1, false, nullptr},
    {"proc_floatwin_feather", 22, "floating_feather", -1, nullptr, -1, 97, 0x0006, 0, -1, false, nullptr},
    {"proc_float_select", 22, "floating_select", -1, nullptr, -1, 90, 0x0002, 0, -1, false, nullptr},
    {"proc_float_name", 22, "floating_name_and_options", -1, nullptr, -1, 91, 0x0206, 0, -1, false, nullptr},
    {"proc_float_open_close_group", 22, "floating_open_group", 1, "floating_close_group", 0, 92, 0x0006, 0, -1, false, nullptr},
    {"proc_show_selection_marquee", 22, "show_selection_marquee", -1, nullptr, -1, -1, 0x0000, 0, 65, false, nullptr},
    {"proc_drop_with_mask", 22, "drop_with_mask", -1, nullptr, -1, -1, 0x0000, 0, 66, false, nullptr},
    {"proc_compositing_method", 22, "compositing_method", -1, nullptr, -1, -1, 0x0000, 0, 74, false, nullptr},
    {"proc_convert_to_floater", 22, "convert_to_floater", -1, nullptr, -1, 195, 0x0002, 0, -1, false, nullptr},
    {"proc_align", 22, "align", -1, nullptr, -1, 172, 0x0002, 0, -1, false, nullptr},
    {"proc_floatwin_linewidth", 22, "shape_linewidth", -1, nullptr, -1, 213, 0x0006, 0, -1, false, nullptr},
    {"proc_shape_fill", 22, "shape_fill", -1, nullptr, -1, 210, 0x0002, 0, -1, false, nullptr},
    {"proc_floater_move", 22, "floater_move", -1, nullptr, -1, 150, 0x0002, 0, -1, false, nullptr},
    {"proc_floater_list_attributes", 22, "floater_list_attributes", -1, nullptr, -1, 256, 0x0002, 0, -1, false, nullptr},
    {"proc_create_floater", 22, "create_water_color", 1, "create_floater", 0, 288, 0x0002, 2, -1, false, nullptr},
    {"proc_auto_select_layer", 22, "auto_select_layer", -1, nullptr, -1, -1, 0x0000, 0, 126, false, nullptr},
    {"proc_preserve_transparency", 22, "preserve_transparency", -1, nullptr, -1, -1, 0x0000, 0, 127, false, nullptr},
    {"proc_depth_compositing_method", 22, "depth_compositing_method", -1, nullptr, -1, -1, 0x0000, 0, 128, false, nullptr},
    {"proc_pick_up_underlying_color", 22, "pick_up_underlying_color", -1, nullptr, -1, -1, 0x0000, 0, 129, false, nullptr},
    {"proc_liquid_ink_options", 22, "liquid_ink_options", -1, nullptr, -1, 325, 0x0002, 0, -1, false, nullptr},
    {"proc_marquee_state", 23, "show_marquee", 0, "hide_marquee", 1, 29, 0x0002, 0, -1, false, nullptr},
    {"proc_orvella3_paintbucket_options", 23, "paint_bucket_options_3", -1, nullptr, -1, 116, 0x0101, 0, -1, false, nullptr},
    {"proc_orvella3_paintbucket_down", 23, "paint_bucket_click_3", -1, nullptr, -1, 117, 0x0002, 0, -1, false, nullptr},
    {"proc_seed_fill_data", 23, "seed_fill_data", -1, nullptr, -1, 75, 0x0002, 0, -1, false, nullptr},
    {"proc_limit_rect", 23, "paint_bucket_limit_rect", -1, nullptr, -1, 88, 0x0002, 0, -1, false, nullptr},
    {"proc_paintbucket_option", 23, "paint_bucket_options", -1, nullptr, -1, 51, 0x0101, 0, -1, false, nullptr},
    {"proc_paintbucket_down", 23, "paint_bucket_click", -1, nullptr, -1, 52, 0x0002, 0, -1, false, nullptr},
    {"proc_float", 23, "float_selection", -1, nullptr, -1, 31, 0x0002, 0, -1, false, nullptr},
    {"proc_drop_selection", 23, "drop_floating_selection", -1, nullptr, -1, 34, 0x0006, 0, -1, false, nullptr},
    {"proc_float_delta_move", 23, "float_move_delta", 1, "float_move", 0, 32, 0x0006, 0, -1, false, nullptr},
    {"proc_rect_selection", 23, "rectangle_selection", -1, nullptr, -1, 25, 0x0002, 0, -1, false, nullptr},
    {"proc_deselect", 23, "deselect", 0, "sel_none", 1, 30, 0x0002, 0, -1, false, nullptr},
    {"proc_float_kill", 23, "delete_floating_selection", -1, nullptr, -1, 33, 0x0006, 0, -1, false, nullptr},
    {"proc_float_duplicate", 23, "floating_duplicate_selection", -1, nullptr, -1, 96, 0x0006, 0, -1, false, nullptr},
    {"proc_rectangle_fill", 23, nullptr, -1, nullptr, -1, 14, 0x0002, 0, -1, false, nullptr},
    {"proc_threshold_slider", 23, "mask_threshold_slider", -1, nullptr, -1, -1, 0x0000, 0, 50, true, nullptr},
    {"proc_orvella5_paintbucket_options", 23, "paint_bucket_options_5", -1, nullptr, -1, 266, 0x0101, 0, -1, false, nullptr},
    {"proc_magic_wand_options", 23, "magic_wand_options", -1, nullptr, -1, 268, 0x0002, 0, -1, false, nullptr},
    {"proc_magic_wand_down", 23, "magic_wand_down", -1, nullptr, -1, 267, 0x0002, 0, -1, false, nullptr},
    {"proc_invert_selection", 23, "invert_selection", -1, nullptr, -1, 279, 0x000A, 0, -1, false, nullptr},
    {"proc_transform_selection", 23, "transform_selection", -1, nullptr, -1, 285, 0x0002, 0, -1, false, nullptr},
    {"proc_remove_selection", 23, "remove_selection", -1, nullptr, -1, 327, 0x0002, 0, -1, false, nullptr},
    {"proc_reselect", 23, "reselect", -1, nullptr, -1, 328, 0x0002, 0, -1, false, nullptr},
    {"proc_frisket_selection", 24, "frisket_selection", -1, nullptr, -1, 26, 0x0002, 0, -1, false, nullptr},
    {"proc_incremental_frisket_selection", 24, "incremental_frisket_selection", -1, nullptr, -1, 293, 0x0002, 0, -1, false, nullptr},
    {"proc_frisket_draw_mode", 24, "frisket_draw_mode", -1, nullptr, -1, 28, 0x0001, 0, -1, false, nullptr},
    {"proc_frisket_clear", 24, "clear_friskets", -1, nullptr, -1, 27, 0x0012, 0, -1, false, nullptr},
    {"proc_colour_mask_cs", 24, "colour_mask", 1, "colour_select", 0, 109, 0x0002, 0, -1, false, nullptr},
    {"proc_mask_color", 24, "mask_color", -1, nullptr, -1, -1, 0x0000, 0, 64, true, nullptr},
    {"proc_transparent_mask_check_box", 24, "transparent_mask", -1, nullptr, -1, -1, 0x0000, 0, 63, false, nullptr},
    {"proc_frisket_library_change", 24, "path_library_change", -1, nullptr, -1, 238, 0x0201, 0, -1, false, nullptr},
    {"proc_frisket_place", 24, "place_path", -1, nullptr, -1, 233, 0x0202, 0, -1, false, nullptr},
    {"proc_frisket_body", 24, "path_body", -1, nullptr, -1, 236, 0x0001, 0, -1, false, nullptr},
    {"proc_new_mask", 24, "new_mask", -1, nullptr, -1, 269, 0x0002, 0, -1, false, nullptr},
    {"proc_delete_mask", 24, "delete_mask", -1, nullptr, -1, 270, 0x0002, 0, -1, false, nullptr},
    {"proc_new_layer_mask", 24, "new_layer_mask", -1, nullptr, -1, 329, 0x0002, 0, -1, false, nullptr},
    {"proc_delete_layer_mask", 24, "delete_layer_mask", -1, nullptr, -1, 330, 0x0002, 0, -1, false, nullptr},
    {"proc_apply_layer_mask", 24, "apply_layer_mask", -1, nullptr, -1, 331, 0x0002, 0, -1, false, nullptr},
    {"proc_new_layer_mask_from_trans", 24, "new_layer_mask_from_trans", -1, nullptr, -1, 332, 0x0002, 0, -1, false, nullptr},
    {"proc_load_selection", 24, "load_selection", -1, nullptr, -1, 271, 0x0002, 0, -1, false, nullptr},
    {"proc_save_selection", 24, "save_selection", -1, nullptr, -1, 272, 0x0002, 0, -1, false, nullptr},
    {"proc_copy_mask", 24, "copy_mask", -1, nullptr, -1, 273, 0x0002, 0, -1, false, nullptr},
    {"proc_select_mask", 24, "select_mask", -1, nullptr, -1, 282, 0x0002, 0, -1, false, nullptr},
    {"proc_mask_attributes", 24, "mask_attributes", -1, nullptr, -1, 290, 0x0002, 0, -1, false, nullptr},
    {"proc_translate_sel", 24, "translate_selection", -1, nullptr, -1, 291, 0x0002, 0, -1, false, nullptr},
    {"proc_copy_mask_to_floater", 24, "copy_mask_to_floater", -1, nullptr, -1, 274, 0x0002, 0, -1, false, nullptr},
    {"proc_load_selection_from_layer", 24, "load_selection_from_layer", -1, nullptr, -1, 333, 0x0002, 0, -1, false, nullptr},
    {"proc_new_file", 25, "new", -1, nullptr, -1, 19, 0x0001, 9, -1, false, nullptr},
    {"proc_new_file_orvella3", 25, "new_3", -1, nullptr, -1, 139, 0x0001, 9, -1, false, nullptr},
    {"proc_save", 25, "save", -1, nullptr, -1, 140, 0x0002, 0, -1, false, nullptr},
    {"proc_save_as", 25, "save_as", -1, nullptr, -1, 141, 0x0002, 0, -1, false, nullptr},
    {"proc_open", 25, "orvella5_open", 1, "open", 0, 55, 0x0201, 1, -1, false, nullptr},
    {"proc_close", 25, "close", -1, nullptr, -1, 57, 0x0002, 1, -1, false, nullptr},
    {"proc_save_as_eps", 25, "save_as_eps", -1, nullptr, -1, 171, 0x0002, 0, -1, false, nullptr},
    {"proc_revert", 25, "revert", -1, nullptr, -1, 230, 0x0002, 0, -1, false, nullptr},
    {"proc_dry", 27, "dry", -1, nullptr, -1, 65, 0x0002, 0, -1, false, nullptr},
    {"proc_diffuse_wet_layer", 27, "diffuse", -1, nullptr, -1, 153, 0x0002, 0, -1, false, nullptr},
    {"proc_impasto_clear", 27, "clear_impasto", -1, nullptr, -1, 299, 0x0002, 0, -1, false, nullptr},
    {"proc_impasto_toggle", 27, "impasto_toggle", -1, nullptr, -1, 298, 0x0002, 0, -1, false, nullptr},
    {"proc_impasto_lighting", 27, "impasto_lighting", -1, nullptr, -1, 297, 0x0002, 0, -1, false, nullptr},
    {"proc_create_new_water_color_layer", 27, "create_new_water_color_layer", -1, nullptr, -1, 307, 0x0002, 0, -1, false, nullptr},
    {"proc_create_new_liquid_ink_layer", 27, "create_new_liquid_ink_layer", -1, nullptr, -1, 308, 0x0002, 0, -1, false, nullptr},
    {"proc_dry_water_color_layer", 27, "dry_water_color_layer", -1, nullptr, -1, 321, 0x0002, 0, -1, false, nullptr},
    {"proc_wet_entire_water_color_layer", 27, "wet_entire_water_color_layer", -1, nullptr, -1, 322, 0x0002, 0, -1, false, nullptr},
    {"proc_load_background_into_water_color_layer", 27, "load_background_into_water_color_layer", -1, nullptr, -1, 323, 0x0002, 0, -1, false, nullptr},
    {"proc_diffuse_water_color_layer", 27, "diffuse_water_color_layer", -1, nullptr, -1, 324, 0x0002, 0, -1, false, nullptr},
    {"proc_color_change", 28, "color", 1, "background_color", 0, 7, 0x0001, 0, -1, false, nullptr},
    {"proc_posterize_using_color_set", 28, "posterize_using_color_set", -1, nullptr, -1, 126, 0x0002, 0, -1, false, nullptr},
    {"proc_color_set_change", 28, "open_color_set", -1, nullptr, -1, 122, 0x0201, 0, -1, false, nullptr},
    {"proc_new_color_set", 28, "new_color_set", -1, nullptr, -1, 118, 0x0001, 0, -1, false, nullptr},
    {"proc_add_color_to_color_set", 28, "add_color", -1, nullptr, -1, 119, 0x0001, 0, -1, false, nullptr},
    {"proc_color_set_square_store", 28, "color_set_square_store", -1, nullptr, -1, 133, 0x0001, 0, -1, false, nullptr},
    {"proc_set_paper_color", 28, "set_paper_color", -1, nullptr, -1, 294, 0x0002, 0, -1, false, nullptr},
    {"proc_MixerBrushSize_slider", 28, "mixer_brush_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 165, true, nullptr},
    {"proc_post_diffuse_slider", 30, "post_diffuse_slider", -1, nullptr, -1, -1, 0x0000, 0, 49, true, nullptr},
    {"proc_fringe_slider", 30, "wet_fringe_slider", -1, nullptr, -1, -1, 0x0000, 0, 16, true, nullptr},
    {"proc_resat_taper_slider", 30, "resat_taper_slider", -1, nullptr, -1, -1, 0x0000, 0, 44, true, nullptr},
    {"proc_bleed_slider", 30, "bleed_slider", -1, nullptr, -1, -1, 0x0000, 0, 13, true, nullptr},
    {"proc_resat_slider", 30, "resaturation_slider", -1, nullptr, -1, -1, 0x0000, 0, 12, true, nullptr},
    {"proc_multi_color_brush_check_box", 30, "multi_color_brush_loading", -1, nullptr, -1, -1, 0x0000, 0, 166, false, nullptr},
    {"proc_two_dimensional_well_check_box", 30, "two_dimensional_well", -1, nullptr, -1, -1, 0x0000, 0, 84, false, nullptr},
    {"proc_spread_slider", 30, "spread_slider", -1, nullptr, -1, -1, 0x0000, 0, 95, true, nullptr},
    {"proc_min_spread_slider", 30, "min_spread_slider", -1, nullptr, -1, -1, 0x0000, 0, 96, true, nullptr},
    {"proc_flow_slider", 30, "flow_slider", -1, nullptr, -1, -1, 0x0000, 0, 97, true, nullptr},
    {"proc_min_flow_slider", 30, "min_flow_slider", -1, nullptr, -1, -1, 0x0000, 0, 98, true, nullptr},
    {"proc_mouse_pressure_slider", 30, "mouse_pressure_slider", -1, nullptr, -1, -1, 0x0000, 0, 99, true, nullptr},
    {"proc_mouse_tilt_slider", 30, "mouse_tilt_slider", -1, nullptr, -1, -1, 0x0000, 0, 100, true, nullptr},
    {"proc_mouse_bearing_slider", 30, "mouse_bearing_slider", -1, nullptr, -1, -1, 0x0000, 0, 101, true, nullptr},
    {"proc_mouse_wheel_slider", 30, "mouse_wheel_slider", -1, nullptr, -1, -1, 0x0000, 0, 102, true, nullptr},
    {"proc_impasto_depth_slider", 30, "impasto_depth_slider", -1, nullptr, -1, -1, 0x0000, 0, 112, true, nullptr},
    {"proc_impasto_smoothing_slider", 30, "impasto_smoothing_slider", -1, nullptr, -1, -1, 0x0000, 0, 113, true, nullptr},
    {"proc_draw_to_popup", 30, "impasto_draw_to", -1, nullptr, -1, -1, 0x0000, 0, 119, false, nullptr},
    {"proc_depth_method_popup", 30, "impasto_depth_method", -1, nullptr, -1, -1, 0x0000, 0, 120, false, nullptr},
    {"proc_impasto_invert_check_box", 30, "impasto_invert", -1, nullptr, -1, -1, 0x0000, 0, 121, false, nullptr},
    {"proc_impasto_negative_depth_check_box", 30, "impasto_negative_depth", -1, nullptr, -1, -1, 0x0000, 0, 122, false, nullptr},
    {"proc_impasto_plow_slider", 30, "impasto_plow_slider", -1, nullptr, -1, -1, 0x0000, 0, 123, true, nullptr},
    {"proc_smoothness_slider", 30, "smoothness_slider", -1, nullptr, -1, -1, 0x0000, 0, 130, true, nullptr},
    {"proc_volume_slider", 30, "volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 131, true, nullptr},
    {"proc_min_volume_slider", 30, "min_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 132, true, nullptr},
    {"proc_liquid_ink_type", 30, "liquid_ink_type", -1, nullptr, -1, -1, 0x0000, 0, 133, false, nullptr},
    {"proc_random_volume_slider", 30, "random_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 137, true, nullptr},
    {"proc_random_size_slider", 30, "random_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 138, true, nullptr},
    {"proc_bristle_fraction_slider", 30, "bristle_fraction_slider", -1, nullptr, -1, -1, 0x0000, 0, 139, true, nullptr},
    {"proc_bristle_random_volume_slider", 30, "bristle_random_volume_slider", -1, nullptr, -1, -1, 0x0000, 0, 140, true, nullptr},
    {"proc_bristle_random_size_slider", 30, "bristle_random_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 141, true, nullptr},
    {"proc_wetness_slider", 30, "wetness_slider", -1, nullptr, -1, -1, 0x0000, 0, 142, true, nullptr},
    {"proc_pickup_slider", 30, "pickup_slider", -1, nullptr, -1, -1, 0x0000, 0, 143, true, nullptr},
    {"proc_dry_rate_slider", 30, "dry_rate_slider", -1, nullptr, -1, -1, 0x0000, 0, 144, true, nullptr},
    {"proc_evaporation_threshold_slider", 30, "evaporation_threshold_slider", -1, nullptr, -1, -1, 0x0000, 0, 145, true, nullptr},
    {"proc_diffusion_amount_slider", 30, "diffusion_amount_slider", -1, nullptr, -1, -1, 0x0000, 0, 146, true, nullptr},
    {"proc_capillary_factor_slider", 30, "capillary_factor_slider", -1, nullptr, -1, -1, 0x0000, 0, 147, true, nullptr},
    {"proc_grain_soak_in_slider", 30, "grain_soak_in_slider", -1, nullptr, -1, -1, 0x0000, 0, 148, true, nullptr},
    {"proc_diffuse_direc_amount_slider", 30, "diffuse_direc_amount_slider", -1, nullptr, -1, -1, 0x0000, 0, 149, true, nullptr},
    {"proc_diffuse_accurate_check_box", 30, "diffuse_accurate", -1, nullptr, -1, -1, 0x0000, 0, 150, false, nullptr},
    {"proc_wind_direction_change", 30, "wind_direction", -1, nullptr, -1, 320, 0x0001, 0, -1, false, nullptr},
    {"proc_delayed_diffuse_check_box", 30, "delayed_diffuse", -1, nullptr, -1, -1, 0x0000, 0, 167, false, nullptr},
    {"proc_oil_load_slider", 30, "oil_load_slider", -1, nullptr, -1, -1, 0x0000, 0, 168, true, nullptr},
    {"proc_oil_viscosity_slider", 30, "oil_viscosity_slider", -1, nullptr, -1, -1, 0x0000, 0, 169, true, nullptr},
    {"proc_oil_blend_slider", 30, "oil_blend_slider", -1, nullptr, -1, -1, 0x0000, 0, 170, true, nullptr},
    {"proc_oil_bristling_slider", 30, "oil_bristling_slider", -1, nullptr, -1, -1, 0x0000, 0, 171, true, nullptr},
    {"proc_oil_clumpiness_slider", 30, "oil_clumpiness_slider", -1, nullptr, -1, -1, 0x0000, 0, 172, true, nullptr},
    {"proc_oil_trailoff_slider", 30, "oil_trailoff_slider", -1, nullptr, -1, -1, 0x0000, 0, 173, true, nullptr},
    {"proc_oil_wetness_slider", 30, "oil_wetness_slider", -1, nullptr, -1, -1, 0x0000, 0, 174, true, nullptr},
    {"proc_subtractive_color_check_box", 30, "subtractive_color", -1, nullptr, -1, -1, 0x0000, 0, 176, false, nullptr},
    {"proc_oil_dirty_mode_check_box", 30, "dirty_mode", -1, nullptr, -1, -1, 0x0000, 0, 177, false, nullptr},
    {"proc_vmin_squeeze_slider", 30, "vmin_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 187, true, nullptr},
    {"proc_vmax_squeeze_slider", 30, "vmax_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 188, true, nullptr},
    {"proc_hmin_squeeze_slider", 30, "hmin_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 189, true, nullptr},
    {"proc_hmax_squeeze_slider", 30, "hmax_squeeze", -1, nullptr, -1, -1, 0x0000, 0, 190, true, nullptr},
    {"proc_hmsqueeze_step_slider", 30, "hmsqueeze_step", -1, nullptr, -1, -1, 0x0000, 0, 191, true, nullptr},
    {"proc_transition_start_slider", 30, "transition_start", -1, nullptr, -1, -1, 0x0000, 0, 192, true, nullptr},
    {"proc_transition_finish_slider", 30, "transition_finish", -1, nullptr, -1, -1, 0x0000, 0, 193, true, nullptr},
    {"proc_capture_brush", 31, "capture_brush", -1, nullptr, -1, 124, 0x000A, 0, -1, false, nullptr},
    {"proc_distort", 32, "distort", -1, nullptr, -1, 43, 0x000A, 0, -1, false, nullptr},
    {"proc_nozzle_load", 32, "load_nozzle", -1, nullptr, -1, 114, 0x0201, 0, -1, false, nullptr},
    {"proc_create_drop_shadow", 32, "create_drop_shadow", -1, nullptr, -1, 130, 0x0006, 0, -1, false, nullptr},
    {"proc_hose_use_brush_grid_check_box", 32, "use_brush_grid", -1, nullptr, -1, -1, 0x0000, 0, 55, false, nullptr},
    {"proc_hose_add_to_mask_check_box", 32, "add_to_mask", -1, nullptr, -1, -1, 0x0000, 0, 56, false, nullptr},
    {"proc_free_transform", 32, "free_transform", -1, nullptr, -1, 184, 0x0002, 0, -1, false, nullptr},
    {"proc_commit_transform", 32, "commit_transform", -1, nullptr, -1, 185, 0x0002, 0, -1, false, nullptr},
    {"proc_set_transform", 32, "set_transform", -1, nullptr, -1, 183, 0x0002, 0, -1, false, nullptr},
    {"proc_place", 32, "place", -1, nullptr, -1, 179, 0x0002, 0, -1, false, nullptr},
    {"proc_set_duplicate_transform", 32, "set_duplicate_transform", -1, nullptr, -1, 228, 0x0002, 0, -1, false, nullptr},
    {"proc_rotate", 33, "rotate", -1, nullptr, -1, 44, 0x000A, 0, -1, false, nullptr},
    {"proc_scale_selection", 33, "scale_selection", -1, nullptr, -1, 78, 0x000A, 0, -1, false, nullptr},
    {"proc_resize_image", 33, "resize_image", -1, nullptr, -1, 79, 0x0002, 0, -1, false, nullptr},
    {"proc_canvas_rotate", 33, "canvas_rotate", -1, nullptr, -1, 339, 0x0002, 0, -1, false, nullptr},
    {"proc_flip_vertical", 34, "flip_vertical", -1, nullptr, -1, 45, 0x0002, 0, -1, false, nullptr},
    {"proc_flip_horizontal", 34, "flip_horizontal", -1, nullptr, -1, 46, 0x0002, 0, -1, false, nullptr},
    {"proc_fill", 34, "fill", -1, nullptr, -1, 48, 0x0002, 0, -1, false, nullptr},
    {"proc_generate_mask", 34, "generate_mask", 1, "generate_selection", 0, 104, 0x0002, 0, -1, false, nullptr},
    {"proc_feather_mask", 34, "feather_selection", 0, "feather_mask", 1, 112, 0x0002, 0, -1, false, nullptr},
    {"proc_shift_pattern", 34, "shift_pattern", -1, nullptr, -1, 144, 0x0002, 0, -1, false, nullptr},
    {"proc_clear_mask", 34, "clear_the_mask", -1, nullptr, -1, 142, 0x0002, 0, -1, false, nullptr},
    {"proc_invert_mask", 34, "invert_the_mask", -1, nullptr, -1, 143, 0x0002, 0, -1, false, nullptr},
    {"proc_edit_fill", 34, "edit_fill", -1, nullptr, -1, 352, 0x0002, 0, -1, false, nullptr},
    {"proc_orvella3_fill_with_opacity", 34, "opac_fill_3", -1, nullptr, -1, 145, 0x0002, 0, -1, false, nullptr},
    {"proc_orvella3_fill", 34, "fill_3", -1, nullptr, -1, 115, 0x0002, 0, -1, false, nullptr},
    {"proc_canvas_size", 34, "canvas_size", -1, nullptr, -1, 135, 0x0002, 0, -1, false, nullptr},
    {"proc_cut", 34, "cut", -1, nullptr, -1, 37, 0x000A, 0, -1, false, nullptr},
    {"proc_copy", 34, "copy", -1, nullptr, -1, 38, 0x000A, 0, -1, false, nullptr},
    {"proc_paste", 34, "paste", -1, nullptr, -1, 39, 0x0022, 0, -1, false, nullptr},
    {"proc_paste_into_picture", 34, "paste_into_new_picture", -1, nullptr, -1, 40, 0x0020, 1, -1, false, nullptr},
    {"proc_clear", 34, "clear", -1, nullptr, -1, 41, 0x000A, 0, -1, false, nullptr},
    {"proc_copy_merged", 34, "copy_merged", -1, nullptr, -1, 343, 0x000A, 0, -1, false, nullptr},
    {"proc_crop", 34, "crop", -1, nullptr, -1, 265, 0x0002, 0, -1, false, nullptr},
    {"proc_flip_canvas_vertical", 34, "flip_canvas_vertical", -1, nullptr, -1, 338, 0x0002, 0, -1, false, nullptr},
    {"proc_flip_canvas_horizontal", 34, "flip_canvas_horizontal", -1, nullptr, -1, 337, 0x0002, 0, -1, false, nullptr},
    {"proc_shape_dig", 35, "pen_point", -1, nullptr, -1, 189, 0x0002, 0, -1, false, nullptr},
    {"proc_full_selection_path", 35, "full_selection_path", -1, nullptr, -1, 217, 0x0002, 0, -1, false, nullptr},
    {"proc_control_point_move", 35, "control_point_move", -1, nullptr, -1, 196, 0x0002, 0, -1, false, nullptr},
    {"proc_make_shape", 35, "make_shape", -1, nullptr, -1, 176, 0x0002, 0, -1, false, nullptr},
    {"proc_wing_change", 35, "control_point_wing_change", -1, nullptr, -1, 191, 0x0002, 0, -1, false, nullptr},
    {"proc_item_selection_path", 35, "item_selection_path", -1, nullptr, -1, 218, 0x0002, 0, -1, false, nullptr},
    {"proc_join", 35, "join", -1, nullptr, -1, 201, 0x0002, 0, -1, false, nullptr},
    {"proc_make_compound", 35, "make_compound_path", -1, nullptr, -1, 173, 0x0002, 0, -1, false, nullptr},
    {"proc_release_compound", 35, "release_compound_paths", -1, nullptr, -1, 174, 0x0002, 0, -1, false, nullptr},
    {"proc_delete_control_points", 35, "delete_control_points", -1, nullptr, -1, 197, 0x0002, 0, -1, false, nullptr},
    {"proc_tween", 35, "blend", -1, nullptr, -1, 209, 0x0002, 0, -1, false, nullptr},
    {"proc_duplicate", 35, "duplicate_shapes", -1, nullptr, -1, 202, 0x0002, 0, -1, false, nullptr},
    {"proc_convert_sel", 35, "convert_to_selection", -1, nullptr, -1, 175, 0x0002, 0, -1, false, nullptr},
    {"proc_average", 35, "average_points", -1, nullptr, -1, 206, 0x0002, 0, -1, false, nullptr},
    {"proc_delete_back", 35, "delete_back", -1, nullptr, -1, 192, 0x0002, 0, -1, false, nullptr},
    {"proc_quick_curve_data", 35, "quick_curve_data", -1, nullptr, -1, 187, 0x0002, 0, -1, false, nullptr},
    {"proc_quick_curve_close", 35, "quick_curve_close", -1, nullptr, -1, 188, 0x0002, 0, -1, false, nullptr},
    {"proc_adjust_shape_handles", 35, "adjust_shape_handles", -1, nullptr, -1, 203, 0x0002, 0, -1, false, nullptr},
    {"proc_shape_rots", 35, "rotate_shapes", -1, nullptr, -1, 204, 0x0002, 0, -1, false, nullptr},
    {"proc_shape_skews", 35, "skew_shapes", -1, nullptr, -1, 205, 0x0002, 0, -1, false, nullptr},
    {"proc_shape_fill_color", 35, "shape_fill_color", -1, nullptr, -1, 207, 0x0002, 0, -1, false, nullptr},
    {"proc_shape_stroke_color", 35, "shape_stroke_color", -1, nullptr, -1, 208, 0x0002, 0, -1, false, nullptr},
    {"proc_scissors_click", 35, "scissors_click", -1, nullptr, -1, 200, 0x0002, 0, -1, false, nullptr},
    {"proc_control_point_add", 35, "control_point_add", -1, nullptr, -1, 198, 0x0002, 0, -1, false, nullptr},
    {"proc_control_point_sub", 35, "control_point_sub", -1, nullptr, -1, 199, 0x0002, 0, -1, false, nullptr},
    {"proc_corner_click", 35, "corner_click", -1, nullptr, -1, 194, 0x0002, 0, -1, false, nullptr},
    {"proc_set_shape_attributes", 35, "set_shape_attr", -1, nullptr, -1, 214, 0x0002, 0, -1, false, nullptr},
    {"proc_set_default_shape_attributes", 35, "set_def_shape_attr", -1, nullptr, -1, 227, 0x0001, 0, -1, false, nullptr},
    {"proc_convert_to_shape", 35, "convert_to_shape", -1, nullptr, -1, 229, 0x0002, 0, -1, false, nullptr},
    {"proc_control_point_scan", 35, "control_point_scan", -1, nullptr, -1, 255, 0x0082, 0, -1, false, nullptr},
    {"proc_curve_move", 35, "curve_move", -1, nullptr, -1, 193, 0x0002, 0, -1, false, nullptr},
    {"proc_type_character", 37, "type_text_character", -1, nullptr, -1, 178, 0x0002, 0, -1, false, nullptr},
    {"proc_text_backspace", 37, "delete_text_character", -1, nullptr, -1, 177, 0x0002, 0, -1, false, nullptr},
    {"proc_text_create", 37, "text_create", -1, nullptr, -1, 309, 0x0002, 0, -1, false, nullptr},
    {"proc_text_char", 37, "text_char", -1, nullptr, -1, 310, 0x0002, 0, -1, false, nullptr},
    {"proc_text_delete", 37, "text_delete", -1, nullptr, -1, 311, 0x0002, 0, -1, false, nullptr},
    {"proc_text_to_layers", 37, "text_to_layers", -1, nullptr, -1, 312, 0x0002, 0, -1, false, nullptr},
    {"proc_text_to_shapes", 37, "text_to_shapes", -1, nullptr, -1, 313, 0x0002, 0, -1, false, nullptr},
    {"proc_text_parameter_change", 37, "text_parameter_change", -1, nullptr, -1, 314, 0x0002, 0, -1, false, nullptr},
    {"proc_text_curve_change", 37, "text_curve_change", -1, nullptr, -1, 315, 0x0002, 0, -1, false, nullptr},
    {"proc_text_cut", 37, "text_cut", -1, nullptr, -1, 316, 0x0002, 0, -1, false, nullptr},
    {"proc_text_paste", 37, "text_paste", -1, nullptr, -1, 317, 0x0002, 0, -1, false, nullptr},
    {"proc_text_clear", 37, "text_clear", -1, nullptr, -1, 318, 0x0002, 0, -1, false, nullptr},
    {"proc_blobs", 39, "blobs", -1, nullptr, -1, 60, 0x0002, 0, -1, false, nullptr},
    {"proc_color_overlay", 39, "color_overlay", -1, nullptr, -1, 18, 0x0002, 0, -1, false, nullptr},
    {"proc_make_fractal_texture", 39, "make_fractal_texture", -1, nullptr, -1, 146, 0x0001, 9, -1, false, nullptr},
    {"proc_marbleize", 39, "apply_marbling", -1, nullptr, -1, 61, 0x0002, 0, -1, false, nullptr},
    {"proc_surface_texture", 40, "apply_surface_texture", -1, nullptr, -1, 16, 0x0002, 0, -1, false, nullptr},
    {"proc_init_mosaic", 40, "init_mosaic", -1, nullptr, -1, 160, 0x0002, 0, -1, false, nullptr},
    {"proc_lay_tiles", 40, "lay_tiles", -1, nullptr, -1, 157, 0x0002, 0, -1, false, nullptr},
    {"proc_erase_tiles", 40, "erase_tiles", -1, nullptr, -1, 158, 0x0002, 0, -1, false, nullptr},
    {"proc_color_tiles", 40, "color_tiles", -1, nullptr, -1, 159, 0x0002, 0, -1, false, nullptr},
    {"proc_alloc_fd", 40, "alloc_fd", -1, nullptr, -1, 226, 0x0002, 0, -1, false, nullptr},
    {"proc_reset_mosaic", 40, "reset_mosaic", -1, nullptr, -1, 222, 0x0002, 0, -1, false, nullptr},
    {"proc_rerender_mosaic", 40, "rerender_mosaic", -1, nullptr, -1, 223, 0x0002, 0, -1, false, nullptr},
    {"proc_render_tiles_into_mask", 40, "render_tiles_into_mask", -1, nullptr, -1, 224, 0x0002, 0, -1, false, nullptr},
    {"proc_respect_edge", 40, "respect_edge", -1, nullptr, -1, 225, 0x0002, 0, -1, false, nullptr},
    {"proc_grout_color_change", 40, "grout_color_change", -1, nullptr, -1, 161, 0x0002, 0, -1, false, nullptr},
    {"proc_place_elements", 40, "place_elements", -1, nullptr, -1, 261, 0x0002, 0, -1, false, nullptr},
    {"proc_image_processor", 40, "image_processor", -1, nullptr, -1, 304, 0x0002, 2, -1, false, nullptr},
    {"proc_spot_color", 40, "spot_color", -1, nullptr, -1, 306, 0x0002, 0, -1, false, nullptr},
    {"proc_clone_open", 44, "clone_open", -1, nullptr, -1, 56, 0x0202, 1, -1, false, nullptr},
    {"proc_clone", 44, "clone", -1, nullptr, -1, 58, 0x0002, 1, -1, false, nullptr},
    {"proc_auto_clone", 44, "auto_clone", -1, nullptr, -1, 73, 0x0002, 0, -1, false, nullptr},
    {"proc_auto_quorrin", 44, "auto_quorrin", -1, nullptr, -1, 106, 0x0002, 0, -1, false, nullptr},
    {"proc_clone_click", 44, "clone_click", -1, nullptr, -1, 254, 0x0002, 0, -1, false, nullptr},
    {"proc_clone_src_add", 44, "clone_src_add", -1, nullptr, -1, 277, 0x0002, 0, -1, false, nullptr},
    {"proc_clone_dest_add", 44, "clone_dest_add", -1, nullptr, -1, 278, 0x0002, 0, -1, false, nullptr},
    {"proc_clone_type", 44, "clone_type", -1, nullptr, -1, -1, 0x0000, 0, 78, false, nullptr},
    {"proc_obey_source_selection", 44, "obey_source_selection", -1, nullptr, -1, -1, 0x0000, 0, 79, false, nullptr},
    {"proc_copy_source_selection", 44, "copy_source_selection", -1, nullptr, -1, -1, 0x0000, 0, 80, false, nullptr},
    {"proc_4_pt_tiling", 44, "do_4_pt_tiling", -1, nullptr, -1, -1, 0x0000, 0, 81, false, nullptr},
    {"proc_clone_move", 44, "clone_move", -1, nullptr, -1, 286, 0x0002, 0, -1, false, nullptr},
    {"proc_quick_clone", 44, "quick_clone", -1, nullptr, -1, 336, 0x0002, 1, -1, false, nullptr},
    {"proc_paper_change", 45, "texture", -1, nullptr, -1, 8, 0x0201, 0, -1, false, nullptr},
    {"proc_grain_position_change", 45, "grain_position", -1, nullptr, -1, 86, 0x0001, 0, -1, false, nullptr},
    {"proc_rotation_slider", 45, "rotation_slider", -1, nullptr, -1, -1, 0x0000, 0, 268, true, nullptr},
    {"proc_scale_slider", 45, "scale_slider", -1, nullptr, -1, -1, 0x0000, 0, 7, true, nullptr},
    {"proc_pp_brightness_slider", 45, "paper_brightness_slider", -1, nullptr, -1, -1, 0x0000, 0, 125, true, nullptr},
    {"proc_pp_contrast_slider", 45, "paper_contrast_slider", -1, nullptr, -1, -1, 0x0000, 0, 124, true, nullptr},
    {"proc_invert_check_box", 45, "grain_inverted", -1, nullptr, -1, -1, 0x0000, 0, 4, false, nullptr},
    {"proc_nozzle_change", 45, "nozzle_change", -1, nullptr, -1, 162, 0x0201, 0, -1, false, nullptr},
    {"proc_nozzle_scale_slider", 45, "nozzle_scale_slider", -1, nullptr, -1, -1, 0x0000, 0, 75, true, nullptr},
    {"proc_nozzle_body", 45, "nozzle_body", -1, nullptr, -1, 169, 0x0001, 0, -1, false, nullptr},
    {"proc_check_out_nozzle", 45, "check_out_nozzle", -1, nullptr, -1, 301, 0x0000, 0, -1, false, nullptr},
    {"proc_dirgrain_checkbox", 45, "directional_grain", -1, nullptr, -1, -1, 0x0000, 0, 151, false, nullptr},
    {"proc_capture_pattern", 46, "capture_pattern", -1, nullptr, -1, 128, 0x0002, 0, -1, false, nullptr},
    {"proc_define_pattern", 46, "define_pattern", -1, nullptr, -1, 129, 0x0002, 0, -1, false, nullptr},
    {"proc_gradation_change", 46, "gradation", -1, nullptr, -1, 107, 0x0201, 0, -1, false, nullptr},
    {"proc_gradation_body", 46, "gradation_body", -1, nullptr, -1, 166, 0x0001, 0, -1, false, nullptr},
    {"proc_gradation_options", 46, "gradation_options", -1, nullptr, -1, 121, 0x0001, 0, -1, false, nullptr},
    {"proc_express_in_image", 46, "express_in_image", -1, nullptr, -1, 125, 0x0002, 0, -1, false, nullptr},
    {"proc_capture_gradation", 46, "capture_gradation", -1, nullptr, -1, 120, 0x0002, 0, -1, false, nullptr},
    {"proc_weaving_change", 46, "weaving", -1, nullptr, -1, 108, 0x0201, 0, -1, false, nullptr},
    {"proc_weaving_draft", 46, "weaving_draft", -1, nullptr, -1, 123, 0x0001, 0, -1, false, nullptr},
    {"proc_fiber_h_scale", 46, "h_scale_slider", -1, nullptr, -1, -1, 0x0000, 0, 67, true, nullptr},
    {"proc_fiber_v_scale", 46, "v_scale_slider", -1, nullptr, -1, -1, 0x0000, 0, 68, true, nullptr},
    {"proc_fiber_h_thick", 46, "h_thick_slider", -1, nullptr, -1, -1, 0x0000, 0, 69, true, nullptr},
    {"proc_fiber_v_thick", 46, "v_thick_slider", -1, nullptr, -1, -1, 0x0000, 0, 70, true, nullptr},
    {"proc_fiber_type", 46, "fiber_type", -1, nullptr, -1, -1, 0x0000, 0, 71, false, nullptr},
    {"proc_weaving_get_color", 46, "get_color", -1, nullptr, -1, -1, 0x0000, 0, 73, false, nullptr},
    {"proc_weaving_put_color", 46, "put_color", -1, nullptr, -1, -1, 0x0000, 0, 72, false, nullptr},
    {"proc_weave_body", 46, "weave_body", -1, nullptr, -1, 168, 0x0001, 0, -1, false, nullptr},
    {"proc_pattern_options", 46, "pattern_options", -1, nullptr, -1, 253, 0x0001, 0, -1, false, nullptr},
    {"proc_toggle_pattern", 46, "toggle_pattern", -1, nullptr, -1, 289, 0x0002, 0, -1, false, nullptr},
    {"proc_flowmap_change", 46, "flowmap", -1, nullptr, -1, 350, 0x0201, 0, -1, false, nullptr},
    {"proc_portfolio_change", 47, "portfolio_change", -1, nullptr, -1, 102, 0x0201, 0, -1, false, nullptr},
    {"proc_portfolio_place", 47, "portfolio_place", -1, nullptr, -1, 103, 0x0202, 0, -1, false, nullptr},
    {"proc_pattern_change", 47, "pattern_change", -1, nullptr, -1, 163, 0x0201, 0, -1, false, nullptr},
    {"proc_pattern_scale_slider", 47, "pattern_scale_slider", -1, nullptr, -1, -1, 0x0000, 0, 76, true, nullptr},
    {"proc_pattern_body", 47, "pattern_body", -1, nullptr, -1, 167, 0x0001, 0, -1, false, nullptr},
    {"proc_floater_body", 47, "floater_body", -1, nullptr, -1, 170, 0x0001, 0, -1, false, nullptr},
    {"proc_check_out_pattern", 47, "check_out_pattern", -1, nullptr, -1, 302, 0x0000, 0, -1, false, nullptr},
    {"proc_transform", 51, "transform", -1, nullptr, -1, 346, 0x0001, 2, -1, false, nullptr},
    {"proc_symmetry", 51, "symmetry", -1, nullptr, -1, 348, 0x0001, 2, -1, false, nullptr},
    {"proc_plugin", 56, "plugin_filter", -1, nullptr, -1, 77, 0x0202, 0, -1, false, nullptr},
    {"proc_commit_to_floater", 56, "commit_to_floater", -1, nullptr, -1, 284, 0x0002, 0, -1, false, nullptr},
    {"proc_revert_to_original", 56, "revert_to_original", -1, nullptr, -1, 292, 0x0002, 0, -1, false, nullptr},
    {"proc_sketchbook_open", 59, "sketchbook_open", -1, nullptr, -1, 410, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_new_page", 59, "sketchbook_new_page", -1, nullptr, -1, 411, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_duplicate_page", 59, "sketchbook_duplicate_page", -1, nullptr, -1, 412, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_remove_page", 59, "sketchbook_remove_page", -1, nullptr, -1, 413, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_next_page", 59, "sketchbook_next_page", -1, nullptr, -1, 414, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_previous_page", 59, "sketchbook_previous_page", -1, nullptr, -1, 415, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_import", 59, "sketchbook_import", -1, nullptr, -1, 416, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_export", 59, "sketchbook_export", -1, nullptr, -1, 417, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_save", 59, "sketchbook_save", -1, nullptr, -1, 418, 0x0000, 0, -1, false, nullptr},
    {"proc_sketchbook_save_as", 59, "sketchbook_save_as", -1, nullptr, -1, 419, 0x0000, 0, -1, false, nullptr},
};

constexpr size_t kOwnHandlerCount = sizeof kOwnHandlers / sizeof kOwnHandlers[0];

// Room for the rows the libraries above enter (add_vocabulary_row): more than
// the token types and parameter numbers the table leaves free, so no row that
// could be registered is refused for want of room.
constexpr size_t kAddedRowRoom = 160;

// The table's own handlers, one for each brush setting's script face and the
// room for the entered rows: each handler needs a stand-in of its own, made at
// compile time.
constexpr size_t kHandlerRoom = kOwnHandlerCount + Brush::kBrushScriptControlCount + kAddedRowRoom;

// The handler of a brush setting's slider or pop-up, from its script face: a
// parameter handler, a slider's value 32-bit. It has no name: its
// implementation is attached to the row (attach_brush_setting_handler).
builtin_handler_entry setting_handler(const Brush::BrushSetting& s) {
    const Brush::BrushScriptFace& f = s.control.script;
    return {nullptr, f.subsystem, f.keyword, -1, nullptr, -1, -1, 0x0000, 0, f.token,
            s.control.kind == Brush::BrushControlKind::kSlider, nullptr};
}

// The table's own rows with each brush setting's face after the last of its
// subsystem's own rows (or those of the subsystems before it).
std::vector<builtin_handler_entry> writtenRows() {
    std::vector<builtin_handler_entry> v(std::begin(kOwnHandlers), std::end(kOwnHandlers));
    for (const Brush::BrushSetting* s : Brush::brush_script_controls()) {
        const builtin_handler_entry e = setting_handler(*s);
        auto at = v.end();
        while (at != v.begin() && std::prev(at)->subsystem > e.subsystem)
            --at;
        v.insert(at, e);
    }
    return v;
}

// The simple parameters that set no brush definition field of their own; the
// others come from the brush settings table's rows.
constexpr builtin_simple_param_entry kOwnSimpleParams[] = {
    {269, "flowmap_rotation", 'F', 0, 360},
    {213, "flowmap_scale", 'F', 0.25, 4},
    {214, "flowmap_brightness", 'F', 0, 1},
    {215, "flowmap_contrast", 'F', 0, 4},
    {216, "flowmap_invert", 'B', 0, 1},
    {270, "ds_speckle_count", 'F', 0, 1},
};

// Every simple parameter, in number order: those above and each brush
// setting's that has one.
std::vector<builtin_simple_param_entry> writtenSimpleParams() {
    std::vector<builtin_simple_param_entry> v(std::begin(kOwnSimpleParams),
                                              std::end(kOwnSimpleParams));
    for (const Brush::BrushSetting& s : Brush::brush_settings()) {
        const Brush::BrushSettingParameter& p = s.parameter;
        if (p.number >= 0)
            v.push_back(
                {p.number, p.keyword, brush_setting_parameter_kind(s), p.minimum, p.maximum});
    }
    std::stable_sort(v.begin(), v.end(),
                     [](const builtin_simple_param_entry& a, const builtin_simple_param_entry& b) {
                         return a.number < b.number;
                     });
    return v;
}

const std::vector<builtin_handler_entry>& handlers() {
    return Zantiq::Orvella::Script::VocabularyTable::instance().rows();
}

// The vocabulary keeps an implementation for each place of the table.
std::vector<script_handler>& implementations() {
    std::vector<script_handler>& attached = script_vocabulary().attached;
    if (attached.size() < kHandlerRoom) attached.resize(kHandlerRoom, nullptr);
    return attached;
}

TKvoStringUTF8 alertText(const char* s) {
    TKvoStringUTF8 t;
    t.FromUTF8(s ? s : "");
    return t;
}

// What the user sees as the operation's name: its keyword, or for tokens that
// have none the handler's name without its prefix.
const char* displayName(const builtin_handler_entry& e) {
    if (e.keyword) return e.keyword;
    return std::strncmp(e.name, "proc_", 5) == 0 ? e.name + 5 : e.name;
}

void tellUnavailable(const builtin_handler_entry& e) { tell_command_unavailable(displayName(e)); }

bool standIn(size_t index, short request, session_channel* channel, token_header* header, char** text,
             bool alternate) {
    const builtin_handler_entry& e = handlers()[index];
    if (request == kRequestRegister) return true;
    if (script_handler implementation = implementations()[index])
        return implementation(request, channel, header, text, alternate);
    switch (request) {
    case kRequestParse:
        // The reader reports the failure with the line number.
        return script_parse_fail(kErrNotAvailable);
    case kRequestWrite:
        // The body's layout belongs to the missing implementation: the
        // writer reports the command as one it cannot write.
        return false;
    case kRequestReplay:
        // Skipped unread; the script stops, since what follows may rely on
        // the operation's effect.
        skip_token(channel, header);
        tellUnavailable(e);
        aborted = true;
        return false;
    default:
        // Listing: nothing of the body is shown; the list walker moves past it.
        return true;
    }
}

template <size_t I>
bool standInAt(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return standIn(I, request, channel, header, text, alternate);
}

template <size_t... I>
constexpr std::array<script_handler, sizeof...(I)> makeStandIns(std::index_sequence<I...>) {
    return {&standInAt<I>...};
}

constexpr std::array<script_handler, kHandlerRoom> kStandIns = makeStandIns(std::make_index_sequence<kHandlerRoom>{});

// Registers the program's table's row at `index` under the stand-in of its
// place (or its own registering handler).
void registerEntry(size_t index) {
    const builtin_handler_entry& e = handlers()[index];
    if (e.builtin) {
        e.builtin(kRequestRegister, nullptr, nullptr, nullptr, false);
        return;
    }
    const script_handler h = kStandIns[index];
    if (e.keyword) {
        if (e.alternate < 0)
            register_keyword(e.keyword, h);
        else
            register_keyword_alternate(e.keyword, h, e.alternate != 0);
    }
    if (e.keyword2) register_keyword_alternate(e.keyword2, h, e.alternate2 != 0);
    if (e.token >= 0) {
        register_token(e.token, h, short(e.requirements));
        if (e.token_flags) register_token_flags(e.token, e.token_flags);
    } else {
        register_parameter_number(e.parameter, h, e.long_value);
    }
}

bool sameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Whether two rows register the same handler alike.
bool HandlerRowsMatch(const builtin_handler_entry& a, const builtin_handler_entry& b) {
    return sameText(a.name, b.name) && a.subsystem == b.subsystem && sameText(a.keyword, b.keyword) &&
           a.alternate == b.alternate && sameText(a.keyword2, b.keyword2) && a.alternate2 == b.alternate2 &&
           a.token == b.token && a.requirements == b.requirements && a.token_flags == b.token_flags &&
           a.parameter == b.parameter && a.long_value == b.long_value && a.builtin == b.builtin;
}

// Whether a vocabulary made already holds the row's token or parameter number
// (a handler added for a token outside the table may hold it).
bool slotTaken(const builtin_handler_entry& row) {
    const script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.to_table) return false;
    if (row.token >= 0) {
        const token_table_entry& e = tables.to_table[row.token];
        return e.handler != nullptr || e.requirements != 0;
    }
    return row.parameter >= kParameterTableSize || tables.pn_table[row.parameter].handler != nullptr;
}

} // namespace

namespace Zantiq::Orvella::Script {

VocabularyTable::VocabularyTable() : mRows(writtenRows()), mSimpleParams(writtenSimpleParams()) {
    // The entered rows never move the rows builtin_handlers hands out.
    mRows.reserve(mRows.size() + kAddedRowRoom);
    // Each handler name's first place, made once: the program attaches
    // hundreds of handlers by name at every start.
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].name) mPlaces.emplace(mRows[i].name, i);
    // Each brush setting's face: the parameter handler without a name under
    // the face's keyword.
    const auto faces = Brush::brush_script_controls();
    mFacePlaces.assign(faces.size(), kNoPlace);
    for (size_t f = 0; f < faces.size(); ++f) {
        const Brush::BrushScriptFace& face = faces[f]->control.script;
        for (size_t i = 0; i < mRows.size(); ++i)
            if (!mRows[i].name && mRows[i].token < 0 && mRows[i].parameter == face.token &&
                mRows[i].keyword == face.keyword) {
                mFacePlaces[f] = i;
                break;
            }
    }
}

VocabularyTable& VocabularyTable::instance() {
    static VocabularyTable* const table = new VocabularyTable;
    return *table;
}

size_t VocabularyTable::place(const char* name) const {
    if (!name) return kNoPlace;
    const auto named = mPlaces.find(name);
    return named == mPlaces.end() ? kNoPlace : named->second;
}

size_t VocabularyTable::facePlace(const Brush::BrushSetting& row) const {
    const int face = brush_script_control_place(row);
    return face < 0 ? kNoPlace : mFacePlaces[size_t(face)];
}

bool VocabularyTable::addRow(const builtin_handler_entry& row) {
    if (!row.name || row.builtin || (row.token < 0) == (row.parameter < 0)) return false;
    const size_t named = place(row.name);
    if (named != kNoPlace) return HandlerRowsMatch(mRows[named], row);
    if (row.token >= 0 && !token_number_allowed(row.token)) return false;
    if (mRows.size() >= kHandlerRoom) return false;
    if (row.parameter >= kParameterTableSize || slotTaken(row)) return false;
    for (const builtin_handler_entry& e : mRows) {
        if (row.token >= 0 ? e.token == row.token : e.token < 0 && e.parameter == row.parameter)
            return false;
        for (const char* word : {row.keyword, row.keyword2})
            if (word && (sameText(word, e.keyword) || sameText(word, e.keyword2))) return false;
    }
    mRows.push_back(row);
    mPlaces.emplace(mRows.back().name, mRows.size() - 1);
    return true;
}

const char* VocabularyTable::tokenName(short token, bool alternate) const {
    const signed char wanted = alternate ? 1 : 0;
    for (const builtin_handler_entry& e : mRows) {
        if (e.token != token) continue;
        if (e.keyword2 && e.alternate2 == wanted && e.alternate != wanted) return e.keyword2;
        return displayName(e);
    }
    return nullptr;
}

const char* VocabularyTable::parameterName(short parameter) const {
    for (const builtin_simple_param_entry& p : mSimpleParams)
        if (p.number == parameter) return p.keyword;
    for (const builtin_handler_entry& e : mRows)
        if (e.token < 0 && e.parameter == parameter) return displayName(e);
    return nullptr;
}

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::VocabularyTable;

const builtin_handler_entry* builtin_handlers(size_t* count) {
    const std::vector<builtin_handler_entry>& all = handlers();
    if (count) *count = all.size();
    return all.data();
}

const builtin_simple_param_entry* builtin_simple_params(size_t* count) {
    const std::vector<builtin_simple_param_entry>& params =
        VocabularyTable::instance().simpleParams();
    if (count) *count = params.size();
    return params.data();
}

bool add_vocabulary_row(const builtin_handler_entry& row) {
    VocabularyTable& table = VocabularyTable::instance();
    const size_t place = table.rows().size();
    if (!table.addRow(row)) return false;
    // A vocabulary made already takes an entered row now; every one made
    // later takes it with the table's own.
    if (table.rows().size() > place && script_vocabulary().to_table) registerEntry(place);
    return true;
}

void register_builtin_script_handlers() {
    for (size_t i = 0; i < handlers().size(); ++i) registerEntry(i);
}

void register_builtin_simple_params() {
    using Zantiq::Orvella::Script::IBuiltinSettings;
    for (const builtin_simple_param_entry& p : VocabularyTable::instance().simpleParams()) {
        const short n = p.number;
        switch (p.kind) {
        case 'F':
            RegisterSimpleParam(new SimpleFloatParam(n, p.keyword, p.minimum, p.maximum, [n](float v) {
                Registered<IBuiltinSettings>::get().SetFloat(n, v);
            }));
            break;
        case 'S':
            RegisterSimpleParam(new SimpleShortParam(n, p.keyword, short(p.minimum), short(p.maximum), [n](short v) {
                Registered<IBuiltinSettings>::get().SetShort(n, v);
            }));
            break;
        default:
            RegisterSimpleParam(
                new SimpleBoolParam(n, p.keyword, [n](bool v) { Registered<IBuiltinSettings>::get().SetBool(n, v); }));
            break;
        }
    }
}

void tell_command_unavailable(const char* keyword) {
    const TKvoStringUTF8 unset = alertText(CParamText::kPlaceholder);
    _ParamText(alertText(keyword), unset, unset, unset);
    stop_alert(464);
}

bool attach_script_handler(const char* name, script_handler implementation) {
    const size_t place = VocabularyTable::instance().place(name);
    if (place == VocabularyTable::kNoPlace || handlers()[place].builtin) return false;
    implementations()[place] = implementation;
    return true;
}

const char* script_token_name(short token, bool alternate) {
    return VocabularyTable::instance().tokenName(token, alternate);
}

const char* script_parameter_name(short parameter) {
    return VocabularyTable::instance().parameterName(parameter);
}

bool script_operation_available(const char* name) {
    const size_t place = VocabularyTable::instance().place(name);
    if (place == VocabularyTable::kNoPlace) return false;
    return handlers()[place].builtin || implementations()[place];
}

bool attach_brush_setting_handler(const Brush::BrushSetting& row, script_handler implementation) {
    const size_t place = VocabularyTable::instance().facePlace(row);
    if (place >= handlers().size()) return false;
    implementations()[place] = implementation;
    return true;
}

bool brush_setting_handler_attached(const Brush::BrushSetting& row) {
    const size_t place = VocabularyTable::instance().facePlace(row);
    return place < handlers().size() && implementations()[place] != nullptr;
}
