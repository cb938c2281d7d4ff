// What a script line played through its effect's door came to, and what
// that means for the script: an effect not in the program answers that it is
// not available, and the line stops the script with a clear alert, nothing
// changed.
#pragma once

#include <cstdint>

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

} // namespace Zantiq::Orvella::Effects
