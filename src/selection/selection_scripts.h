// Script tokens of the selection commands: rectangle_selection (25),
// show_marquee / hide_marquee (29), deselect / sel_none (30), invert_selection (279), remove_selection (327)
// and reselect (328), each parsed from text, written as text, listed and
// played back; and the recorder of the rectangle token.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMarqueeStateScriptLine{"proc_marquee_state", 23, "show_marquee", 0, "hide_marquee", 1, 29, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatScriptLine{"proc_float", 23, "float_selection", -1, nullptr, -1, 31, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDropSelectionScriptLine{"proc_drop_selection", 23, "drop_floating_selection", -1, nullptr, -1, 34, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatDeltaMoveScriptLine{"proc_float_delta_move", 23, "float_move_delta", 1, "float_move", 0, 32, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRectSelectionScriptLine{"proc_rect_selection", 23, "rectangle_selection", -1, nullptr, -1, 25, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDeselectScriptLine{"proc_deselect", 23, "deselect", 0, "sel_none", 1, 30, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatKillScriptLine{"proc_float_kill", 23, "delete_floating_selection", -1, nullptr, -1, 33, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kInvertSelectionScriptLine{"proc_invert_selection", 23, "invert_selection", -1, nullptr, -1, 279, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTransformSelectionScriptLine{"proc_transform_selection", 23, "transform_selection", -1, nullptr, -1, 285, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRemoveSelectionScriptLine{"proc_remove_selection", 23, "remove_selection", -1, nullptr, -1, 327, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kReselectScriptLine{"proc_reselect", 23, "reselect", -1, nullptr, -1, 328, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// Records a rectangle selection: the rectangle, the antialias value, the mode.
void rec_rect_selection(const Rect& r, int16_t mode, bool antialias);

bool proc_rect_selection(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);
bool proc_marquee_state(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate);
bool proc_deselect(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_invert_selection(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
bool proc_remove_selection(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
bool proc_reselect(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Attaches the handlers above to the program's vocabulary.
void attach_selection_script_handlers();

} // namespace Zantiq::Orvella::Selection
