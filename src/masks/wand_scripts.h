// The magic wand's script lines "magic_wand_options" and "magic_wand_down",
// range-checked before playback. The first carries the settings and the style,
// the second a whole wand selection at a picture point; both are recorded at
// each wand selection, read from text and played back. Token
// fields read back from a session are outside input: their lengths and
// ranges are checked before anything is set.
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMagicWandOptionsScriptLine{"proc_magic_wand_options", 23, "magic_wand_options", -1, nullptr, -1, 268, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kMagicWandDownScriptLine{"proc_magic_wand_down", 23, "magic_wand_down", -1, nullptr, -1, 267, 0x0002, 0, -1, false, nullptr};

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
