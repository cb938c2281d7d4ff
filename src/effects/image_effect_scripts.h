// The script commands "motion_blur", "brightness_contrast", "woodcut",
// "pop_art" and "blobs", and the doors through which their played values
// reach the effects that run them. Each line is its effect's own
// (surface/woodcut_script.cpp, esoterica/blobs_script.cpp, and the
// declarations of Motion Blur, Brightness and Contrast and Pop Art Fill). An effect not in the program yet answers
// that it is not available: the line stops the script with a clear alert and
// nothing is changed.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct MotionBlurValues;
struct BrightnessContrastValues;
struct WoodcutValues;
struct PopArtValues;
struct BlobsValues;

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

// The Motion Blur effect registers it (effect_line_doors.h); its line
// (focus/motion_blur_declaration.cpp) plays through it.
class IMotionBlurScript {
public:
    virtual ~IMotionBlurScript() = default;
    // Runs Motion Blur once through the effects manager with the values.
    virtual ScriptedEffectRun play(const MotionBlurValues&) { return ScriptedEffectRun::unavailable; }
};
using MotionBlurScript = Registered<IMotionBlurScript>;

// The Brightness and Contrast effect registers it (tonal/brightness_contrast_effect.h);
// its line (tonal/brightness_contrast_declaration.cpp) plays through it.
class IBrightnessContrastScript {
public:
    virtual ~IBrightnessContrastScript() = default;
    virtual ScriptedEffectRun play(const BrightnessContrastValues&) {
        return ScriptedEffectRun::unavailable;
    }
};
using BrightnessContrastScript = Registered<IBrightnessContrastScript>;

// The Woodcut effect registers it (surface/woodcut_effect.h).
class IWoodcutScript {
public:
    virtual ~IWoodcutScript() = default;
    virtual ScriptedEffectRun play(const WoodcutValues&) { return ScriptedEffectRun::unavailable; }
};
using WoodcutScript = Registered<IWoodcutScript>;

// The Pop Art Fill effect registers it (effect_line_doors.h); its line
// (esoterica/pop_art_declaration.cpp) plays through it.
class IPopArtScript {
public:
    virtual ~IPopArtScript() = default;
    virtual ScriptedEffectRun play(const PopArtValues&) { return ScriptedEffectRun::unavailable; }
};
using PopArtScript = Registered<IPopArtScript>;

// The Blobs effect registers it (esoterica/blobs_effect.h).
class IBlobsScript {
public:
    virtual ~IBlobsScript() = default;
    // The seed text is a decimal number, never empty.
    virtual ScriptedEffectRun play(const BlobsValues&) { return ScriptedEffectRun::unavailable; }
};
using BlobsScript = Registered<IBlobsScript>;

bool proc_motion_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_correction(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_woodcut(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script commands attached ("motion_blur", "brightness_contrast" and
// "pop_art" from their declarations).
void attach_image_effect_scripts();

} // namespace Zantiq::Orvella::Effects
