// The script commands "motion_blur", "brightness_contrast", "woodcut",
// "pop_art" and "blobs", and what a line played through its effect's door
// came to. Each line and each door is its effect's own (the door interfaces
// sit in the effects' headers). An effect not in the program yet answers
// that it is not available: the line stops the script with a clear alert and
// nothing is changed.
#pragma once

#include <cstdint>

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

// What a played effect line came to.
enum class ScriptedEffectRun : int8_t {
    applied,     // the effect ran once, as one undo step
    refused,     // the values or the target were refused; nothing changed
    unavailable, // the effect is not in this program
};

// Whether the script goes on after a played line came to `run`: an effect
// that ran or refused its values lets it go on; one the program lacks stops
// the script, as any command it does not have, telling the user which.
bool played_line_goes_on(ScriptedEffectRun run, const char* keyword);

// The answer of a played line that came to `run`: an effect that ran records
// the line's values again.
template <class Values>
bool played_effect_answer(ScriptedEffectRun run, const char* keyword, const Values& values,
                          void (*recorder)(const Values&)) {
    if (run == ScriptedEffectRun::applied) recorder(values);
    return played_line_goes_on(run, keyword);
}

bool proc_motion_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_correction(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_woodcut(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script commands attached ("motion_blur", "brightness_contrast" and
// "pop_art" from their declarations).
void attach_image_effect_scripts();

} // namespace Zantiq::Orvella::Effects
