// The script lines of the colour sets: "open_color_set", "new_color_set",
// "add_color" and "color_set_square_store" (with "posterize_using_color_set"
// in posterize_color_set.h), read, written back, listed and played.
#pragma once

#include <string>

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
