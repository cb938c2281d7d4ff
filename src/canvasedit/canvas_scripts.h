// The script commands of the canvas size operation: "canvas_size" (amounts
// added on each side) and "crop" (rows and columns cut from each side).
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCanvasSizeScriptLine{"proc_canvas_size", 34, "canvas_size", -1, nullptr, -1, 135, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

// Token 135: "canvas_size add_top %d add_left %d add_bottom %d add_right %d".
bool proc_canvas_size(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Token 265: "crop cut_top %d cut_left %d cut_bottom %d cut_right %d".
bool proc_crop(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Attaches both to the script vocabulary.
void attach_canvas_script_handlers();

} // namespace Zantiq::Orvella::CanvasEdit
