// The script commands of the flips: "flip_horizontal", "flip_vertical",
// "flip_canvas_horizontal" and "flip_canvas_vertical", each a bare token.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

bool proc_flip_horizontal(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_flip_vertical(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_flip_canvas_horizontal(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate);
bool proc_flip_canvas_vertical(short request, session_channel* channel, token_header* header, char** text,
                               bool alternate);
// Attaches the four to the script vocabulary.
void attach_flip_script_handlers();

} // namespace Zantiq::Orvella::CanvasEdit
