// The script lines of the colour sets: "open_color_set", "new_color_set",
// "add_color" and "color_set_square_store" (with "posterize_using_color_set"
// in posterize_color_set.h), read, written back, listed and played.
#pragma once

#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kColorSetChangeScriptLine{"proc_color_set_change", 28, "open_color_set", -1, nullptr, -1, 122, 0x0201, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kNewColorSetScriptLine{"proc_new_color_set", 28, "new_color_set", -1, nullptr, -1, 118, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kAddColorToColorSetScriptLine{"proc_add_color_to_color_set", 28, "add_color", -1, nullptr, -1, 119, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kColorSetSquareStoreScriptLine{"proc_color_set_square_store", 28, "color_set_square_store", -1, nullptr, -1, 133, 0x0001, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Color {

// Records "open_color_set" with the key of a set just made current.
void rec_open_color_set(const std::wstring& key);
void attach_color_set_script_handlers();

} // namespace Zantiq::Orvella::Color

bool proc_color_set_change(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_new_color_set(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_add_color_to_color_set(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_color_set_square_store(short request, session_channel* channel, token_header* header, char** text, bool);
