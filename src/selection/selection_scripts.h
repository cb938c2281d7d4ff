// Script tokens of the selection commands: rectangle_selection (25),
// show_marquee / hide_marquee (29), deselect / sel_none (30), invert_selection (279), remove_selection (327)
// and reselect (328), each parsed from text, written as text, listed and
// played back; and the recorder of the rectangle token.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// Records a rectangle selection: the rectangle, the antialias value, the mode.
void rec_rect_selection(const Rect& r, int16_t mode, bool antialias);

bool proc_rect_selection(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);
bool proc_marquee_state(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate);
bool proc_deselect(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_invert_selection(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
bool proc_remove_selection(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
bool proc_reselect(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Attaches the handlers above to the program's vocabulary.
void attach_selection_script_handlers();

} // namespace Zantiq::Orvella::Selection
