// The "symmetry" script line (token 348): the painting mode, symmetrical
// painting, the rotation, the mirror planes or the number of kaleidoscope
// segments and the centre of a document's symmetry settings. Played, it sets
// them on the current document for the rest of the playback.
#pragma once

#include "picture/picture_forward.h"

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
