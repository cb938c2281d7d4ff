// The script lines full_selection_path and item_selection_path, which carry
// the selection paths of the whole selection and of the selected layers,
// with the recorders the tools and the layer selection call. Token 217
// replays layers, shapes and control points; token 218 the layer selection
// and the current layer; each is parsed, written, listed and played back.
#pragma once

#include <cstdint>
#include <string>

#include "script/token_descriptor.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFullSelectionPathScriptLine{"proc_full_selection_path", 35, "full_selection_path", -1, nullptr, -1, 217, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kItemSelectionPathScriptLine{"proc_item_selection_path", 35, "item_selection_path", -1, nullptr, -1, 218, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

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
// lines that hold one: the text kept in `member`, as many bytes as the
// 32-bit field at index `size_field` holds; read from the lines after the
// line (blanks between the characters skipped; a control character or a
// byte of 128 or more refused with code 22), written as lines of at most 64
// characters, and not written when it holds such a byte.
template <class Record>
Zantiq::Orvella::Script::TokenField<Record> path_text_lines(std::string Record::*member, int size_field) {
    constexpr short kErrControlCharacter = 22;
    auto field = Zantiq::Orvella::Script::SizedTextLines(member, size_field, "string_data", kErrControlCharacter);
    field.strict_lines = true;
    return field;
}

// Attaches (or detaches) both script lines' handlers, and the recording of
// the layer operations' selections as item paths.
void attach_selection_path_scripts(bool attach);

} // namespace Zantiq::Orvella::Shapes
