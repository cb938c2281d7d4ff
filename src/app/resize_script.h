// The script face of Resize Image: token 79 "resize_image scale <factor>",
// parsed, written, played back and listed, and recorded after each resize.
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kResizeImageScriptLine{"proc_resize_image", 33, "resize_image", -1, nullptr, -1, 79, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

bool proc_resize_image(short request, session_channel* channel, token_header* header, char** text,
                       bool);

namespace Zantiq::Orvella::App {

// Attaches the script procedure and registers the recorder (once).
void InstallResizeImageScript();

} // namespace Zantiq::Orvella::App
