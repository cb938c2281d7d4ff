// The script line "image_processor" (token 304): an image-processing
// operation (0 to 2) with its aperture, amount, highlight, shadow and colour
// switches. Only operation 1, sharpen, does anything when played: it runs the
// Sharpen effect with the line's values.
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kImageProcessorScriptLine{"proc_image_processor", 40, "image_processor", -1, nullptr, -1, 304, 0x0002, 2, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

bool proc_image_processor(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);

// The script command attached.
void attach_image_processor_script();

} // namespace Zantiq::Orvella::Effects
