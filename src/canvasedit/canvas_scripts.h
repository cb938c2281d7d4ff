// The script commands of the canvas size operation: "canvas_size" (amounts
// added on each side) and "crop" (rows and columns cut from each side).
#pragma once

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
