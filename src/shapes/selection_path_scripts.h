// The script lines that carry selection paths: "full_selection_path" (token
// 217) replays the whole selection of layers, shapes and control points,
// "item_selection_path" (token 218) the layer selection and the current
// layer; each parsed from text, written as text, listed and played back, with
// the recorders the tools and the layer selection call.
#pragma once

struct session_channel;
struct token_header;

namespace shapes {

// Records the full selection path of the main canvas into the current
// recording (nothing without a main canvas).
void rec_full_selection_path();
// Records the item selection path of the main canvas; `all_cpts` asks that
// playing it back select every control point of the selected shapes too.
void rec_item_selection_path(bool all_cpts);

bool proc_full_selection_path(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_item_selection_path(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches (or detaches) both script lines' handlers.
void attach_selection_path_scripts(bool attach);

} // namespace shapes
