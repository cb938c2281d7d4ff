// The "rotate" (44), "canvas_rotate" (339) and "scale_selection" (78) script
// lines' handlers.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Resample {

bool proc_rotate(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_canvas_rotate(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_scale_selection(short request, session_channel* channel, token_header* header, char** text, bool);

} // namespace Zantiq::Orvella::Resample
