// The menu commands and script lines of the channel edits: Channels >
// Invert, Feather, Clear and New From, Select > Feather and Auto Select, and
// the lines "feather_selection" / "feather_mask" (token 112),
// "clear_the_mask" (142), "invert_the_mask" (143) and "generate_mask" /
// "generate_selection" (104), each read range-checked.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

bool proc_feather_mask(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_clear_mask(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_invert_mask(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_generate_mask(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate);

// Attaches the menu commands (with their update rules) and the script handlers.
void attach_channel_edit_commands();

} // namespace Zantiq::Orvella::CanvasEdit
