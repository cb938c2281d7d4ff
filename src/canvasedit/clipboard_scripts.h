// The clipboard's script commands: "cut", "copy", "copy_merged", "clear",
// "paste" (bare, or with "left" and "top" of the place the layer landed)
// and "paste_into_new_picture".
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

bool proc_cut(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_copy(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_copy_merged(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_clear(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Token 39: "paste", or "paste left %d top %d" (each -32000 to 32000).
bool proc_paste(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_paste_into_picture(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);
// Attaches the six to the script vocabulary.
void attach_clipboard_script_handlers();

} // namespace Zantiq::Orvella::CanvasEdit
