// The "symmetry" script line (token 348): the painting mode, symmetrical
// painting, the rotation, the mirror planes or the number of kaleidoscope
// segments and the centre of a document's symmetry settings. Played, it sets
// them on the current document for the rest of the playback.
#pragma once

#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSymmetryScriptLine{"proc_symmetry", 51, "symmetry", -1, nullptr, -1, 348, 0x0001, 2, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Transform {

// Records the settings as a symmetry line into the current script session.
void rec_symmetry(const Picture::CSymmetryData& data);

// The line's handler (register, text to token, token to text, play, list).
bool proc_symmetry(short request, session_channel* channel, token_header* header, char** text, bool flag);

// Attaches the handler to the script vocabulary's "symmetry" row.
void AttachSymmetryScript();

} // namespace Zantiq::Orvella::Transform
