// The script line "path_body": packed path selections carried as
// hexadecimal text with the selection library's name and the item's name.
// Its bytes are checked as path selections when the line is read and again
// when it is played back; playing it back changes nothing.
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFrisketBodyScriptLine{"proc_frisket_body", 24, "path_body", -1, nullptr, -1, 236, 0x0001, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Token 236: path_body "library" "item" size N, then hex_data lines.
bool proc_frisket_body(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate);
// Attaches the handler to the script vocabulary (null detaches).
void attach_path_body_script(bool attach);

} // namespace Zantiq::Orvella::Masks
