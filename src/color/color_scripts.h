// The script faces of the colours: the colour-change token with its "color"
// and "background_color" lines, the paper colour's line and token, and the
// swap command. A run of changes of the same colour plays back as its last.
#pragma once

#include "script/session_channel.h"
#include "script/vocabulary_rows.h"

#include <cstdint>

constexpr short kColorChangeToken = vocabulary_token("proc_color_change");
constexpr short kSetPaperColorToken = vocabulary_token("proc_set_paper_color");

bool proc_color_change(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate);
bool proc_set_paper_color(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);
void rec_set_paper_color(uint32_t rgb);
bool swap_colors();

namespace Zantiq::Orvella::Color {
// Attaches the colour procedures to their entries of the script vocabulary.
void attach_color_script_handlers();
} // namespace Zantiq::Orvella::Color
