// The script face of Resize Image: token 79 "resize_image scale <factor>",
// parsed, written, played back and listed, and recorded after each resize.
#pragma once

struct session_channel;
struct token_header;

bool proc_resize_image(short request, session_channel* channel, token_header* header, char** text,
                       bool);

namespace Zantiq::Orvella::App {

// Attaches the script procedure and registers the recorder (once).
void InstallResizeImageScript();

} // namespace Zantiq::Orvella::App
