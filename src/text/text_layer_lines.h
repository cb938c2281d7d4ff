// The script lines that add and remove whole layers as text is made: a text
// layer made by a click ("text_create"), and the older lines of typed shapes,
// a block of packed shapes added on top ("type_text_character") and the top
// layer taken away ("delete_text_character").
#pragma once

#include <cstdint>

#include "script/session_channel.h"
#include "script/vocabulary_rows.h"

namespace Zantiq::Orvella::Text {

constexpr short kTextCreateToken = vocabulary_token("proc_text_create");
constexpr short kDeleteTextCharacterToken = vocabulary_token("proc_text_backspace");
constexpr short kTypeTextCharacterToken = vocabulary_token("proc_type_character");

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
