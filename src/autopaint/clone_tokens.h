// The script lines of the clone mapping: "clone_move", "clone_type", the
// three clone options, "clone_click", "clone_src_add" and "clone_dest_add",
// each parsed, printed, replayed and listed, and their recorders.
#pragma once

#include <cstdint>

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::AutoPaint {

// Writes a "clone_move" token into the channel (null: every recording).
void put_clone_move(session_channel* channel, int16_t is_source, int16_t index, double dx, double dy);

bool proc_clone_move(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_clone_type(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_obey_source_selection(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_copy_source_selection(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_4_pt_tiling(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_clone_click(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_clone_src_add(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_clone_dest_add(short request, session_channel* channel, token_header* header, char** text, bool);

void AttachCloneTokens();
void DetachCloneTokens();

} // namespace Zantiq::Orvella::AutoPaint
