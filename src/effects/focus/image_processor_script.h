// The script line "image_processor" (token 304): an image-processing
// operation (0 to 2) with its aperture, amount, highlight, shadow and colour
// switches. Only operation 1, sharpen, does anything when played: it runs the
// Sharpen effect with the line's values.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

bool proc_image_processor(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);

// The script command attached.
void attach_image_processor_script();

} // namespace Zantiq::Orvella::Effects
