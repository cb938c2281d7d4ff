// The script lines that add and remove whole layers as text is made: a text
// layer made by a click ("text_create"), and the older lines of typed shapes,
// a block of packed shapes added on top ("type_text_character") and the top
// layer taken away ("delete_text_character").
#pragma once

#include <cstdint>

#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTypeCharacterScriptLine{"proc_type_character", 37, "type_text_character", -1, nullptr, -1, 178, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextBackspaceScriptLine{"proc_text_backspace", 37, "delete_text_character", -1, nullptr, -1, 177, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextCreateScriptLine{"proc_text_create", 37, "text_create", -1, nullptr, -1, 309, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Text {

constexpr short kTextCreateToken = kTextCreateScriptLine.token;
constexpr short kDeleteTextCharacterToken = kTextBackspaceScriptLine.token;
constexpr short kTypeTextCharacterToken = kTypeCharacterScriptLine.token;

// Records a text layer made at (x, y), 16.16 picture units.
void rec_text_create(int32_t x, int32_t y);

// The lines' handlers (every request of the handler protocol).
bool proc_text_create(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_delete_text_character(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate);
bool proc_type_text_character(short request, session_channel* channel, token_header* header, char** text,
                              bool alternate);

// Attaches (or detaches) the three handlers to the script vocabulary.
void attach_text_layer_lines(bool attach);

} // namespace Zantiq::Orvella::Text
