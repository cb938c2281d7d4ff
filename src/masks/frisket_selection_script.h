// The script line "frisket_selection": the canvas's whole set of path
// selections with the selection rectangle and feather, written as text one
// outline at a time and played back by replacing the canvas's selection.
// Commands that change path selections (widen, contract, border, clearing
// selected paths) record their result this way.
#pragma once

#include <string>

#include "masks/frisket.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFrisketSelectionScriptLine{"proc_frisket_selection", 24, "frisket_selection", -1, nullptr, -1, 26, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Records the main canvas's path selections as token 26 into the current
// recording; `create_undo` asks the playback for an undo step.
void rec_frisket_selection(bool create_undo);

// Token 26: frisket_selection [create_undo] top T left L bottom B right R
// count N feather F, then N outlines, then frisket_selection_end.
bool proc_frisket_selection(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate);
void attach_frisket_selection_script(bool attach);

// The text form of one path selection (from the line "frisket ..." to
// "end_frisket"), holes and group members as its sub-records.
std::string frisket_to_text(const frisket* f);
// Reads one path selection from the script text: `cursor` stands after the
// leading "frisket" of its first line, following lines come from the
// script reader. Null, with the parser's error set, when the text is wrong.
frisket* parse_a_frisket(char** cursor, int depth = 0);

// The next script line must be exactly `keyword`, followed by `number` when
// that is not negative; false with the parser's error set otherwise.
bool frisket_keyword_line(const char* keyword, int number = -1);
// Hands text of whole lines to the script writer, one line at a time.
void script_output_lines(const std::string& text);

} // namespace Zantiq::Orvella::Masks
