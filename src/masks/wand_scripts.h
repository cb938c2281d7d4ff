// The magic wand's script lines "magic_wand_options" and "magic_wand_down",
// range-checked before playback. The first carries the settings and the style,
// the second a whole wand selection at a picture point; both are recorded at
// each wand selection, read from text and played back. Token
// fields read back from a session are outside input: their lengths and
// ranges are checked before anything is set.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Records the two lines of one wand selection into the current recording.
void rec_wand_selection(short sel_style, int h, int v);

bool proc_magic_wand_options(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);
bool proc_magic_wand_down(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);

// Attaches the two handlers to the program's vocabulary (false detaches).
void attach_wand_scripts(bool attach);

} // namespace Zantiq::Orvella::Masks
