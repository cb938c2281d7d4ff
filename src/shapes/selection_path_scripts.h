// The script lines full_selection_path and item_selection_path, which carry
// the selection paths of the whole selection and of the selected layers,
// with the recorders the tools and the layer selection call. Token 217
// replays layers, shapes and control points; token 218 the layer selection
// and the current layer; each is parsed, written, listed and played back.
#pragma once

#include <cstdint>
#include <string>

struct session_channel;
struct token_header;

namespace shapes {

// Records the full selection path of the main canvas into the current
// recording (nothing without a main canvas).
void rec_full_selection_path();
// Records the item selection path of the main canvas; `all_cpts` asks that
// playing it back select every control point of the selected shapes too.
void rec_item_selection_path(bool all_cpts);
// The same into one channel (a recording's opening state), or broadcast when
// it is null.
void rec_item_selection_path_direct(session_channel* channel, bool all_cpts);

bool proc_full_selection_path(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_item_selection_path(short request, session_channel* channel, token_header* header, char** text, bool);

// The text form's "string_data" lines that carry a path text, shared by the
// lines that hold one: reads n characters from the following lines (blanks
// between them skipped; a control character is refused), writes a text as
// lines of at most 64 characters, and whether a text can be written so.
bool read_path_data_lines(int32_t n, std::string& path);
void write_path_data_lines(const std::string& path);
bool path_text_writable(const std::string& path);

// Attaches (or detaches) both script lines' handlers, and the recording of
// the layer operations' selections as item paths.
void attach_selection_path_scripts(bool attach);

} // namespace shapes
