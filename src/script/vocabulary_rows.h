// The script library's own rows of the vocabulary table: the recorder's
// lines (undo and redo take their tokens from the picture library, below
// this one), the recorded stroke's, and the brush tool's stroke playback,
// kept here because it must register before the recorded stroke's, which
// shares its keyword. Every other library declares its lines beside their
// handlers (script/script_line_row.h) and the build gathers them; the script
// library's own files take their numbers from these rows by the handler's
// name (vocabulary_token, vocabulary_parameter), so no number is written
// twice.
// A new line takes a free number (scripts/free-numbers.sh lists them).
#pragma once

#include "picture/undo.h"
#include "script/auto_playback.h"
#include "script/builtin_vocabulary.h"
#include "script/meta_tokens.h"
#include "script/stroke_tokens.h"
#include "script/undo_tokens.h"

#include <iterator>
#include <string_view>

namespace Zantiq::Orvella::Script {

// The handlers other than the brush settings' sliders and pop-ups, in
// registration order. The brush tool's "stroke_playback" (token 71) comes
// before the recorded stroke's (token 69): the text reader gives the keyword
// to the first handler that registered it.
inline constexpr builtin_handler_entry kOwnHandlers[] = {
    {"proc_undo", 8, "undo", -1, nullptr, -1, Picture::kUndoLineToken, 0x0042, 0, -1, false, proc_undo},
    {"proc_redo", 8, "redo", -1, nullptr, -1, Picture::kRedoLineToken, 0x0002, 0, -1, false, proc_redo},
    {"proc_a_stroke_playback", 14, "stroke_playback", -1, nullptr, -1, 71, 0x0002, 0, -1, false, nullptr},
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
    {"proc_nozzle_load", 32, "load_nozzle", -1, nullptr, -1, 114, 0x0201, 0, -1, false, nullptr},
    {"proc_hose_use_brush_grid_check_box", 32, "use_brush_grid", -1, nullptr, -1, -1, 0x0000, 0, 55, false, nullptr},
    {"proc_hose_add_to_mask_check_box", 32, "add_to_mask", -1, nullptr, -1, -1, 0x0000, 0, 56, false, nullptr},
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
};

namespace vocabulary_rows_detail {
// Reached only for a name without a row of the kind asked: not a constant,
// so the look-up does not compile.
inline short noSuchRow(std::string_view) { return -1; }
} // namespace vocabulary_rows_detail

} // namespace Zantiq::Orvella::Script

// The place in the table of its own row of the handler's name; -1 for none.
// The look-ups when compiling go by the place, not by a pointer to the row:
// GCC's undefined-behaviour checks make a test of such a pointer no
// constant expression.
constexpr int vocabulary_row_index(std::string_view handler) {
    const auto& rows = Zantiq::Orvella::Script::kOwnHandlers;
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (rows[i].name && handler == rows[i].name) return i;
    return -1;
}
// The table's own row of the handler's name; null for none.
constexpr const builtin_handler_entry* vocabulary_row(std::string_view handler) {
    const int i = vocabulary_row_index(handler);
    return i < 0 ? nullptr : &Zantiq::Orvella::Script::kOwnHandlers[i];
}
// The token type of the table's row of the handler, given when compiling; a
// name without a token row does not compile.
consteval short vocabulary_token(std::string_view handler) {
    const int i = vocabulary_row_index(handler);
    return i >= 0 && Zantiq::Orvella::Script::kOwnHandlers[i].token >= 0
               ? Zantiq::Orvella::Script::kOwnHandlers[i].token
               : Zantiq::Orvella::Script::vocabulary_rows_detail::noSuchRow(handler);
}
// The parameter number of the table's row of the handler (a parameter
// handler's row), likewise.
consteval short vocabulary_parameter(std::string_view handler) {
    const int i = vocabulary_row_index(handler);
    return i >= 0 && Zantiq::Orvella::Script::kOwnHandlers[i].token < 0
               ? Zantiq::Orvella::Script::kOwnHandlers[i].parameter
               : Zantiq::Orvella::Script::vocabulary_rows_detail::noSuchRow(handler);
}
