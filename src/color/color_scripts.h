// The script faces of the colours: the colour-change token with its "color"
// and "background_color" lines, the paper colour's line and token, and the
// swap command. A run of changes of the same colour plays back as its last.
#pragma once

#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kColorChangeScriptLine{"proc_color_change", 28, "color", 1, "background_color", 0, 7, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSetPaperColorScriptLine{"proc_set_paper_color", 28, "set_paper_color", -1, nullptr, -1, 294, 0x0002, 0, -1, false, nullptr};

constexpr short kColorChangeToken = kColorChangeScriptLine.token;
constexpr short kSetPaperColorToken = kSetPaperColorScriptLine.token;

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
